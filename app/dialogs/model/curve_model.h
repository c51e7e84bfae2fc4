// The lookup-table dialog's curves: three channels of control points and
// their 256-entry tables, the panel geometry and the mouse rules (pick,
// insert, drag, release), and the two table recomputations.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/dialogs/model/operations.h"

namespace dialogs {

struct CurvePoint {
    int input = 0, output = 0;
    bool operator==(const CurvePoint&) const = default;
};

enum class LineType { Cubic = 1, BSpline = 2 };

// Recomputes `table` from `points` (sorted by input). Entries no sample
// reaches keep their previous values.
void RecomputeCubic(const std::vector<CurvePoint>& points, CurveTable& table);
void RecomputeBSpline(const std::vector<CurvePoint>& points, CurveTable& table);

// Where a panel maps inputs and outputs (panel-relative pixels).
struct PanelGeometry {
    int width = 0, height = 0;
    double XScale() const { return (width - 20) / 256.0; }
    double YScale() const { return (height - 20) / 256.0; }
    int InputAt(int x) const;        // clamped 0 … 255
    int OutputAt(int y) const;
    double XOf(int input) const { return 10 + input * XScale(); }
    double YOf(int output) const { return height - 10 - output * YScale(); }
};

class CurveModel {
public:
    static constexpr int kMaxPoints = 100;
    static constexpr int kRed = 0, kGreen = 1, kBlue = 2;

    CurveModel();

    bool preview = true;
    bool rgbLock = true;
    LineType lineType = LineType::Cubic;

    const CurveTable& Table(int ch) const { return tables_[ch]; }
    const std::vector<CurvePoint>& Points(int ch) const { return points_[ch]; }

    // Left press at (input, output) in channel `ch`. True when a point is
    // selected (and dragging starts).
    bool Press(int ch, int input, int output);
    // Move with the button held: returns the channels whose tables changed
    // (to be applied when previewing), empty when not dragging.
    std::vector<int> Drag(int output);
    void Release();
    // Inserts (input, table value) into `ch` (and with the lock into the
    // other two, each with its own table value). False when a list that
    // would take it already holds kMaxPoints: the curve stays as it was.
    bool Insert(int ch, int input);
    bool dragging() const { return selected_ >= 0; }
    int dragChannel() const { return channel_; }

    // True when every table is the identity.
    bool Identity() const;
    static std::string Label(int input, int output);  // "入力:%d 出力:%d"

private:
    void Recompute(int ch);

    std::array<std::vector<CurvePoint>, 3> points_;
    std::array<CurveTable, 3> tables_;
    int channel_ = -1;
    int selected_ = -1;  // index into points_[channel_]
};

}  // namespace dialogs
