/*
 * Feeds hand-made mouse and key events to a RegionTools object and checks its state, without
 * opening a window. FakeHost stands in for the window: it supplies the picture geometry that the
 * tools work from and records the calls they make back, so a test compares the tool's own fields
 * on one side and the host's records on the other. Most tests pick a tool, press, move and
 * release, then read the region, its outline and the host. Tests change the host's geometry
 * directly to try out zoom, scrolling and picture size. The last tests check that the drawn
 * outline and the mapping from client to picture points agree with each other.
 */
#include "app/tools/region_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

#include "tests/support/test_env.h"

using tools::ArrowKey;
using tools::MouseEvent;
using tools::Point;
using tools::RegionTools;
using tools::ViewGeometry;

namespace {

// A host that records what the machine asks of the window.
struct FakeHost : tools::ToolHost {
    // Tests write this field directly. Geometry() returns a copy, so a change takes effect at the
    // next query and not in a copy handed out before.
    ViewGeometry geo;
    ViewGeometry Geometry() const override { return geo; }
    int repaints = 0, statusUpdates = 0;
    bool captured = false;
    // Empty means that the call has not come. A later call overwrites an earlier one, so a test
    // that checks two steps resets the field between them.
    std::optional<Point> scrolledTo, zoomedIn, zoomedOut, whiteBalance;
    std::optional<std::tuple<int, int, int, int>> rotation;
    std::optional<tools::PlacementState> merged;
    int mergeCancels = 0, stamps = 0, backups = 0, actualSize = 0;
    // Three states: empty until the tools report anything, then the last value reported. Comparing
    // with false therefore also proves that the call was made.
    std::optional<bool> undo;
    // False plays a text dialog that was cancelled: EditText then leaves the text as it was and
    // returns false.
    bool acceptText = true;
    std::string nextText = "abc";
    tools::Cursor cursor = tools::Cursor::Arrow;

