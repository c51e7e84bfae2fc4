/*
 * Turns mouse and arrow-key input into regions, placements and text boxes, and describes them as
 * overlay shapes for the view. The current tool number picks the branch in each handler: a press
 * starts an action, moves update the band points, work_ or the dragged box, and a release or right
 * click finishes or cancels it. One-shot tools end through EndOneShot. Geometry, mouse capture,
 * repainting and picture changes go through host_. Rectangles include their right and bottom
 * pixels.
 */
#include "app/tools/region_tools.h"

#include <algorithm>
#include <cmath>

#include "platform/message.h"
#include "processing/pixels.h"

namespace tools {

namespace {

using processing::kPi;
// Press and move stop adding points to work_ at this count, so a drawn outline fits the region's
// limit.
constexpr std::size_t kMaxPoints = processing::ProcessingRegion::kMaxOutline;

int Trunc(double v) { return int(std::trunc(v)); }

// Needs at least one point, since front() on an empty vector is undefined.
void BoundingBox(const std::vector<Point>& pts, int& l, int& t, int& r, int& b) {
    l = r = pts.front().x;
    t = b = pts.front().y;
    for (const Point& p : pts) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
}

}  // namespace

// Angle in degrees from the positive y axis, which points down on screen, turning toward positive
// x: (0, 5) gives 0, (5, 0) gives 90, (0, -5) gives 180 and (-5, 0) gives 270. A zero vector gives
// 90. The shape functions use sin for x and cos for y to match.
double DirectionAngle(double vx, double vy) {
    double len = std::sqrt(vx * vx + vy * vy);
    double q = len != 0 ? vy / len : 0;
    double a;
    if (q == 1.0)
        a = 0;
    else if (q == 0)
        a = 90;
    else {
        // The arc cosine of q written with atan, which turns negative for negative q, hence the
        // 180: for (3, -4), q is -0.8, atan gives -36.87 and the result is 143.13.
        a = std::atan(std::sqrt(1 - q * q) / q) * 180 / kPi;
        if (q < 0) a += 180;
    }
    return vx >= 0 ? a : 360 - a;
}

// One point per degree around c, starting straight below it, with e setting the radius. With c =
// (100, 100) and e = (103, 104) the radius is 5 and the first point is (100, 105). Points may lie
// outside the picture.
std::vector<Point> CirclePoints(Point c, Point e) {
    double dx = e.x - c.x, dy = e.y - c.y;
    double r = std::sqrt(dx * dx + dy * dy);
    std::vector<Point> pts;
    pts.reserve(360);
    for (int i = 0; i < 360; ++i) {
        double a = i * kPi / 180;
        pts.push_back({Trunc(std::sin(a) * r + c.x), Trunc(std::cos(a) * r + c.y)});
    }
    return pts;
}

// Corners of an equilateral triangle around c, the second of them toward e when c lies below the
// top row. The first is repeated at the end so that the line closes while dragging.
std::vector<Point> TrianglePoints(Point c, Point e) {
    double dx = e.x - c.x, dy = e.y - c.y;
    double r = std::sqrt(dx * dx + dy * dy);
    // DirectionAngle(0, -c.y) is 180 for c.y > 0, so d is the drag direction measured from
    // straight up. Dragging straight down gives 0 - 180 = -180, wrapped to 180.
    double d = DirectionAngle(dx, dy) - DirectionAngle(0, -c.y);
    if (d == 360) d = 0;
    if (d < 0) d += 360;
    double h[3];
    h[0] = d + 60;
    h[1] = h[0] + 120;
    h[2] = h[1] + 120;
    std::vector<Point> pts;
    for (double& hk : h) {
        // With d = 180 the corners are at 240, 360 and 480, and the last wraps to 120.
        if (hk > 360) hk -= 360;
        double a = hk * kPi / 180;
        pts.push_back({Trunc(std::sin(a) * r + c.x), Trunc(std::cos(a) * r + c.y)});
    }
    pts.push_back(pts.front());
    return pts;
}

// --- host ----------------------------------------------------------------

namespace {
// Stands in until a host is set, so that host_ can be called without a null test.
class NoHost : public ToolHost {
  public:
    ViewGeometry Geometry() const override { return {}; }
};
NoHost g_noHost;
}  // namespace

RegionTools::RegionTools() : host_(&g_noHost) {}

void RegionTools::SetHost(ToolHost* host) { host_ = host ? host : &g_noHost; }

// --- helpers -------------------------------------------------------------

Point RegionTools::Clamp(Point p, const ViewGeometry& g) const {
    // std::clamp needs an upper bound no less than the lower one, so a picture size of 0 must not
    // give -1.
    return {std::clamp(p.x, 0, std::max(g.pictureWidth - 1, 0)),
            std::clamp(p.y, 0, std::max(g.pictureHeight - 1, 0))};
}

// Rounds down to a grid multiple for the non-negative points that Clamp delivers: with grid 8, x =
// 19 becomes 16.
Point RegionTools::Snap(Point p) const {
    int s = std::max(region.grid, 1);
    return {s * (p.x / s), s * (p.y / s)};
}

bool RegionTools::Inside(Point p, const ViewGeometry& g) const {
    return p.x >= 0 && p.y >= 0 && p.x < g.pictureWidth && p.y < g.pictureHeight;
}

// regionSet is false although the region holds the full picture: without it Overlays draws no
// frame and Arrow moves nothing.
void RegionTools::SetWhole(const ViewGeometry& g) {
    region.SetWhole(g.pictureWidth, g.pictureHeight);
    regionSet = false;
}

void RegionTools::ResetRegion() {
    SetWhole(host_->Geometry());
    draggingRect = false;
}

// Returns to the idle state after a one-shot tool. It clears work_, so FinishOutline has to copy
// the points first, and it does not release the mouse, which callers holding the capture do
// themselves.
void RegionTools::EndOneShot(int nextTool) {
    tool = nextTool;
    free = true;
    capturing_ = false;
    lineStarted_ = false;
    work_.clear();
    host_->SetCursor(Cursor::Arrow);
}

// --- commands ------------------------------------------------------------

void RegionTools::ToggleRectangle() {
    // Pending text is drawn into the picture first, because the click that would stamp it is
    // handled under the text tool alone.
    StampPendingText();
    tool = tool == kRectangle ? kNoTool : kRectangle;
}

void RegionTools::ToggleMagnify() {
    StampPendingText();
    tool = tool == kMagnify ? kNoTool : kMagnify;
}

// free stays false until EndOneShot, which blocks Arrow meanwhile and lets Overlays hide the old
// region while a polygon is being set. previousTool is where a cancelling right click goes back
// to.
void RegionTools::StartOutlineTool(int which) {
    previousTool = tool;
    tool = which;
    free = false;
    work_.clear();
    capturing_ = false;
}

void RegionTools::StartTwoPointRotation() {
    tool = kTwoPointRotation;
    free = false;
    lineStarted_ = false;
}

void RegionTools::StartWhiteBalance() {
    tool = kWhiteBalance;
    free = false;
}

// A fresh PlacementState drops the position and drag of an earlier placement. The merge waits for
// a left click outside the preview.
void RegionTools::StartPlacement(int w, int h, bool transparent, ColorRef key, int mode) {
    previousTool = tool;
    tool = kPlacement;
    free = false;
    placement = PlacementState{};
    placement.width = w;
    placement.height = h;
    placement.transparent = transparent;
    placement.keyColour = key;
    placement.mode = mode;
    host_->Repaint();
}

// Returns false when the user declines the change to actual size; the tool and region are then
// left as they were.
bool RegionTools::ToggleText() {
    if (tool == kText) {
        StampPendingText();
        tool = kNoTool;
        host_->Repaint();
        return true;
    }
    ViewGeometry g = host_->Geometry();
    if (g.zoom != 1.0) {
        if (!platform::AskYesNo("文字の入力は画像の倍率を等倍にする必要があります\n"
                                "画像を等倍にしてよろしいですか？"))
            return false;
        host_->ActualSize();
        // The geometry read before ActualSize holds the old zoom, so it is read again.
        g = host_->Geometry();
    }
    tool = kText;
    SetWhole(g);
    host_->ShowRegionStatus();
    host_->SetUndoAvailable(false);
    host_->Repaint();
    return true;
}

// Does nothing without pending text, so callers need not test first.
void RegionTools::StampPendingText() {
    if (!text.pending) return;
    host_->StampText(text);
    text.pending = false;
    text.dragging = false;
    host_->SetUndoAvailable(true);
    host_->Repaint();
}

void RegionTools::SetRegionSize(int width, int height) {
    region.left = 0;
    region.top = 0;
    region.right = width - 1;
    region.bottom = height - 1;
    region.mask = false;
    region.outline.clear();
    regionSet = true;
    host_->ShowRegionStatus();
    host_->Repaint();
}

// The copy is independent of region, so later edits do not reach it before RestoreRegion.
void RegionTools::StoreRegion() {
    stored_.valid = true;
    stored_.left = region.left;
    stored_.top = region.top;
    stored_.right = region.right;
    stored_.bottom = region.bottom;
    stored_.mask = region.mask;
    if (region.mask)
        stored_.outline = region.outline;
    else
        stored_.outline.clear();
}

void RegionTools::RestoreRegion() {
    if (!stored_.valid) return;
    const ViewGeometry g = host_->Geometry();
    const int w = g.pictureWidth, h = g.pictureHeight;
    int l = stored_.left, t = stored_.top, r = stored_.right, b = stored_.bottom;
    // A rectangle keeps its size where it can and is pushed back inside: 50..149 in a picture 120
    // wide is 30 too far right and becomes 20..119. One wider than the picture shrinks to the full
    // width. Height works the same way.
    if (!stored_.mask) {
        if (r - l + 1 > w) {
            l = 0;
            r = w - 1;
        } else if (r > w - 1) {
            l -= r - (w - 1);
            r = w - 1;
        }
        if (b - t + 1 > h) {
            t = 0;
            b = h - 1;
        } else if (b > h - 1) {
            t -= b - (h - 1);
            b = h - 1;
        }
    } else {
        // The outline comes back as stored; its rectangle is kept inside a
        // picture that may have become smaller, so no operation reaches out.
        l = std::max(l, 0);
        t = std::max(t, 0);
        r = std::min(r, w - 1);
        b = std::min(b, h - 1);
    }
    region.left = l;
    region.top = t;
    region.right = r;
    region.bottom = b;
    region.mask = stored_.mask;
    region.outline = stored_.mask ? stored_.outline : std::vector<Point>{};
    regionSet = true;
    host_->ShowRegionStatus();
    host_->Repaint();
}

// --- shapes --------------------------------------------------------------

void RegionTools::ComputeShape() {
    work_ = tool == kCircle ? CirclePoints(bandStart, bandEnd) : TrianglePoints(bandStart, bandEnd);
}

// Makes work_ the region's outline, or selects the whole picture when the caller found the shape
// too small. The outline keeps points beyond the border; the rectangle is cut to the picture.
void RegionTools::FinishOutline(const ViewGeometry& g, bool ok) {
    if (!ok) {
        SetWhole(g);
        return;
    }
    regionSet = true;
    region.mask = true;
    region.outline = work_;
    int l, t, r, b;
    BoundingBox(work_, l, t, r, b);
    region.left = std::max(l, 0);
    region.top = std::max(t, 0);
    region.right = std::min(r, g.pictureWidth - 1);
    region.bottom = std::min(b, g.pictureHeight - 1);
}

// Scrolls by one grid step, scaled by the zoom, when the mouse is outside the client area: grid 8
// at zoom 2 moves 16 pixels. The clamp stops where the picture's far edge meets the window's, or
// at 0 when the picture is smaller.
void RegionTools::AutoScroll(const MouseEvent& e, const ViewGeometry& g) {
    int s = std::max(region.grid, 1);
    int dx = e.clientX < 0 ? -s : (e.clientX > g.clientWidth ? s : 0);
    int dy = e.clientY < 0 ? -s : (e.clientY > g.clientHeight ? s : 0);
    if (dx == 0 && dy == 0) return;
    int maxX = std::max(Trunc(g.zoom * g.pictureWidth) - g.clientWidth, 0);
    int maxY = std::max(Trunc(g.zoom * g.pictureHeight) - g.clientHeight, 0);
    int nx = std::clamp(g.scrollX + Trunc(dx * g.zoom), 0, maxX);
    int ny = std::clamp(g.scrollY + Trunc(dy * g.zoom), 0, maxY);
    host_->ScrollTo(nx, ny);
}

bool RegionTools::InPreview(Point p) const {
    return p.x >= placement.position.x && p.x <= placement.position.x + placement.width - 2 &&
           p.y >= placement.position.y && p.y <= placement.position.y + placement.height - 2;
}

// --- events --------------------------------------------------------------

void RegionTools::LeftDown(const MouseEvent& e) {
    const ViewGeometry g = host_->Geometry();
    if (!g.HasPicture()) return;
    // Magnify comes before the clamp because a click beside the picture must do nothing, while the
    // tools below pull such a point to the nearest edge pixel.
    if (tool == kMagnify) {
        if (Inside(e.picture, g)) host_->ZoomIn(e.picture);
        return;
    }
    const Point p = Clamp(e.picture, g);
    switch (tool) {
        case kRectangle:
            region.mask = false;
            region.outline.clear();
            bandStart = bandEnd = Snap(p);
            draggingRect = true;
            host_->CaptureMouse(true);
            host_->Repaint();
            break;
        case kFreehand:
            capturing_ = true;
            host_->CaptureMouse(true);
            if (work_.size() < kMaxPoints) work_.push_back(p);
            host_->Repaint();
            break;
        case kPolygon:
            // Shift or Ctrl with the click takes back the last corner. Releases do nothing for a
            // polygon; a right click closes it.
            if (e.shift || e.ctrl) {
                if (!work_.empty()) work_.pop_back();
            } else if (work_.size() < kMaxPoints) {
                work_.push_back(p);
            }
            host_->Repaint();
            break;
        case kTriangle:
        case kCircle:
            capturing_ = true;
            host_->CaptureMouse(true);
            bandStart = bandEnd = p;
            ComputeShape();
            host_->Repaint();
            break;
        case kTwoPointRotation:
            bandStart = bandEnd = p;
            lineStarted_ = true;
            host_->CaptureMouse(true);
            host_->Repaint();
            break;
        case kWhiteBalance:
            EndOneShot(kNoTool);
            host_->RunWhiteBalance(p.x, p.y);
            host_->Repaint();
            break;
        case kPlacement:
            if (InPreview(p)) {
                placement.dragging = true;
                placement.grip = placement.current = p;
                host_->CaptureMouse(true);
                host_->Repaint();
            } else {
                // Copied, and the tool ended, before the host merges, so a change to placement
                // during that call cannot alter what is applied.
                PlacementState applied = placement;
                EndOneShot(kNoTool);
                host_->ApplyMerge(applied);
                host_->SetUndoAvailable(true);
                host_->Repaint();
            }
            break;
        case kText:
            if (!text.pending) {
                // The dialog works on a copy, so cancelling leaves text as it was.
                TextState t = text;
                if (!host_->EditText(t)) break;
                text = t;
                Point size = host_->MeasureText(text);
                // Inclusive box with its top left at the click: a 40 by 12 text at (10, 20) covers
                // 10..49 and 20..31.
                text.box = {p.x, p.y, p.x + size.x - 1, p.y + size.y - 1};
                text.movingBox = text.box;
                text.pending = true;
                // The picture does not hold the text yet, so this backup is the state that undo
                // needs after StampPendingText.
                host_->TakeBackup();
                host_->Repaint();
            } else if (!text.box.Contains(p)) {
                StampPendingText();
            } else {
                text.dragging = true;
                text.movingBox = text.box;
                // The distances from the grip to the four sides keep the box's size while it
                // moves: 10..29 gripped at 15 gives 5 and 14, and a move to 40 gives 35..54.
                text.offLeft = p.x - text.box.left;
                text.offTop = p.y - text.box.top;
                text.offRight = text.box.right - p.x;
                text.offBottom = text.box.bottom - p.y;
                host_->CaptureMouse(true);
                host_->Repaint();
            }
            break;
        default:
            break;
    }
}

void RegionTools::MouseMove(const MouseEvent& e) {
    const ViewGeometry g = host_->Geometry();
    if (!g.HasPicture()) return;
    host_->SetCursor(CursorAt(e.picture));
    const Point p = Clamp(e.picture, g);
    // A text drag is followed before the button test below, so it goes on whatever e.exactlyLeft
    // says.
    if (tool == kText && text.dragging) {
        text.movingBox = {p.x - text.offLeft, p.y - text.offTop, p.x + text.offRight,
                          p.y + text.offBottom};
        host_->Repaint();
        return;
    }
    if (!e.exactlyLeft) return;
    switch (tool) {
        case kRectangle: {
            if (!draggingRect) break;
            Point s = Snap(p);
            // Snap gives the first pixel of a grid cell, so 1 is taken off to end on the last
            // pixel of the cell before: grid 8, start 0 and mouse at 19 give 16, then 15, a region
            // of 0..15.
            if (region.grid > 1) {
                if (s.x != g.pictureWidth - 1 && s.x != bandStart.x) s.x -= 1;
                if (s.y != g.pictureHeight - 1 && s.y != bandStart.y) s.y -= 1;
            }
            bandEnd = s;
            AutoScroll(e, g);
            host_->Repaint();
            break;
        }
        case kFreehand:
            if (capturing_ && work_.size() < kMaxPoints) {
                work_.push_back(p);
                host_->Repaint();
            }
            break;
        case kTriangle:
        case kCircle:
            if (!capturing_) break;
            bandEnd = p;
            ComputeShape();
            host_->Repaint();
            break;
        case kTwoPointRotation: {
            if (!lineStarted_) break;
            Point q = p;
            if (region.grid > 1) {
                if (q.x != bandStart.x) q.x -= 1;
                if (q.y != bandStart.y) q.y -= 1;
            }
            bandEnd = q;
            host_->Repaint();
            break;
        }
        case kPlacement:
            if (placement.dragging) {
                placement.current = p;
                host_->Repaint();
            }
            break;
        default:
            break;
    }
}

void RegionTools::LeftUp(const MouseEvent& e) {
    const ViewGeometry g = host_->Geometry();
    if (!g.HasPicture()) return;
    const Point p = Clamp(e.picture, g);
    switch (tool) {
        case kRectangle: {
            if (!draggingRect) break;
            host_->CaptureMouse(false);
            regionSet = true;
            int l = bandStart.x, t = bandStart.y, r = bandEnd.x, b = bandEnd.y;
            // A drag to the left or up arrives with its ends reversed, and the shifts by one make
            // up for the step taken off in MouseMove: with grid 8, start 16 and mouse at 3,
            // bandEnd is -1 and the result is 0..15.
            if (r < l) {
                int nl = r + 1, nr = l - 1;
                l = nl;
                r = nr;
            }
            if (b < t) {
                int nt = b + 1, nb = t - 1;
                t = nt;
                b = nb;
            }
            // A single pixel counts as a click without a drag and clears the region.
            if (l == r && t == b) {
                SetWhole(g);
            } else {
                region.left = l;
                region.top = t;
                region.right = r;
                region.bottom = b;
            }
            draggingRect = false;
            host_->ShowRegionStatus();
            host_->Repaint();
            break;
        }
        case kFreehand:
            if (!capturing_) break;
            FinishOutline(g, work_.size() >= 4);
            EndOneShot(kNoTool);
            host_->ShowRegionStatus();
            host_->Repaint();
            host_->CaptureMouse(false);
            break;
        case kTriangle:
        case kCircle:
            if (!capturing_) break;
            if (bandEnd == bandStart) {
                FinishOutline(g, false);
            } else {
                // Drops the last point, which for a triangle repeats its first corner; Overlays
                // closes a stored outline itself.
                work_.pop_back();
                FinishOutline(g, true);
            }
            EndOneShot(kNoTool);
            host_->ShowRegionStatus();
            host_->Repaint();
            host_->CaptureMouse(false);
            break;
        case kTwoPointRotation: {
            if (!lineStarted_) break;
            // The tool ends before the host's work, so the band line is gone from the overlays by
            // then.
            Point a = bandStart, b = bandEnd;
            host_->CaptureMouse(false);
            EndOneShot(kNoTool);
            host_->Repaint();
            host_->RunTwoPointRotation(a.x, a.y, b.x, b.y);
            break;
        }
        case kPlacement:
            if (!placement.dragging) break;
            // Moves by the distance from grip to release, the same sum Overlays uses for its
            // frame. The tool stays active, so the preview can be dragged again before it is
            // applied.
            placement.position.x += p.x - placement.grip.x;
            placement.position.y += p.y - placement.grip.y;
            placement.dragging = false;
            host_->Repaint();
            host_->CaptureMouse(false);
            break;
        case kText:
            if (!text.dragging) break;
            host_->CaptureMouse(false);
            text.box = text.movingBox;
            text.dragging = false;
            host_->Repaint();
            break;
        default:
            break;
    }
}

void RegionTools::RightDown(const MouseEvent& e) {
    const ViewGeometry g = host_->Geometry();
    if (!g.HasPicture()) return;
    const bool inside = Inside(e.picture, g);
    switch (tool) {
        case kMagnify:
            if (inside) host_->ZoomOut(e.picture);
            break;
        case kFreehand:
            if (!inside) break;
            if (capturing_) host_->CaptureMouse(false);
            // Cancelling goes back to the earlier tool and keeps the old region, while a normal
            // release in LeftUp ends with no tool.
            EndOneShot(previousTool);
            host_->Repaint();
            break;
        case kPolygon:
            if (!inside) break;
            // This is how a polygon ends: 4 or more corners become the outline, fewer select the
            // whole picture.
            FinishOutline(g, work_.size() >= 4);
            EndOneShot(previousTool);
            host_->ShowRegionStatus();
            host_->Repaint();
            break;
        case kWhiteBalance:
            if (inside) EndOneShot(kNoTool);
            break;
        case kPlacement:
            if (!inside) break;
            if (placement.dragging) host_->CaptureMouse(false);
            EndOneShot(previousTool);
            host_->CancelMerge();
            host_->Repaint();
            break;
        case kText:
            if (!inside || !text.pending || text.dragging) break;
            {
                TextState t = text;
                if (!host_->EditText(t)) break;
                // The position is not taken from the dialog's copy: the box keeps its top left
                // corner and is measured anew, as another text or font changes its size.
                text.text = t.text;
                text.font = t.font;
                text.colour = t.colour;
                Point size = host_->MeasureText(text);
                text.box.right = text.box.left + size.x - 1;
                text.box.bottom = text.box.top + size.y - 1;
                text.movingBox = text.box;
                host_->Repaint();
            }
            break;
        default:
            break;
    }
}

// Returns true when the region changed. With neither or both keys it moves; Ctrl pushes out the
// side the arrow points to and Shift pulls in the opposite one. For 10..19, step 5 and Left, that
// is 5..14, 5..19 with Ctrl and 10..14 with Shift.
bool RegionTools::Arrow(ArrowKey key, bool ctrl, bool shift) {
    const ViewGeometry g = host_->Geometry();
    if (!free || !g.HasPicture() || !regionSet || draggingRect) return false;
    const int s = region.grid;
    int l = region.left, t = region.top, r = region.right, b = region.bottom;
    const bool whole = ctrl == shift;  // no key, or both
    switch (key) {
        case ArrowKey::Left:
            if (whole)
                l -= s, r -= s;
            else if (ctrl)
                l -= s;
            else
                r -= s;
            break;
        case ArrowKey::Right:
            if (whole)
                l += s, r += s;
            else if (ctrl)
                r += s;
            else
                l += s;
            break;
        case ArrowKey::Up:
            if (whole)
                t -= s, b -= s;
            else if (ctrl)
                t -= s;
            else
                b -= s;
            break;
        case ArrowKey::Down:
            if (whole)
                t += s, b += s;
            else if (ctrl)
                b += s;
            else
                t += s;
            break;
    }
    // Such a step is refused whole, not shortened; region has not been written yet, so it stays
    // unchanged.
    if (l < 0 || t < 0 || r > g.pictureWidth - 1 || b > g.pictureHeight - 1) return false;
    // Shift can pull one side past the other: 10..19 with step 16 and Left gives r = 3, and the
    // swap makes it 3..10.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);

    // Keep the moved rectangle in sight.
    const double z = g.zoom;
    int visL = Trunc(g.scrollX / z), visR = visL + Trunc(g.clientWidth / z);
    int visT = Trunc(g.scrollY / z), visB = visT + Trunc(g.clientHeight / z);
    int dx = 0, dy = 0;
    if (l < visL)
        dx = -Trunc(s * z);
    else if (r > visR)
        dx = Trunc(s * z);
    if (t < visT)
        dy = -Trunc(s * z);
    else if (b > visB)
        dy = Trunc(s * z);
    if (dx != 0 || dy != 0) {
        int nx = std::clamp(g.scrollX + dx, 0, std::max(Trunc(z * g.pictureWidth), 0));
        int ny = std::clamp(g.scrollY + dy, 0, std::max(Trunc(z * g.pictureHeight), 0));
        host_->ScrollTo(nx, ny);
    }
    if (region.mask) {
        // Has to run before region.left and region.top are overwritten below, since the outline
        // follows their change.
        const int mx = l - region.left, my = t - region.top;
        for (Point& p : region.outline) {
            p.x += mx;
            p.y += my;
        }
    }
    region.left = l;
    region.top = t;
    region.right = r;
    region.bottom = b;
    host_->ShowRegionStatus();
    host_->Repaint();
    return true;
}

// Takes the unclamped point, so that the arrow shows outside the picture whatever the tool.
Cursor RegionTools::CursorAt(Point p) const {
    const ViewGeometry g = host_->Geometry();
    if (!g.HasPicture() || !Inside(p, g)) return Cursor::Arrow;
    switch (tool) {
        case kMagnify:
            return Cursor::Magnify;
        case kRectangle:
            return Cursor::Rectangle;
        case kTwoPointRotation:
            return Cursor::Rotation;
        case kWhiteBalance:
            return Cursor::WhiteBalance;
        case kFreehand:
            return Cursor::Freehand;
        case kPolygon:
            return Cursor::Polygon;
        case kPlacement:
            return InPreview(p) ? Cursor::PlacementMove : Cursor::Arrow;
        case kText:
            return text.pending && text.box.Contains(p) ? Cursor::TextMove : Cursor::IBeam;
        default:
            return Cursor::Arrow;
    }
}

std::vector<Shape> RegionTools::Overlays(const ViewGeometry& g) const {
    std::vector<Shape> out;
    const app::ViewMapping m = g.ContentMapping();
    auto toContent = [&](Point p) {
        const app::PicturePoint c = app::PictureToClient(m, p.x, p.y);
        return Point{c.x, c.y};
    };
    // The far edge of an inclusive pixel span, so an outline encloses its
    // last column and row.
    auto edge = [&](Point last) {
        return Point{app::PictureEdgeToClient(g.zoom, last.x, g.originX, 0),
                     app::PictureEdgeToClient(g.zoom, last.y, g.originY, 0)};
    };
    auto rectShape = [&](int l, int t, int r, int b, Shape::Pen pen) {
        Shape s;
        s.pen = pen;
        const Point p0 = toContent({l, t}), p1 = edge({r, b});
        s.points = {{p0.x, p0.y}, {p1.x, p0.y}, {p1.x, p1.y}, {p0.x, p1.y}, {p0.x, p0.y}};
        return s;
    };
    auto polyline = [&](const std::vector<Point>& pts, Shape::Pen pen, bool closed) {
        Shape s;
        s.pen = pen;
        for (const Point& p : pts) s.points.push_back(toContent(p));
        if (closed && !pts.empty()) s.points.push_back(toContent(pts.front()));
        return s;
    };
    if (!g.HasPicture()) return out;

    // The text stays at text.box during a drag; the second frame shows where it would land.
    if (text.pending) {
        Shape s;
        s.kind = Shape::Kind::TextBox;
        s.pen = Shape::Pen::Solid;
        const Rect& b = text.box;
        s.points = {toContent({b.left, b.top}), edge({b.right, b.bottom})};
        out.push_back(s);
        if (text.dragging) {
            const Rect& m = text.movingBox;
            out.push_back(rectShape(m.left, m.top, m.right, m.bottom, Shape::Pen::Solid));
        }
    }
    // The outline tools hide the old region while they draw a new one.
    const bool drawingOutline = capturing_ || (tool == kPolygon && !free);
    if (regionSet && !draggingRect && !drawingOutline) {
        if (region.mask)
            out.push_back(polyline(region.outline, Shape::Pen::Dotted, true));
        else
            out.push_back(rectShape(region.left, region.top, region.right, region.bottom,
                                    Shape::Pen::Dotted));
    }
    if (draggingRect && tool == kRectangle) {
        int l = std::min(bandStart.x, bandEnd.x), r = std::max(bandStart.x, bandEnd.x);
        int t = std::min(bandStart.y, bandEnd.y), b = std::max(bandStart.y, bandEnd.y);
        out.push_back(rectShape(l, t, r, b, Shape::Pen::Dotted));
    }
    if (tool == kTwoPointRotation && lineStarted_) {
        out.push_back(polyline({bandStart, bandEnd}, Shape::Pen::Dotted, false));
    }
    if ((tool == kFreehand || tool == kTriangle || tool == kCircle) && capturing_) {
        out.push_back(polyline(work_, Shape::Pen::Solid, false));
    }
    if (tool == kPolygon) {
        for (const Point& p : work_) {
            Shape s;
            s.kind = Shape::Kind::Cross;
            s.pen = Shape::Pen::Solid;
            s.points = {toContent(p)};
            out.push_back(s);
        }
    }
    if (tool == kPlacement) {
        const PlacementState& pl = placement;
        Shape s;
        s.kind = Shape::Kind::PastePreview;
        s.pen = Shape::Pen::Solid2;
        const Point p0 = toContent(pl.position);
        s.points = {p0, {p0.x + Trunc(pl.width * g.zoom), p0.y + Trunc(pl.height * g.zoom)}};
        out.push_back(s);
        if (pl.dragging) {
            // The preview stays at its old place until the release; this frame follows the mouse.
            int mx = pl.position.x + pl.current.x - pl.grip.x;
            int my = pl.position.y + pl.current.y - pl.grip.y;
            Shape f;
            f.pen = Shape::Pen::Solid2;
            const Point f0 = toContent({mx, my});
            const int fx = f0.x, fy = f0.y;
            int fx1 = fx + Trunc(pl.width * g.zoom), fy1 = fy + Trunc(pl.height * g.zoom);
            f.points = {{fx, fy}, {fx1, fy}, {fx1, fy1}, {fx, fy1}, {fx, fy}};
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace tools
