// Curve tables, the curve editor and the tone dialogs' state rules.
#include "app/dialogs/model/tone_models.h"

#include <gtest/gtest.h>

#include "app/dialogs/model/curves.h"
#include "processing/undo.h"
#include "tests/support/test_env.h"

using namespace processing;
using namespace dialogs;

// Control points lying on the diagonal must give back the identity with both curve types; 1 is the
// cubic and 2 the B-spline.
TEST(Curves, StraightCurvesKeepTheIdentity) {
    const std::vector<std::vector<ControlPoint>> lists = {
        {{0, 0}, {255, 255}},
        {{0, 0}, {64, 64}, {128, 128}, {255, 255}},
    };
    for (int type : {1, 2})
        for (const auto& pts : lists) {
            ChannelTable t = IdentityTable();
            RecomputeTable(pts, type, t);
            for (int i = 0; i < 255; ++i) ASSERT_EQ(t[std::size_t(i)], i) << type << " " << i;
            // The cubic never samples t = 1 exactly (1/300 summed overshoots),
            // so entry 255 comes from the sample at 254.
            EXPECT_EQ(t[255], type == 1 ? 254 : 255) << type;
        }
}

TEST(Curves, CubicPassesThroughItsPointsSplineSmoothsThem) {
    std::vector<ControlPoint> pts = {{0, 0}, {64, 160}, {192, 64}, {255, 255}};
    ChannelTable cubic = IdentityTable(), spline = IdentityTable();
    RecomputeTable(pts, 1, cubic);
    RecomputeTable(pts, 2, spline);
    // Takes just the inner points, here (64, 160) and (192, 64). The cubic has to pass within 1 of
    // each.
    for (std::size_t k = 1; k + 1 < pts.size(); ++k)
        EXPECT_NEAR(cubic[std::size_t(pts[k].input)], pts[k].output, 1) << k;
    // The B-spline stays inside the control polygon: below the peak, above the dip.
    EXPECT_LT(spline[64], 160);
    EXPECT_GT(spline[64], 64);
    EXPECT_GT(spline[192], 64);
    for (int i = 0; i < 256; ++i) {
        EXPECT_GE(spline[std::size_t(i)], 0);
        EXPECT_LE(spline[std::size_t(i)], 255);
    }
}

TEST(Curves, OvershootIsClampedAndUnreachedEntriesKeepTheirValues) {
    // A steep cubic overshoots below 0 and above 255: stored clamped.
    std::vector<ControlPoint> pts = {{0, 0}, {100, 255}, {110, 0}, {255, 255}};
    ChannelTable t;
    // Stored outputs lie in 0 to 255, so -7 cannot be mistaken for a computed one.
    t.fill(-7);  // marks entries no sample reaches
    RecomputeTable(pts, 1, t);
    for (int i = 0; i < 256; ++i) {
        if (t[std::size_t(i)] == -7) continue;
        EXPECT_GE(t[std::size_t(i)], 0);
        EXPECT_LE(t[std::size_t(i)], 255);
    }
    // The curve starts at the point (0, 0), so the first entry must have been sampled; a leftover
    // -7 would fail here.
    EXPECT_EQ(t[0], 0);
}

