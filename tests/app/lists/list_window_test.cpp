// The image list window and the progress window driven as the user would:
// a list with a missing entry, the catalogue built, stored and reused, the
// entries opened, moved and shown one after another.
#include "app/lists/list_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/lists/progress_window.h"
#include "app/main_window/display_colour.h"
#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "image/document.h"
#include "lists/list_files.h"
#include "lists/qt/catalogue_image.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/workdir.h"
#include "resources/commands.h"
#include "tests/support/ppm.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace {

QApplication& App() { return testenv::QtApp(); }

// The arguments are position, lower and upper end. The percentage is cut, not rounded: 3 of 7 is
// 42.86 and shows as 42%. An empty range gives 0% instead of dividing by zero.
TEST(ProgressWindow, PercentTexts) {
    EXPECT_EQ(app::ProgressPercentText(7, 0, 7), "100%");
    EXPECT_EQ(app::ProgressPercentText(150, 0, 200), "75%");
    EXPECT_EQ(app::ProgressPercentText(3, 0, 7), "42%");
    EXPECT_EQ(app::ProgressPercentText(5, 0, 0), "0%");  // empty range
}

class ListWindowTest : public testenv::MirellTest {
  protected:
    // ClearExtensions comes before the two Register calls so that each test starts from the same
    // set, and the frame is built last, once the display factory and the extensions are in place.
    void SetUp() override {
        MirellTest::SetUp();
        App();
        image::SetDisplayFactory(&factory);
        app::ClearExtensions();
        app::RegisterBuiltinTools();
        app::RegisterImageList();
        frame = std::make_unique<CMainFrame>(doc);
        frame->show();
        view = frame->View();
        QApplication::processEvents();
    }
    // The frame goes first because it was built on doc. The image is cleared while the display
    // factory is still set, and the factory is unset before the fixture's own object dies.
    void TearDown() override {
        frame.reset();
        image::ClearImage(doc.image);
        image::SetDisplayFactory(nullptr);
        app::ClearExtensions();
        MirellTest::TearDown();
    }
    // Five pictures of their own colour; the third removed after listing.
    void MakeList() {
        // Wide, tall, square and small shapes, each in a flat colour, so that a single pixel of
        // the catalogue tells which picture was drawn in a cell.
        struct P {
            int w, h;
            ColorRef c;
        } pics[] = {{300, 150, MakeRgb(200, 0, 0)},
                    {150, 300, MakeRgb(0, 200, 0)},
                    {64, 64, 0},
                    {80, 80, MakeRgb(0, 0, 200)},
                    {40, 30, MakeRgb(10, 20, 30)}};
        platform::MakeDirectories(TempPath("pics"));
        for (int i = 0; i < 5; ++i) {
            image::ImageRecord r;
            testenv::MakeImage(
                r, pics[i].w, pics[i].h, [&](int, int) { return pics[i].c; }, false);
            const std::string p = TempPath("pics/p" + std::to_string(i) + ".bmp");
            // A failed ASSERT here leaves MakeList but not the test that called it, which would go
            // on with a shorter list.
            ASSERT_TRUE(formats::SaveImage(p, r, false, 75));
            image::ClearImage(r);
            lists::SetListEntry(i, p);
            paths.push_back(p);
        }
        // The file goes but its entry stays, so index 2 is the missing one in the tests below and
        // the later entries keep their positions.
        platform::DeleteFile(paths[2]);
        platform::ProfileWriteInt("IMAGE", "ListFiles", 5);
    }
    // Shows the list through the view, as the menu would, and gives null when the window is not
    // the expected one. The picture area is fixed before LoadList because the pixel checks rely on
    // cells of 100, four to a row.
    app::CListWindow* Open() {
        view->ShowImageList();
        auto* w = qobject_cast<app::CListWindow*>(view->imageListWindow.data());
        if (!w) return nullptr;
        w->PictureArea()->setFixedSize(399, 400);
        QApplication::processEvents();
        w->LoadList();
        return w;
    }
    // Coordinates are those of the catalogue image: with cells of 100, x = 250 and y = 50 is the
    // middle of the third cell.
    QColor At(app::CListWindow* w, int x, int y) { return w->Catalogue().pixelColor(x, y); }

