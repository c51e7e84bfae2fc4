/*
 * Computes lookup tables from control points and holds the state of a three-channel curve editor
 * that has no window of its own. ButtonDown selects or inserts a point, Drag sets its output and
 * rebuilds the table, and ButtonUp pulls the points onto the finished curves. Drag has an effect
 * only after a ButtonDown that returned true. With rgbLock an insertion reaches all three channels
 * and a drag copies its table to the other two.
 */
#include "app/dialogs/model/curves.h"

#include <algorithm>
#include <cstdlib>

namespace dialogs {

using namespace processing;

ChannelTable IdentityTable() {
    ChannelTable t;
    for (int i = 0; i < 256; ++i) t[std::size_t(i)] = i;
    return t;
}

namespace {

struct Sample {
    int x, y;
};

// The curves can leave the range 0 to 255 between points, so both coordinates are clamped before x
// is used as an index. Where samples share an x, the last one stays.
void SetFromSamples(const std::vector<Sample>& samples, ChannelTable& table) {
    for (const auto& s : samples) {
        int x = std::clamp(s.x, 0, 255), y = std::clamp(s.y, 0, 255);
        table[std::size_t(x)] = y;
    }
}

// Walks the segments from p1 to p2 in steps of 1/300 and records a sample when x changes. For
// (0,0) and (255,255), t = 0.5 gives weights -0.0625, 0.5625, 0.5625, -0.0625 and hence 127.5, cut
// to 127 on both axes. A single point forms no segment and leaves the table as it was.
void Cubic(const std::vector<ControlPoint>& p, ChannelTable& table) {
    std::vector<Sample> rec;
    const std::size_t n = p.size();
    int prevX = -1;
    // Lets the first sample through whatever its x is, even if it equals the starting value of
    // prevX.
    bool first = true;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const ControlPoint& p0 = (k == 0) ? p[0] : p[k - 1];
        const ControlPoint& p1 = p[k];
        const ControlPoint& p2 = p[k + 1];
        const ControlPoint& p3 = (k + 2 < n) ? p[k + 2] : p[n - 1];
        const double step = 1.0 / 300;
        for (double t = 0; t <= 1; t += step) {
            double w0 = (t * (t - 1) * (t - 2)) / (-6);
            double w1 = ((t + 1) * (t - 1) * (t - 2)) / 2;
            double w2 = ((t + 1) * t * (t - 2)) / (-2);
            double w3 = ((t + 1) * t * (t - 1)) / 6;
            int x = int(w0 * p0.input + w1 * p1.input + w2 * p2.input + w3 * p3.input);
            int y = int(w0 * p0.output + w1 * p1.output + w2 * p2.output + w3 * p3.output);
            if (first || x != prevX) {
                rec.push_back({x, y});
                // Fills the last entry from its neighbour in case the summed t never reaches 255;
                // a real sample at 255 comes later in the list and replaces this one.
                if (x == 254) rec.push_back({255, y});
            }
            first = false;
            prevX = x;
        }
    }
    SetFromSamples(rec, table);
}

// The list must not be empty, since front() and back() are read at once; RecomputeTable sees to
// that. The repeated end points pull the curve fully to both ends, while inner points are
// approached rather than met.
void Spline(const std::vector<ControlPoint>& p, ChannelTable& table) {
    std::vector<ControlPoint> q;
    q.reserve(p.size() + 2);
    q.push_back(p.front());
    q.insert(q.end(), p.begin(), p.end());
    q.push_back(p.back());
    std::vector<Sample> rec;
    int lastX = -1;
    for (std::size_t i = 0; i + 2 < q.size(); ++i) {
        const ControlPoint &q0 = q[i], &q1 = q[i + 1], &q2 = q[i + 2];
        // The three weights add up to 1 for any t, so running on to 1.05 extends the segment
        // smoothly into the stretch that the next one also covers.
        for (double t = 0; t <= 1.05; t += 0.001) {
            double a = (t * t / 2), b = ((1 - t) * (1 - t) / 2), c = (t * (1 - t) + 0.5);
            int x = int(a * q2.input + b * q0.input + c * q1.input);
            int y = int(a * q2.output + b * q0.output + c * q1.output);
            // The list is filled from position 0; position x must still be free.
            if (x != lastX && std::int64_t(rec.size()) < std::int64_t(x) + 1) {
                // After x = 0 to 70 the list holds 71 samples, so a following segment that starts
                // back at 64 adds nothing until x = 71. The earlier segment therefore wins where
                // two overlap.
                rec.push_back({x, y});
                lastX = x;
            }
        }
    }
    SetFromSamples(rec, table);
}

}  // namespace

