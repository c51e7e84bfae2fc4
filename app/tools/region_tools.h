// The view's mouse and keyboard tools as one state machine without windows:
// rectangle (grid snapping, auto-scroll), magnify, freehand, point-by-point
// polygon, triangle, circle, arrow-key moves, store/restore, the text box,
// the two-point rotation line, the white-balance click and the placement of
// a picture being composed.
//
// The view feeds it events whose client point it has already mapped to a
// picture point; the machine edits the processing region and the tool state,
// and asks its host for everything that needs a window (scrolling, zoom,
// dialogs, the document operations). What the screen must show on top of the
// picture is not drawn incrementally: Overlays() describes it from the state,
// so a repaint always matches the state and the picture is never touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/logic/view_geometry.h"
#include "image/document.h"
#include "image/log_font.h"
#include "processing/region.h"

namespace tools {

using processing::Point;

// Tool numbers are the commands that choose them.
enum Tool : int {
    kNoTool = 0,
    kText = 32771,
    kMagnify = 32778,
    kRectangle = 32781,
    kTwoPointRotation = 32815,
    kWhiteBalance = 32816,
    kPlacement = 32850,
    kFreehand = 32856,
    kPolygon = 32861,
    kTriangle = 32870,
    kCircle = 32871,
};

// Cursor images of the view (the numbers of the drawn cursors), plus the
// two the desktop provides.
enum class Cursor : int {
    Arrow = 0,
    IBeam = 1,
    Magnify = 130,
    Rectangle = 131,
    TextMove = 134,
    PlacementMove = 157,
    Rotation = 165,
    WhiteBalance = 166,
    Freehand = 183,
    Polygon = 184,
};

// What the view knows about its window at the time of an event: the view's
// own mapping (scroll position, zoom, display origin; app/logic/view_geometry.h
// converts with it) and the sizes of the window and the picture.
struct ViewGeometry : app::ViewMapping {
    int clientWidth = 0, clientHeight = 0;
    int pictureWidth = 0, pictureHeight = 0;  // 0 × 0: no picture
    bool HasPicture() const { return pictureWidth > 0 && pictureHeight > 0; }
    // The mapping into content coordinates: the window's before the scroll
    // position is taken off (overlays are drawn in these).
    app::ViewMapping ContentMapping() const { return {0, 0, zoom, originX, originY}; }
};

struct MouseEvent {
    Point picture;  // mapped, not clamped
    int clientX = 0, clientY = 0;
    bool exactlyLeft = false;  // during a move: only the left button, no key
    bool shift = false;
    bool ctrl = false;
};

enum class ArrowKey { Left, Up, Right, Down };

struct Rect {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Contains(Point p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    bool operator==(const Rect&) const = default;
};

struct TextState {
    std::string text;  // UTF-8, lines separated by "\r\n", ≤ 2048 characters
    image::LOGFONTA font = image::DefaultLogFont();
    ColorRef colour = 0;
    Rect box;  // picture pixels, inclusive
    Rect movingBox;
    bool pending = false;
    bool dragging = false;
    int offLeft = 0, offTop = 0, offRight = 0, offBottom = 0;
};

struct PlacementState {
    Point position;  // top-left corner of the source in picture pixels
    int width = 0, height = 0;
    bool transparent = false;
    ColorRef keyColour = 0xFFFFFF;
    int mode = 0;  // 0 COPY, 1 OR, 2 AND, 3 XOR
    bool dragging = false;
    Point grip, current;
};

// One figure to draw on top of the picture in exclusive-or mode, in content
// coordinates (window coordinates before subtracting the scroll position).
struct Shape {
    enum class Kind {
        Polyline,      // open polyline through points
        Cross,         // a polygon point marker at points[0]
        TextBox,       // pending text: points[0] top-left, points[1] bottom-right
        PastePreview,  // the merge source stretched into the rectangle points[0]–points[1]
    };
    enum class Pen { Dotted, Solid, Solid2 };
    Kind kind = Kind::Polyline;
    Pen pen = Pen::Dotted;
    std::vector<Point> points;
};

// The window side of the tools. Every call runs on the one interface thread.
class ToolHost {
  public:
    virtual ~ToolHost() = default;
    virtual ViewGeometry Geometry() const = 0;
    virtual void Repaint() {}
    virtual void CaptureMouse(bool on) {}
    virtual void SetCursor(Cursor c) {}
    virtual void ScrollTo(int x, int y) {}  // content position; the view clamps
    virtual void ZoomIn(Point p) {}
    virtual void ZoomOut(Point p) {}
    virtual void ShowRegionStatus() {}  // status pane 3
    virtual void SetUndoAvailable(bool on) {}
    // Sets zoom 1.0 and the scrollable size to the picture (text tool).
    virtual void ActualSize() {}
    // Operations started by a one-shot tool; each runs the ask pre-step and
    // the operation frame itself.
    virtual void RunTwoPointRotation(int x1, int y1, int x2, int y2) {}
    virtual void RunWhiteBalance(int x, int y) {}
    // Composition: apply at the placement, or drop the source.
    virtual void ApplyMerge(const PlacementState& p) {}
    virtual void CancelMerge() {}
    // Text tool: the dialog edits text, font and colour (false: cancelled);
    // Measure gives the laid-out size of the text in pixels; Stamp writes it
    // into the picture; Backup takes the backup before the text is placed.
    virtual bool EditText(TextState& t) { return false; }
    virtual Point MeasureText(const TextState& t) { return {0, 0}; }
    virtual void StampText(const TextState& t) {}
    virtual void TakeBackup() {}
};

// The region and the tool state of one view, and the rules that change
// them. The view owns one; its tools, the commands and the dialogs work on
// that one directly, so there is no second copy to keep in step.
class RegionTools {
  public:
    // Without a host the machine changes its state and asks no window for
    // anything (a view before its tools are attached).
    RegionTools();
    explicit RegionTools(ToolHost& host) : host_(&host) {}
    RegionTools(const RegionTools&) = delete;
    RegionTools& operator=(const RegionTools&) = delete;
    // Null: back to no host.
    void SetHost(ToolHost* host);

