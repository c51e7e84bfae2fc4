/*
 * Drives the colour table, contrast and gradation dialogs through their widgets, found by object
 * name, on the fixture's small picture. A changed value runs the operation on the rectangle while
 * the preview box is ticked; otherwise the work waits for OK. Expected colours are worked out from
 * the copy taken in SetUp, because a preview starts from the original and not from the preceding
 * preview. Cancel has to bring that original back.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "app/dialogs/colour_table_dialog.h"
#include "app/dialogs/contrast_dialog.h"
#include "app/dialogs/gradation_dialog.h"
#include "tests/app/dialogs/qt_fixture.h"

using namespace dialogs;
using qtfix::Clamp;
using qtfix::Find;

namespace {

class ToneDialogTest : public qtfix::DialogTest {};

TEST_F(ToneDialogTest, ColourTablePreviewFollowsTheTrackbarAndCancelRestores) {
    ColourTableDialog dlg(target);
    ASSERT_TRUE(dlg.started());
    auto* blue = Find<QSlider>(&dlg, "blue");
    blue->setValue(50);
    EXPECT_EQ(Find<QLabel>(&dlg, "blueLabel")->text(), "50");
    // Blue at (5, 5) goes from 100 to 150.
    EXPECT_EQ(GetB(At(5, 5)), Clamp(GetB(Before(5, 5)) + 50));
    EXPECT_EQ(At(0, 0), Before(0, 0));  // outside the rectangle
    // Moving back to neutral gives the unchanged picture again.
    blue->setValue(0);
    EXPECT_TRUE(Unchanged());
    // Leaves a changed picture behind, so that Cancel has something to restore.
    blue->setValue(-40);
    QTest::mouseClick(Find<QPushButton>(&dlg, "cancel"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.undoAvailable());
    EXPECT_TRUE(Unchanged());
}

TEST_F(ToneDialogTest, TrackbarWaitsWhileTheThumbIsDragged) {
    ColourTableDialog dlg(target);
    auto* red = Find<QSlider>(&dlg, "red");
    // While the slider counts as held down, a new value reaches the label but not the picture;
    // letting go runs the preview, and red at (5, 5) goes from 50 to 120.
    red->setSliderDown(true);
    red->setValue(70);
    EXPECT_EQ(Find<QLabel>(&dlg, "redLabel")->text(), "70");  // the label follows
    EXPECT_TRUE(Unchanged());
    red->setSliderDown(false);  // release
    EXPECT_EQ(GetR(At(5, 5)), Clamp(GetR(Before(5, 5)) + 70));
}

TEST_F(ToneDialogTest, ColourTableOkWithPreviewOffAppliesASingleChannel) {
    ColourTableDialog dlg(target);
    Find<QCheckBox>(&dlg, "preview")->setChecked(false);
    Find<QSlider>(&dlg, "blue")->setValue(50);
    EXPECT_TRUE(Unchanged());
    QTest::mouseClick(Find<QPushButton>(&dlg, "ok"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.undoAvailable());
    EXPECT_EQ(GetB(At(5, 5)), Clamp(GetB(Before(5, 5)) + 50));
    // Red had no offset, so applying blue alone must not disturb it.
    EXPECT_EQ(GetR(At(5, 5)), GetR(Before(5, 5)));
}

// With all offsets at 0 and no preview run, OK has nothing to apply.
TEST_F(ToneDialogTest, ColourTableOkAtNeutralLeavesThePicture) {
    ColourTableDialog dlg(target);
    Find<QCheckBox>(&dlg, "preview")->setChecked(false);
    dlg.accept();
    EXPECT_TRUE(Unchanged());
}

TEST_F(ToneDialogTest, PreviewBoxRunsOnceWhenTicked) {
    ColourTableDialog dlg(target);
    auto* box = Find<QCheckBox>(&dlg, "preview");
    box->setChecked(false);
    Find<QSlider>(&dlg, "green")->setValue(20);
    EXPECT_TRUE(Unchanged());
    // Ticking the box applies the offset that was set while it was off: green at (6, 6) goes from
    // 90 to 110.
    box->setChecked(true);
    EXPECT_EQ(GetG(At(6, 6)), Clamp(GetG(Before(6, 6)) + 20));
    box->setChecked(false);  // leaves the picture as the last preview made it
    EXPECT_EQ(GetG(At(6, 6)), Clamp(GetG(Before(6, 6)) + 20));
}

TEST_F(ToneDialogTest, ContrastOkWithPreviewOffAppliesBrightnessAlone) {
    ContrastDialog dlg(target);
    Find<QCheckBox>(&dlg, "preview")->setChecked(false);
    Find<QSlider>(&dlg, "brightness")->setValue(30);
    EXPECT_EQ(Find<QLabel>(&dlg, "brightnessLabel")->text(), "30");
    EXPECT_TRUE(Unchanged());
    dlg.accept();
    // The contrast slider was not moved, so red goes from 50 to 80 by brightness alone.
    EXPECT_EQ(GetR(At(5, 5)), Clamp(GetR(Before(5, 5)) + 30));
    auto* k = Find<QSlider>(&dlg, "contrast");
    EXPECT_EQ(k->minimum(), -128);
    EXPECT_EQ(k->maximum(), 128);
}

TEST_F(ToneDialogTest, GradationTextArrowsAndCancel) {
    GradationDialog dlg(target);
    auto* edit = Find<QLineEdit>(&dlg, "count");
    EXPECT_EQ(edit->text(), "256");
    // The count runs from 2 to 256, and one step up from the top starts again at the bottom.
    QTest::mouseClick(Find<QToolButton>(&dlg, "up"), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "2");  // wraps
    EXPECT_EQ(dlg.model().count, 2);
    // Two levels keep 0 and 128: red 50 / 128 is 0 in whole numbers, so the result is 0.
    EXPECT_EQ(GetR(At(5, 5)), GetR(Before(5, 5)) / 128 * 128);
    // With everything selected, an accepted key would replace the whole text; the "2" that remains
    // shows that the letter was refused.
    edit->selectAll();
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "2");
    // Setting the text from code reaches the dialog without passing through key input, so the
    // limit of 256 has to be applied by the dialog itself.
    edit->setText("300");
    EXPECT_EQ(edit->text(), "256");
    EXPECT_EQ(dlg.model().count, 256);
    QTest::mouseClick(Find<QToolButton>(&dlg, "down"), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "255");
    dlg.reject();
    EXPECT_TRUE(Unchanged());
}

TEST_F(ToneDialogTest, GradationOkWithPreviewOffAppliesUnlessNeutral) {
    {
        // 256 levels is the opening value and changes nothing. The block ends this dialog before
        // the second one opens on the same picture.
        GradationDialog dlg(target);
        Find<QCheckBox>(&dlg, "preview")->setChecked(false);
        dlg.accept();
        EXPECT_TRUE(Unchanged());
    }
    GradationDialog dlg(target);
    Find<QCheckBox>(&dlg, "preview")->setChecked(false);
    Find<QLineEdit>(&dlg, "count")->setText("4");
    EXPECT_TRUE(Unchanged());
    dlg.accept();
    // Four levels are 64 apart: green 75 / 64 is 1, which gives 64.
    EXPECT_EQ(GetG(At(5, 5)), GetG(Before(5, 5)) / 64 * 64);
}

}  // namespace
