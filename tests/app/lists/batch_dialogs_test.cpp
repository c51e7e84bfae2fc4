// The batch dialogs of the image list driven through their widgets: the
// conversion of a mixed list (fixtures and read-back by ImageMagick, not by
// our own codecs), its questions and cancel; the rename dialog's rules; the
// folder selection dialog's walk; and the list window's buttons reaching
// the real dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/lists/batch_convert_dialog.h"
#include "app/lists/batch_rename_dialog.h"
#include "app/lists/folder_dialog.h"
#include "app/lists/folder_walker.h"
#include "app/lists/list_actions.h"
#include "app/lists/list_folder_dialog.h"
#include "app/lists/list_window.h"
#include "app/lists/progress_window.h"
#include "app/lists/slide_show_window.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/ui_support.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/workdir.h"
#include "resources/commands.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace {

using platform::MsgResult;

// Shared ground for the dialog tests: fixtures go to src, results to out, and the dialogs get
// their files through a stored list instead of a constructor argument. The inherited messages
// object supplies queued answers and records each text, so questions raised inside a blocking call
// can be checked afterwards.
class BatchDialogs : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        testenv::QtApp();
        src = TempPath("src");
        out = TempPath("out");
        platform::MakeDirectories(src);
        platform::MakeDirectories(out);
    }
    void TearDown() override {
        // The hook is reached through a static accessor and so outlives the test that set it. Left
        // in place, the cancel test's lambda would press Cancel in a later test's conversion.
        app::ProgressReporter::AfterPosition() = nullptr;
        MirellTest::TearDown();
    }
    // Pixels as an independent decoder sees them: ImageMagick's raw RGB, by
    // way of netpbm for Targa (ImageMagick 6 reads bottom-up Targa files
    // upside down).
    std::string Decode(const std::string& path) {
        const std::string raw = TempPath("decoded.rgb");
        // Without this, a failed convert would leave the previous call's raw file behind, and the
        // read below would return the pixels of another picture.
        platform::DeleteFile(raw);
        std::string in = "'" + path + "'";
        if (platform::SplitPath(path).ext == ".tga") {
            EXPECT_EQ(testenv::Run("tgatoppm " + in + " >'" + TempPath("decoded.ppm") + "'"), 0);
            in = "'" + TempPath("decoded.ppm") + "'";
        }
        EXPECT_EQ(testenv::Run("convert " + in + " -depth 8 rgb:'" + raw + "' 2>/dev/null"), 0)
            << path;
        std::string s;
        platform::ReadWholeFile(raw, s);
        return s;
    }
    // The last character of `how` picks the command form. A trailing ':' is a format prefix glued
    // to the path, as in BMP3:'/src/a.bmp'; a trailing '>' marks a complete shell pipeline
    // redirected into the path; otherwise the path is a separate argument and its extension sets
    // the format. `how` must not be empty, since back() is called on it.
    std::string Make(const std::string& name, const std::string& how) {
        const std::string p = platform::JoinPath(src, name);
        const std::string cmd = how.back() == ':'   ? "convert " + how + "'" + p + "'"
                                : how.back() == '>' ? how + "'" + p + "'"
                                                    : "convert " + how + " '" + p + "'";
        EXPECT_EQ(testenv::Run(cmd), 0) << cmd;
        return p;
    }
    std::string Bytes(const std::string& p) {
        std::string s;
        platform::ReadWholeFile(p, s);
        return s;
    }
    // A failed ASSERT here leaves this helper but not the calling test, which goes on to its own
    // Ready() check. Call this before a dialog is constructed.
    void HandOver(const std::vector<std::string>& list) {
        ASSERT_TRUE(lists::WriteConversionList(list, {}));
    }
    std::string src, out;
};

