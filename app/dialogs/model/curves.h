// Lookup-table curves: the table recomputation from control points for the
// two line types, and the curve editor's state behind "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整".
#pragma once

#include <vector>

#include "processing/tone.h"

namespace dialogs {

struct ControlPoint {
    int input = 0;   // 0…255
    int output = 0;  // 0…255
    bool operator==(const ControlPoint&) const = default;
};

// Line type 1: piecewise cubic Lagrange through neighbouring points; line
// type 2: quadratic B-spline. Entries no sample reaches keep their values.
void RecomputeTable(const std::vector<ControlPoint>& points, int lineType,
                    processing::ChannelTable& table);

processing::ChannelTable IdentityTable();

// Curve panel geometry: 10-pixel margin, 256 steps across the rest.
struct CurveGeometry {
    int left = 0, top = 0, width = 276, height = 276;
    double XScale() const { return (width - 20) / 256.0; }
    double YScale() const { return (height - 20) / 256.0; }
    // Pointer position → input and output, each clamped to 0…255.
    void ToValues(int x, int y, int& input, int& output) const;
    // Where input i / output o are drawn.
    double XOf(int input) const { return left + 10 + input * XScale(); }
    double YOf(int output) const { return top + height - 10 - output * YScale(); }
};

// The editor without its window: three tables and their control points.
// Channels are 0 red, 1 green, 2 blue.
class CurveEditor {
  public:
    static constexpr int kMaxPoints = 100;
    static constexpr int kReach = 5;  // how near the pointer must be

    CurveEditor();

    // Left button down at (input, output) in one channel's panel. Selects a
    // point within reach, else inserts one on the curve (in every channel
    // when RGB lock is on), else nothing. True when a point was selected,
    // which starts dragging. A channel that already holds kMaxPoints takes
    // no new point, and with RGB lock no channel takes it: the curves stay
    // as they were.
    bool ButtonDown(int channel, int input, int output);
    // Inserts (input, table value) into the channel, sorted by input, and
    // with RGB lock into the other two with their own table values. False,
    // and nothing changed, when a channel concerned is full.
    bool InsertPoint(int channel, int input);

    // Drag to `output`: true when the table was recomputed (the caller then
    // repaints and, with preview on, applies the changed channels).
    bool Drag(int output);
    // Every control point takes its table's value at its input; dragging ends.
    void ButtonUp();

    // Channels touched by the last Drag (the edited one, or all with lock).
    std::vector<int> ChangedChannels() const;

    const processing::ChannelTable& Table(int channel) const { return tables_[channel]; }
    const std::vector<ControlPoint>& Points(int channel) const { return points_[channel]; }
    int Selected(int channel) const { return selected_[channel]; }
    bool Dragging() const { return dragging_; }
    int DragChannel() const { return dragChannel_; }

    bool rgbLock = true;
    int lineType = 1;

  private:
    processing::ChannelTable tables_[3];
    std::vector<ControlPoint> points_[3];
    int selected_[3] = {-1, -1, -1};
    bool dragging_ = false;
    int dragChannel_ = -1;
};

}  // namespace dialogs