// Any line type other than 2 gives the cubic. The table is updated in place, so it must already
// hold valid values for entries that no sample reaches.
void RecomputeTable(const std::vector<ControlPoint>& points, int lineType, ChannelTable& table) {
    if (points.empty()) return;
    if (lineType == 2)
        Spline(points, table);
    else
        Cubic(points, table);
}

// Removes the panel's origin and the 10-pixel margin, then scales. With the default 276 by 276
// geometry one pixel is one step: (110, 110) becomes input 100, output 155.
void CurveGeometry::ToValues(int x, int y, int& input, int& output) const {
    input = std::clamp(int((x - left - 10) / XScale()), 0, 255);
    output = std::clamp(255 - int((y - top - 10) / YScale()), 0, 255);
}

CurveEditor::CurveEditor() {
    for (int c = 0; c < 3; ++c) {
        tables_[c] = IdentityTable();
        points_[c] = {{0, 0}, {255, 255}};
    }
}

// A wrong channel is refused before any state changes. After that the previous drag is dropped, so
// a miss also leaves dragChannel_ at -1 and ChangedChannels empty.
bool CurveEditor::ButtonDown(int channel, int input, int output) {
    if (channel < 0 || channel > 2) return false;
    dragging_ = false;
    dragChannel_ = -1;
    auto& pts = points_[channel];
    const auto& tab = tables_[channel];
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (std::abs(pts[i].input - input) <= kReach &&
            std::abs(tab[std::size_t(pts[i].input)] - output) <= kReach) {
            selected_[channel] = int(i);
            dragging_ = true;
            dragChannel_ = channel;
            return true;
        }
    }
    // Existing points are compared with the raw input, but from here on it indexes the table and
    // has to be in range.
    input = std::clamp(input, 0, 255);
    if (std::abs(tab[std::size_t(input)] - output) > kReach) {
        selected_[channel] = -1;
        return false;
    }
    if (!InsertPoint(channel, input)) {
        selected_[channel] = -1;
        return false;
    }
    // InsertPoint has already set selected_ for this channel, so only the drag state remains to be
    // set.
    dragging_ = true;
    dragChannel_ = channel;
    return true;
}

bool CurveEditor::InsertPoint(int channel, int input) {
    if (channel < 0 || channel > 2) return false;
    input = std::clamp(input, 0, 255);
    std::vector<int> targets = {channel};
    if (rgbLock)
        for (int c = 0; c < 3; ++c)
            if (c != channel) targets.push_back(c);
    // All target lists are checked before the first insertion: with the lock on, one full channel
    // blocks all three.
    for (int c : targets)
        if (int(points_[c].size()) >= kMaxPoints) return false;
    for (int c : targets) {
        auto& list = points_[c];
        ControlPoint np{input, tables_[c][std::size_t(input)]};
        auto at = std::upper_bound(
            list.begin(), list.end(), np,
            [](const ControlPoint& a, const ControlPoint& b) { return a.input < b.input; });
        // Taken before insert, which may invalidate the iterator. The position found is also the
        // new point's index: adding 100 to inputs 0 and 255 gives 1.
        int idx = int(at - list.begin());
        list.insert(at, np);
        if (c == channel) selected_[c] = idx;
    }
    return true;
}

bool CurveEditor::Drag(int output) {
    if (!dragging_ || dragChannel_ < 0) return false;
    int c = dragChannel_;
    int s = selected_[c];
    if (s < 0 || s >= int(points_[c].size())) return false;
    // The input never moves in a drag, so the list stays sorted and the selected index stays
    // valid.
    points_[c][std::size_t(s)].output = std::clamp(output, 0, 255);
    RecomputeTable(points_[c], lineType, tables_[c]);
    // The locked channels lose their own curves here, while their points keep the old outputs
    // until ButtonUp.
    if (rgbLock)
        for (int o = 0; o < 3; ++o)
            if (o != c) tables_[o] = tables_[c];
    return true;
}

// Also needed for the locked channels, whose tables were replaced during the drag. dragChannel_
// and the selection are kept, so ChangedChannels still answers after the release.
void CurveEditor::ButtonUp() {
    if (!dragging_) return;
    for (int c = 0; c < 3; ++c)
        for (auto& p : points_[c]) p.output = tables_[c][std::size_t(p.input)];
    dragging_ = false;
}

std::vector<int> CurveEditor::ChangedChannels() const {
    if (dragChannel_ < 0) return {};
    if (rgbLock) return {0, 1, 2};
    return {dragChannel_};
}

}  // namespace dialogs
