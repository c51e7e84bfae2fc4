// Polygon-region membership, scanline by scanline.
//
// The classic platform's polygon regions (built in the alternate mode and
// asked point by point) decide a pixel from its own integer coordinates: a
// pixel (x, y) is the lattice point (x, y), and the polygon is scanned along
// integer rows.
//
//   * An edge from (x0, y0) to (x1, y1), y0 < y1 after ordering, crosses the
//     rows y0 ≤ y < y1: its top end belongs to it, its bottom end does not.
//     Horizontal edges cross no row at all.
//   * On row y it crosses at c = ceil(x0 + (x1 − x0)·(y − y0)/(y1 − y0)),
//     computed exactly in integers.
//   * The crossings of a row, sorted, pair up into half-open spans
//     [c1, c2), [c3, c4), …; the pixel is inside when it lies in one of them,
//     i.e. when an odd number of crossings are ≤ x.
//
// So a point on a left edge or a top edge is inside, a point on a right edge
// or a bottom edge is outside, and a crossing shared by two edges cancels.
//
// Worked example, triangle (0,0) (4,0) (0,4):
//   edge (4,0)→(0,4) crosses row y at 4 − y; edge (0,4)→(0,0) at 0; the top
//   edge is horizontal and crosses nothing.
//   row 0: [0,4) → x = 0…3      row 2: [0,2) → x = 0, 1
//   row 1: [0,3) → x = 0…2      row 3: [0,1) → x = 0
//   row 4: no edge crosses it (both end there) → empty
//   Ten pixels. (3,1) and (2,2) lie on the diagonal, a right edge: outside.
//   (0,3) lies on the vertical left edge: inside. Of the corners only (0,0)
//   is inside. The square (0,0) (4,0) (4,4) (0,4) gives exactly x, y = 0…3,
//   the same pixels as the rectangle 0, 0, 4, 4 with its right and bottom
//   sides excluded.
//
// Fewer than two distinct rows (one point, all points on a horizontal line)
// and outlines whose edges retrace themselves (all points on any line) give
// an empty region: every crossing is met twice and cancels.
#pragma once

#include <cstdint>
#include <vector>

#include "processing/region.h"

namespace processing {

// Walks the rows of one outline from top to bottom and hands out each row's
// sorted crossings. Rows must be asked in increasing order (any gaps).
class OutlineScanner {
  public:
    explicit OutlineScanner(const std::vector<Point>& pts);

    // Sorted crossings of row y (see above). Pixels inside are those with
    // crossings[2k] ≤ x < crossings[2k + 1].
    const std::vector<std::int64_t>& Row(std::int32_t y);

    std::int32_t Top() const { return top_; }        // first row any edge crosses
    std::int32_t Bottom() const { return bottom_; }  // one past the last
    bool Empty() const { return edges_.empty(); }

  private:
    struct Edge {
        std::int64_t x0, y0, dx, dy;  // top end, then the step to the bottom end
        std::int64_t y1;              // bottom end (excluded)
    };
    std::vector<Edge> edges_;          // sorted by y0
    std::vector<std::size_t> active_;  // indices into edges_
    std::size_t next_ = 0;
    std::vector<std::int64_t> xs_;
    std::int32_t top_ = 0, bottom_ = 0;
    std::int64_t lastRow_ = INT64_MIN;
};

}  // namespace processing