    // --- state the commands read (enabling rules, check marks)
    int tool = kNoTool;
    int previousTool = kNoTool;
    bool free = true;
    bool regionSet = false;
    processing::ProcessingRegion region;  // includes the grid step
    bool draggingRect = false;
    Point bandStart, bandEnd;
    TextState text;
    PlacementState placement;

    // --- commands
    // The rectangle and magnify commands toggle their tool.
    void ToggleRectangle();
    void ToggleMagnify();
    // Freehand, polygon, triangle, circle: one-shot, previous tool recorded.
    void StartOutlineTool(int which);
    // Two-point rotation and white balance: one-shot, previous tool not recorded.
    void StartTwoPointRotation();
    void StartWhiteBalance();
    // After the merge dialog ended with OK.
    void StartPlacement(int sourceWidth, int sourceHeight, bool transparent, ColorRef key,
                        int mode);
    // Text tool command: question at zoom ≠ 1 (false when refused).
    bool ToggleText();
    void SetGrid(int step) { region.grid = step; }
    // Keyboard size: the dialog's validated values.
    void SetRegionSize(int width, int height);
    void StoreRegion();
    void RestoreRegion();
    bool HasStoredRegion() const { return stored_.valid; }
    // The region for a new picture (first display, white frame, dodge...).
    void ResetRegion();
    // Stamps pending text without a question (the "stamp" pre-step).
    void StampPendingText();

    // --- events
    void LeftDown(const MouseEvent& e);
    void MouseMove(const MouseEvent& e);
    void LeftUp(const MouseEvent& e);
    void RightDown(const MouseEvent& e);
    // True when the key moved the region.
    bool Arrow(ArrowKey key, bool ctrl, bool shift);

    Cursor CursorAt(Point p) const;
    std::vector<Shape> Overlays(const ViewGeometry& g) const;

    // The working points of the outline tools (trace, markers).
    const std::vector<Point>& WorkPoints() const { return work_; }

  private:
    struct Stored {
        bool valid = false;
        int left = 0, top = 0, right = 0, bottom = 0;
        bool mask = false;
        std::vector<Point> outline;
    };

    Point Clamp(Point p, const ViewGeometry& g) const;
    Point Snap(Point p) const;
    bool Inside(Point p, const ViewGeometry& g) const;
    void SetWhole(const ViewGeometry& g);
    void FinishOutline(const ViewGeometry& g, bool ok);
    void EndOneShot(int nextTool);
    void ComputeShape();
    void AutoScroll(const MouseEvent& e, const ViewGeometry& g);
    bool InPreview(Point p) const;

    ToolHost* host_;
    std::vector<Point> work_;   // outline being drawn
    bool capturing_ = false;    // a drag of the current one-shot tool is running
    bool lineStarted_ = false;  // two-point rotation
    Stored stored_;
};

// Shapes of the triangle and circle tools around centre (x0, y0) through
// (x1, y1): the trace points (triangle 4, circle 360).
std::vector<Point> TrianglePoints(Point centre, Point end);
std::vector<Point> CirclePoints(Point centre, Point end);
// Direction of a vector in degrees, from the downward vertical towards the right.
double DirectionAngle(double vx, double vy);

}  // namespace tools
