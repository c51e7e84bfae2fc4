/*
 * Drives the editing dialogs through their widgets, found by object name, and checks what reaches
 * the picture, the dialog's model and the stored settings. The tests that edit a picture compare
 * pixels after each step with those from before the dialog opened, and a rejected dialog has to
 * bring them back. The settings tests read the profile or the settings file once a dialog has
 * closed. Profile reads pass a default that differs from the expected value wherever a missing key
 * has to show up as a failure.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <filesystem>

#include "app/dialogs/dodge_dialog.h"
#include "app/dialogs/hls_dialog.h"
#include "app/dialogs/lookup_dialog.h"
#include "app/dialogs/merge_dialog.h"
#include "app/dialogs/noise_dialog.h"
#include "app/dialogs/region_size_dialog.h"
#include "app/dialogs/relief_dialog.h"
#include "app/dialogs/resize_dialog.h"
#include "app/dialogs/text_dialog.h"
#include "platform/profile.h"
#include "platform/workdir.h"
#include "tests/app/dialogs/qt_fixture.h"

using namespace dialogs;
using qtfix::Find;

namespace {

// Adds the curve drag to the shared dialog fixture, which supplies the document, its target and
// the pixels from before.
class OtherDialogTest : public qtfix::DialogTest {
  protected:
    // Drags the curve of `panel` from input/output `from` to output `to`.
    static void DragCurve(CurvePanel* panel, int from, int to) {
        const dialogs::CurveGeometry g = panel->Geometry();
        QPoint a(int(g.XOf(from)) + 1, int(g.YOf(from)));
        // The x of the press is kept, so the drag is vertical and changes only the output.
        QPoint b(a.x(), int(g.YOf(to)));
        QTest::mousePress(panel, Qt::LeftButton, {}, a);
        // Qt expects NoButton as the cause of a move and the held buttons in the argument after
        // it. sendEvent returns only once the panel has handled the move, so the release cannot
        // overtake it.
        QMouseEvent move(QEvent::MouseMove, QPointF(b), panel->mapToGlobal(QPointF(b)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(panel, &move);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, b);
    }
};

TEST_F(OtherDialogTest, LookupCurveDragPreviewsAllChannelsWithTheLock) {
    LookupDialog dlg(target);
    DragCurve(dlg.panel(0), 128, 200);
    const dialogs::CurveEditor& m = dlg.editor();
    // The drag aims at 200; the looser bound leaves room for rounding to whole widget pixels.
    EXPECT_GT(m.Table(0)[128], 180);
    EXPECT_EQ(m.Table(1), m.Table(0));
    // Channel 2 was not dragged itself, so its three points can only have come through the lock.
    EXPECT_EQ(m.Points(2).size(), 3u);
    // The picture follows in every channel.
    EXPECT_EQ(GetB(At(5, 5)), m.Table(2)[GetB(Before(5, 5))]);
    EXPECT_EQ(GetR(At(5, 5)), m.Table(0)[GetR(Before(5, 5))]);
    // The corner must keep its colour while (5, 5) changes: the preview may not spread over the
    // whole picture.
    EXPECT_EQ(At(0, 0), Before(0, 0));
    EXPECT_TRUE(Find<QLabel>(&dlg, "label0")->text().startsWith(QStringLiteral("入力:")));
    dlg.reject();
    EXPECT_TRUE(Unchanged());
}

TEST_F(OtherDialogTest, LookupPreviewOffAndOk) {
    {
        // Unchanged curves, preview off, OK: identity tables, no pixel changes.
        LookupDialog dlg(target);
        Find<QCheckBox>(&dlg, "preview")->setChecked(false);
        dlg.accept();
        // OK counts as an operation even when the tables change nothing, so undo is offered.
        EXPECT_TRUE(dlg.undoAvailable());
        EXPECT_TRUE(Unchanged());
    }
    LookupDialog dlg(target);
    Find<QCheckBox>(&dlg, "lock")->setChecked(false);
    Find<QRadioButton>(&dlg, "type2")->click();
    EXPECT_EQ(dlg.editor().lineType, 2);
    Find<QCheckBox>(&dlg, "preview")->setChecked(false);
    // With the preview off the drag changes only the table of channel 1; the pixels wait for
    // accept.
    DragCurve(dlg.panel(1), 100, 30);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(dlg.editor().Table(0)[100], 100);  // only green changed
    EXPECT_NE(dlg.editor().Table(1)[100], 100);
    dlg.accept();
    // The expected value is looked up from the earlier pixel, so the test holds whatever exact
    // curve the drag produced.
    EXPECT_EQ(GetG(At(5, 5)), dlg.editor().Table(1)[GetG(Before(5, 5))]);
    EXPECT_EQ(GetR(At(5, 5)), GetR(Before(5, 5)));
}

TEST_F(OtherDialogTest, HlsConvertsOnlyOnTheButton) {
    HlsDialog dlg(target);
    Find<QSlider>(&dlg, "lightness")->setValue(700);
    Find<QSlider>(&dlg, "hue")->setValue(1800);
    // Moving sliders must leave the picture alone; only the convert button applies the settings.
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(Find<QLabel>(&dlg, "lightnessLabel")->text(), "0.200");
    // The hue slider counts tenths of a degree, so 1800 reads 180.0.
    EXPECT_EQ(Find<QLabel>(&dlg, "hueLabel")->text(), "180.0");
    Find<QSlider>(&dlg, "saturation")->setValue(501);
    EXPECT_EQ(Find<QLabel>(&dlg, "saturationLabel")->text(), "0.000");
    QTest::mouseClick(Find<QPushButton>(&dlg, "convert"), Qt::LeftButton);
    EXPECT_FALSE(Unchanged());
    EXPECT_EQ(At(0, 0), Before(0, 0));
    dlg.reject();
    EXPECT_TRUE(Unchanged());
}

TEST_F(OtherDialogTest, ReliefRunsOnOpenAndOnTheButton) {
    ReliefDialog dlg(target);
    // Opening already changes the picture, so the later "values only" check needs this snapshot
    // rather than the pixels from before.
    const auto opened = testenv::Pixels(doc.image);
    EXPECT_NE(opened, before);  // relief with the defaults at once
    const ColorRef c = At(5, 5);
    // Relief output is grey, hence three equal channels.
    EXPECT_TRUE(GetR(c) == GetG(c) && GetG(c) == GetB(c));
    Find<QSlider>(&dlg, "brightness")->setValue(10);
    Find<QSlider>(&dlg, "shift")->setValue(3);
    Find<QRadioButton>(&dlg, "dir7")->click();
    EXPECT_EQ(testenv::Pixels(doc.image), opened);  // values only
    // The label shows tenths: slider value 10 reads 1.0.
    EXPECT_EQ(Find<QLabel>(&dlg, "brightnessLabel")->text(), "1.0");
    EXPECT_EQ(dlg.model().direction, 7);
    QTest::mouseClick(Find<QPushButton>(&dlg, "run"), Qt::LeftButton);
    EXPECT_NE(testenv::Pixels(doc.image), opened);
    dlg.reject();
    // Reject goes back past both runs, to the picture as it was before the dialog opened.
    EXPECT_TRUE(Unchanged());
}

TEST_F(OtherDialogTest, NoiseStrength) {
    NoiseDialog dlg(5);
    auto* s = Find<QSlider>(&dlg, "strength");
    EXPECT_EQ(s->minimum(), 1);
    EXPECT_EQ(s->maximum(), 20);
    s->setValue(17);
    EXPECT_EQ(dlg.strength(), 17);
    EXPECT_EQ(Find<QLabel>(&dlg, "strengthLabel")->text(), "17");
}

TEST_F(OtherDialogTest, DodgeArrowsClampAndOkWritesTheKeys) {
    {
        DodgeDialog dlg;
        // The second dialog below reaches 3 after three clicks up, so density starts at 0 and this
        // click down is held at the lower end.
        QTest::mouseClick(Find<QToolButton>(&dlg, "densityDown"), Qt::LeftButton);
        EXPECT_EQ(Find<QLineEdit>(&dlg, "density")->text(), "0");
        QTest::mouseClick(Find<QToolButton>(&dlg, "densityUp"), Qt::LeftButton);
        EXPECT_EQ(Find<QLineEdit>(&dlg, "density")->text(), "1");
        dlg.reject();  // writes nothing
        // "none" can come back only if the key was never written.
        EXPECT_EQ(platform::ProfileGetString("WLAP", "LastDensity", "none"), "none");
    }
    DodgeDialog dlg;
    auto* gradual = Find<QCheckBox>(&dlg, "gradual");
    EXPECT_TRUE(gradual->isChecked());
    gradual->setChecked(false);
    // The step has no use without the gradual option, so its arrow is disabled along with it.
    EXPECT_FALSE(Find<QToolButton>(&dlg, "stepUp")->isEnabled());
    Find<QRadioButton>(&dlg, "lighten")->click();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(Find<QToolButton>(&dlg, "densityUp"), Qt::LeftButton);
    dlg.accept();
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "grFlag", 9), 0);
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "DarkLight", 9), 1);
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "LastDensity", 9), 3);
    // The step was not touched in this test; accept writes its starting value of 5 all the same.
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "DensityStep", 9), 5);
}

TEST_F(OtherDialogTest, ResizeLockTypedPixelsAndSavedLock) {
    ResizeDialog dlg(640, 480);
    EXPECT_EQ(Find<QLabel>(&dlg, "currentSize")->text(), "横:640 X 縦:480");
    auto* xs = Find<QSlider>(&dlg, "xFactor");
    // With the lock on, y follows x: 50 means 0.50, giving 640 · 0.50 = 320 and 480 · 0.50 = 240.
    xs->setValue(50);
    EXPECT_EQ(Find<QSlider>(&dlg, "yFactor")->value(), 50);
    EXPECT_EQ(Find<QLabel>(&dlg, "newSize")->text(), "横:320 X 縦:240");
    EXPECT_EQ(Find<QLabel>(&dlg, "yLabel")->text(), "0.50倍");
    auto* xEdit = Find<QLineEdit>(&dlg, "xPixels");
    EXPECT_FALSE(xEdit->isEnabled());
    EXPECT_EQ(xEdit->text(), "320");
    Find<QCheckBox>(&dlg, "lock")->setChecked(false);
    EXPECT_TRUE(xEdit->isEnabled());
    xEdit->setText("4000");
    // The factor stops at 5.0, so a typed 4000 is cut to 640 · 5 = 3200.
    EXPECT_EQ(xEdit->text(), "3200");
    EXPECT_EQ(dlg.model().xs, 5.0);
    xEdit->setText("100");
    // 100 / 640 is 0.15625, which the slider can only show as 15. The new size keeps the typed 100
    // rather than the 96 that 15 would give, and the height stays at 240 because the lock is off.
    EXPECT_EQ(xs->value(), 15);
    EXPECT_EQ(Find<QLabel>(&dlg, "newSize")->text(), "横:100 X 縦:240");
    dlg.reject();  // Cancel writes the lock too
    EXPECT_EQ(platform::ProfileGetInt("MAGNIFY", "MagFix", 9), 0);
}

TEST_F(OtherDialogTest, ResizeOffersTheAreaAverageAndStartsAtTheInterpolation) {
    // The first round ends with the area average accepted; the second proves that this choice is
    // not carried over to the next dialog.
    for (int round = 0; round < 2; ++round) {
        ResizeDialog dlg(640, 480);
        auto* interpolate = Find<QRadioButton>(&dlg, "interpolate");
        auto* area = Find<QRadioButton>(&dlg, "area");
        // Every resize starts where it always did; the texts say what each gives.
        EXPECT_TRUE(interpolate->isChecked());
        EXPECT_EQ(dlg.model().method, 0);
        EXPECT_TRUE(interpolate->text().contains(QStringLiteral("ｼｬｰﾌﾟ")));
        EXPECT_TRUE(area->text().contains(QStringLiteral("きれい")));
        area->click();
        EXPECT_EQ(dlg.model().method, 1);
        interpolate->click();
        EXPECT_EQ(dlg.model().method, 0);
        area->click();
        dlg.accept();
    }
}

TEST_F(OtherDialogTest, MergePicksTheKeyOnlyWhenTransparent) {
    image::ImageRecord src;
    testenv::MakeImage(
        src, 40, 20, [](int x, int y) { return MakeRgb(x, y, 7); }, false);
    {
        MergeDialog dlg(src);
        // The preview needs its final size before Fit is asked for the scale and offset, so the
        // dialog is shown and its events are processed first.
        dlg.resize(400, 300);
        dlg.show();
        QApplication::processEvents();
        auto* preview = Find<MergePreview>(&dlg, "mergePreview");
        EXPECT_TRUE(Find<QRadioButton>(&dlg, "transparent")->isChecked());
        PreviewFit f = preview->Fit();
        ASSERT_GT(f.scale, 0);
        // Maps source pixel (10, 5) into the widget. The extra 1 steps past the truncated edge: at
        // a scale of 4 and offset 0, x is 41, inside the 40…43 that pixel covers.
        QPoint p(f.x + int(10 * f.scale) + 1, f.y + int(5 * f.scale) + 1);
        QTest::mouseClick(preview, Qt::LeftButton, {}, p);
        EXPECT_EQ(Find<QLabel>(&dlg, "keyRed")->text(), "10");
        EXPECT_EQ(Find<QLabel>(&dlg, "keyGreen")->text(), "5");
        Find<QRadioButton>(&dlg, "xor")->click();
        // This spot lies near the left edge, where red is low, so an unchanged 10 shows that the
        // click was ignored.
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(f.x + 2, f.y + 2));
        EXPECT_EQ(Find<QLabel>(&dlg, "keyRed")->text(), "10");  // not picked
        dlg.accept();
    }
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "TransParent", 9), 0);
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "MargeOperation", 9), 3);
    // The key colour picked earlier is stored even though the dialog was accepted in xor mode.
    EXPECT_EQ(platform::ProfileGetString("IMAGE", "TransColor", ""),
              std::to_string(MakeRgb(10, 5, 7)));
    image::ClearImage(src);
}

TEST_F(OtherDialogTest, TextDialogDefaultsLinesAndSettingsFile) {
    const std::string file = platform::WorkFile("STRING.INF");
    {
        TextDialog dlg("一行目\r\n二行目");
        EXPECT_EQ(Find<QLabel>(&dlg, "face")->text(), "ＭＳ 明朝");
        EXPECT_EQ(Find<QPlainTextEdit>(&dlg, "text")->toPlainText(), "一行目\n二行目");
        // The editor works with plain "\n"; text() turns the line ends back into "\r\n".
        EXPECT_EQ(dlg.text(), "一行目\r\n二行目");
        dlg.reject();
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    TextDialog dlg("");
    Find<QPlainTextEdit>(&dlg, "text")->setPlainText(QString(3000, QChar('a')));
    // Longer input is cut to 2048 bytes; each "a" takes one.
    EXPECT_EQ(dlg.text().size(), 2048u);
    image::LOGFONTA lf = image::DefaultLogFont();
    image::SetFaceName(lf, "IPAGothic");
    lf.lfHeight = -24;
    dlg.SetFont(lf);
    dlg.SetColour(MakeRgb(200, 0, 0));
    dlg.accept();
    ASSERT_TRUE(std::filesystem::exists(file));
    // A 60-byte LOGFONTA and a 4-byte colour make 64, so the file has no room for the typed text.
    EXPECT_EQ(std::filesystem::file_size(file), 64u);
    TextSettings s = LoadTextSettings();
    EXPECT_EQ(image::FaceNameOf(s.font), "IPAGothic");
    EXPECT_EQ(s.font.lfHeight, -24);
    EXPECT_EQ(s.colour, MakeRgb(200, 0, 0));
}

TEST_F(OtherDialogTest, RegionSizeRefusalsKeepTheDialogOpen) {
    RegionSizeDialog dlg(20, 10, 640, 480);
    // The object names are the control numbers ctl::kRegionWidth and ctl::kRegionHeight.
    auto* w = Find<QLineEdit>(&dlg, "1000");
    auto* h = Find<QLineEdit>(&dlg, "1019");
    EXPECT_EQ(w->text(), "20");
    w->setText("5000");
    dlg.accept();
    // 5000 exceeds the picture width of 640, so accept must refuse with exactly one message and
    // leave the result unset.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "指定した横のサイズは画像の横サイズよりも大きいサイズです。");
    w->setText("2");
    h->setText("x");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Both sizes are raised to the minimum of 4: the width from 2, and the height from text that
    // is no number, which does not fall back to the initial 10.
    EXPECT_EQ(dlg.width(), 4);
    EXPECT_EQ(dlg.height(), 4);
}

}  // namespace