// Follows one press, drag and release in channel 0 while the channels are locked together, as they
// are in a new editor. Points, tables and the list of changed channels must agree in all three.
TEST(CurveEditor, InsertDragAndReleaseWithRgbLock) {
    CurveEditor e;
    ASSERT_TRUE(e.ButtonDown(0, 128, 130));  // within 5 of the identity at 128
    ASSERT_EQ(e.Points(0).size(), 3u);
    // The click was at 130, but the new point lands on the curve, at 128, so inserting it does not
    // bend anything yet.
    EXPECT_EQ(e.Points(1)[1], (ControlPoint{128, 128}));  // inserted in every channel
    EXPECT_EQ(e.Selected(0), 1);
    // A drag gives just a new output; the point keeps its input of 128.
    ASSERT_TRUE(e.Drag(200));
    EXPECT_NEAR(e.Table(0)[128], 200, 1);
    EXPECT_EQ(e.Table(1), e.Table(0));
    EXPECT_EQ(e.Table(2), e.Table(0));
    EXPECT_EQ(e.ChangedChannels(), (std::vector<int>{0, 1, 2}));
    e.ButtonUp();
    EXPECT_FALSE(e.Dragging());
    // After the release each point's output must equal the table entry at its input exactly,
    // whereas during the drag a difference of 1 is accepted.
    for (int c = 0; c < 3; ++c)
        for (const auto& p : e.Points(c)) EXPECT_EQ(p.output, e.Table(c)[std::size_t(p.input)]);
    // Clicking near the point again selects it instead of inserting.
    ASSERT_TRUE(e.ButtonDown(0, 126, e.Table(0)[128] + 4));
    EXPECT_EQ(e.Points(0).size(), 3u);
    // Far from the curve: nothing.
    e.ButtonUp();
    EXPECT_FALSE(e.ButtonDown(0, 40, 200));
    EXPECT_FALSE(e.Dragging());
}

// With the lock off, a press and drag in channel 2 must leave channel 0 with its two end points
// and its identity table.
TEST(CurveEditor, WithoutLockOnlyTheEditedChannelChanges) {
    CurveEditor e;
    e.rgbLock = false;
    ASSERT_TRUE(e.ButtonDown(2, 60, 60));
    ASSERT_TRUE(e.Drag(10));
    EXPECT_EQ(e.Points(0).size(), 2u);
    EXPECT_EQ(e.Table(0), IdentityTable());
    EXPECT_NE(e.Table(2), IdentityTable());
    EXPECT_EQ(e.ChangedChannels(), std::vector<int>{2});
}

TEST(CurveEditor, AHundredAndFirstPointIsRefusedAndTheCurveKept) {
    CurveEditor e;
    // The two end points and 98 inserted ones make 100, the most a curve can hold.
    for (int i = 1; i <= 98; ++i) ASSERT_TRUE(e.InsertPoint(0, i)) << i;
    ASSERT_EQ(e.Points(0).size(), 100u);
    auto points = e.Points(0);
    auto table = e.Table(0);
    auto greenPoints = e.Points(1);
    // The nearest points are at inputs 98 and 255, so this press cannot select one and would have
    // to insert.
    EXPECT_FALSE(e.ButtonDown(0, 200, 200));  // on the curve, far from every point
    EXPECT_FALSE(e.Dragging());
    EXPECT_EQ(e.Points(0), points);
    EXPECT_EQ(e.Table(0), table);
    EXPECT_EQ(e.Points(1), greenPoints);  // locked channels stay in step
    // A refused press starts no drag, so a later move must change nothing.
    EXPECT_FALSE(e.Drag(10));
    EXPECT_EQ(e.Table(0), table);
}

TEST(CurveEditor, PanelGeometry) {
    // The margins are 10 pixels on each side: 276 - 20 leaves 256. The panel starts at (100, 50),
    // so input 0 is at x = 110 and output 255 at y = 60, because y grows downwards.
    CurveGeometry p{100, 50, 276, 276};  // 256 steps of one pixel inside the margins
    int in, out;
    p.ToValues(110, 60, in, out);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 255);
    p.ToValues(110 + 128, 60 + 255, in, out);
    EXPECT_EQ(in, 128);
    EXPECT_EQ(out, 0);
    // Left of the panel and far below it, both values stop at their limits.
    p.ToValues(0, 1000, in, out);  // clamped
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 0);
    EXPECT_DOUBLE_EQ(p.XOf(255), 100 + 10 + 255);
    EXPECT_DOUBLE_EQ(p.YOf(0), 50 + 276 - 10);
}