TEST_F(BatchDialogs, ConvertsAMixedListToEachFormat) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert missing";
    if (!testenv::HaveTool("ppmtotga")) GTEST_SKIP() << "netpbm missing";
    const std::vector<std::string> list = {
        Make("a.bmp", "-size 13x7 gradient:red-blue BMP3:"),
        Make("b.tga", "convert -size 5x9 gradient:white-green ppm:- | ppmtotga -rgb >"),
        Make("c.gif", "-size 10x6 pattern:checkerboard"),
        Make("d.jpg", "-size 16x8 gradient:yellow-navy -quality 95"),
    };
    HandOver(list);
    const auto& formats = lists::ConvertFormats();
    // One index serves both the format table and the dialog's format box, so the two must keep the
    // same order. substr(1) drops the dot: ".jpg" converts into out/jpg.
    for (int f = 0; f < 5; ++f) {
        const std::string ext = formats[std::size_t(f)].ext;
        const std::string dir = out + "/" + ext.substr(1);
        // A fresh folder for each format means no target exists beforehand, so no overwrite
        // question comes up, and a count of four is exactly this round's output.
        platform::MakeDirectories(dir);
        app::CBatchConvertDialog d(nullptr);
        ASSERT_TRUE(d.Ready());
        // The test selects nothing itself: a newly opened dialog already has each entry of the
        // list selected, and accept() works on that selection.
        EXPECT_EQ(d.List()->selectedItems().size(), 4);
        d.Walker()->SetFolder(dir);
        d.FormatBox()->setCurrentIndex(f);
        // The conversion runs to its end inside accept(), so the summary and the folder can be
        // inspected on the next lines.
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Summary().written, 4) << ext;
        ASSERT_EQ(platform::ListDirectory(dir).size(), 4u) << ext;
        const bool lossy = ext == ".jpg" || ext == ".gif";
        for (const auto& s : list) {
            const std::string target = dir + "/" + platform::SplitPath(s).stem + ext;
            const std::string want = Decode(s), got = Decode(target);
            // Must stop the test on a mismatch, because the loop below indexes `got` by the length
            // of `want`. For a.bmp both should be 13 * 7 * 3 = 273 bytes.
            ASSERT_EQ(got.size(), want.size()) << target;
            long sum = 0;
            int worst = 0;
            for (std::size_t i = 0; i < want.size(); ++i) {
                // Plain char may be signed. Without the step through uint8_t, 0xFF against 0x00
                // would count as a difference of 1 instead of 255.
                const int diff = std::abs(int(std::uint8_t(got[i])) - int(std::uint8_t(want[i])));
                sum += diff;
                worst = std::max(worst, diff);
            }
            // JPEG at quality 95; GIF through the writer's own palette.
            if (lossy) {
                // The mean error per colour byte, by integer division, so fractions are dropped:
                // for the 16x8 picture (384 bytes) a sum of 1919 still gives 4. The limit on the
                // worst byte below catches a few badly wrong pixels that a mean would hide.
                EXPECT_LE(sum / long(want.size()), ext == ".gif" ? 10 : 4) << target;
                EXPECT_LE(worst, 48) << target;
            } else {
                EXPECT_EQ(worst, 0) << target;
            }
        }
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BatchDialogs, OverwriteAnsweredNoKeepsTheOldFile) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert missing";
    const std::string a = Make("a.bmp", "-size 8x8 xc:red BMP3:");
    const std::string b = Make("b.bmp", "-size 8x8 xc:blue BMP3:");
    // The old file differs in size and colour from what a.bmp would become, so a byte comparison
    // shows any overwrite. It is put exactly where the conversion of a.bmp has its target.
    const std::string old = Bytes(Make("old.tif", "-size 3x3 xc:green"));
    platform::WriteWholeFile(out + "/a.tif", old.data(), old.size());
    HandOver({a, b});
    app::CBatchConvertDialog d(nullptr);
    ASSERT_TRUE(d.Ready());
    d.Walker()->SetFolder(out);
    d.FormatBox()->setCurrentIndex(2);
    // One answer is enough: a.tif is the sole target that already exists, so b.bmp is converted
    // without a question.
    messages.answers = {MsgResult::No};
    d.accept();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{lists::kOverwriteQuestion});
    EXPECT_EQ(Bytes(out + "/a.tif"), old);
    EXPECT_TRUE(platform::FileExists(out + "/b.tif"));
    // A file skipped by the answer No still counts as a step, so b.bmp is shown as 2 of 2 and not
    // 1 of 1.
    EXPECT_EQ(d.StatusLabel()->text(), "2/2 b.bmp を b.tif に変換中...");
}

TEST_F(BatchDialogs, CancelAfterTheFirstFileLeavesOneFile) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert missing";
    std::vector<std::string> list;
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"})
        list.push_back(Make(n, "-size 6x6 xc:red BMP3:"));
    HandOver(list);
    app::CBatchConvertDialog d(nullptr);
    ASSERT_TRUE(d.Ready());
    d.Walker()->SetFolder(out);
    d.FormatBox()->setCurrentIndex(4);
    // The hook runs inside accept(), the one place where a test can act during the blocking
    // conversion. Clicking when one file is done means a.tga stays, while b.bmp and c.bmp are
    // never written.
    app::ProgressReporter::AfterPosition() = [](app::CProgressWnd& w, int done) {
        if (done == 1) w.CancelButton()->click();
    };
    d.accept();
    EXPECT_TRUE(d.Summary().stopped);
    const auto files = platform::ListDirectory(out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "a.tga");
}

