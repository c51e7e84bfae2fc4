/*
 * Checks the dialogs' models without opening a window: their defaults, how they clamp input, and
 * what they write to the profile or the text settings file. The usual path is to load from an
 * empty store, change values, save, then read the stored form and load a second object. The stored
 * form is checked on its own because saving and loading could agree with each other and still use
 * the wrong key or layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/dialogs/model/effect_models.h"
#include "app/dialogs/model/merge_model.h"
#include "app/dialogs/model/text_settings.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

using namespace dialogs;

namespace {

// The defaults expected below hold only while nothing is stored, so no test may see the settings
// that another one saved.
class DialogModelTest : public testenv::MirellTest {};

TEST_F(DialogModelTest, DodgeSettingsLoadClampAndSave) {
    DodgeModel m = DodgeModel::Load();
    EXPECT_TRUE(m.gradual);
    EXPECT_FALSE(m.lighten);
    EXPECT_EQ(m.density, 0);
    EXPECT_EQ(m.step, 5);
    m.StepDensity(-1);
    EXPECT_EQ(m.density, 0);
    // Thirty steps up from 5 would reach 35; the model has to stop at 20.
    for (int i = 0; i < 30; ++i) m.StepStep(+1);
    EXPECT_EQ(m.step, 20);
    m.lighten = true;
    m.density = 40;
    m.Save();
    EXPECT_EQ(platform::ProfileGetString("WLAP", "DarkLight", ""), "1");
    EXPECT_EQ(platform::ProfileGetString("WLAP", "DensityStep", ""), "20");
    // A second object is loaded so that the values can only have come from the profile, not from
    // m.
    DodgeModel r = DodgeModel::Load();
    EXPECT_TRUE(r.lighten);
    EXPECT_EQ(r.density, 40);
}

TEST_F(DialogModelTest, ResizeFactorsTypedPixelsAndLock) {
    ResizeModel m;
    m.Init(640, 480);
    EXPECT_TRUE(m.lock);  // MagFix default 1
    EXPECT_FALSE(m.Changes());
    // Position 50 is factor 0.5. The lock carries it to the height, so 480 becomes 240.
    m.SetXPosition(50);
    EXPECT_EQ(m.ys, 0.5);
    EXPECT_EQ(m.NewHeight(), 240);
    EXPECT_EQ(m.SizeLabel(m.NewWidth(), m.NewHeight()), "横:320 X 縦:240");
    EXPECT_EQ(ResizeModel::FactorLabel(m.xs), "0.50倍");
    m.SetLock(false);
    m.SetYPosition(200);
    EXPECT_EQ(m.xs, 0.5);
    // TypedWidth returns the text that should replace the input, or an empty string when the input
    // can stand. The upper limit of 3200 is five times the width of 640.
    EXPECT_EQ(m.TypedWidth("0"), "1");
    EXPECT_EQ(m.TypedWidth("abc"), "1");
    EXPECT_EQ(m.TypedWidth("4000"), "3200");
    EXPECT_EQ(m.TypedWidth("100"), "");
    EXPECT_DOUBLE_EQ(m.xs, 100.0 / 640);
    // 100 / 640 is 0.15625, which the slider shows cut down to 15. The new width still comes out
    // as 100 because it uses the exact factor; 0.15 would give 96.
    EXPECT_EQ(m.xPos, 15);
    EXPECT_EQ(m.NewWidth(), 100);
    m.SaveLock();
    // The fallback of 9 tells a stored 0 from a missing key.
    EXPECT_EQ(platform::ProfileGetInt("MAGNIFY", "MagFix", 9), 0);
}

TEST_F(DialogModelTest, MergeSettingsAndPreviewPick) {
    MergeModel m = MergeModel::Load();
    EXPECT_TRUE(m.transparent);
    EXPECT_EQ(m.Choice(), MergeModel::kTransparentChoice);
    EXPECT_EQ(m.key, 0xFFFFFFu);
    m.Choose(3);
    EXPECT_FALSE(m.transparent);
    EXPECT_EQ(m.mode, 3);
    m.Choose(MergeModel::kTransparentChoice);
    EXPECT_TRUE(m.transparent);
    EXPECT_EQ(m.mode, 3);  // kept
    m.key = MakeRgb(1, 2, 3);
    m.Save();
    // Red is in the low byte: 1 + 2 × 256 + 3 × 65536 = 197121.
    EXPECT_EQ(platform::ProfileGetString("IMAGE", "TransColor", ""), "197121");
    EXPECT_EQ(MergeModel::Load().key, MakeRgb(1, 2, 3));

    PreviewFit f = FitPreview(200, 100, 50, 50);  // scale 2, centred horizontally
    EXPECT_EQ(f.scale, 2);
    EXPECT_EQ(f.x, 50);
    EXPECT_EQ(f.y, 0);
    int sx = -1, sy = -1;
    // (55 − 50) / 2 and 9 / 2 are cut down to 2 and 4.
    EXPECT_TRUE(PickSourcePixel(f, 50, 50, 55, 9, sx, sy));
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sy, 4);
    EXPECT_FALSE(PickSourcePixel(f, 50, 50, 49, 9, sx, sy));
    // At scale 2 the 50 pixels cover x from 50 to 149, so 150 is the first position past the right
    // edge and 49 the last before the left one.
    EXPECT_FALSE(PickSourcePixel(f, 50, 50, 150, 9, sx, sy));
}

TEST_F(DialogModelTest, TextSettingsFile) {
    TextSettings d = LoadTextSettings();  // absent
    EXPECT_EQ(image::FaceNameOf(d.font), "ＭＳ 明朝");
    EXPECT_EQ(d.font.lfHeight, -10);
    EXPECT_EQ(d.font.lfWeight, 600);
    EXPECT_EQ(d.font.lfCharSet, 128);
    EXPECT_EQ(d.font.lfPitchAndFamily, 0x22);
    EXPECT_EQ(d.colour, 0u);
    d.colour = MakeRgb(255, 0, 0);
    image::SetFaceName(d.font, "ＭＳ ゴシック");
    ASSERT_TRUE(SaveTextSettings(d));
    std::ifstream in(platform::WorkFile(kTextSettingsFile), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The font record takes 60 bytes, with the face name from byte 28, and the colour the last 4.
    ASSERT_EQ(bytes.size(), 64u);
    // Building the string from a bare pointer stops at the first zero byte, so this also needs the
    // stored name to be terminated.
    EXPECT_EQ(std::string(bytes.data() + 28), platform::Utf8ToSjis("ＭＳ ゴシック"));
    EXPECT_EQ(std::uint8_t(bytes[60]), 0xFF);
    EXPECT_EQ(std::uint8_t(bytes[0]), 0xF6);  // −10 little-endian
    TextSettings r = LoadTextSettings();
    EXPECT_EQ(r.font, d.font);
    EXPECT_EQ(r.colour, d.colour);
}

}  // namespace
