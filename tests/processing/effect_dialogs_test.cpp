// State rules of the noise, dodge, resize, merge and text dialogs.
#include "processing/effect_dialogs.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/workdir.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;

namespace {

// These tests drive the dialog models without windows: each test changes a model the way a user
// would, then reads its labels, its limits and what it hands to the profile or to a file. Choices
// live in the model first and reach lasting settings through Ok or Close, so the order of edit,
// check and confirm matters. The profile reads pass -1 as the fallback, which tells an absent key
// from a stored 0.
class EffectDialogTest : public effecttest::EffectTest {};

TEST_F(EffectDialogTest, NoiseStrengthIsKeptOnlyOnOk) {
    NoiseStrength() = 5;
    NoiseDialogModel d;
    EXPECT_EQ(d.strength, 5);
    // 30 is above the limit, so the model holds 20, and the label shows the clamped value.
    d.SetStrength(30);
    EXPECT_EQ(d.Label(), "20");
    EXPECT_EQ(NoiseStrength(), 5);  // Cancel: nothing kept
    d.Ok();
    EXPECT_EQ(NoiseStrength(), 20);
    // NoiseStrength() refers to a setting that outlives the model, so the test puts 5 back.
    NoiseStrength() = 5;
}

TEST_F(EffectDialogTest, DodgeArrowsClampAndStepNeedsGradual) {
    DodgeDialogModel d;
    d.DensityBy(-1);
    EXPECT_EQ(d.s.density, 0);
    for (int i = 0; i < 300; ++i) d.DensityBy(1);
    EXPECT_EQ(d.s.density, 255);
    // The step stops at 20 however often the arrow is pressed, as density stops at 0 and 255.
    for (int i = 0; i < 30; ++i) d.StepBy(1);
    EXPECT_EQ(d.s.step, 20);
    d.s.gradual = false;
    EXPECT_FALSE(d.StepEnabled());
    // With gradual off the step control is disabled, so the arrow must leave 20 alone.
    d.StepBy(-5);
    EXPECT_EQ(d.s.step, 20);
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "LastDensity", -1), -1);
    d.Ok();
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "LastDensity", -1), 255);
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "grFlag", -1), 0);
}

TEST_F(EffectDialogTest, ResizeTrackbarsFollowTheLock) {
    ResizeDialogModel d(640, 480);
    EXPECT_TRUE(d.Locked());  // MagFix defaults to 1
    EXPECT_EQ(d.CurrentSizeLabel(), "横:640 X 縦:480");
    EXPECT_EQ(d.HorizontalLabel(), "1.00倍");
    EXPECT_FALSE(d.Close(true));  // 1.00 × 1.00: nothing to run
    // A trackbar position is the factor in hundredths: 150 gives 1.50, so 640 × 480 becomes 960 ×
    // 720. While locked, the vertical bar follows.
    d.MoveHorizontal(150);
    EXPECT_EQ(d.VerticalPos(), 150);
    EXPECT_EQ(d.NewSizeLabel(), "横:960 X 縦:720");
    EXPECT_EQ(d.VerticalLabel(), "1.50倍");
    EXPECT_EQ(d.WidthText(), "960");
    d.SetLock(false);
    // Unlocked, only the height moves: 480 × 0.33 = 158.4, shown as 158.
    d.MoveVertical(33);
    EXPECT_EQ(d.HorizontalPos(), 150);
    EXPECT_EQ(d.NewSizeLabel(), "横:960 X 縦:158");
    // Locking again copies the horizontal factor to the vertical one, so the 33 is lost.
    d.SetLock(true);
    EXPECT_EQ(d.VerticalPos(), 150);
    EXPECT_DOUBLE_EQ(d.ys(), 1.5);
    EXPECT_TRUE(d.Close(true));
    EXPECT_EQ(platform::ProfileGetInt("MAGNIFY", "MagFix", -1), 1);
}

TEST_F(EffectDialogTest, ResizeTypedPixelsSetExactFactors) {
    platform::ProfileWriteInt("MAGNIFY", "MagFix", 0);
    ResizeDialogModel d(300, 200);
    EXPECT_TRUE(d.EditEnabled());
    // No value returned means the typed text stands; otherwise the result is the text to put in
    // the box. The factor stays the exact 100/300 although the trackbar can only show 33.
    EXPECT_EQ(d.TypeWidth("100"), std::nullopt);
    EXPECT_DOUBLE_EQ(d.xs(), 100.0 / 300);
    EXPECT_EQ(d.HorizontalPos(), 33);
    EXPECT_EQ(d.TypeWidth("0"), std::optional<std::string>("1"));
    EXPECT_DOUBLE_EQ(d.xs(), 1.0 / 300);
    // The height is limited to five times the original, 200 × 5 = 1000.
    EXPECT_EQ(d.TypeHeight("5000"), std::optional<std::string>("1000"));
    EXPECT_DOUBLE_EQ(d.ys(), 5.0);
    EXPECT_EQ(d.TypeHeight("-4"), std::optional<std::string>("1"));
    EXPECT_TRUE(d.Close(false) == false);
    EXPECT_EQ(platform::ProfileGetInt("MAGNIFY", "MagFix", -1), 0);
    d.SetLock(true);
    EXPECT_EQ(d.TypeWidth("50"), std::nullopt);  // boxes disabled: ignored
    EXPECT_DOUBLE_EQ(d.xs(), 1.0 / 300);
}

TEST_F(EffectDialogTest, MergeDialogModesPreviewAndKeyPick) {
    image::ImageRecord src;
    testenv::MakeImage(
        src, 40, 20, [](int x, int y) { return MakeRgb(x, y, 7); }, false);
    MergeDialogModel d(src);
    EXPECT_TRUE(d.s.transparent);
    d.SelectMode(3);
    EXPECT_FALSE(d.s.transparent);
    EXPECT_EQ(d.s.mode, 3);
    EXPECT_FALSE(d.Click(200, 200, 100, 100));  // not transparent: nothing
    d.SelectTransparent();
    EXPECT_EQ(d.s.mode, 3);
    const auto a = d.Preview(200, 200);  // scale 5, 200 × 100, centred
    EXPECT_DOUBLE_EQ(a.scale, 5.0);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, 50);
    EXPECT_EQ(a.height, 100);
    EXPECT_FALSE(d.Click(200, 200, 100, 20));  // above the source
    // The point maps back through the preview: 57 / 5 gives column 11 and (64 − 50) / 5 gives row
    // 2, both rounded down.
    ASSERT_TRUE(d.Click(200, 200, 57, 64));
    EXPECT_EQ(d.s.key, MakeRgb(11, 2, 7));
    EXPECT_EQ(d.KeyLabel(0), "11");
    d.Ok();
    // The mode chosen before switching to transparent is saved beside the flag.
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "TransParent", -1), 1);
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "MargeOperation", -1), 3);
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "TransColor", -1), int(MakeRgb(11, 2, 7)));
    image::ClearImage(src);
}

TEST_F(EffectDialogTest, TextDialogShowsTheDefaultsAndWritesSixtyFourBytes) {
    TextDialogModel d;
    EXPECT_EQ(d.FaceLabel(), "ＭＳ 明朝");
    EXPECT_EQ(d.s.colour, 0u);
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("STRING.INF")));
    // The top byte is set here to show that only the low 24 bits are kept.
    d.SetColour(0xFF123456);
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(platform::FileSize(platform::WorkFile("STRING.INF")), 64);
    EXPECT_EQ(TextDialogModel().s.colour, 0x123456u);
}

}  // namespace
