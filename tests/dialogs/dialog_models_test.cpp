/*
 * Exercises the models behind the dialogs without opening a window: the tests type text, set
 * slider positions, press and drag, and compare the numbers, labels and corrected text that come
 * back. Models that keep settings are changed and saved, and the stored strings or bytes are
 * checked as well as what a second load returns. These tests expect defaults from their first
 * load, so each must start with no settings stored. The preview test works on a real document and
 * checks that cancelling brings its pixels back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/dialogs/model/curve_model.h"
#include "app/dialogs/model/effect_models.h"
#include "app/dialogs/model/merge_model.h"
#include "app/dialogs/model/preview_session.h"
#include "app/dialogs/model/text_settings.h"
#include "app/dialogs/model/tone_models.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

using namespace dialogs;

namespace {

class DialogModelTest : public testenv::MirellTest {};

TEST_F(DialogModelTest, GradationTextAndSteps) {
    // Text that is no count from 2 to 256 is answered with a replacement for the field. Low
    // numbers and words become "2", while "257" and also "-3" become "256". Blanks around a good
    // number do no harm.
    struct Case {
        const char* text;
        const char* rewrite;  // null: taken
        int count;
    } cases[] = {
        {"128", nullptr, 128}, {"2", nullptr, 2},    {"256", nullptr, 256}, {"1", "2", 256},
        {"0", "2", 256},       {"abc", "2", 256},    {"", "2", 256},        {"257", "256", 256},
        {"-3", "256", 256},    {" 64 ", nullptr, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GradationModel m;
        auto r = m.TextChanged(c.text);
        if (c.rewrite) {
            ASSERT_TRUE(r);
            EXPECT_EQ(*r, c.rewrite);
            // The rewrite is itself a change that is taken.
            EXPECT_FALSE(m.TextChanged(*r));
            EXPECT_EQ(m.count, std::stoi(c.rewrite));
        } else {
            EXPECT_FALSE(r);
            EXPECT_EQ(m.count, c.count);
        }
    }
    GradationModel m;
    // The range is a ring: a fresh model steps up to 2, from 2 one step down leads to 256, and the
    // next one to 255.
    m.Step(+1);
    EXPECT_EQ(m.count, 2);
    m.Step(-1);
    EXPECT_EQ(m.count, 256);
    m.Step(-1);
    EXPECT_EQ(m.count, 255);
    EXPECT_TRUE(m.OkApplies());
}

TEST_F(DialogModelTest, OkTestsApplyAnyChangeFromNeutral) {
    ColourTableModel c;
    EXPECT_FALSE(c.OkApplies());
    c.blue = 50;  // one channel alone is a change
    EXPECT_TRUE(c.OkApplies());
    // Assigning {} puts the neutral values back, so the next change is tested alone.
    c = {};
    c.red = -1;
    EXPECT_TRUE(c.OkApplies());

    ContrastModel k;
    EXPECT_FALSE(k.OkApplies());
    k.brightness = 30;
    EXPECT_TRUE(k.OkApplies());
    k = {};
    k.contrast = -20;
    EXPECT_TRUE(k.OkApplies());
}

TEST_F(DialogModelTest, HlsSnapsNearNeutralAndLabels) {
    HlsModel m;
    EXPECT_EQ(m.SaturationLabel(), "0.000");
    // Positions count thousandths, with 500 as neutral. 498 and 502 are pulled to exactly 0.5,
    // while 503 is kept and labelled 0.503 - 0.5 = 0.003.
    m.SetSaturationPosition(498);
    EXPECT_EQ(m.saturation, 0.5);
    m.SetSaturationPosition(502);
    EXPECT_EQ(m.saturation, 0.5);
    m.SetSaturationPosition(503);
    EXPECT_EQ(m.SaturationLabel(), "0.003");
    m.SetLightnessPosition(0);
    EXPECT_EQ(m.LightnessLabel(), "-0.500");
    // The hue slider counts tenths of a degree, so 1235 reads 123.5.
    m.SetHuePosition(1235);
    EXPECT_EQ(m.HueLabel(), "123.5");
    EXPECT_EQ(PureHue(0), MakeRgb(255, 0, 0));
    EXPECT_EQ(PureHue(120), MakeRgb(0, 255, 0));
    EXPECT_EQ(PureHue(240), MakeRgb(0, 0, 255));
}

TEST_F(DialogModelTest, CurvesStartAsIdentityForBothLineTypes) {
    CurveModel m;
    EXPECT_TRUE(m.Identity());
    for (LineType lt : {LineType::Cubic, LineType::BSpline}) {
        CurveTable t{};
        // An entry the routine fails to write keeps this filler and fails the loop below, where
        // entry i must equal i.
        t.fill(-1);
        std::vector<CurvePoint> pts = {{0, 0}, {255, 255}};
        if (lt == LineType::Cubic)
            RecomputeCubic(pts, t);
        else
            RecomputeBSpline(pts, t);
        // The cubic's accumulated step stops just short of t = 1, so the
        // last entry comes from the sample at 254.
        for (int i = 0; i < 255; ++i) EXPECT_EQ(t[i], i) << "line type " << int(lt) << " entry " << i;
        EXPECT_EQ(t[255], lt == LineType::Cubic ? 254 : 255);
    }
}

TEST_F(DialogModelTest, CurvePointsInsertDragAndLock) {
    CurveModel m;
    // Far from the curve: nothing.
    EXPECT_FALSE(m.Press(CurveModel::kRed, 100, 200));
    // Near the curve: a new point in every channel (RGB lock).
    ASSERT_TRUE(m.Press(CurveModel::kRed, 100, 103));
    // The press at 103 is 3 away from the curve, which has 100 at input 100, and that is near
    // enough. The new point joins the two end points, hence 3.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.Points(c).size(), 3u);
    // Dragging changes the output alone; the input stays 100, as the check of the blue point
    // shows. The channels that changed are returned, all three under the lock.
    auto changed = m.Drag(160);
    EXPECT_EQ(changed.size(), 3u);
    EXPECT_EQ(m.Table(CurveModel::kRed)[100], 160);
    EXPECT_EQ(m.Table(CurveModel::kGreen), m.Table(CurveModel::kRed));
    EXPECT_EQ(m.Table(CurveModel::kRed)[0], 0);
    // The cubic's last entry is 254 here too, because its samples end just short of the last
    // point.
    EXPECT_EQ(m.Table(CurveModel::kRed)[255], 254);
    m.Release();
    EXPECT_EQ(m.Points(CurveModel::kBlue)[1], (CurvePoint{100, 160}));
    // The point is picked again by its table value.
    EXPECT_TRUE(m.Press(CurveModel::kBlue, 104, 157));
    m.Release();

    // Without the lock only the pressed channel changes.
    CurveModel u;
    u.rgbLock = false;
    ASSERT_TRUE(u.Press(CurveModel::kGreen, 50, 50));
    EXPECT_EQ(u.Points(CurveModel::kRed).size(), 2u);
    EXPECT_EQ(u.Drag(10), std::vector<int>{CurveModel::kGreen});
    EXPECT_NE(u.Table(CurveModel::kGreen)[50], 50);
    EXPECT_EQ(u.Table(CurveModel::kRed)[50], 50);
}

TEST_F(DialogModelTest, CurveListRefusesTheHundredAndFirstPoint) {
    CurveModel m;
    m.rgbLock = false;
    // Adds the inputs 24, 26 and so on up to 218. These are 98 points, and with the two end points
    // the channel reaches its limit of 100.
    for (int i = 2; i <= 99; ++i) ASSERT_TRUE(m.Insert(0, i * 2 + 20)) << i;
    ASSERT_EQ(m.Points(0).size(), 100u);
    CurveTable before = m.Table(0);
    // The press is on the diagonal and well past the last inserted point at 218, so it is the full
    // list that refuses it.
    EXPECT_FALSE(m.Press(0, 241, 241));
    EXPECT_FALSE(m.dragging());
    EXPECT_EQ(m.Points(0).size(), 100u);
    // With the lock a full channel refuses the point for all three.
    m.rgbLock = true;
    // Channel 1 has room, but under the lock a point goes into all three channels or none, and
    // channel 0 is full.
    EXPECT_FALSE(m.Insert(1, 241));
    EXPECT_EQ(m.Points(1).size(), 2u);
    EXPECT_EQ(m.Table(0), before);
}

TEST_F(DialogModelTest, PanelMapping) {
    // 276 pixels are 256 values with a margin of 10 on each side, so pixel 110 is input 100.
    // Outputs run upwards: pixel 10 is 255 and pixel 265 is 0. Positions beyond the panel are held
    // to the nearest end.
    PanelGeometry g{276, 276};  // scale 1
    EXPECT_EQ(g.InputAt(10), 0);
    EXPECT_EQ(g.InputAt(110), 100);
    EXPECT_EQ(g.InputAt(400), 255);
    EXPECT_EQ(g.OutputAt(10), 255);
    EXPECT_EQ(g.OutputAt(265), 0);
    EXPECT_EQ(g.OutputAt(-50), 255);
    EXPECT_EQ(CurveModel::Label(3, 250), "入力:3 出力:250");
}

TEST_F(DialogModelTest, PreviewSessionCancelRestoresTheRectangle) {
    CMirellDoc doc;
    testenv::MakeImage(doc.image, 9, 7, [](int x, int y) { return MakeRgb(x * 20, y * 30, 77); });
    auto before = testenv::Pixels(doc.image);
    PreviewTarget t;
    t.doc = &doc;
    // The region starts as the whole picture and is narrowed to columns 2 to 6; the outline
    // follows the same columns.
    t.region.SetWhole(9, 7);
    t.region.left = 2;
    t.region.right = 6;
    t.region.mask = true;
    t.region.outline = {{2, 0}, {6, 0}, {6, 6}, {2, 6}};
    int repaints = 0;
    t.hooks.invalidate = [&](int, int, int, int, bool) { ++repaints; };
    PreviewSession s(t);
    ASSERT_TRUE(s.Begin());
    // Reads the backup and writes the picture, so the result does not depend on how often it runs.
    // Reading the picture itself would make the second Apply undo the first. The bounds are
    // inclusive.
    auto invert = [](CMirellDoc& d, int l, int tp, int r, int b) {
        for (int y = tp; y <= b; ++y)
            for (int x = l; x <= r; ++x) {
                ColorRef c = d.ReadBackupPixel(x, y);
                d.WritePixel(x, y, 255 - GetR(c), 255 - GetG(c), 255 - GetB(c));
            }
    };
    s.Apply(invert);
    s.Apply(invert);  // again from the backup: the same result
    auto after = testenv::Pixels(doc.image);
    EXPECT_NE(after, before);
    // The first pixel is in column 0, left of the region that starts at column 2.
    EXPECT_EQ(after[0], before[0]);  // outside the rectangle
    s.Cancel();
    EXPECT_EQ(testenv::Pixels(doc.image), before);
    // Two Apply calls and one Cancel make three repaints, while applied() counts the Apply calls
    // alone.
    EXPECT_EQ(repaints, 3);
    EXPECT_EQ(s.applied(), 2);
}

TEST_F(DialogModelTest, DodgeSettingsLoadClampAndSave) {
    DodgeModel m = DodgeModel::Load();
    EXPECT_TRUE(m.gradual);
    EXPECT_FALSE(m.lighten);
    EXPECT_EQ(m.density, 0);
    EXPECT_EQ(m.step, 5);
    m.StepDensity(-1);
    EXPECT_EQ(m.density, 0);
    // Thirty steps up from 5 must stop at the upper limit of 20.
    for (int i = 0; i < 30; ++i) m.StepStep(+1);
    EXPECT_EQ(m.step, 20);
    m.lighten = true;
    m.density = 40;
    m.Save();
    // The empty fallback makes a key that Save left out fail the comparison.
    EXPECT_EQ(platform::ProfileGetString("WLAP", "DarkLight", ""), "1");
    EXPECT_EQ(platform::ProfileGetString("WLAP", "DensityStep", ""), "20");
    DodgeModel r = DodgeModel::Load();
    EXPECT_TRUE(r.lighten);
    EXPECT_EQ(r.density, 40);
}

TEST_F(DialogModelTest, ResizeFactorsTypedPixelsAndLock) {
    ResizeModel m;
    m.Init(640, 480);
    EXPECT_TRUE(m.lock);  // MagFix default 1
    EXPECT_FALSE(m.Changes());
    m.SetXPosition(50);
    // Under the lock the x slider sets both factors: 640 x 0.5 = 320 and 480 x 0.5 = 240.
    EXPECT_EQ(m.ys, 0.5);
    EXPECT_EQ(m.NewHeight(), 240);
    EXPECT_EQ(m.SizeLabel(m.NewWidth(), m.NewHeight()), "横:320 X 縦:240");
    EXPECT_EQ(ResizeModel::FactorLabel(m.xs), "0.50倍");
    m.SetLock(false);
    m.SetYPosition(200);
    EXPECT_EQ(m.xs, 0.5);
    // The answer is the text to put in the field, or an empty string when the entry is taken as
    // typed. Zero and words become "1", and 4000 is cut to 3200.
    EXPECT_EQ(m.TypedWidth("0"), "1");
    EXPECT_EQ(m.TypedWidth("abc"), "1");
    EXPECT_EQ(m.TypedWidth("4000"), "3200");
    EXPECT_EQ(m.TypedWidth("100"), "");
    EXPECT_DOUBLE_EQ(m.xs, 100.0 / 640);
    // 100 / 640 is 0.15625, and the slider shows the whole percent below it, 15. The exact factor
    // is kept in xs, so the width is still 100 and not 15 percent of 640, which is 96.
    EXPECT_EQ(m.xPos, 15);
    EXPECT_EQ(m.NewWidth(), 100);
    m.SaveLock();
    // The fallback 9 is neither on nor off, so reading 0 shows that the value was written.
    EXPECT_EQ(platform::ProfileGetInt("MAGNIFY", "MagFix", 9), 0);
}

TEST_F(DialogModelTest, MergeSettingsAndPreviewPick) {
    MergeModel m = MergeModel::Load();
    EXPECT_TRUE(m.transparent);
    EXPECT_EQ(m.Choice(), MergeModel::kTransparentChoice);
    EXPECT_EQ(m.key, 0xFFFFFFu);
    // A mode number sets the mode and clears the flag. The transparent choice sets just the flag,
    // so the earlier mode survives it.
    m.Choose(3);
    EXPECT_FALSE(m.transparent);
    EXPECT_EQ(m.mode, 3);
    m.Choose(MergeModel::kTransparentChoice);
    EXPECT_TRUE(m.transparent);
    EXPECT_EQ(m.mode, 3);  // kept
    m.key = MakeRgb(1, 2, 3);
    m.Save();
    // The colour is stored as a decimal number with red in the lowest byte: 1 + 2 x 256 + 3 x
    // 65536 = 197121.
    EXPECT_EQ(platform::ProfileGetString("IMAGE", "TransColor", ""), "197121");
    EXPECT_EQ(MergeModel::Load().key, MakeRgb(1, 2, 3));

    // The width would allow 200 / 50 = 4 but the height only 100 / 50 = 2, and the smaller one
    // counts. The picture is then 100 wide, which leaves 50 columns on each side.
    PreviewFit f = FitPreview(200, 100, 50, 50);  // scale 2, centred horizontally
    EXPECT_EQ(f.scale, 2);
    EXPECT_EQ(f.x, 50);
    EXPECT_EQ(f.y, 0);
    int sx = -1, sy = -1;
    // In whole numbers (55 - 50) / 2 is 2 and 9 / 2 is 4. Below, 49 is just left of the picture
    // and 150 is the first column past its right edge.
    EXPECT_TRUE(PickSourcePixel(f, 50, 50, 55, 9, sx, sy));
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sy, 4);
    EXPECT_FALSE(PickSourcePixel(f, 50, 50, 49, 9, sx, sy));
    EXPECT_FALSE(PickSourcePixel(f, 50, 50, 150, 9, sx, sy));
}

TEST_F(DialogModelTest, TextSettingsFile) {
    TextSettings d = LoadTextSettings();  // absent
    EXPECT_EQ(d.font.faceName, "ＭＳ 明朝");
    EXPECT_EQ(d.font.height, -10);
    EXPECT_EQ(d.font.weight, 600);
    EXPECT_EQ(d.font.charSet, 128);
    EXPECT_EQ(d.font.pitchAndFamily, 0x22);
    EXPECT_EQ(d.colour, 0u);
    d.colour = MakeRgb(255, 0, 0);
    d.font.faceName = "ＭＳ ゴシック";
    ASSERT_TRUE(SaveTextSettings(d));
    // Reads the raw bytes because the layout itself must hold: 28 bytes of font fields, 32 for the
    // face name and 4 for the colour make 64.
    std::ifstream in(platform::WorkFile(kTextSettingsFile), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 64u);
    // Building the string from a pointer stops at the first zero byte, so the Shift_JIS name must
    // be ended by one.
    EXPECT_EQ(std::string(bytes.data() + 28), platform::Utf8ToSjis("ＭＳ ゴシック"));
    // The colour starts at 28 + 32 = 60 with its red byte.
    EXPECT_EQ(std::uint8_t(bytes[60]), 0xFF);
    EXPECT_EQ(std::uint8_t(bytes[0]), 0xF6);  // −10 little-endian
    TextSettings r = LoadTextSettings();
    EXPECT_EQ(r.font, d.font);
    EXPECT_EQ(r.colour, d.colour);
}

}  // namespace
