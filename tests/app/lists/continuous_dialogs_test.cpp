// The folder-wide resizing and correction dialogs, their correction
// sub-dialogs, the folder tree and the wallpaper dialog, driven through
// their own controls on the offscreen platform.
#include "app/lists/continuous_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "app/main_window/wallpaper_dialog.h"
#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace {

// The dialogs take file paths, not images, so the helpers go through real files: Picture writes a
// source and SizeOf reads a result back.
class ContinuousDialogs : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        testenv::QtApp();
        // The output folder has to exist before a dialog is pointed at it, and one test expects it
        // to be still there and empty at the end.
        platform::MakeDirectories(TempPath("out"));
    }
    // Red follows x and green follows y, so moved or recoloured pixels show up in a comparison.
    // The values wrap at 256: column 300 has red 44.
    std::string Picture(const std::string& name, int w, int h) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, w, h, [](int x, int y) { return MakeRgb(x % 256, y % 256, 128); }, false);
        const std::string p = TempPath(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_EQ(formats::WriteBmp(p, r), formats::FileResult::Ok);
        image::ClearImage(r);
        return p;
    }
    // An unreadable or missing file gives {0, 0}, so a result that was not written fails the
    // caller's size comparison with both sizes printed.
    static std::pair<int, int> SizeOf(const std::string& path) {
        image::ImageRecord r;
        if (!formats::LoadImage(path, r, false)) return {0, 0};
        const std::pair<int, int> s{r.width, r.height};
        image::ClearImage(r);
        return s;
    }
};

TEST_F(ContinuousDialogs, ResizingRefusesTooSmallSizesAndKeepsTheDialogOpen) {
    app::ContinuousResizeDialog dlg({Picture("a.bmp", 64, 48), Picture("b.bmp", 48, 64)});
    dlg.show();
    dlg.Output()->SetFolder(TempPath("out"));
    // A row spoils one field and leaves the other valid, so message and focus can be tied to that
    // field. Text that is no number counts as too small. 99999999999 does not fit a 32-bit int,
    // yet must be reported as too large instead of wrapping to some other value.
    struct Case {
        const char* w;
        const char* h;
        const char* message;
        bool widthFocused;
    } cases[] = {
        {"9", "120", lists::kMsgWidthTooSmall, true},
        {"abc", "120", lists::kMsgWidthTooSmall, true},
        {"160", "-5", lists::kMsgHeightTooSmall, false},
        {"99999999999", "120", lists::kMsgWidthTooLarge, true},
    };
    for (const Case& c : cases) {
        // Cleared for each row, since the check below wants exactly one message from this click.
        messages.messages.clear();
        dlg.WidthEdit()->setText(QString::fromUtf8(c.w));
        dlg.HeightEdit()->setText(QString::fromUtf8(c.h));
        dlg.StartButton()->click();
        ASSERT_EQ(messages.Texts(), std::vector<std::string>{c.message}) << c.w << " " << c.h;
        EXPECT_EQ(dlg.focusWidget(), c.widthFocused ? dlg.WidthEdit() : dlg.HeightEdit());
        EXPECT_TRUE(dlg.isVisible());
    }
    // A refused start must leave nothing behind, so the folder is looked at after the four
    // attempts.
    EXPECT_TRUE(platform::ListDirectory(TempPath("out")).empty());
}

TEST_F(ContinuousDialogs, ResizingWritesNumberedFilesOfTheTargetSize) {
    app::ContinuousResizeDialog dlg({Picture("a.bmp", 640, 480), Picture("b.bmp", 480, 640)});
    dlg.show();
    dlg.Output()->SetFolder(TempPath("out"));
    dlg.Output()->BaseEdit()->setText(QStringLiteral("photo"));
    dlg.Output()->DigitsBox()->setValue(4);
    // Item 1 is the second file and numbering starts at 1, so four digits give 0002. The list and
    // the range text follow the controls at once, before anything is written.
    EXPECT_EQ(dlg.Output()->List()->item(1)->text(), QStringLiteral("b.bmp -> photo0002.BMP"));
    EXPECT_EQ(dlg.Output()->Range()->text(), QStringLiteral("photo0001.BMP ～ photo0002.BMP"));
    dlg.Output()->TypeBox()->setCurrentIndex(4);
    EXPECT_EQ(dlg.Output()->List()->item(0)->text(), QStringLiteral("a.bmp -> photo0001.TGA"));
    // Back to BMP, because the files read below are looked up with that extension.
    dlg.Output()->TypeBox()->setCurrentIndex(0);
    dlg.WidthEdit()->setText(QStringLiteral("160"));
    dlg.HeightEdit()->setText(QStringLiteral("120"));
    dlg.StartButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Written(), 2);
    EXPECT_EQ(SizeOf(TempPath("out/photo0001.BMP")), std::make_pair(160, 120));
    // The target is a box to fit into with the proportions kept. 640 x 480 shrinks by 4 and fills
    // 160 x 120. For 480 x 640 the height decides: 120 / 640 = 0.1875, and 480 x 0.1875 = 90.
    EXPECT_EQ(SizeOf(TempPath("out/photo0002.BMP")), std::make_pair(90, 120));
    // A finished run leaves its choices in the profile.
    EXPECT_EQ(platform::ProfileGetInt("STREEM", "MagnifWidth", 0), 160);
    EXPECT_EQ(platform::ProfileGetInt("STREEM", "Digit", 0), 4);
}