    void Repaint() override { ++repaints; }
    void CaptureMouse(bool on) override { captured = on; }
    void SetCursor(tools::Cursor c) override { cursor = c; }
    void ScrollTo(int x, int y) override { scrolledTo = Point{x, y}; }
    void ZoomIn(Point p) override { zoomedIn = p; }
    void ZoomOut(Point p) override { zoomedOut = p; }
    void ShowRegionStatus() override { ++statusUpdates; }
    void SetUndoAvailable(bool on) override { undo = on; }
    // Changes the zoom as well as counting, because the text tool's test expects a zoom of 1 after
    // the question is answered with yes.
    void ActualSize() override {
        ++actualSize;
        geo.zoom = 1.0;
    }
    void RunTwoPointRotation(int a, int b, int c, int d) override { rotation = {a, b, c, d}; }
    void RunWhiteBalance(int x, int y) override { whiteBalance = Point{x, y}; }
    void ApplyMerge(const tools::PlacementState& p) override { merged = p; }
    void CancelMerge() override { ++mergeCancels; }
    bool EditText(tools::TextState& t) override {
        if (acceptText) t.text = nextText;
        return acceptText;
    }
    // A fixed size per byte of text keeps the expected boxes easy to work out: "abc" measures 30 ×
    // 20, "abcdef" 60 × 20.
    Point MeasureText(const tools::TextState& t) override { return {int(t.text.size()) * 10, 20}; }
    void StampText(const tools::TextState&) override { ++stamps; }
    void TakeBackup() override { ++backups; }
};

class ToolsTest : public testenv::MirellTest {
  protected:
    // The tools object is built together with the fixture, before the picture has a size.
    // ResetRegion comes last so that the region starts as the whole picture, (0,0)-(99,79).
    // Picture and client area have the same size, so at zoom 1 nothing needs scrolling.
    void SetUp() override {
        MirellTest::SetUp();
        host.geo.pictureWidth = 100;
        host.geo.pictureHeight = 80;
        host.geo.clientWidth = 100;
        host.geo.clientHeight = 80;
        t.ResetRegion();
    }
    // Gives the picture point and the client point the same numbers, which holds at zoom 1 without
    // scroll or origin. A test in which the two differ overwrites clientX and clientY afterwards.
    static MouseEvent Ev(int x, int y, bool left = true) {
        MouseEvent e;
        e.picture = {x, y};
        e.clientX = x;
        e.clientY = y;
        e.exactlyLeft = left;
        return e;
    }
    // Sends a single move, straight to the end point, and releases at that same point.
    void Drag(Point a, Point b) {
        t.LeftDown(Ev(a.x, a.y));
        t.MouseMove(Ev(b.x, b.y));
        t.LeftUp(Ev(b.x, b.y));
    }
    // The edges are inclusive: a region 4 pixels wide that starts at 0 has right = 3.
    void ExpectRect(int l, int tp, int r, int b) {
        EXPECT_EQ(t.region.left, l);
        EXPECT_EQ(t.region.top, tp);
        EXPECT_EQ(t.region.right, r);
        EXPECT_EQ(t.region.bottom, b);
    }
    // "No region" is more than a cleared flag: the rectangle must also span the whole picture, up
    // to width - 1 and height - 1, and no mask may be left from an earlier shape.
    void ExpectWhole() {
        EXPECT_FALSE(t.regionSet);
        EXPECT_FALSE(t.region.mask);
        ExpectRect(0, 0, host.geo.pictureWidth - 1, host.geo.pictureHeight - 1);
    }
    // Must stay above the tools object, since members are initialised in the order of their
    // declaration and the tools are constructed from this host.
    FakeHost host;
    RegionTools t{host};
};

struct RectCase {
    int grid;
    Point from, to;
    // The band as it stands while the button is still held: snapped to the grid but not yet put in
    // order.
    Point bandStart, bandEnd;
    int l, t, r, b;
    bool set;
};

// With grid 8, a drag from (13,5) to (30,20) starts at (8,0), and its end snaps to (24,16) and
// steps back to (23,15). Dragged the other way the band runs from (24,16) to (7,-1); the release
// then takes end + 1 and start - 1 and arrives at the same rectangle. With grid 1 the backward
// drag follows the same rule, so (30,20) to (13,5) gives 14, 6, 29, 19.
TEST_F(ToolsTest, RectangleSnapsAndNormalises) {
    const RectCase cases[] = {
        {8, {13, 5}, {30, 20}, {8, 0}, {23, 15}, 8, 0, 23, 15, true},
        {8, {30, 20}, {13, 5}, {24, 16}, {7, -1}, 8, 0, 23, 15, true},
        {1, {30, 20}, {13, 5}, {30, 20}, {13, 5}, 14, 6, 29, 19, true},
        {1, {13, 5}, {30, 20}, {13, 5}, {30, 20}, 13, 5, 30, 20, true},
        // Left greater than right survives: operations then change nothing.
        {1, {10, 10}, {9, 10}, {10, 10}, {9, 10}, 10, 10, 9, 10, true},
        // Click without a drag: the whole picture.
        {1, {40, 40}, {40, 40}, {40, 40}, {40, 40}, 0, 0, 99, 79, false},
        // Grid 4, end on the last column (99 is not a multiple of 4: 96 - 1).
        {4, {0, 0}, {99, 79}, {0, 0}, {95, 75}, 0, 0, 95, 75, true},
        // Points outside the picture are clamped first.
        {1, {-20, -5}, {500, 500}, {0, 0}, {99, 79}, 0, 0, 99, 79, true},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.grid << " from " << c.from.x << ","
                                        << c.from.y << " to " << c.to.x << "," << c.to.y);
        t.ResetRegion();
        t.tool = tools::kRectangle;
        t.SetGrid(c.grid);
        t.LeftDown(Ev(c.from.x, c.from.y));
        EXPECT_TRUE(host.captured);
        // A plain click sends no move, so in that row the press alone must have set both ends of
        // the band.
        if (!(c.to == c.from)) t.MouseMove(Ev(c.to.x, c.to.y));
        // Checked before the release, because the release turns the band into an ordered region.
        EXPECT_EQ(t.bandStart, c.bandStart);
        EXPECT_EQ(t.bandEnd, c.bandEnd);
        t.LeftUp(Ev(c.to.x, c.to.y));
        EXPECT_FALSE(host.captured);
        EXPECT_FALSE(t.draggingRect);
        EXPECT_EQ(t.regionSet, c.set);
        ExpectRect(c.l, c.t, c.r, c.b);
    }
}

TEST_F(ToolsTest, RectangleMoveNeedsExactlyTheLeftButton) {
    t.tool = tools::kRectangle;
    t.LeftDown(Ev(10, 10));
    // The move reports that the left button is not the one held alone, so the band must stay at
    // the point of the press.
    t.MouseMove(Ev(30, 30, /*left=*/false));
    EXPECT_EQ(t.bandEnd, (Point{10, 10}));
}