    app::QtDisplayFactory factory;
    CMirellDoc doc;
    std::unique_ptr<CMainFrame> frame;
    CMirellView* view = nullptr;
    std::vector<std::string> paths;
};

TEST_F(ListWindowTest, ListsEntriesAndMarksMissing) {
    MakeList();
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(frame->CommandEnabled(cmd::kShowImageList));
    ASSERT_EQ(w->Count(), 5);
    // The text counts from 1 in three digits, while Count, Current and Missing work with indexes
    // from 0.
    EXPECT_EQ(w->ListBox()->item(0)->text(), "001 p0.bmp");
    EXPECT_EQ(w->Current(), 0);
    EXPECT_EQ(w->LabelText(), QString::fromStdString(paths[0]));
    EXPECT_TRUE(w->Missing(2));
    EXPECT_FALSE(w->Missing(3));
    // No catalogue file has been stored yet, so there is nothing to take over when the list is
    // loaded.
    EXPECT_FALSE(w->HasCatalogue());
}

TEST_F(ListWindowTest, BuildsStoresAndReusesTheCatalogue) {
    MakeList();
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->BuildCatalogue());
    EXPECT_TRUE(frame->isEnabled());  // the progress window gave its owner back
    // Five entries at four to a row need two rows, so cells of 100 give 400 × 200.
    ASSERT_EQ(w->Layout().d, 100);
    EXPECT_EQ(w->Catalogue().size(), QSize(400, 200));
    // 300 × 150 drawn 80 × 30 at (10, 35) of cell 0.
    EXPECT_EQ(At(w, 50, 50), QColor(200, 0, 0));
    // y = 33 lies just above the picture's top edge at 35, so the grey ground of the cell shows.
    EXPECT_EQ(At(w, 50, 33), QColor(192, 192, 192));
    EXPECT_EQ(At(w, 150, 50), QColor(0, 200, 0));
    EXPECT_EQ(At(w, 250, 50), QColor(255, 0, 0));    // the missing entry's cross
    EXPECT_EQ(At(w, 3, 50), QColor(250, 250, 250));  // raised frame
    // OldFiles records how many entries the stored catalogue covers; a cancelled build sets it to
    // 0.
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "OldFiles", 0), 5);
    ASSERT_TRUE(platform::FileExists(platform::WorkFile("ListImage.BMP")));

    // Opened again: the stored catalogue comes back without building.
    const QImage built = w->Catalogue();
    w->LoadList();
    ASSERT_TRUE(w->HasCatalogue());
    // The BMP is lossless, so the image read back must equal the built one pixel for pixel.
    EXPECT_EQ(w->Catalogue(), built);

    // A click on the second cell selects it.
    QTest::mouseClick(w->PictureArea(), Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_EQ(w->Current(), 1);
}