namespace {

// Runs the dialogs' models without widgets on a 6 by 4 picture with red 40·x, green 60·y and blue
// 100. The region covers the whole picture unless a test narrows it, and the copy in original is
// the reference for previews and restoring.
class DialogTest : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        testenv::MakeImage(doc.image, 6, 4,
                           [](int x, int y) { return MakeRgb(40 * x, 60 * y, 100); });
        region.SetWhole(6, 4);
        original = testenv::Pixels(doc.image);
    }
    std::vector<ColorRef> Now() const { return testenv::Pixels(doc.image); }

    CMirellDoc doc;
    ProcessingRegion region;
    FrameHooks hooks;
    // Passed to a model's Ok, which sets it when the dialog is confirmed.
    bool undo = false;
    std::vector<ColorRef> original;
};

}  // namespace

TEST_F(DialogTest, ColourTablePreviewFollowsAndBackToNeutralIsTheOriginal) {
    ColourTableDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.Open());
    EXPECT_TRUE(m.Preview());
    m.SetOffset(2, 50, /*tracking=*/true);  // thumb drag: label only
    EXPECT_EQ(Now(), original);
    EXPECT_EQ(m.Label(2), "50");
    // The value is the same as during the drag, yet the preview has to run now: the end of
    // tracking counts, not a change of value.
    m.SetOffset(2, 50, false);
    EXPECT_NE(Now(), original);
    m.SetOffset(2, 0, false);
    EXPECT_EQ(Now(), original);
    m.SetOffset(0, -30, false);
    EXPECT_EQ(m.Label(0), "-30");
    m.Cancel();
    EXPECT_EQ(Now(), original);
    EXPECT_FALSE(undo);
}

// Preview is off, so values must reach the picture through Ok alone. One non-zero channel is
// enough; three zeros leave the picture as it was.
TEST_F(DialogTest, OkWithPreviewOffAppliesAnyNonNeutralValue) {
    struct Case {
        int r, g, b;
        bool changes;
    } cases[] = {{0, 0, 50, true}, {10, 10, 50, true}, {0, 0, 0, false}};
    for (const auto& c : cases) {
        ColourTableDialogModel m(doc, region, hooks);
        ASSERT_TRUE(m.Open());
        m.SetPreview(false);
        m.SetOffset(0, c.r, false);
        m.SetOffset(1, c.g, false);
        m.SetOffset(2, c.b, false);
        EXPECT_EQ(Now(), original);
        m.Ok(undo);
        EXPECT_TRUE(undo);
        EXPECT_EQ(Now() != original, c.changes) << c.r << "," << c.g << "," << c.b;
        // The first pixel is (0, 0, 100), so offsets 10, 10, 50 make it (10, 10, 150).
        EXPECT_EQ(doc.ReadPixel(0, 0), c.changes ? MakeRgb(c.r, c.g, 100 + c.b) : original[0]);
        // Puts the whole picture back, with 5 and 3 as the last column and row, so that the next
        // case starts from the original.
        doc.Restore(0, 0, 5, 3);
    }
    // Contrast alone and brightness alone must each be enough for Ok to apply something.
    for (auto [k, b] : {std::pair{0, 40}, std::pair{20, 0}}) {
        ContrastDialogModel m(doc, region, hooks);
        ASSERT_TRUE(m.Open());
        m.SetPreview(false);
        m.SetContrast(k, false);
        m.SetBrightness(b, false);
        m.Ok(undo);
        EXPECT_NE(Now(), original) << k << "," << b;
        doc.Restore(0, 0, 5, 3);
    }
}

TEST_F(DialogTest, CheckingThePreviewRunsItOnceUncheckingLeavesThePicture) {
    ContrastDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.Open());
    m.SetPreview(false);
    m.SetBrightness(30, false);
    EXPECT_EQ(Now(), original);
    m.SetPreview(true);
    auto brighter = Now();
    EXPECT_NE(brighter, original);
    m.SetPreview(false);
    EXPECT_EQ(Now(), brighter);
    // Cancel has to restore even though the preview box is now off, because an earlier preview has
    // changed the picture.
    m.Cancel();
    EXPECT_EQ(Now(), original);
}