// One move outside the client area scrolls by one step of grid × zoom, here 4 × 3 = 12, on each
// axis.
TEST_F(ToolsTest, RectangleAutoScrollsByGridTimesZoom) {
    host.geo.zoom = 3;
    host.geo.clientWidth = 120;
    host.geo.clientHeight = 90;
    host.geo.scrollX = 60;
    host.geo.scrollY = 0;
    t.tool = tools::kRectangle;
    t.SetGrid(4);
    t.LeftDown(Ev(30, 10));
    MouseEvent e = Ev(10, 10);
    e.clientX = -5;   // left of the client area
    e.clientY = 200;  // below it
    t.MouseMove(e);
    ASSERT_TRUE(host.scrolledTo);
    // 60 - 12 = 48 and 0 + 12 = 12. The pointer is 5 pixels out on one axis and 110 on the other,
    // yet both axes move by the same step.
    EXPECT_EQ(*host.scrolledTo, (Point{48, 12}));
    // At the start of the range the scroll stays clamped to 0.
    host.geo.scrollX = 5;
    host.scrolledTo.reset();
    t.MouseMove(e);
    EXPECT_EQ(host.scrolledTo->x, 0);
}

// Unlike the rectangle tool, which clamps, the magnifier drops a press at x = 120 in a picture 100
// wide. Inside the picture the left button zooms in at the point and the right button zooms out.
TEST_F(ToolsTest, MagnifyIgnoresPointsOutsideThePicture) {
    t.ToggleMagnify();
    t.LeftDown(Ev(120, 10));
    EXPECT_FALSE(host.zoomedIn);
    t.LeftDown(Ev(12, 10));
    EXPECT_EQ(host.zoomedIn, (Point{12, 10}));
    t.RightDown(Ev(3, 4));
    EXPECT_EQ(host.zoomedOut, (Point{3, 4}));
    t.ToggleMagnify();
    EXPECT_EQ(t.tool, tools::kNoTool);
}

// The press gives the first point and each move one more. The release repeats the last point and
// must not count as a new one, or the run with three points would reach four and set a region.
TEST_F(ToolsTest, FreehandNeedsFourPoints) {
    for (int n : {3, 4}) {
        SCOPED_TRACE(n);
        t.ResetRegion();
        t.StartOutlineTool(tools::kFreehand);
        EXPECT_FALSE(t.free);
        const Point pts[] = {{10, 10}, {40, 12}, {35, 50}, {5, 30}};
        t.LeftDown(Ev(pts[0].x, pts[0].y));
        for (int i = 1; i < n; ++i) t.MouseMove(Ev(pts[i].x, pts[i].y));
        t.LeftUp(Ev(pts[n - 1].x, pts[n - 1].y));
        // The tool ends in both runs, whether or not the shape became a region.
        EXPECT_TRUE(t.free);
        EXPECT_EQ(t.tool, tools::kNoTool);
        if (n == 3) {
            ExpectWhole();
        } else {
            EXPECT_TRUE(t.regionSet);
            EXPECT_TRUE(t.region.mask);
            EXPECT_EQ(t.region.outline.size(), 4u);
            // The rectangle is the bounding box of the four points: x from 5 to 40 and y from 10
            // to 50.
            ExpectRect(5, 10, 40, 50);
        }
    }
}

// The sketch must stay apart from the current region until it is finished, so that a cancel leaves
// the earlier rectangle and its missing mask exactly as they were.
TEST_F(ToolsTest, FreehandCancelKeepsTheOldRegion) {
    t.tool = tools::kRectangle;
    Drag({10, 10}, {20, 20});
    t.StartOutlineTool(tools::kFreehand);
    t.LeftDown(Ev(30, 30));
    t.MouseMove(Ev(40, 30));
    t.RightDown(Ev(40, 30));
    EXPECT_EQ(t.tool, tools::kRectangle);  // previous tool
    EXPECT_TRUE(t.free);
    EXPECT_TRUE(t.regionSet);
    ExpectRect(10, 10, 20, 20);
    EXPECT_FALSE(t.region.mask);
    // A right press outside the picture does nothing.
    t.StartOutlineTool(tools::kFreehand);
    t.RightDown(Ev(-1, 5));
    EXPECT_FALSE(t.free);
}