// The catalogue holds sRGB cells and is painted in the monitor's colours:
// on an Adobe RGB monitor the patches of an sRGB picture as ImageMagick
// converts them (tests/data/colour), and the cells as they are once the
// desktop gives the monitor sRGB instead.
TEST_F(ListWindowTest, CatalogueIsPaintedInTheMonitorsColoursAndFollowsItsChange) {
    const std::string data = MIRELL_TEST_DATA_DIR "/colour/";
    auto desktop = std::make_shared<std::vector<std::uint8_t>>();
    std::ifstream f("/usr/share/color/icc/colord/AdobeRGB1998.icc", std::ios::binary);
    desktop->assign(std::istreambuf_iterator<char>(f), {});
    ASSERT_FALSE(desktop->empty());
    auto& colour = app::DisplayColour::Instance();
    colour.Reset();
    colour.SetProbe([desktop](const QScreen*) {
        app::MonitorCandidates c;
        c.x11Atom = *desktop;
        c.atomName = "_ICC_PROFILE";
        return c;
    });
    lists::SetListEntry(0, data + "srgb-patches.bmp");
    platform::ProfileWriteInt("IMAGE", "ListFiles", 1);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->BuildCatalogue());
    image::ImageRecord rec;
    ASSERT_TRUE(formats::LoadImage(data + "srgb-patches.bmp", rec, false));
    testenv::Ppm converted;
    ASSERT_TRUE(testenv::ReadPpm(data + "srgb-patches.adobergb.ppm", converted));
    struct Patch {
        QColor stored, shown;
    };
    std::vector<Patch> patches;
    for (const QPoint at : {QPoint(2, 2), QPoint(20, 2), QPoint(2, 12)}) {
        const ColorRef c = testenv::PixelAt(rec, at.x(), at.y());
        patches.push_back({QColor(GetR(c), GetG(c), GetB(c)),
                           QColor(converted.At(at.x(), at.y(), 0), converted.At(at.x(), at.y(), 1),
                                  converted.At(at.x(), at.y(), 2))});
    }
    image::ClearImage(rec);
    const QImage cells = w->Catalogue().convertToFormat(QImage::Format_RGB32);
    // Every catalogue pixel of a patch's colour against the same pixel on
    // the screen: the painted one within 2 levels of `want`.
    auto worst = [&](bool converted) {
        const QImage painted =
            w->PictureArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int most = 0;
        std::size_t found = 0;
        for (int y = 0; y < std::min(cells.height(), painted.height()); ++y)
            for (int x = 0; x < std::min(cells.width(), painted.width()); ++x)
                for (const Patch& p : patches) {
                    if (cells.pixelColor(x, y) != p.stored) continue;
                    ++found;
                    const QColor want = converted ? p.shown : p.stored;
                    const QColor got = painted.pixelColor(x, y);
                    most = std::max({most, std::abs(got.red() - want.red()),
                                     std::abs(got.green() - want.green()),
                                     std::abs(got.blue() - want.blue())});
                }
        EXPECT_GE(found, 3u * 50u);
        return most;
    };
    EXPECT_LE(worst(true), 2);
    desktop->clear();
    colour.MonitorsChanged();
    EXPECT_EQ(worst(false), 0);
    EXPECT_TRUE(messages.messages.empty());
    colour.SetProbe({});
    colour.Reset();
}

// The window on one thread or on every core, and mirell-cli on the same
// files, make the same ListImage.BMP byte for byte.
TEST_F(ListWindowTest, CatalogueIsTheSameOnAnyThreadsAndFromTheCommandLine) {
    MakeList();
    // A gradient rather than a flat colour, since a flat one would look the same however it was
    // scaled. Stored as JPEG, it also covers that decoder.
    image::ImageRecord photo;
    testenv::MakeImage(
        photo, 640, 480, [](int x, int y) { return MakeRgb(x % 256, y % 256, (x + y) % 256); },
        false);
    const std::string jpeg = TempPath("pics/p5.jpg");
    ASSERT_TRUE(formats::SaveImage(jpeg, photo, false, 90));
    image::ClearImage(photo);
    lists::SetListEntry(5, jpeg);
    paths.push_back(jpeg);
    // MakeList left the count at five; without this the sixth entry would not belong to the list.
    platform::ProfileWriteInt("IMAGE", "ListFiles", 6);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. A failed read
    // gives an empty string.
    auto bytes = [](const std::string& p) {
        std::string s;
        EXPECT_TRUE(platform::ReadWholeFile(p, s)) << p;
        return s;
    };
    w->catalogueThreads = 1;
    ASSERT_TRUE(w->BuildCatalogue());
    // The label ends on the last entry read, as it follows the entries in order.
    EXPECT_EQ(w->LabelText(), "6/6 画像 [006 p5.jpg] をｾｯﾄ中....");
    const std::string one = bytes(platform::WorkFile("ListImage.BMP"));
    // Two failed reads would compare equal, so the first result must hold something before it
    // serves as the reference.
    ASSERT_FALSE(one.empty());
    // The second build overwrites the same file, which is why the bytes of the first were kept in
    // memory.
    w->catalogueThreads = 0;
    ASSERT_TRUE(w->BuildCatalogue());
    EXPECT_EQ(bytes(platform::WorkFile("ListImage.BMP")), one);

    std::string files;
    for (const std::string& p : paths) files += " '" + p + "'";
    // The cell size of 100 matches the one the window arrives at from its fixed width; with
    // another size the files could not be equal.
    for (const char* jobs : {"1", "4"}) {
        const std::string out = TempPath(std::string("cli") + jobs + ".bmp");
        // The missing entry keeps its crossed cell and makes the status 1.
        EXPECT_EQ(testenv::Run(std::string("'") + MIRELL_CLI + "' catalogue --cell 100 --jobs " +
                               jobs + " --out '" + out + "'" + files + " 2>/dev/null"),
                  1);
        EXPECT_EQ(bytes(out), one) << jobs;
    }
}