// TypeText returns a replacement when the box must show something other than what was typed. Text
// that is no number, or is below 2, becomes 2; numbers above 256 become 256, and so does -3.
TEST_F(DialogTest, GradationCountBox) {
    GradationDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.Open());
    struct Case {
        const char* text;
        int count;
        const char* shown;  // nullptr: the text stays
    } cases[] = {
        {"5", 5, nullptr},
        {"2", 2, nullptr},
        {"256", 256, nullptr},
        {"0", 2, "2"},
        {"1", 2, "2"},
        {"abc", 2, "2"},
        {"", 2, "2"},
        {"12x", 2, "2"},
        {"257", 256, "256"},
        {"-3", 256, "256"},
        {"99999999999999", 256, "256"},
    };
    for (const auto& c : cases) {
        auto shown = m.TypeText(c.text);
        EXPECT_EQ(m.count, c.count) << c.text;
        EXPECT_EQ(shown.has_value(), c.shown != nullptr) << c.text;
        if (shown && c.shown) {
            EXPECT_EQ(*shown, c.shown);
        }
    }
    m.TypeText("256");
    EXPECT_EQ(Now(), original);  // 256 levels: unchanged
    m.Step(+1);
    EXPECT_EQ(m.count, 2);
    // With two levels (160, 180, 100) becomes (128, 128, 0): the first two reach 128 and blue does
    // not.
    EXPECT_EQ(doc.ReadPixel(4, 3), MakeRgb(128, 128, 0));
    // One step down from 2 goes round to 256, which shows the original again.
    m.Step(-1);
    EXPECT_EQ(m.count, 256);
    EXPECT_EQ(Now(), original);
    m.SetPreview(false);
    m.Ok(undo);  // n = 256 fails the test: nothing applied
    EXPECT_EQ(Now(), original);
}

// Ok must not run a curve nobody has edited, with the preview off as well.
TEST_F(DialogTest, LookupWithAnUnchangedCurveChangesNothing) {
    LookupDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.Open());
    m.SetPreview(false);
    m.Ok(undo);
    EXPECT_EQ(Now(), original);
    EXPECT_EQ(LookupDialogModel::Label(12, 200), "入力:12 出力:200");
}

TEST_F(DialogTest, LookupDragPreviewsFromTheBackup) {
    LookupDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.Open());
    // Presses on the identity at 100, so a point is inserted there and can be dragged.
    m.ButtonDown(0, 100, 100);
    m.Drag(255);
    auto high = Now();
    EXPECT_NE(high, original);
    // If the second preview worked on the first one's output, the brightened values would stay;
    // from the backup they return to within 1.
    m.Drag(100);  // back onto the identity: the picture as it was, bar the top entry
    m.ButtonUp();
    for (std::size_t i = 0; i < original.size(); ++i) {
        ColorRef a = original[i], b = Now()[i];
        EXPECT_NEAR(GetR(a), GetR(b), 1);
        EXPECT_NEAR(GetG(a), GetG(b), 1);
    }
    m.Cancel();
    EXPECT_EQ(Now(), original);
}