TEST_F(BatchDialogs, CancelDuringOneLongFileStopsItsWriteAndLeavesNothing) {
    // One large photo: a cancel honoured only between files would still
    // write it whole.
    image::ImageRecord big;
    // Twelve million pixels that vary in both directions keep the PNG writer at work long enough
    // for the 2 ms timer below to fire within a single file.
    testenv::MakeImage(
        big, 4000, 3000,
        [](int x, int y) { return MakeRgb((x * 13) & 0xFF, (y * 7) & 0xFF, (x ^ y) & 0xFF); },
        false);
    const std::string photo = src + "/big.bmp";
    ASSERT_TRUE(formats::SaveImage(photo, big, false, 95));
    // The record is released once the photo is on disk; the dialog reads the file, not this copy.
    image::ClearImage(big);
    HandOver({photo});
    app::CBatchConvertDialog d(nullptr);
    ASSERT_TRUE(d.Ready());
    d.Walker()->SetFolder(out);
    d.FormatBox()->setCurrentIndex(d.FormatBox()->findText("PNG"));
    // findText() gives -1 for an unknown name, which would leave the box without a choice, so the
    // test stops here instead of converting to an unintended format.
    ASSERT_GE(d.FormatBox()->currentIndex(), 0);
    // Cancel pressed as soon as the writer has begun its file.
    bool pressed = false;
    QTimer watch;
    // accept() blocks, so this runs only if the conversion lets Qt process events while it writes
    // one file. If it did not, `pressed` would stay false and the check after accept() would fail.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (pressed) return;
        bool writing = false;
        // A name starting with ".mirell-" in the target folder is the sign that the writer has
        // opened its temporary. Clicking earlier would test a cancel before the write, not during
        // it.
        for (const auto& e : platform::ListDirectory(out))
            writing |= e.name.rfind(".mirell-", 0) == 0;
        if (!writing) return;
        // The progress window is created inside accept() and the test holds no pointer to it, so
        // it is looked up among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<app::CProgressWnd*>(w); p && p->isVisible()) {
                p->CancelButton()->click();
                pressed = true;
            }
    });
    watch.start(2);
    d.accept();
    watch.stop();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(d.Summary().stopped);
    // The interrupted file counts as not written, and the folder check below covers both a
    // finished PNG and the temporary.
    EXPECT_EQ(d.Summary().written, 0);
    EXPECT_TRUE(platform::ListDirectory(out).empty()) << "a result or temporary was left";
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(BatchDialogs, FormatChoiceShowsItsOwnControlsAndIsStoredAtOnce) {
    // x.bmp is never created: the dialog opens on the stored path alone, and the selection is
    // cleared before OK, so nothing tries to read it.
    HandOver({src + "/x.bmp"});
    platform::ProfileWriteString("DIRECTORY", "ImageDir", "*");
    // Has to come before the constructor, which is where the walker picks its starting folder.
    platform::SetCurrentDirectory(out);
    app::CBatchConvertDialog d(nullptr);
    ASSERT_TRUE(d.Ready());
    EXPECT_EQ(d.Walker()->Folder(), out);  // "*": the current folder
    // isVisible() is false for a child of a hidden window, so without show() the cases that expect
    // a visible control would fail.
    d.show();
    struct Case {
        int index;
        bool quality, interlace;
    } cases[] = {{3, false, true}, {1, true, false}, {0, false, false}, {4, false, false}};
    for (const auto& c : cases) {
        d.FormatBox()->setCurrentIndex(c.index);
        EXPECT_EQ(d.Quality()->isVisible(), c.quality) << c.index;
        EXPECT_EQ(d.QualityLabel()->isVisible(), c.quality) << c.index;
        EXPECT_EQ(d.Interlace()->isVisible(), c.interlace) << c.index;
        // Read before accept(), which shows that the choice is stored on change and not on OK. The
        // default -1 matches no case, so a key that was never written fails too.
        EXPECT_EQ(platform::ProfileGetInt("COMBERT", "FTYPE", -1), c.index);
    }
    // Nothing selected: OK converts nothing.
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == "全画像解除") b->click();
    EXPECT_TRUE(d.List()->selectedItems().isEmpty());
    d.accept();
    EXPECT_EQ(d.Summary().written + d.Summary().failed, 0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BatchDialogs, QualityAndInterlaceAreStoredOnOk) {
    // Even an empty list opens a ready dialog, and OK stores the settings although there is
    // nothing to convert.
    HandOver({});
    // Written before the dialog exists, because its constructor loads the quality from the
    // profile.
    platform::ProfileWriteInt("IMAGEPARA", "JPEG", 40);
    {
        app::CBatchConvertDialog d(nullptr);
        ASSERT_TRUE(d.Ready());
        EXPECT_EQ(d.Quality()->value(), 40);
        EXPECT_EQ(d.QualityLabel()->text(), "40");
        d.FormatBox()->setCurrentIndex(1);
        d.Quality()->setValue(70);
        EXPECT_EQ(d.QualityLabel()->text(), "70");
        d.accept();
    }
    EXPECT_EQ(platform::ProfileGetInt("IMAGEPARA", "JPEG", 0), 70);
    {
        app::CBatchConvertDialog d(nullptr);
        d.FormatBox()->setCurrentIndex(3);
        d.Interlace()->setChecked(true);
        d.accept();
    }
    // The checked box is stored as 1; with a default of 0 this fails if the key was not written.
    EXPECT_EQ(platform::ProfileGetInt("IMAGEPARA", "GIF", 0), 1);
}