// Files that cannot be read, read side by side: their messages come in list
// order, their cells stay empty with the frame, the rest are drawn.
TEST_F(ListWindowTest, UnreadableEntriesSpeakInListOrder) {
    MakeList();
    const std::string odd = TempPath("pics/odd.pcx"), cut = TempPath("pics/cut.jpg");
    // This file can be opened but holds no picture, and the other one stops right after the start
    // of a JPEG. Both exist, so they fail while being read and are not treated as missing.
    ASSERT_TRUE(platform::WriteWholeFile(odd, "not a picture", 13));
    ASSERT_TRUE(platform::WriteWholeFile(cut, "\xFF\xD8\xFF", 3));
    lists::SetListEntry(1, odd);
    lists::SetListEntry(3, cut);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    // With four threads a later entry may fail before an earlier one, so the order of the messages
    // has to be restored on purpose.
    w->catalogueThreads = 4;
    messages.Clear();
    ASSERT_TRUE(w->BuildCatalogue());
    // At least two, one or more for each bad file. ASSERT, because front() on an empty list is
    // undefined.
    ASSERT_GE(messages.messages.size(), 2u);
    EXPECT_NE(messages.messages.front().text.find("odd.pcx"), std::string::npos)
        << messages.messages.front().text;
    EXPECT_EQ(messages.messages.front().caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    for (std::size_t i = 1; i < messages.messages.size(); ++i)
        EXPECT_EQ(messages.messages[i].text.find("odd.pcx"), std::string::npos);
    EXPECT_EQ(At(w, 150, 50), QColor(192, 192, 192));  // nothing drawn for odd.pcx
    EXPECT_EQ(At(w, 50, 50), QColor(200, 0, 0));
    // x = 103 is three pixels into the second cell, where the raised frame runs, just as x = 3 is
    // in the first.
    EXPECT_EQ(At(w, 103, 50), QColor(250, 250, 250));  // but its frame
}

// No memory for the catalogue: its message, nothing begun, and the
// catalogue that was shown stays.
TEST_F(ListWindowTest, CatalogueWithoutMemoryKeepsTheOneShown) {
    App();
    // A small blue image plays the catalogue already on show. The copy in before keeps its pixels
    // even if the build writes to cat.
    QImage cat(8, 8, QImage::Format_RGB888);
    cat.fill(Qt::blue);
    const QImage before = cat;
    std::vector<bool> missing;
    bool begun = false;
    lists::qt::BuildHooks hooks;
    // Records whether the build got as far as its start. Each cell is 1 << 20 pixels wide and
    // high, so one row of four at three bytes a pixel would need about 13 terabytes.
    hooks.begun = [&] { begun = true; };
    // Cells so large that four of them cannot be held.
    EXPECT_EQ(lists::qt::BuildCatalogue({"a.bmp", "b.bmp"}, missing, 1 << 20, 1, cat, hooks),
              lists::qt::BuildResult::NoMemory);
    // The memory is asked for before begun is called, so a caller that opens its progress there
    // shows none for a build that cannot start.
    EXPECT_FALSE(begun);
    EXPECT_EQ(cat, before);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "画像のｲﾒｰｼﾞﾘｽﾄを作成するﾒﾓﾘｰが確保できません");
}

// A catalogue of one row (a list of at most four) beside a list of five: it
// shows other pictures, so it is dropped, and the next build makes it anew.
TEST_F(ListWindowTest, CatalogueOfAnotherListIsIgnoredAndRebuilt) {
    MakeList();
    // 400 × 100 has room for one row of four cells, but five entries need 400 × 200. The height
    // alone gives the stale file away.
    image::ImageRecord stale;
    testenv::MakeImage(
        stale, 400, 100, [](int, int) { return MakeRgb(1, 2, 3); }, false);
    ASSERT_TRUE(formats::SaveImage(platform::WorkFile("ListImage.BMP"), stale, false, 75));
    image::ClearImage(stale);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->HasCatalogue());
    // The file is deleted as well as ignored, so it cannot be picked up at a later load.
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("ListImage.BMP")));
    ASSERT_TRUE(w->BuildCatalogue());
    EXPECT_EQ(w->Catalogue().size(), QSize(400, 200));
    // Loading again proves that the new file fits this list and is accepted from disk.
    w->LoadList();
    EXPECT_TRUE(w->HasCatalogue());
}

