/*
 * Turns control points moved with the mouse into 256-entry lookup tables for three channels. Press
 * picks or inserts a point, Drag moves its output and rebuilds the table, and Release reads the
 * points back from the tables. Drag and Release do nothing without a selection, so a successful
 * Press must come first. Points are the input of the recomputation and tables its result, and the
 * two can disagree while a drag is under way.
 */
#include "app/dialogs/model/curve_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dialogs {

namespace {

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Samples are applied in order, so a later one wins at the same input. Clamping matters because a
// cubic can overshoot: through (0,0), (128,255), (255,255) the last segment gives x = 199, y = 270
// at t = 0.5, stored as 255.
void SetSamples(const std::vector<CurvePoint>& samples, CurveTable& table) {
    for (const CurvePoint& s : samples) table[Clamp255(s.input)] = Clamp255(s.output);
}

}  // namespace

// Each segment runs from b to c, with a and d as the outer neighbours. At t = 0 the weights are 0,
// 1, 0, 0 and at t = 1 they are 0, 0, 1, 0, so the curve passes through its points. With fewer
// than two points there is no segment and the table stays unchanged.
void RecomputeCubic(const std::vector<CurvePoint>& p, CurveTable& table) {
    const int n = int(p.size());
    if (n < 2) return;
    std::vector<CurvePoint> samples;
    int prevX = -1;
    for (int k = 0; k + 1 < n; ++k) {
        // The end segments have no outer neighbour and repeat the end point instead, which keeps
        // the index inside the list.
        const CurvePoint& a = p[k > 0 ? k - 1 : 0];
        const CurvePoint& b = p[k];
        const CurvePoint& c = p[k + 1];
        const CurvePoint& d = p[k + 2 < n ? k + 2 : n - 1];
        // The step is accumulated, not multiplied, so the last sample lands
        // where repeated addition puts it.
        for (double t = 0; t <= 1; t += 1.0 / 300) {
            double wa = (t * (t - 1) * (t - 2)) / -6;
            double wb = ((t + 1) * (t - 1) * (t - 2)) / 2;
            double wc = ((t + 1) * t * (t - 2)) / -2;
            double wd = ((t + 1) * t * (t - 1)) / 6;
            int x = int(std::trunc(wa * a.input + wb * b.input + wc * c.input + wd * d.input));
            int y = int(std::trunc(wa * a.output + wb * b.output + wc * c.output + wd * d.output));
            if (x != prevX) {
                samples.push_back({x, y});
                // Entry 255 first takes the output of 254, so it is filled even if the accumulated
                // t stops short of the last point. A later sample at 255 overwrites it.
                if (x == 254) samples.push_back({255, y});
            }
            prevX = x;
        }
    }
    SetSamples(samples, table);
}

// Doubling the first and last points makes the curve start and end at them; inner points only
// attract it. At t = 0 the weights are 0.5, 0.5, 0, so a segment starts midway between q0 and q1.
void RecomputeBSpline(const std::vector<CurvePoint>& p, CurveTable& table) {
    if (p.empty()) return;
    std::vector<CurvePoint> q;
    q.push_back(p.front());
    q.insert(q.end(), p.begin(), p.end());
    q.push_back(p.back());
    // Position x of the record list holds at most one sample: a sample is
    // taken only while fewer than x + 1 are recorded.
    std::vector<CurvePoint> samples;
    int lastX = -1;
    for (std::size_t i = 0; i + 2 < q.size(); ++i) {
        const CurvePoint &q0 = q[i], &q1 = q[i + 1], &q2 = q[i + 2];
        // t runs past 1, so neighbouring segments overlap. If inputs 0 to 70 are already recorded,
        // the size is 71, and a next segment starting at 64 is ignored until it reaches 71.
        for (double t = 0; t <= 1.05; t += 0.001) {
            double w2 = (t * t) / 2, w0 = ((1 - t) * (1 - t)) / 2, w1 = t * (1 - t) + 0.5;
            int x = int(std::trunc(w2 * q2.input + w0 * q0.input + w1 * q1.input));
            int y = int(std::trunc(w2 * q2.output + w0 * q0.output + w1 * q1.output));
            if (x != lastX && int(samples.size()) < x + 1) {
                samples.push_back({x, y});
                lastX = x;
            }
        }
    }
    SetSamples(samples, table);
}