TEST_F(ContinuousDialogs, ResizingTakesTheChosenAreaMethodAndKeepsIt) {
    // One-pixel black and white columns, a quarter of their size: picked
    // pixels stay black or white, area averages are the grey between.
    image::ImageRecord r;
    testenv::MakeImage(
        r, 64, 48, [](int x, int) { return x % 2 ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0); },
        false);
    const std::string stripes = TempPath("stripes.bmp");
    ASSERT_EQ(formats::WriteBmp(stripes, r), formats::FileResult::Ok);
    image::ClearImage(r);
    struct Case {
        bool area;
        bool areaBefore;  // what the dialog opens with: the last run's choice
    } cases[] = {{true, false}, {false, true}};
    // The order of the rows matters: both runs share one profile, so the second dialog opens with
    // the area method that the first run stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area ? "area" : "interpolate");
        app::ContinuousResizeDialog dlg({stripes});
        auto* area = dlg.findChild<QRadioButton*>(QStringLiteral("area"));
        auto* interpolate = dlg.findChild<QRadioButton*>(QStringLiteral("interpolate"));
        ASSERT_TRUE(area && interpolate);
        // Interpolation at first, as before the choice existed.
        EXPECT_EQ(area->isChecked(), c.areaBefore);
        EXPECT_EQ(interpolate->isChecked(), !c.areaBefore);
        dlg.show();
        dlg.Output()->SetFolder(TempPath("out"));
        dlg.Output()->BaseEdit()->setText(QString::fromUtf8(c.area ? "area" : "picked"));
        dlg.WidthEdit()->setText(QStringLiteral("16"));
        dlg.HeightEdit()->setText(QStringLiteral("12"));
        // A real click, so the radio buttons themselves must release the other choice.
        QTest::mouseClick(c.area ? area : interpolate, Qt::LeftButton);
        ASSERT_EQ(area->isChecked(), c.area);
        dlg.StartButton()->click();
        ASSERT_EQ(dlg.Written(), 1);
        // The default of -1 tells a key that was not written from a stored 0, which stands for
        // interpolation.
        EXPECT_EQ(platform::ProfileGetInt("STREEM", "Method", -1), c.area ? 1 : 0);
        image::ImageRecord out;
        const std::string written =
            TempPath(std::string("out/") + (c.area ? "area" : "picked") + "0001.BMP");
        ASSERT_TRUE(formats::LoadImage(written, out, false));
        ASSERT_EQ(out.width, 16);
        int others = 0;  // pixels neither the grey between nor black or white
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const int red = int(GetR(testenv::PixelAt(out, x, y)));
                // Four source columns, two black and two white, average to 127.5, so rounding
                // either way is accepted. Red is enough to look at, as the source holds nothing
                // but greys.
                const bool grey = red == 127 || red == 128, picked = red == 0 || red == 255;
                others += c.area ? !grey : !picked;
            }
        image::ClearImage(out);
        EXPECT_EQ(others, 0);
    }
}