// A count far beyond the keys held opens the keys held, at once.
TEST_F(ListWindowTest, HugeListFilesOpensTheEntriesHeld) {
    MakeList();
    // The number still fits in an int, so it is read as a real count. Walking that many entries
    // would take very long; the list has to end with the keys that exist.
    platform::ProfileWriteString("IMAGE", "ListFiles", "2000000000");
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Count(), 5);
    EXPECT_EQ(w->ListBox()->count(), 5);
}

TEST_F(ListWindowTest, StoresTheCatalogueAsAnImageFile) {
    MakeList();
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    // Asked before a file dialog driver is set: with nothing to store, the call has to return
    // before it opens a dialog.
    EXPECT_FALSE(w->StoreCatalogue());  // nothing built yet
    ASSERT_TRUE(w->BuildCatalogue());
    std::string target;
    // The driver holds target by reference, so assigning a new name below is enough to change what
    // the next dialog picks.
    app::SetFileDialogDriver([&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(target));
        return int(QDialog::Accepted);
    });
    target = TempPath("cat.tga");
    EXPECT_TRUE(w->StoreCatalogue());
    image::ImageRecord back;
    ASSERT_TRUE(formats::LoadImage(target, back, false));
    EXPECT_EQ(back.width, 400);
    EXPECT_EQ(back.height, 200);
    image::ClearImage(back);
    // The extension just used is remembered as a filter pattern.
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "ImageSaveExt", ""), "*.tga");

    messages.Clear();
    // PCX is refused as a target: the message says the extension is unsuitable and no file may
    // appear.
    target = TempPath("cat.pcx");
    EXPECT_FALSE(w->StoreCatalogue());
    EXPECT_FALSE(platform::FileExists(target));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text,
              "格納する画像ﾌｧｲﾙを示す拡張子が適切ではありません\n画像の格納をｷｬﾝｾﾙします");
    // Taken out before the test ends, since the driver refers to the local target.
    app::SetFileDialogDriver(nullptr);
}

TEST_F(ListWindowTest, BatchDialogsGetTheEntriesThatExist) {
    MakeList();
    std::vector<std::string> handed;
    int count = 0;
    // The list file is read inside the action because it is gone once the click has been handled,
    // as checked below.
    app::RegisterListAction(app::ListAction::Convert, [&](QWidget*, int n, int) {
        count = n;
        lists::ReadCountedList(platform::WorkFile("CFLIST.INF"), handed);
        return true;
    });
    app::RegisterListAction(app::ListAction::Rename, [](QWidget*, int, int) { return true; });
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        // No action is registered for the slide show, so its button stays disabled; conversion has
        // one and can be clicked.
        if (b->text() == "スライドショー") {
            EXPECT_FALSE(b->isEnabled());
        }
        if (b->text() == "ﾌｫｰﾏｯﾄ一括変換") {
            ASSERT_TRUE(b->isEnabled());
            b->click();
        }
    }
    // The count handed over is that of the whole list, missing entry included, while the file
    // names just the four pictures that exist.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(handed, (std::vector<std::string>{paths[0], paths[1], paths[3], paths[4]}));
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("CFLIST.INF")));

    messages.Clear();
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == "一括ﾘﾈｰﾑ") b->click();
    // After a renaming that reports success the listed names are out of date, and the window says
    // so. rfind with position 0 tests the beginning of the text.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text.rfind(
                  "ここに表示されている画像は全てﾌｧｲﾙ名が変更されました。", 0),
              0u);
    // The conversion action refers to this test's locals and must not outlive them.
    app::ClearListActions();
}