// A left press adds a point, a left press with Shift or Ctrl removes the last one, and a right
// press finishes the shape. Fewer than four points give no region.
TEST_F(ToolsTest, PolygonMarkersAndFinish) {
    t.StartOutlineTool(tools::kPolygon);
    MouseEvent shift = Ev(5, 5);
    shift.shift = true;
    t.LeftDown(shift);
    // Removing a point from an empty list must do nothing, and the press must not add its own
    // point either.
    EXPECT_EQ(t.WorkPoints().size(), 0u);
    t.LeftDown(Ev(10, 10));
    t.LeftDown(Ev(50, 10));
    t.LeftDown(Ev(50, 60));
    // Three points and a right click: no region.
    t.RightDown(Ev(1, 1));
    ExpectWhole();
    EXPECT_TRUE(t.free);

    t.StartOutlineTool(tools::kPolygon);
    for (Point p : {Point{10, 10}, Point{50, 10}, Point{99, 99}, Point{20, 70}, Point{30, 30}})
        t.LeftDown(Ev(p.x, p.y));
    MouseEvent ctrl = Ev(0, 0);
    ctrl.ctrl = true;
    t.LeftDown(ctrl);  // removes (30, 30)
    ASSERT_EQ(t.WorkPoints().size(), 4u);
    EXPECT_EQ(t.WorkPoints()[2], (Point{99, 79}));  // clamped
    // Markers are crosses at the points in content coordinates.
    auto shapes = t.Overlays(host.geo);
    int crosses = 0;
    for (auto& s : shapes) crosses += s.kind == tools::Shape::Kind::Cross;
    EXPECT_EQ(crosses, 4);
    t.RightDown(Ev(1, 1));
    EXPECT_TRUE(t.region.mask);
    // The finishing click at (1,1) does not become a vertex; otherwise left and top would be 1.
    ExpectRect(10, 10, 99, 79);
}

// The press sets the centre and the pointer the radius: from (50,50) to (80,90) is 30 across and
// 40 down, so r = 50. That circle reaches 0 and 100 on both axes, one past the last pixel, which
// is what the clamping needs.
TEST_F(ToolsTest, CircleOutlineAndClampedRectangle) {
    host.geo.pictureHeight = 100;
    t.StartOutlineTool(tools::kCircle);
    t.LeftDown(Ev(50, 50));
    t.MouseMove(Ev(80, 90));
    ASSERT_EQ(t.WorkPoints().size(), 360u);
    EXPECT_EQ(t.WorkPoints()[0], (Point{50, 100}));  // angle 0 points down, r = 50
    t.LeftUp(Ev(80, 90));
    EXPECT_TRUE(t.regionSet);
    EXPECT_TRUE(t.region.mask);
    // The finished outline holds one point fewer than the 360 drawn during the drag.
    EXPECT_EQ(t.region.outline.size(), 359u);
    // Bounding box 0…100 clamped into 100 × 100.
    ExpectRect(0, 0, 99, 99);
    EXPECT_EQ(t.region.outline[0], (Point{50, 100}));  // the outline itself is not clamped
}

// A press and release at one point gives a radius of 0, which must end the tool without leaving an
// empty region behind.
TEST_F(ToolsTest, ShapeReleasedWhereItStartedGivesNoRegion) {
    for (int which : {tools::kCircle, tools::kTriangle}) {
        t.StartOutlineTool(which);
        t.LeftDown(Ev(30, 30));
        t.MouseMove(Ev(30, 30));
        t.LeftUp(Ev(30, 30));
        ExpectWhole();
        EXPECT_TRUE(t.free);
        // Right press does nothing for these tools.
        t.StartOutlineTool(which);
        t.RightDown(Ev(10, 10));
        EXPECT_FALSE(t.free);
        // The ignored right press leaves the tool waiting, so this click without a drag ends it
        // before the next round starts another one.
        t.LeftDown(Ev(10, 10));
        t.LeftUp(Ev(10, 10));
    }
}

// The press sets the centre and one vertex follows the pointer. While dragging there are four
// points, the last repeating the first to close the drawing; the finished outline keeps three.
TEST_F(ToolsTest, TriangleHasAVertexOnThePointer) {
    t.StartOutlineTool(tools::kTriangle);
    t.LeftDown(Ev(50, 40));
    t.MouseMove(Ev(70, 60));
    ASSERT_EQ(t.WorkPoints().size(), 4u);
    EXPECT_EQ(t.WorkPoints()[0], t.WorkPoints()[3]);
    // Which of the three vertices lies on the pointer is left open, so any of them may match.
    bool onPointer = false;
    for (int i = 0; i < 3; ++i)
        onPointer |=
            std::abs(t.WorkPoints()[i].x - 70) <= 1 && std::abs(t.WorkPoints()[i].y - 60) <= 1;
    EXPECT_TRUE(onPointer);
    // Equilateral around the centre: every vertex at the circumradius.
    for (int i = 0; i < 3; ++i) {
        double dx = t.WorkPoints()[i].x - 50, dy = t.WorkPoints()[i].y - 40;
        // The pointer is 20 across and 20 down from the centre, so the radius is the root of 800,
        // about 28.3. The tolerance allows for vertices rounded to whole pixels on both axes.
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), std::sqrt(800.0), 1.5);
    }
    t.LeftUp(Ev(70, 60));
    EXPECT_EQ(t.region.outline.size(), 3u);
}