TEST_F(DialogTest, HlsSlidersOnlySetValuesConvertApplies) {
    HlsDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.Open());
    EXPECT_EQ(m.HueLabel(), "0.0");
    EXPECT_EQ(m.SaturationLabel(), "0.000");
    EXPECT_EQ(m.LightnessLabel(), "0.000");
    // Positions are thousandths with 500 as neutral. 499 and 502 snap to 0.5, while 503 is far
    // enough away and shows as 0.003, the distance from neutral.
    m.SetSaturationPosition(499);
    EXPECT_EQ(m.saturation, 0.5);  // snapped
    m.SetSaturationPosition(502);
    EXPECT_EQ(m.saturation, 0.5);
    m.SetSaturationPosition(503);
    EXPECT_EQ(m.SaturationLabel(), "0.003");
    // Hue positions are tenths of a degree, so 1205 is 120.5.
    m.SetHuePosition(1205);
    EXPECT_EQ(m.HueLabel(), "120.5");
    EXPECT_EQ(Now(), original);
    m.Convert();
    auto converted = Now();
    EXPECT_NE(converted, original);
    // Converting an already converted picture would shift the colours twice; equal results show
    // that each run starts from the backup.
    m.Convert();  // again from the backup: same result
    EXPECT_EQ(Now(), converted);
    m.Ok(undo);
    EXPECT_EQ(Now(), converted);
    EXPECT_TRUE(undo);
}

// Unlike the other models here, this one changes the picture as it opens. Later values are just
// stored until Execute runs.
TEST_F(DialogTest, ReliefRunsOnOpeningAndCancelRestores) {
    ReliefDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.OpenAndRun());
    EXPECT_EQ(m.FactorLabel(), "0.5");
    auto first = Now();
    EXPECT_NE(first, original);
    m.shift = 3;
    m.direction = 7;
    EXPECT_EQ(Now(), first);  // values only
    m.Execute();
    EXPECT_NE(Now(), first);
    m.Cancel();
    EXPECT_EQ(Now(), original);
}

TEST_F(DialogTest, CancelRestoresOnlyTheRectangleThroughTheMask) {
    // Columns 1 to 4 and rows 1 to 2 are processed, both ends included. Entry 7 of the copy is (1,
    // 1), since a row has 6 pixels.
    region.left = 1, region.top = 1, region.right = 4, region.bottom = 2;
    ContrastDialogModel m(doc, region, hooks);
    ASSERT_TRUE(m.Open());
    m.SetBrightness(80, false);
    EXPECT_EQ(doc.ReadPixel(0, 0), original[0]);
    EXPECT_NE(doc.ReadPixel(1, 1), original[7]);
    m.Cancel();
    EXPECT_EQ(Now(), original);
}

TEST_F(DialogTest, HlsWheelGeometry) {
    HlsDialogModel m(doc, region, hooks);
    // The wheel is centred at (100, 50) and reaches 100 across and 50 down, so it is an ellipse in
    // a panel that is not square. Half the radius at 90 degrees gives x = 150.
    auto w = HlsDialogModel::WheelFor(200, 100);
    double x, y;
    w.Point(0, 1.0, x, y);  // angle 0 points down
    EXPECT_NEAR(x, 100, 1e-9);
    EXPECT_NEAR(y, 100, 1e-9);
    w.Point(90, 0.5, x, y);
    EXPECT_NEAR(x, 150, 1e-9);
    EXPECT_NEAR(y, 50, 1e-9);
    m.SetHuePosition(3000);
    // The hue is 300 degrees here: 300 + 100 goes past the full circle and wraps to 40, while 300
    // + 10 stays at 310.
    EXPECT_DOUBLE_EQ(m.InnerHue(100), 40);
    EXPECT_DOUBLE_EQ(m.InnerHue(10), 310);
}

// Sets every leftover of an earlier operation first, then expects the flags to be cleared and the
// region to cover columns 0 to 5 of the 6-pixel-wide picture again.
TEST_F(DialogTest, FirstDisplayForgetsEveryUndoState) {
    bool undoAvailable = true;
    doc.sizeChanged = true;
    doc.wholeImage = true;
    region.left = 3;
    region.mask = true;
    ForgetUndo(doc, region, undoAvailable);
    EXPECT_FALSE(undoAvailable);
    EXPECT_FALSE(doc.sizeChanged);
    EXPECT_FALSE(doc.wholeImage);
    EXPECT_EQ(region.left, 0);
    EXPECT_EQ(region.right, 5);
    EXPECT_FALSE(region.mask);
}