TEST_F(ListWindowTest, CancelledBuildLeavesNoCatalogue) {
    MakeList();
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    // Set to 5 so that the reset to 0 can be seen; the default of 9 in the later read tells a
    // stored 0 from a missing key.
    platform::ProfileWriteInt("IMAGE", "OldFiles", 5);
    // Cancel as soon as the progress window shows.
    bool ownerWasDisabled = false;
    // The timer cannot fire until events are processed, which first happens inside BuildCatalogue,
    // when the progress window is up. That window is not handed out, so it is looked for among the
    // top-level widgets.
    QTimer::singleShot(0, [&] {
        ownerWasDisabled = !frame->isEnabled() && !w->isEnabled();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<app::CProgressWnd*>(t)) p->CancelButton()->click();
    });
    EXPECT_FALSE(w->BuildCatalogue());
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_FALSE(w->HasCatalogue());
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "OldFiles", 9), 0);
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("ListImage.BMP")));
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(ListWindowTest, OpensMovesAndRefusesMissing) {
    MakeList();
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    w->OpenEntry(1);
    EXPECT_EQ(doc.pathName, paths[1]);
    EXPECT_EQ(doc.image.width, 150);

    messages.Clear();
    w->OpenEntry(2);
    // A missing entry gives one message and leaves the picture opened before it in the document.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "画像 [003 p2.bmp] は削除されているか移動されています");
    EXPECT_EQ(doc.pathName, paths[1]);

    const std::string dest = TempPath("dest");
    platform::MakeDirectories(dest);
    // Takes the place of the folder dialog, which would otherwise wait for a user.
    w->chooseFolder = [&](const QString& prompt) {
        EXPECT_EQ(prompt, "移動先のディレクトリーを指定して下さい");
        return QString::fromStdString(dest);
    };
    // The file keeps its name in the new folder. The entry stays in the list but counts as
    // missing, because its old path no longer leads anywhere.
    w->MoveEntry(3);
    EXPECT_TRUE(w->Missing(3));
    EXPECT_TRUE(platform::FileExists(dest + "/p3.bmp"));
    EXPECT_FALSE(platform::FileExists(paths[3]));
}

// Cancel to the question whether to replace a file of the same name is the
// user's answer: the copy is not made and no failure follows.
TEST_F(ListWindowTest, CopyDeclinedAtTheOverwriteQuestionSaysNothingMore) {
    MakeList();
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    const std::string dest = TempPath("dest");
    platform::MakeDirectories(dest);
    ASSERT_TRUE(platform::WriteWholeFile(dest + "/p0.bmp", "mine", 4));
    w->chooseFolder = [&](const QString&) { return QString::fromStdString(dest); };
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        messages.Clear();
        messages.answers = {platform::MsgResult::Cancel};
        move ? w->MoveEntry(0) : w->CopyEntry(0);
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      "ファイルの転送先に既に同じ名前のファイルが存在します\n転送しますか？"});
        std::string kept;
        ASSERT_TRUE(platform::ReadWholeFile(dest + "/p0.bmp", kept));
        EXPECT_EQ(kept, "mine");
        EXPECT_TRUE(platform::FileExists(paths[0]));
        EXPECT_FALSE(w->Missing(0));
    }
}

// What the user set in the window survives a reload of the list.
TEST_F(ListWindowTest, ReloadKeepsTheSecondsAndTheHideBox) {
    MakeList();
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    auto* seconds = w->findChild<QSpinBox*>();
    auto* hide = w->findChild<QCheckBox*>();
    ASSERT_TRUE(seconds && hide);
    seconds->setValue(1);
    hide->setChecked(!hide->isChecked());
    const bool hidden = hide->isChecked();
    w->LoadList();
    EXPECT_EQ(seconds->value(), 1);
    EXPECT_EQ(hide->isChecked(), hidden);
}

// A 16-bit TIFF is read by libtiff after the own reader declines it: the
// catalogue, built on worker threads, says nothing about the refusal, as
// the main window says nothing when it opens the file.
TEST_F(ListWindowTest, PicturesReadOnTheSecondTryBringNoMessage) {
    const std::string tiff = DataPath("tiff/libtiff-rgb16.tif");
    for (int k = 0; k < 4; ++k) lists::SetListEntry(k, tiff);
    platform::ProfileWriteInt("IMAGE", "ListFiles", 4);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    w->catalogueThreads = 2;
    messages.Clear();
    ASSERT_TRUE(w->BuildCatalogue());
    EXPECT_TRUE(messages.Texts().empty()) << ::testing::PrintToString(messages.Texts());
    EXPECT_NE(At(w, 50, 50), QColor(192, 192, 192));  // the thumbnail is there
}