// The angles are in degrees and y grows downwards, so (0,5) is 0, right is 90, up 180 and left
// 270. A zero vector has no direction, yet it must still give a fixed value, 90.
TEST_F(ToolsTest, DirectionAngleMeasuresFromDownwards) {
    EXPECT_DOUBLE_EQ(tools::DirectionAngle(0, 5), 0);
    EXPECT_DOUBLE_EQ(tools::DirectionAngle(0, -5), 180);
    EXPECT_DOUBLE_EQ(tools::DirectionAngle(5, 0), 90);
    EXPECT_DOUBLE_EQ(tools::DirectionAngle(-5, 0), 270);
    EXPECT_DOUBLE_EQ(tools::DirectionAngle(0, 0), 90);
}

TEST_F(ToolsTest, KeyboardSizeSetsAPlainRectangleAtTheOrigin) {
    t.SetRegionSize(4, 6);
    EXPECT_TRUE(t.regionSet);
    // A size of 4 × 6 gives inclusive edges 3 and 5.
    ExpectRect(0, 0, 3, 5);
}

// The step is the grid, here 4. A plain arrow moves the whole rectangle, Ctrl pushes out the edge
// on the arrow's side, Shift pulls in the opposite edge, and both keys together act like none. For
// the swap, left 10 + 4 = 14 passes right 12, so the pair becomes 12 and 14. A step that would
// leave the picture is refused whole: bottom 77 + 4 = 81 lies past row 79, and nothing moves.
TEST_F(ToolsTest, ArrowKeysMoveGrowShrinkAndRefuse) {
    struct Case {
        ArrowKey key;
        bool ctrl, shift;
        int l, t, r, b;  // start
        bool moved;
        int el, et, er, eb;
    } cases[] = {
        {ArrowKey::Right, false, false, 10, 10, 20, 20, true, 14, 10, 24, 20},
        {ArrowKey::Left, true, false, 10, 10, 20, 20, true, 6, 10, 20, 20},
        {ArrowKey::Left, false, true, 10, 10, 20, 20, true, 10, 10, 16, 20},
        {ArrowKey::Up, true, true, 10, 10, 20, 20, true, 10, 6, 20, 16},
        {ArrowKey::Down, true, false, 10, 10, 20, 20, true, 10, 10, 20, 24},
        {ArrowKey::Down, false, true, 10, 10, 20, 20, true, 10, 14, 20, 20},
        // Shrinking past the other edge swaps the pair.
        {ArrowKey::Right, false, true, 10, 10, 12, 20, true, 12, 10, 14, 20},
        // Refusals: touching the last column, left at 0, bottom at the last row.
        {ArrowKey::Right, false, false, 90, 10, 99, 20, false, 90, 10, 99, 20},
        {ArrowKey::Left, true, false, 0, 10, 20, 20, false, 0, 10, 20, 20},
        {ArrowKey::Down, true, false, 0, 10, 20, 77, false, 0, 10, 20, 77},
    };
    t.SetGrid(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.key) << c.ctrl << c.shift << " " << c.l);
        // Marks a region as set, which Arrow requires; the edges are then overwritten with those
        // of the case.
        t.SetRegionSize(4, 4);
        t.region.left = c.l;
        t.region.top = c.t;
        t.region.right = c.r;
        t.region.bottom = c.b;
        EXPECT_EQ(t.Arrow(c.key, c.ctrl, c.shift), c.moved);
        ExpectRect(c.el, c.et, c.er, c.eb);
    }
}

// Arrow must refuse in three situations, each set up by itself: no region, a one-shot tool still
// waiting for its click, and a rectangle drag in progress.
TEST_F(ToolsTest, ArrowKeysNeedAFreeViewWithARegion) {
    EXPECT_FALSE(t.Arrow(ArrowKey::Right, false, false));  // no region set
    t.SetRegionSize(10, 10);
    t.StartWhiteBalance();
    EXPECT_FALSE(t.Arrow(ArrowKey::Right, false, false));
    // Lifts the previous refusal by hand, so that the last check can fail only because of the
    // drag.
    t.free = true;
    t.tool = tools::kRectangle;
    t.LeftDown(Ev(50, 50));  // a drag in progress
    EXPECT_FALSE(t.Arrow(ArrowKey::Right, false, false));
}

