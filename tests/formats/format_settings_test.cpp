/*
 * Covers the stored format settings and the models behind the two settings dialogs. The store
 * functions write to the IMAGEPARA section of the profile, the load functions read back from it,
 * and the tests look at both ends. The dialog models are driven without a window, by calling the
 * handlers a slider or check box would call.
 */
#include "formats/format_settings.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/test_env.h"

namespace {

class FormatSettingsTest : public testenv::MirellTest {};

TEST_F(FormatSettingsTest, DefaultsAndStoredValues) {
    // The defaults must be read before the first store, which would replace them.
    EXPECT_EQ(formats::LoadJpegQuality(), 95);
    EXPECT_FALSE(formats::LoadGifInterlace());
    formats::StoreJpegQuality(40);
    formats::StoreGifInterlace(true);
    EXPECT_EQ(platform::ProfileGetString("IMAGEPARA", "JPEG", ""), "40");
    EXPECT_EQ(platform::ProfileGetString("IMAGEPARA", "GIF", ""), "1");
    EXPECT_EQ(formats::LoadJpegQuality(), 40);
    EXPECT_TRUE(formats::LoadGifInterlace());
    formats::StoreGifInterlace(false);
    EXPECT_EQ(platform::ProfileGetString("IMAGEPARA", "GIF", ""), "0");
}

// Values from 5 to 95 pass unchanged, and those outside land on the nearer end: 3 gives 5, 100
// gives 95.
TEST_F(FormatSettingsTest, QualityClamping) {
    struct {
        int in, out;
    } cases[] = {{-5, 5},  {0, 5},   {3, 5},    {5, 5},    {6, 6},
                 {94, 94}, {95, 95}, {100, 95}, {1000, 95}};
    for (auto c : cases) EXPECT_EQ(formats::ClampJpegQuality(c.in), c.out) << c.in;
}

TEST_F(FormatSettingsTest, QualityDialogFollowsTheSlider) {
    // A stored value outside the range: the field shows it, the slider
    // stands at the end, and OK without touching it returns it unchanged
    // (the writer clamps).
    formats::JpegQualityDialogModel d(120);
    EXPECT_EQ(d.SliderMin(), 5);
    EXPECT_EQ(d.SliderMax(), 95);
    EXPECT_EQ(d.SliderTick(), 5);
    EXPECT_EQ(d.SliderPosition(), 95);
    EXPECT_EQ(d.FieldText(), "120");
    EXPECT_EQ(d.quality(), 120);
    d.OnSliderMoved(37);
    EXPECT_EQ(d.quality(), 37);
    EXPECT_EQ(d.FieldText(), "37");
    EXPECT_EQ(d.SliderPosition(), 37);
    // A move to 2 is pulled up to the slider's minimum of 5.
    d.OnSliderMoved(2);
    EXPECT_EQ(d.quality(), 5);
}

TEST_F(FormatSettingsTest, GifDialogKeepsChoiceOnCancel) {
    formats::GifFormatDialogModel d(false);
    EXPECT_FALSE(d.Checked());
    d.OnCheckClicked(true);
    EXPECT_TRUE(d.Result(true));
    // Declining returns the value given at construction, whatever was clicked.
    EXPECT_FALSE(d.Result(false));
    formats::GifFormatDialogModel e(true);
    EXPECT_TRUE(e.Checked());
    e.OnCheckClicked(false);
    EXPECT_FALSE(e.Result(true));
    EXPECT_TRUE(e.Result(false));
}

}  // namespace