TEST_F(ListWindowTest, AutoDisplayOverMissingEntriesStopsAtOnce) {
    MakeList();
    // Together with the third, already deleted by MakeList, no picture is left, so a search for
    // the next one must end instead of going round for ever.
    for (int i : {0, 1, 3, 4}) platform::DeleteFile(paths[i]);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    w->ToggleAutoDisplay();
    EXPECT_FALSE(w->AutoRunning());
    EXPECT_TRUE(doc.pathName.empty());
    EXPECT_TRUE(view->imageListShown);
}

TEST_F(ListWindowTest, AutoDisplayWalksTheEntriesThatExist) {
    MakeList();
    // With this setting the list is out of sight while the pictures are shown one after another.
    platform::ProfileWriteInt("FILELIST", "HideFlag", 0);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    w->ToggleAutoDisplay();
    EXPECT_TRUE(w->AutoRunning());
    EXPECT_FALSE(view->imageListShown);
    EXPECT_EQ(doc.pathName, paths[0]);
    // The ticks are called by hand, so the walk does not depend on how long the timer waits. The
    // first picture was already opened by the toggle.
    w->AutoDisplayTick();
    EXPECT_EQ(doc.pathName, paths[1]);
    w->AutoDisplayTick();  // the third is missing
    EXPECT_EQ(doc.pathName, paths[3]);
    w->AutoDisplayTick();
    // The tick before this one shows the fifth picture; this one finds nothing after it, ends the
    // run and brings the list back.
    w->AutoDisplayTick();
    EXPECT_FALSE(w->AutoRunning());
    EXPECT_TRUE(view->imageListShown);
}

TEST_F(ListWindowTest, RightButtonOnTheViewStopsAutoDisplayAndBringsTheListBack) {
    MakeList();
    platform::ProfileWriteInt("FILELIST", "HideFlag", 0);
    app::CListWindow* w = Open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QPushButton* button = nullptr;
    // The button is found by its text before the run starts, and the pointer is kept to check that
    // the same text is back afterwards.
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("自動連続表示")) button = b;
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(w->AutoRunning());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(doc.pathName, paths[0]);
    EXPECT_EQ(frame->StatusPane(0)->text(), QStringLiteral("画像を連続表示中..."));
    // The magnify tool would zoom out on a right click: it must not see this one.
    frame->OnCommand(cmd::kMagnifyTool);
    QApplication::processEvents();
    // Taken from the picture's origin so that the click lands inside the 300 × 150 picture, where
    // the magnify tool would react.
    const QPoint onPicture(doc.image.originX + 20, doc.image.originY + 20);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, onPicture);
    EXPECT_FALSE(w->AutoRunning());
    EXPECT_TRUE(view->imageListShown);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("自動連続表示"));
    EXPECT_EQ(frame->StatusPane(0)->text(), QStringLiteral("ﾚﾃﾞｨ"));
    // An unchanged zoom shows that the click was used up by stopping the run and did not reach the
    // tool.
    EXPECT_EQ(view->zoom, 1.0);
    EXPECT_EQ(doc.pathName, paths[0]);
    // A second right click is the tool's again.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, onPicture);
    EXPECT_LT(view->zoom, 1.0);
}

TEST_F(ListWindowTest, ProgressCancelCountsOnceAndOwnerComesBack) {
    app::CProgressWnd p;
    // Create disables the owner, which keeps the user out of it while work is going on;
    // DestroyWindow has to enable it again.
    ASSERT_TRUE(p.Create(frame.get()));
    EXPECT_FALSE(frame->isEnabled());
    p.SetRange(0, 200);
    p.SetPos(150);
    EXPECT_EQ(p.PercentText(), "75%");
    p.CancelButton()->click();
    p.CancelButton()->click();
    // Cancel is a flag, not a counter: two clicks give one true answer, and asking clears it. A
    // caller must therefore act on the first true it gets.
    EXPECT_TRUE(p.CheckCancel());
    EXPECT_FALSE(p.CheckCancel());
    p.DestroyWindow();
    EXPECT_TRUE(frame->isEnabled());
}

}  // namespace
