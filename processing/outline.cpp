/*
 * Finds where a closed outline crosses each pixel row. The constructor sorts the edges by first
 * row, and Row carries a list of active edges from call to call, so rows are cheapest in ascending
 * order; a smaller row starts over. The returned vector belongs to the scanner and is overwritten
 * by the next call.
 */
#include "processing/outline.h"

#include <algorithm>

namespace processing {

namespace {

// ceil(a / b) for b > 0, exact for negative a. The numerator is a product
// of two 33-bit differences, hence 128 bits.
std::int64_t CeilDiv(__int128 a, std::int64_t b) {
    // Division truncates toward zero, so only a positive remainder rounds up: 7 / 2 gives 4, -7 /
    // 2 gives -3.
    __int128 q = a / b, r = a % b;
    return std::int64_t((r > 0) ? q + 1 : q);
}

}  // namespace

OutlineScanner::OutlineScanner(const std::vector<Point>& pts) {
    std::size_t n = pts.size();
    if (n >= 2) {
        for (std::size_t i = 0; i < n; ++i) {
            Point a = pts[i], b = pts[(i + 1) % n];
            // Level edges are dropped, which keeps dy above 0 as CeilDiv requires.
            if (a.y == b.y) continue;
            if (a.y > b.y) std::swap(a, b);
            edges_.push_back({a.x, a.y, std::int64_t(b.x) - a.x, std::int64_t(b.y) - a.y, b.y});
        }
    }
    std::sort(edges_.begin(), edges_.end(),
              [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
    if (!edges_.empty()) {
        std::int64_t t = edges_.front().y0, b = edges_.front().y1;
        for (const auto& e : edges_) b = std::max(b, e.y1);
        top_ = std::int32_t(t);
        bottom_ = std::int32_t(b);
    }
}

const std::vector<std::int64_t>& OutlineScanner::Row(std::int32_t y) {
    xs_.clear();
    if (y < lastRow_) {  // asked out of order: start over
        next_ = 0;
        active_.clear();
    }
    lastRow_ = y;
    while (next_ < edges_.size() && edges_[next_].y0 <= y) active_.push_back(next_++);
    std::size_t keep = 0;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        const Edge& e = edges_[active_[i]];
        // An edge covers y0 up to but not including y1, so where one edge ends and the next
        // begins, the shared corner counts once.
        if (e.y1 <= y) continue;  // finished: dropped for good
        active_[keep++] = active_[i];
        if (e.y0 > y) continue;
        xs_.push_back(e.x0 + CeilDiv(__int128(e.dx) * (std::int64_t(y) - e.y0), e.dy));
    }
    active_.resize(keep);
    std::sort(xs_.begin(), xs_.end());
    return xs_;
}

}  // namespace processing