TEST_F(BatchDialogs, BrokenConversionListOpensNoDialog) {
    // The length is passed explicitly because the data contains zero bytes, at which a C string
    // would end after the first byte.
    platform::WriteWholeFile(platform::WorkFile("CFLIST.INF"), "\x05\0\0\0", 4);
    EXPECT_FALSE(app::RunBatchConvert(nullptr));
    EXPECT_FALSE(app::RunBatchRename(nullptr));
    // One message for each runner: the conversion and the rename read the same stored list and
    // both refuse it before opening a dialog.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{lists::kConversionListBroken,
                                                          lists::kConversionListBroken}));
}

TEST_F(BatchDialogs, RenameDialogRulesAndRename) {
    std::vector<std::string> list;
    for (int i = 0; i < 12; ++i) {
        // Each file holds its own original path as its content, so after the rename the content
        // tells which file ended up under which name. The extensions alternate to show that they
        // are kept.
        const std::string p = src + "/f" + std::to_string(i) + (i % 2 ? ".jpg" : ".bmp");
        platform::WriteWholeFile(p, p.data(), p.size());
        list.push_back(p);
    }
    HandOver(list);
    platform::ProfileWriteInt("COMBERT", "RenameDidit", 1);
    app::CBatchRenameDialog d(nullptr);
    ASSERT_TRUE(d.Ready());
    EXPECT_FALSE(d.List()->isEnabled());
    EXPECT_EQ(d.List()->count(), 12);
    EXPECT_EQ(d.Digits(), 2);  // raised to the digits of 12
    EXPECT_EQ(d.Preview(), "01 - 12");
    QTest::keyClicks(d.BaseBox(), "trip");
    EXPECT_EQ(d.Preview(), "trip01 - trip12");
    // Twelve files need two digits, so the button cannot go below 2.
    d.Down()->click();
    EXPECT_EQ(d.Digits(), 2);
    // Five steps up from 2 would give 7; the digits stop at 5. The two steps down that follow then
    // give 3.
    for (int i = 0; i < 5; ++i) d.Up()->click();
    EXPECT_EQ(d.Digits(), 5);
    d.Down()->click();
    d.Down()->click();
    EXPECT_EQ(d.Preview(), "trip001 - trip012");
    d.StartButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(platform::ProfileGetInt("COMBERT", "RenameDidit", 0), 3);
    std::map<std::string, std::string> f;
    // Collected as name to content; twelve entries mean that no file was lost or written over
    // another.
    for (const auto& e : platform::ListDirectory(src)) f[e.name] = Bytes(src + "/" + e.name);
    ASSERT_EQ(f.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        char name[32];
        // Numbers start at 1 while i starts at 0: i = 0 gives trip001.bmp and i = 11 gives
        // trip012.jpg. A missing name yields an empty string from f[name], which fails the
        // comparison.
        std::snprintf(name, sizeof name, "trip%03d%s", i + 1, i % 2 ? ".jpg" : ".bmp");
        EXPECT_EQ(f[name], list[std::size_t(i)]) << name;
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BatchDialogs, RenameCancelChangesNothingAndFailuresAreNamed) {
    platform::WriteWholeFile(src + "/a.bmp", "A", 1);
    platform::WriteWholeFile(src + "/b.bmp", "B", 1);
    // This file is not in the list but occupies the first target name, so renaming a.bmp to k1.bmp
    // has to fail without touching it.
    platform::WriteWholeFile(src + "/k1.bmp", "outsider", 8);
    HandOver({src + "/a.bmp", src + "/b.bmp"});
    {
        app::CBatchRenameDialog d(nullptr);
        d.BaseBox()->setText("k");
        d.reject();
    }
    // The default "unset" comes back only if the key is absent, so reject() stored no digit count.
    EXPECT_EQ(platform::ProfileGetString("COMBERT", "RenameDidit", "unset"), "unset");
    EXPECT_TRUE(platform::FileExists(src + "/a.bmp"));
    app::CBatchRenameDialog d(nullptr);
    // With no stored value the digits start at 3, so two clicks reach 1, which is enough for two
    // files.
    d.Down()->click();
    d.Down()->click();
    EXPECT_EQ(d.Digits(), 1);
    d.BaseBox()->setText("k");
    d.StartButton()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);  // not all renamed
    ASSERT_EQ(messages.messages.size(), 1u);
    const std::string& text = messages.messages[0].text;
    // rfind with position 0 tests for a prefix, so a.bmp must be the first file named after the
    // heading.
    EXPECT_EQ(text.rfind("次の画像はﾌｧｲﾙ名を変更できませんでした\n" + src + "/a.bmp", 0), 0u)
        << text;
    EXPECT_NE(text.find("その他の画像はﾌｧｲﾙ名が変更されました。"), std::string::npos);
    EXPECT_EQ(Bytes(src + "/k1.bmp"), "outsider");
    EXPECT_EQ(Bytes(src + "/a.bmp"), "A");
    // A failed rename uses up its number: b.bmp becomes k2.bmp as planned, even though nothing in
    // the list got k1.
    EXPECT_EQ(Bytes(src + "/k2.bmp"), "B");
}