TEST_F(ToolsTest, ArrowKeysMoveTheOutlineAndScroll) {
    t.StartOutlineTool(tools::kFreehand);
    t.LeftDown(Ev(10, 10));
    t.MouseMove(Ev(20, 10));
    t.MouseMove(Ev(20, 20));
    t.MouseMove(Ev(10, 20));
    t.LeftUp(Ev(10, 20));
    host.geo.zoom = 2;
    host.geo.clientWidth = 40;  // 20 picture columns visible
    t.SetGrid(2);
    ASSERT_TRUE(t.Arrow(ArrowKey::Right, false, false));
    ExpectRect(12, 10, 22, 20);
    // The outline has to move with the rectangle by the same 2 pixels, or the mask would stay
    // behind at the old place.
    EXPECT_EQ(t.region.outline[0], (Point{12, 10}));
    ASSERT_TRUE(host.scrolledTo);
    // The right edge is now at column 22, beyond the 20 that fit in the client area, so the view
    // is asked to scroll.
    EXPECT_EQ(host.scrolledTo->x, 4);
}

TEST_F(ToolsTest, StoreAndRestoreRegions) {
    t.StartOutlineTool(tools::kFreehand);
    for (Point p : {Point{10, 10}, Point{60, 10}, Point{60, 70}, Point{10, 70}})
        t.MouseMove(Ev(p.x, p.y)), t.LeftDown(Ev(p.x, p.y));
    t.LeftUp(Ev(10, 70));
    ASSERT_TRUE(t.region.mask);
    auto outline = t.region.outline;
    t.StoreRegion();
    EXPECT_TRUE(t.HasStoredRegion());
    // Another, smaller picture.
    host.geo.pictureWidth = 50;
    host.geo.pictureHeight = 40;
    t.ResetRegion();
    t.RestoreRegion();
    EXPECT_TRUE(t.regionSet);
    EXPECT_TRUE(t.region.mask);
    // The outline comes back unchanged, although it reaches (60,70) and the picture is now 50 ×
    // 40. Only the rectangle is cut to the picture.
    EXPECT_EQ(t.region.outline, outline);
    ExpectRect(10, 10, 49, 39);  // kept inside the smaller picture

    // A plain rectangle is fitted: too wide → whole width, past the bottom → shifted up.
    host.geo.pictureWidth = 100;
    host.geo.pictureHeight = 80;
    // Drops the outline and mask of the freehand region, so that a plain rectangle is stored next.
    t.region = {};
    t.region.left = 0, t.region.top = 50, t.region.right = 99, t.region.bottom = 79;
    t.StoreRegion();
    host.geo.pictureWidth = 60;
    host.geo.pictureHeight = 60;
    t.RestoreRegion();
    // The stored rectangle is 100 wide and 30 high. In a 60 × 60 picture the width is cut to 0-59,
    // while the height is kept and moved up by 20, from 50-79 to 30-59. A region with a mask was
    // cut instead of moved.
    ExpectRect(0, 30, 59, 59);
    EXPECT_FALSE(t.region.mask);
}

TEST_F(ToolsTest, TwoPointRotationLine) {
    t.SetGrid(8);
    t.StartTwoPointRotation();
    t.RightDown(Ev(5, 5));
    EXPECT_FALSE(t.free);
    t.LeftDown(Ev(10, 20));
    t.MouseMove(Ev(40, 20));
    // With grid 8 the end x of 40 steps back to 39. By the same rule y would become 15 and tilt a
    // line that was drawn level, so a coordinate equal to the start's is left alone.
    EXPECT_EQ(t.bandEnd, (Point{39, 20}));  // the y equals the start's: kept
    auto shapes = t.Overlays(host.geo);
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes.back().pen, tools::Shape::Pen::Dotted);
    t.LeftUp(Ev(40, 20));
    EXPECT_TRUE(t.free);
    EXPECT_EQ(t.tool, tools::kNoTool);
    ASSERT_TRUE(host.rotation);
    EXPECT_EQ(*host.rotation, std::make_tuple(10, 20, 39, 20));
}

TEST_F(ToolsTest, WhiteBalanceClickAndCancel) {
    t.StartWhiteBalance();
    EXPECT_EQ(t.CursorAt({5, 5}), tools::Cursor::WhiteBalance);
    EXPECT_EQ(t.CursorAt({-1, 5}), tools::Cursor::Arrow);
    t.LeftDown(Ev(300, 5));
    // The press at x = 300 is clamped to the last column and not ignored, as the magnifier would
    // do.
    EXPECT_EQ(host.whiteBalance, (Point{99, 5}));
    EXPECT_TRUE(t.free);
    host.whiteBalance.reset();
    t.StartWhiteBalance();
    t.RightDown(Ev(200, 5));  // outside: nothing
    EXPECT_FALSE(t.free);
    t.RightDown(Ev(20, 5));
    EXPECT_TRUE(t.free);
    EXPECT_FALSE(host.whiteBalance);
}