TEST_F(ContinuousDialogs, CancellingASubDialogBringsBackTheValuesAndThePreview) {
    app::ContinuousCorrectionDialog dlg({Picture("a.bmp", 300, 200), Picture("b.bmp", 30, 20)});
    dlg.show();
    ASSERT_FALSE(dlg.PreviewImage().isNull());
    const QImage before = dlg.PreviewImage();
    {
        // The sub-dialog works directly on its parent: moving a slider changes the parent's
        // settings and redraws its preview at once, so reject has to put back what was there on
        // opening.
        app::ContrastSubDialog sub(dlg);
        sub.Contrast()->setValue(90);
        sub.Brightness()->setValue(-100);
        EXPECT_EQ(dlg.Settings().contrast, 90);
        EXPECT_NE(dlg.PreviewImage(), before);
        sub.reject();
    }
    EXPECT_EQ(dlg.Settings().contrast, 0);
    EXPECT_EQ(dlg.Settings().brightness, 0);
    EXPECT_EQ(dlg.PreviewImage(), before);
    {
        app::HlsSubDialog sub(dlg);
        // The hue slider counts tenths of a degree, the other two count thousandths: 1200 becomes
        // 120.0 and 800 becomes 0.8.
        sub.Hue()->setValue(1200);
        sub.Saturation()->setValue(499);  // snaps to neutral
        sub.Lightness()->setValue(800);
        sub.accept();
    }
    EXPECT_DOUBLE_EQ(dlg.Settings().hue, 120.0);
    EXPECT_DOUBLE_EQ(dlg.Settings().saturation, 0.5);
    EXPECT_DOUBLE_EQ(dlg.Settings().lightness, 0.8);
    EXPECT_EQ(dlg.ValueLabel(2)->text(), QStringLiteral("120.0"));
    // The label shows the distance from the neutral 0.5, not the setting itself: 0.8 - 0.5 = 0.30.
    EXPECT_EQ(dlg.ValueLabel(4)->text(), QStringLiteral("0.30"));
    EXPECT_NE(dlg.PreviewImage(), before);
    // Saves a picture of the dialog when the variable names a file; no check depends on it.
    if (const char* shot = std::getenv("MIRELL_SHOT"))
        dlg.grab().save(QString::fromLocal8Bit(shot));
    // The preview follows the selected file: the small one is shown smaller.
    const QSize big = dlg.PreviewImage().size();
    dlg.Output()->List()->setCurrentRow(1);
    // 300 x 200 and 30 x 20 are both 3:2, so they fill the frame alike, the smaller one being
    // enlarged.
    EXPECT_EQ(dlg.PreviewImage().size(), big);  // both scaled to the frame
    dlg.reject();
    // The corrections are in the profile even though the main dialog was rejected, hue with one
    // decimal and lightness with three.
    EXPECT_EQ(platform::ProfileGetString("STREEM", "H", ""), "120.0");
    EXPECT_EQ(platform::ProfileGetString("STREEM", "L", ""), "0.800");
}

// Typing a base name or choosing another file type renames the results
// only: the selected file and its preview stay.
TEST_F(ContinuousDialogs, CorrectionPreviewStaysWhileTheNamesChange) {
    app::ContinuousCorrectionDialog dlg({Picture("a.bmp", 300, 200), Picture("b.bmp", 30, 20)});
    dlg.show();
    // The second row is chosen on purpose: a list refilled without restoring its selection would
    // not stay there, and the preview would change with it.
    dlg.Output()->List()->setCurrentRow(1);
    const QImage shown = dlg.PreviewImage();
    ASSERT_FALSE(shown.isNull());
    // Typed key by key, so the names are renewed for t, tr, tri and trip, and the selection must
    // outlast each of these.
    QTest::keyClicks(dlg.Output()->BaseEdit(), "trip");
    EXPECT_EQ(dlg.Output()->List()->currentRow(), 1);
    EXPECT_EQ(dlg.PreviewImage(), shown);
    dlg.Output()->TypeBox()->setCurrentIndex(2);
    EXPECT_EQ(dlg.Output()->List()->currentRow(), 1);
    EXPECT_EQ(dlg.PreviewImage(), shown);
    EXPECT_TRUE(dlg.Output()->List()->item(1)->text().contains(QStringLiteral("trip")));
    dlg.reject();
}

TEST_F(ContinuousDialogs, AJpegPreviewDecodedSmallLooksLikeTheWholeDecodeScaled) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is missing";
    const std::string jpeg = TempPath("photo.jpg");
    ASSERT_EQ(
        std::system(("convert -size 1600x1200 plasma:fractal -seed 7 -blur 0x3 -quality 92 '" +
                     jpeg + "' 2>/dev/null")
                        .c_str()),
        0);
    // The same picture decoded whole, stored losslessly: its preview is the
    // one the dialog made before it decoded JPEGs small.
    image::ImageRecord whole;
    ASSERT_TRUE(formats::LoadImage(jpeg, whole, false));
    const std::string bmp = TempPath("photo.bmp");
    ASSERT_EQ(formats::WriteBmp(bmp, whole), formats::FileResult::Ok);
    image::ClearImage(whole);

    // Both files sit in one dialog, so the two previews are made for the same frame and can be
    // compared pixel by pixel.
    app::ContinuousCorrectionDialog dlg({jpeg, bmp});
    dlg.show();
    const QImage small = dlg.PreviewImage().convertToFormat(QImage::Format_RGB32);
    dlg.Output()->List()->setCurrentRow(1);
    const QImage reference = dlg.PreviewImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(small.isNull());
    ASSERT_EQ(small.size(), reference.size());
    // Decoding at a quarter and then interpolating differs from interpolating
    // the whole decode by about 2 levels on average on a smooth photo (it
    // averages where the other picks pixels), at most 14 here.
    long long sum = 0;
    int worst = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb a = small.pixel(x, y), b = reference.pixel(x, y);
            // The shifts take blue, green and red out of the packed pixel; alpha, at 24, is left
            // out.
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
                sum += d;
                worst = std::max(worst, d);
            }
        }
    // Three differences were added per pixel, hence the 3.0.
    const double mean = double(sum) / (3.0 * small.width() * small.height());
    // Both limits leave room above the figures given earlier, about 2 on average and 14 at worst.
    EXPECT_LT(mean, 3.0) << "worst " << worst;
    EXPECT_LT(worst, 32);
    dlg.reject();
}