TEST_F(BatchDialogs, FolderDialogWalksAndShowsBothLists) {
    platform::MakeDirectories(src + "/inner/deeper");
    platform::WriteWholeFile(src + "/inner/x.jpg", "x", 1);
    // The dialog starts in the current folder of the process, so this must be set before it is
    // constructed.
    platform::SetCurrentDirectory(src + "/inner");
    app::CFolderDialog d(nullptr, QStringLiteral("コピー先のディレクトリーを指定して下さい"));
    ASSERT_TRUE(d.Ready());
    EXPECT_EQ(d.windowTitle(), "ディレクトリーの選択");
    EXPECT_EQ(d.Prompt()->text(), "コピー先のディレクトリーを指定して下さい");
    EXPECT_EQ(d.Folder(), src + "/inner");
    QListWidget* folders = d.Walker()->folders();
    ASSERT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->item(0)->text(), "[..]");
    EXPECT_EQ(folders->item(1)->text(), "deeper");
    ASSERT_EQ(d.Files()->count(), 1);
    EXPECT_EQ(d.Files()->item(0)->text(), "x.jpg");
    d.Walker()->Enter("[..]");
    EXPECT_EQ(d.Folder(), src);
    EXPECT_EQ(platform::CurrentDirectory(), src);  // the walk moves the process along
    // src itself holds just the folder "inner", so the file list must have been refilled on the
    // way up and not still show x.jpg.
    EXPECT_EQ(d.Files()->count(), 0);
    d.Walker()->SetFolder("/");
    EXPECT_EQ(d.Folder(), "/");
    // The root has no parent, so the list starts directly with a real folder instead of the "[..]"
    // entry.
    EXPECT_NE(folders->item(0)->text(), "[..]");
    EXPECT_EQ(d.Walker()->roots()->currentText(), "/");
}

// The list window's buttons run the real dialogs once their runners exist.
class ListButtons : public BatchDialogs {
  protected:
    void SetUp() override {
        BatchDialogs::SetUp();
        // The display factory is stored globally as a bare pointer to a fixture member, which is
        // why TearDown() must clear it before the fixture is destroyed.
        image::SetDisplayFactory(&factory);
        // Extensions and list actions are global registries; they are emptied first so that
        // nothing registered by an earlier test mixes with the three registrations below.
        app::ClearExtensions();
        app::ClearListActions();
        app::RegisterBuiltinTools();
        app::RegisterImageList();
        app::RegisterListActions();
        frame = std::make_unique<CMainFrame>(doc);
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The frame works on `doc` by reference and draws it through the factory, so it goes
        // first, before the image is cleared and the factory withdrawn.
        frame.reset();
        image::ClearImage(doc.image);
        image::SetDisplayFactory(nullptr);
        app::ClearExtensions();
        app::ClearListActions();
        BatchDialogs::TearDown();
    }
    // Puts the entries and their count into storage first, since LoadList() takes the list from
    // there. Returns null if the view has no list window, so callers check the result.
    app::CListWindow* Open(const std::vector<std::string>& list) {
        for (std::size_t i = 0; i < list.size(); ++i) lists::SetListEntry(int(i), list[i]);
        platform::ProfileWriteInt("IMAGE", "ListFiles", int(list.size()));
        frame->View()->ShowImageList();
        auto* w = qobject_cast<app::CListWindow*>(frame->View()->imageListWindow.data());
        if (w) w->LoadList();
        return w;
    }
    // Matches the exact label, including its half-width characters, and returns null if no button
    // has it.
    QPushButton* Button(QWidget* w, const char* text) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text)) return b;
        return nullptr;
    }
    // Runs `act` on the next modal dialog of type D as soon as it shows.
    template <class D>
    void WhenShown(std::function<void(D*)> act) {
        // The click that opens a modal dialog does not return until the dialog closes, so this
        // must be queued beforehand; the timer then fires inside the dialog's own event loop. If
        // the active modal widget is absent or of another type, the cast gives null and the call
        // queues itself again. `act` is captured by value because this function has returned by
        // then.
        QTimer::singleShot(0, [this, act] {
            if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget()))
                act(d);
            else
                WhenShown<D>(act);
        });
    }
    app::QtDisplayFactory factory;
    CMirellDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ListButtons, RenameThroughTheListWindow) {
    platform::WriteWholeFile(src + "/b.bmp", "B", 1);
    platform::WriteWholeFile(src + "/a.bmp", "A", 1);
    // Listed against alphabetical order: b.bmp must become z001.bmp, which shows that the numbers
    // follow the list and not the names.
    app::CListWindow* w = Open({src + "/b.bmp", src + "/a.bmp"});
    ASSERT_TRUE(w);
    QPushButton* rename = Button(w, "一括ﾘﾈｰﾑ");
    ASSERT_TRUE(rename && rename->isEnabled());
    EXPECT_TRUE(Button(w, "ﾌｫｰﾏｯﾄ一括変換")->isEnabled());
    EXPECT_FALSE(Button(w, "画像ﾘｽﾄの印刷")->isEnabled());
    WhenShown<app::CBatchRenameDialog>([](app::CBatchRenameDialog* d) {
        d->BaseBox()->setText("z");
        d->StartButton()->click();
    });
    rename->click();
    EXPECT_EQ(Bytes(src + "/z001.bmp"), "B");
    EXPECT_EQ(Bytes(src + "/z002.bmp"), "A");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text.rfind(
                  "ここに表示されている画像は全てﾌｧｲﾙ名が変更されました。", 0),
              0u);
    // The list handed to the rename dialog is a temporary file and is gone once the button's
    // action has finished.
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("CFLIST.INF")));
}