// The preview is 30 × 20 and starts at (0,0). A press inside it drags, a left press outside
// applies it, and a right press cancels. After applying there is no tool, while a cancel brings
// back the one that was active before.
TEST_F(ToolsTest, PlacementDragApplyAndCancel) {
    t.tool = tools::kRectangle;
    t.StartPlacement(30, 20, true, 0xFFFFFF, 0);
    EXPECT_FALSE(t.free);
    EXPECT_EQ(t.CursorAt({28, 18}), tools::Cursor::PlacementMove);
    EXPECT_EQ(t.CursorAt({29, 18}),
              tools::Cursor::Arrow);  // the last column is outside the grip area
    t.LeftDown(Ev(5, 5));
    t.MouseMove(Ev(25, 15));
    EXPECT_TRUE(t.placement.dragging);
    t.LeftUp(Ev(25, 15));
    // The preview moves by the distance dragged, (25,15) - (5,5), and does not jump to the
    // pointer.
    EXPECT_EQ(t.placement.position, (Point{20, 10}));
    t.LeftDown(Ev(90, 70));  // outside the preview: apply
    ASSERT_TRUE(host.merged);
    EXPECT_EQ(host.merged->position, (Point{20, 10}));
    EXPECT_TRUE(host.merged->transparent);
    EXPECT_TRUE(t.free);
    EXPECT_EQ(t.tool, tools::kNoTool);
    EXPECT_EQ(host.undo, true);

    t.tool = tools::kMagnify;
    // Cleared so that the last check proves that the cancel did not apply anything.
    host.merged.reset();
    t.StartPlacement(30, 20, false, 0, 3);
    t.RightDown(Ev(50, 50));
    EXPECT_EQ(host.mergeCancels, 1);
    EXPECT_EQ(t.tool, tools::kMagnify);
    EXPECT_TRUE(t.free);
    EXPECT_FALSE(host.merged);
}

TEST_F(ToolsTest, TextToolQuestionAtZoomOtherThanOne) {
    host.geo.zoom = 2;
    // The answer must be queued before the call, because the question is put and answered inside
    // ToggleText.
    messages.answers.push_back(platform::MsgResult::No);
    EXPECT_FALSE(t.ToggleText());
    EXPECT_EQ(t.tool, tools::kNoTool);
    EXPECT_EQ(host.geo.zoom, 2);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0],
              "文字の入力は画像の倍率を等倍にする必要があります\n画像を等倍にしてよろしいですか？");
    messages.answers.push_back(platform::MsgResult::Yes);
    EXPECT_TRUE(t.ToggleText());
    EXPECT_EQ(t.tool, tools::kText);
    EXPECT_EQ(host.geo.zoom, 1);
    // Choosing the text tool withdraws undo; stamping the text offers it again.
    EXPECT_EQ(host.undo, false);
    ExpectWhole();
}

TEST_F(ToolsTest, TextPlacedMovedAndStamped) {
    t.SetRegionSize(20, 20);
    ASSERT_TRUE(t.ToggleText());
    ExpectWhole();
    host.acceptText = false;
    t.LeftDown(Ev(10, 10));
    EXPECT_FALSE(t.text.pending);
    host.acceptText = true;
    t.LeftDown(Ev(10, 10));
    ASSERT_TRUE(t.text.pending);
    EXPECT_EQ(host.backups, 1);
    // The box starts at the press and takes the measured 30 × 20, so its inclusive edges are 10 +
    // 29 and 10 + 19.
    EXPECT_EQ(t.text.box, (tools::Rect{10, 10, 39, 29}));
    EXPECT_EQ(t.CursorAt({15, 15}), tools::Cursor::TextMove);
    EXPECT_EQ(t.CursorAt({50, 50}), tools::Cursor::IBeam);
    // Move it by (+5, +7).
    t.LeftDown(Ev(12, 12));
    t.MouseMove(Ev(17, 19));
    // During the drag the new place is in movingBox; the release carries it over to box.
    EXPECT_EQ(t.text.movingBox, (tools::Rect{15, 17, 44, 36}));
    t.LeftUp(Ev(17, 19));
    EXPECT_EQ(t.text.box, (tools::Rect{15, 17, 44, 36}));
    // Right press: new text keeps the corner.
    host.nextText = "abcdef";
    t.RightDown(Ev(16, 18));
    // Six characters are 60 wide, so right becomes 15 + 59 = 74, while the corner and the height
    // stay.
    EXPECT_EQ(t.text.box, (tools::Rect{15, 17, 74, 36}));
    EXPECT_EQ(host.stamps, 0);
    // A click outside stamps without a question.
    t.LeftDown(Ev(90, 70));
    EXPECT_EQ(host.stamps, 1);
    EXPECT_FALSE(t.text.pending);
    EXPECT_EQ(host.undo, true);
    EXPECT_TRUE(messages.Texts().empty());
}