// Undoes the 10-pixel margin and the scale. At width 276 the scale is 1, so x = 110 gives 100. A
// panel of 20 pixels or less has no positive scale and returns 0 before the division.
int PanelGeometry::InputAt(int x) const {
    double s = XScale();
    if (s <= 0) return 0;
    return Clamp255(int(std::trunc((x - 10) / s)));
}

// Pixels grow downwards and outputs upwards, hence the subtraction: at height 276, y = 110 gives
// 155.
int PanelGeometry::OutputAt(int y) const {
    double s = YScale();
    if (s <= 0) return 0;
    return Clamp255(255 - int(std::trunc((y - 10) / s)));
}

CurveModel::CurveModel() {
    for (int ch = 0; ch < 3; ++ch) {
        points_[ch] = {{0, 0}, {255, 255}};
        for (int i = 0; i < 256; ++i) tables_[ch][i] = i;
    }
}

bool CurveModel::Identity() const {
    for (const CurveTable& t : tables_)
        for (int i = 0; i < 256; ++i)
            if (t[i] != i) return false;
    return true;
}

std::string CurveModel::Label(int input, int output) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "入力:%d 出力:%d", input, output);
    return buf;
}

// The old selection is cleared first, so a failed press leaves no drag active. The input indexes
// the table directly and must be 0 to 255, as InputAt returns.
bool CurveModel::Press(int ch, int input, int output) {
    selected_ = -1;
    channel_ = -1;
    auto& pts = points_[ch];
    const CurveTable& table = tables_[ch];
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Both distances must be within 5, and the first match in input order wins. A point at 100
        // with table value 120 is hit by (104, 116).
        if (std::abs(pts[i].input - input) <= 5 && std::abs(table[pts[i].input] - output) <= 5) {
            selected_ = int(i);
            channel_ = ch;
            return true;
        }
    }
    if (std::abs(table[input] - output) > 5) return false;
    if (!Insert(ch, input)) return false;
    // Sorting may have moved the new point, so its index is found again by input.
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (pts[i].input == input) {
            selected_ = int(i);
            break;
        }
    channel_ = ch;
    return selected_ >= 0;
}

bool CurveModel::Insert(int ch, int input) {
    // A full list takes no new point; with the lock all three must have room.
    for (int c = 0; c < 3; ++c)
        if ((c == ch || rgbLock) && int(points_[c].size()) >= kMaxPoints) return false;
    for (int c = 0; c < 3; ++c) {
        if (c != ch && !rgbLock) continue;
        auto& list = points_[c];
        bool taken = std::any_of(list.begin(), list.end(),
                                 [&](const CurvePoint& p) { return p.input == input; });
        // Keeps one point per input in a list. The insertion still counts as a success, because a
        // point is there to select.
        if (taken) continue;
        list.push_back({input, tables_[c][input]});
        std::stable_sort(list.begin(), list.end(),
                         [](const CurvePoint& a, const CurvePoint& b) { return a.input < b.input; });
    }
    return true;
}

void CurveModel::Recompute(int ch) {
    if (lineType == LineType::Cubic)
        RecomputeCubic(points_[ch], tables_[ch]);
    else
        RecomputeBSpline(points_[ch], tables_[ch]);
}

std::vector<int> CurveModel::Drag(int output) {
    if (selected_ < 0) return {};
    points_[channel_][selected_].output = Clamp255(output);
    Recompute(channel_);
    if (!rgbLock) return {channel_};
    // The other channels take the whole table but keep their own points until Release brings those
    // into line.
    for (int c = 0; c < 3; ++c)
        if (c != channel_) tables_[c] = tables_[channel_];
    // The dragged channel comes first: dragging channel 1 returns 1, 2, 0.
    return {channel_, (channel_ + 1) % 3, (channel_ + 2) % 3};
}

// Moves the points onto the curve. With a B-spline through (0,0) and (255,255), a middle point at
// 128 dragged to 255 gives a table value of 223 there, so its output becomes 223.
void CurveModel::Release() {
    if (selected_ < 0) return;
    for (int c = 0; c < 3; ++c)
        for (CurvePoint& p : points_[c]) p.output = tables_[c][p.input];
    selected_ = -1;
    channel_ = -1;
}

}  // namespace dialogs