// The list follows its files: ten photos listed against their names' order
// and renamed onto those same names. Every entry then leads to the photo
// its thumbnail shows, the keys say so, and so does the stored catalogue.
TEST_F(ListButtons, RenamedListOpensThePhotoItsThumbnailShows) {
    std::vector<std::string> list;
    for (int i = 10; i >= 1; --i) {
        image::ImageRecord r;
        // Each photo is one flat colour derived from its number, such as (200, 55, 70) for i = 10,
        // so a single pixel identifies it under any name.
        testenv::MakeImage(
            r, 40, 30, [i](int, int) { return MakeRgb(20 * i, 255 - 20 * i, 7 * i); }, false);
        char name[16];
        std::snprintf(name, sizeof name, "/p%02d.bmp", i);
        ASSERT_TRUE(formats::SaveImage(src + name, r, false, 75));
        image::ClearImage(r);
        list.push_back(src + name);
    }
    // Two digits make the new names p01 to p10 the very names already in use. Entry 0, p10.bmp,
    // must become p01.bmp while entry 9 still holds that name, so renaming one by one straight to
    // the targets would collide.
    platform::ProfileWriteInt("COMBERT", "RenameDidit", 2);
    app::CListWindow* w = Open(list);
    ASSERT_TRUE(w);
    // The fixed size gives four cells to a row, on which the pixel positions below depend. The
    // list is loaded again after the events so that its layout uses this size.
    w->PictureArea()->setFixedSize(399, 400);
    QApplication::processEvents();
    w->LoadList();
    ASSERT_TRUE(w->BuildCatalogue());
    const QImage before = w->Catalogue();

    WhenShown<app::CBatchRenameDialog>([](app::CBatchRenameDialog* d) {
        QTest::keyClicks(d->BaseBox(), "p");
        QTest::mouseClick(d->StartButton(), Qt::LeftButton);
    });
    QTest::mouseClick(Button(w, "一括ﾘﾈｰﾑ"), Qt::LeftButton);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, lists::kRenamedAllText);
    EXPECT_EQ(messages.messages[0].icon, platform::MsgIcon::Information);

    for (int k = 0; k < 10; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "/p%02d.bmp", k + 1);
        // The stored entry and the visible row must both carry the new name: for k = 0 they are
        // p01.bmp and "001 p01.bmp", though the photo was saved as p10.bmp.
        EXPECT_EQ(lists::GetListEntry(k), src + name);
        EXPECT_EQ(w->ListBox()->item(k)->text(), QString::asprintf("%03d p%02d.bmp", k + 1, k + 1));
    }
    // Thumbnails stay where they were; only the name labels changed.
    EXPECT_EQ(w->Catalogue().pixelColor(50, 250), before.pixelColor(50, 250));
    // This strip along the top of row 2 includes the name label of cell 8, which went from p02.bmp
    // to p09.bmp.
    EXPECT_NE(w->Catalogue().copy(0, 200, 100, 20), before.copy(0, 200, 100, 20));

    // Entry 9 is cell 8: row 2, column 0.
    QTest::mouseDClick(w->PictureArea(), Qt::LeftButton, {}, QPoint(50, 250));
    // Cell 8 is the photo saved with i = 2, so p09.bmp must now show (40, 215, 14). Opening
    // p09.bmp with its former colours would mean that the list and the files had parted.
    EXPECT_EQ(doc.pathName, src + "/p09.bmp");
    ASSERT_EQ(doc.image.width, 40);
    const ColorRef shown = testenv::PixelAt(doc.image, 20, 15);
    // Full image and thumbnail can be compared exactly because the photo is one flat colour, which
    // scaling does not change.
    EXPECT_EQ(QColor(GetR(shown), GetG(shown), GetB(shown)), w->Catalogue().pixelColor(50, 250));

    // Reopened as the previous list, the list and its stored catalogue
    // still agree.
    const QImage after = w->Catalogue();
    ASSERT_EQ(platform::ProfileGetInt("IMAGE", "OldFiles", 0), 10);
    // Setting the count again makes LoadList() take up the ten entries once more, this time with
    // the catalogue from storage instead of a new build.
    platform::ProfileWriteInt("IMAGE", "ListFiles", 10);
    w->LoadList();
    ASSERT_TRUE(w->HasCatalogue());
    EXPECT_EQ(w->Catalogue(), after);
    EXPECT_EQ(w->ListBox()->item(8)->text(), "009 p09.bmp");
}