// Switching to another tool must not lose text that is placed but not yet drawn into the picture.
TEST_F(ToolsTest, ChoosingTheRectangleStampsPendingText) {
    ASSERT_TRUE(t.ToggleText());
    t.LeftDown(Ev(10, 10));
    ASSERT_TRUE(t.text.pending);
    t.ToggleRectangle();
    EXPECT_EQ(host.stamps, 1);
    EXPECT_EQ(t.tool, tools::kRectangle);
}

// With a size of 0 there is no pixel to clamp a point to, so both tools have to ignore the press.
TEST_F(ToolsTest, MouseIgnoredWithoutPicture) {
    host.geo.pictureWidth = host.geo.pictureHeight = 0;
    t.tool = tools::kRectangle;
    t.LeftDown(Ev(1, 1));
    EXPECT_FALSE(t.draggingRect);
    t.StartWhiteBalance();
    t.LeftDown(Ev(1, 1));
    EXPECT_FALSE(host.whiteBalance);
}

struct ZoomCase {
    double zoom;
    // Each value is used for both axes.
    int scroll, origin;
};

// Overlay points are in content coordinates: zoom and origin are applied, the scroll position is
// not. The far corner covers the last pixel in full: at zoom 3 column 10 starts at 30 and the line
// is drawn at 33. At zoom 0.5 the extra width truncates to 0, giving 5 + 25 = 30.
TEST_F(ToolsTest, OutlineInContentCoordinatesAtEveryZoom) {
    const ZoomCase cases[] = {{1, 0, 0}, {0.5, 0, 25}, {3, 30, 0}};
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.zoom);
        ViewGeometry g = host.geo;
        g.zoom = c.zoom;
        g.scrollX = g.scrollY = c.scroll;
        g.originX = g.originY = c.origin;
        t.SetRegionSize(11, 7);  // (0,0)-(10,6)
        t.region.left = 3;
        t.region.top = 2;
        auto shapes = t.Overlays(g);
        ASSERT_EQ(shapes.size(), 1u);
        const auto& p = shapes[0].points;
        ASSERT_EQ(p.size(), 5u);
        EXPECT_EQ(p[0], (Point{int(3 * c.zoom) + c.origin, int(2 * c.zoom) + c.origin}));
        EXPECT_EQ(p[2], (Point{int(10 * c.zoom) + int(c.zoom) + c.origin,
                               int(6 * c.zoom) + int(c.zoom) + c.origin}));
    }
}

TEST_F(ToolsTest, ClientToPictureInvertsTheDrawing) {
    // The last case scrolls by 31, which is not a multiple of the zoom, so a screen pixel at the
    // client's edge need not be the start of a picture pixel.
    const ZoomCase cases[] = {{1, 0, 0}, {0.5, 0, 25}, {3, 30, 0}, {3, 31, 0}};
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.zoom);
        ViewGeometry g = host.geo;
        g.zoom = c.zoom;
        g.scrollX = g.scrollY = c.scroll;
        g.originX = g.originY = c.origin;
        const app::ViewMapping& m = g;
        // Below zoom 1 several columns share a screen pixel: test even ones.
        for (int col : {0, 2, 8, 40}) {
            // Where the outline of a region starting at `col` is drawn, a
            // click finds `col` again.
            t.SetRegionSize(4, 4);
            t.region.left = t.region.top = col;
            t.region.right = t.region.bottom = col + 3;
            const auto shapes = t.Overlays(g);
            ASSERT_EQ(shapes.size(), 1u);
            // Subtracting the scroll turns content coordinates into client coordinates, which is
            // what ClientToPicture takes. The result can be negative: column 2 at zoom 3 and
            // scroll 30 gives -24 and must still map back to 2.
            const int x = shapes[0].points[0].x - c.scroll;
            const int y = shapes[0].points[0].y - c.scroll;
            const app::PicturePoint p = app::ClientToPicture(m, x, y);
            EXPECT_EQ(p.x, col) << "column " << col;
            EXPECT_EQ(p.y, col) << "row " << col;
        }
    }
}

}  // namespace