// 498 and 502, two steps either side of the middle, become exactly 0.5, while 503 is kept as
// 0.503. This makes neutral easy to hit by hand.
TEST(ContinuousSettings, TrackbarSettingsSnapToNeutral) {
    EXPECT_DOUBLE_EQ(app::SnappedSetting(498), 0.5);
    EXPECT_DOUBLE_EQ(app::SnappedSetting(502), 0.5);
    EXPECT_DOUBLE_EQ(app::SnappedSetting(503), 0.503);
    EXPECT_DOUBLE_EQ(app::SnappedSetting(0), 0.0);
}

// With no slider touched the correction must change nothing. The same source is listed twice and
// the second result is compared, so anything carried over from the first file would show.
TEST_F(ContinuousDialogs, NeutralCorrectionThroughTheDialogKeepsThePixels) {
    const std::string src = Picture("n.bmp", 21, 13);
    app::ContinuousCorrectionDialog dlg({src, src});
    dlg.Output()->SetFolder(TempPath("out"));
    dlg.Output()->BaseEdit()->setText(QStringLiteral("c"));
    dlg.StartButton()->click();
    EXPECT_EQ(dlg.Written(), 2);
    image::ImageRecord a, b;
    ASSERT_EQ(formats::ReadBmp(src, a, false), formats::FileResult::Ok);
    ASSERT_EQ(formats::ReadBmp(TempPath("out/c0002.BMP"), b, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(a), testenv::Pixels(b));
    image::ClearImage(a);
    image::ClearImage(b);
}

TEST_F(ContinuousDialogs, FolderTreeOpensDownToTheGivenFolder) {
    platform::MakeDirectories(TempPath("deep/er/est"));
    app::FolderTreeDialog dlg(TempPath("deep/er"), nullptr);
    EXPECT_EQ(dlg.Folder(), TempPath("deep/er"));
    QTreeWidgetItem* item = dlg.Tree()->currentItem();
    // ASSERT, as the item is dereferenced right below; the child count is asserted for the same
    // reason before child(0) is used.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("er"));
    // Folders are read when opened: "est" shows once "er" is expanded.
    item->setExpanded(true);
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->text(0), QStringLiteral("est"));
    dlg.Tree()->setCurrentItem(item->child(0));
    EXPECT_EQ(dlg.Folder(), TempPath("deep/er/est"));
}

TEST_F(ContinuousDialogs, WallpaperDialogShowsAndHandsBackItsChoices) {
    // The first argument holds the colour choice and the screen flag, the second the tiling: 0 is
    // reduced colours, 1 is full, and tile 1 is tiled.
    app::WallpaperDialog dlg({0, 1}, 1, nullptr);
    EXPECT_TRUE(dlg.TileButton()->isChecked());
    EXPECT_TRUE(dlg.ReducedButton()->isChecked());
    EXPECT_TRUE(dlg.ScreenBox()->isChecked());
    dlg.CentreButton()->setChecked(true);
    dlg.FullButton()->setChecked(true);
    dlg.ScreenBox()->setChecked(false);
    // Checking the centre button releases the tile button, so the tiling reads 0.
    EXPECT_EQ(dlg.Tile(), 0);
    EXPECT_EQ(dlg.Settings().colorCount, 1);
    EXPECT_EQ(dlg.Settings().screen, 0);
    // A tiling of -1 means no choice yet: neither button is checked.
    app::WallpaperDialog other({1, 0}, -1, nullptr);
    EXPECT_FALSE(other.TileButton()->isChecked());
    EXPECT_FALSE(other.CentreButton()->isChecked());
    EXPECT_TRUE(other.FullButton()->isChecked());
}

}  // namespace