TEST_F(ListButtons, MoveAsksWithTheFolderDialog) {
    platform::WriteWholeFile(src + "/a.bmp", "A", 1);
    platform::MakeDirectories(out + "/there");
    app::CListWindow* w = Open({src + "/a.bmp"});
    ASSERT_TRUE(w);
    // The folder dialog opens in the current folder, so "there" can be entered by its bare name.
    platform::SetCurrentDirectory(out);
    QString prompt;
    WhenShown<app::CFolderDialog>([&](app::CFolderDialog* d) {
        prompt = d->Prompt()->text();
        d->Walker()->Enter("there");
        d->accept();
    });
    w->MoveEntry(0);
    EXPECT_EQ(prompt, "移動先のディレクトリーを指定して下さい");
    EXPECT_EQ(Bytes(out + "/there/a.bmp"), "A");
    // The moved file leaves its entry in place, marked as missing, so the indexes of other entries
    // would not shift.
    EXPECT_TRUE(w->Missing(0));
    EXPECT_FALSE(platform::FileExists(src + "/a.bmp"));
}

TEST_F(BatchDialogs, ListFolderDialogListsPatternByPatternAndWritesTheSelection) {
    // The names are chosen so that alphabetical order differs from pattern order; b.JPG checks
    // that case is ignored, and d.txt must match no pattern.
    for (const char* n : {"z.bmp", "b.JPG", "a.tif", "c.jpeg", "d.txt", "e.dib"})
        platform::WriteWholeFile(src + "/" + n, "x", 1);
    platform::MakeDirectories(src + "/sub");
    platform::ProfileWriteString("DIRECTORY", "ImageDir", src);
    app::CListFolderDialog d(nullptr);
    EXPECT_EQ(d.windowTitle(), "画像ﾘｽﾄﾃﾞｨﾚｸﾄﾘｰの指定");
    EXPECT_EQ(d.Walker()->Folder(), src);
    auto names = [&] {
        std::vector<std::string> v;
        for (int k = 0; k < d.Files()->count(); ++k)
            v.push_back(app::S(d.Files()->item(k)->text()));
        return v;
    };
    ASSERT_GE(d.FormatBox()->count(), 7);
    EXPECT_EQ(d.FormatBox()->itemText(6), "Mirell");
    // Files are grouped by pattern, not sorted as a whole: bmp, dib, jpg, jpeg, then tif. That is
    // why z.bmp comes first and a.tif last.
    EXPECT_EQ(names(), (std::vector<std::string>{"z.bmp", "e.dib", "b.JPG", "c.jpeg", "a.tif"}));
    EXPECT_EQ(d.CountLabel()->text(), "画像ﾘｽﾄ [5]");
    d.FormatBox()->setCurrentIndex(2);  // JPEG
    EXPECT_EQ(names(), (std::vector<std::string>{"b.JPG", "c.jpeg"}));
    d.FormatBox()->setCurrentIndex(6);  // "Mirell": nothing
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(d.CountLabel()->text(), "画像ﾘｽﾄ [0]");
    d.FormatBox()->setCurrentIndex(0);
    QListWidget* folders = d.Walker()->folders();
    ASSERT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->item(1)->text(), "sub");
    d.Walker()->Enter("sub");
    EXPECT_TRUE(names().empty());
    d.Walker()->Enter("[..]");
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == "全画像選択") b->click();
    // Row 1 is e.dib, the one file absent from the written list; the others keep their displayed
    // order and are stored with full paths.
    d.Files()->item(1)->setSelected(false);
    d.accept();
    std::vector<std::string> written;
    ASSERT_TRUE(lists::ReadCountedList(platform::WorkFile("FLIST.INF"), written));
    EXPECT_EQ(written, (std::vector<std::string>{src + "/z.bmp", src + "/b.JPG", src + "/c.jpeg",
                                                 src + "/a.tif"}));
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "ImageDir", ""), src);
}

TEST_F(ListButtons, CreateListAsksToReuseOnlyBeforeTheWindowExists) {
    platform::WriteWholeFile(src + "/a.bmp", "x", 1);
    platform::WriteWholeFile(src + "/b.bmp", "x", 1);
    platform::ProfileWriteString("DIRECTORY", "ImageDir", src);
    // A nonzero count of old files is what brings up the question; the queued No then leads on to
    // the folder dialog.
    platform::ProfileWriteInt("IMAGE", "OldFiles", 3);
    messages.answers = {MsgResult::No};
    WhenShown<app::CListFolderDialog>([](app::CListFolderDialog* d) {
        d->Files()->selectAll();
        d->accept();
    });
    frame->OnCommand(cmd::kImageList);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{lists::kReuseQuestion});
    auto* w = qobject_cast<app::CListWindow*>(frame->View()->imageListWindow.data());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Count(), 2);

    // From the open window: straight to the dialog, no question.
    platform::ProfileWriteInt("IMAGE", "OldFiles", 2);
    // An old list is on record again at this point, so the silence checked below comes from the
    // window being open and not from a lack of anything to reuse.
    messages.Clear();
    WhenShown<app::CListFolderDialog>([](app::CListFolderDialog* d) {
        d->Files()->item(1)->setSelected(true);
        d->accept();
    });
    Button(w, "別のﾘｽﾄを作成")->click();
    // The streamed text is evaluated only when the check fails, that is, when there is at least
    // one message, so index 0 is valid there.
    EXPECT_TRUE(messages.messages.empty()) << messages.Texts()[0];
    EXPECT_EQ(w->Count(), 1);
    EXPECT_EQ(lists::GetListEntry(0), src + "/b.bmp");
}

TEST_F(ListButtons, EmptyListBuildsAnEmptyCatalogue) {
    app::CListWindow* w = Open({});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Count(), 0);
    // Building with no entries succeeds silently but produces no catalogue, so callers cannot take
    // a true result to mean that there is an image.
    EXPECT_TRUE(w->BuildCatalogue());
    EXPECT_TRUE(messages.messages.empty()) << messages.Texts()[0];
    EXPECT_FALSE(w->HasCatalogue());
}

TEST_F(ListButtons, EntryGoneBeforeTheBuildGetsTheRedCross) {
    image::ImageRecord r;
    testenv::MakeImage(
        r, 20, 20, [](int, int) { return MakeRgb(0, 0, 255); }, false);
    const std::string a = src + "/a.bmp", b = src + "/b.bmp";
    ASSERT_TRUE(formats::SaveImage(a, r, false, 75));
    ASSERT_TRUE(formats::SaveImage(b, r, false, 75));
    image::ClearImage(r);
    app::CListWindow* w = Open({a, b});
    ASSERT_TRUE(w);
    w->PictureArea()->setFixedSize(399, 400);
    QApplication::processEvents();
    EXPECT_FALSE(w->Missing(1));
    // Deleted after loading, when the entry was still known as present, so it is the build that
    // has to notice the loss. It marks the entry and still succeeds.
    platform::DeleteFile(b);
    ASSERT_TRUE(w->BuildCatalogue());
    EXPECT_TRUE(w->Missing(1));
    const lists::Rect cell = w->Layout().Cell(1);
    // A point of each diagonal (they run from 3 inside the top-left to 4
    // inside the bottom-right, and the other way).
    EXPECT_EQ(w->Catalogue().pixelColor(cell.x + 23, cell.y + 23), QColor(255, 0, 0));
    // The second diagonal starts at x = 3, y = h - 4; twenty pixels along it gives x = 23, y = h -
    // 24.
    EXPECT_EQ(w->Catalogue().pixelColor(cell.x + 23, cell.y + cell.h - 24), QColor(255, 0, 0));
    const lists::Rect first = w->Layout().Cell(0);
    // The intact blue photo in cell 0 must not be crossed out because its neighbour is missing.
    EXPECT_NE(w->Catalogue().pixelColor(first.x + 23, first.y + 23), QColor(255, 0, 0));
}

TEST_F(ListButtons, SlideShowButtonOpensItsSettingsWithTheListInterval) {
    platform::WriteWholeFile(src + "/a.bmp", "x", 1);
    platform::ProfileWriteInt("FILELIST", "DispSecond", 17);
    app::CListWindow* w = Open({src + "/a.bmp"});
    ASSERT_TRUE(w);
    QPushButton* b = Button(w, "スライドショー");
    ASSERT_TRUE(b && b->isEnabled());
    int interval = 0;
    WhenShown<app::CSlideShowDialog>([&](app::CSlideShowDialog* d) {
        interval = d->Interval()->value();
        d->reject();
    });
    b->click();
    EXPECT_EQ(interval, 17);
    // The dialog was rejected, yet the interval is stored under the slide show's own key: the
    // list's value is carried over when the button is pressed, not on OK.
    EXPECT_EQ(platform::ProfileGetInt("SLIDSHOW", "DispTime", 0), 17);
}

}  // namespace
