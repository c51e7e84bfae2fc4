// Polygon-region membership: lattice points, left/top edges in, right/bottom
// edges out, even-odd, degenerate outlines empty.
#include "processing/outline.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "processing/frame.h"

using processing::BuildMask;
using processing::Point;
using processing::PointInOutline;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Collects the pixels an outline contains and compares them with hand-worked sets, a second
// implementation of the rule, the byte mask and the scanner's rows. All of these must agree,
// because a pixel on an edge may belong to one side only. The scan bounds are inclusive and
// usually reach past the outline, so stray pixels outside it are found too.
Pixels Inside(const std::vector<Point>& pts, int x0, int y0, int x1, int y1) {
    Pixels s;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (PointInOutline(pts, x, y)) s.insert({x, y});
    return s;
}

// The rule written out a second way, without ceilings or sorting: the
// lattice point (x, y) is inside when an odd number of non-horizontal edges
// with y0 ≤ y < y1 cross row y at or left of x.
bool Reference(const std::vector<Point>& pts, int x, int y) {
    int n = int(pts.size()), count = 0;
    if (n < 2) return false;
    for (int i = 0; i < n; ++i) {
        // The last point joins back to the first, so outlines are closed without repeating a
        // point.
        Point a = pts[i], b = pts[(i + 1) % n];
        if (a.y == b.y) continue;
        // With a above b the height difference is positive, and multiplying by it below does not
        // turn the comparison round.
        if (a.y > b.y) std::swap(a, b);
        // The lower end is left out, so a corner where the outline passes on downwards is counted
        // once, by the edge that starts there.
        if (y < a.y || y >= b.y) continue;
        // crossing xc = a.x + (b.x − a.x)(y − a.y)/(b.y − a.y) ≤ x
        long long lhs = (long long)(x - a.x) * (b.y - a.y);
        // Cross-multiplied to stay exact in integers. For the edge (4,0) to (0,4) at row 1, x = 3
        // gives -4 <= -4 and counts, while x = 2 gives -4 <= -8 and does not. The crossing is
        // therefore at 3.
        long long rhs = (long long)(b.x - a.x) * (y - a.y);
        if (rhs <= lhs) ++count;
    }
    return count & 1;
}

struct Case {
    const char* name;
    std::vector<Point> pts;
    std::vector<std::pair<int, int>> in, out;
};

}  // namespace

TEST(Outline, WorkedTriangleGivesTenPixels) {
    std::vector<Point> tri = {{0, 0}, {4, 0}, {0, 4}};
    // On row y the slanted edge crosses at 4 - y, and that pixel is out. Rows 0 to 3 keep 4, 3, 2
    // and 1 pixels, ten in all, and row 4 is empty.
    Pixels expect = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1},
                     {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}};
    EXPECT_EQ(Inside(tri, -2, -2, 6, 6), expect);
}

TEST(Outline, SquareMatchesTheRectangleWithoutItsRightAndBottomSides) {
    std::vector<Point> sq = {{2, 3}, {7, 3}, {7, 9}, {2, 9}};
    Pixels expect;
    for (int y = 3; y < 9; ++y)
        for (int x = 2; x < 7; ++x) expect.insert({x, y});
    EXPECT_EQ(Inside(sq, 0, 0, 10, 12), expect);
    // Drawing direction does not matter.
    std::vector<Point> back = {{2, 3}, {2, 9}, {7, 9}, {7, 3}};
    EXPECT_EQ(Inside(back, 0, 0, 10, 12), expect);
}

TEST(Outline, BoundaryCases) {
    // In the bow tie, row 1 is crossed at 0, 1, 7 and 8, so only pixel 0 and pixel 7 are inside.
    // On row 4 the crossings are 0, 4, 4 and 8; at x = 4 three have been passed, an odd number, so
    // the meeting point is in.
    const Case cases[] = {
        {"diagonal right edge is out, left edge in; the apex is an empty span",
         {{0, 0}, {6, 6}, {0, 6}},
         {{0, 1}, {0, 5}, {4, 5}, {2, 3}},
         {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {0, 6}, {6, 6}}},
        {"left diagonal edge is in",
         {{6, 0}, {6, 6}, {0, 6}},
         {{5, 1}, {3, 3}, {1, 5}},
         {{6, 0}, {6, 3}, {2, 1}}},
        {"horizontal top edge in, bottom out",
         {{1, 1}, {5, 1}, {5, 4}, {1, 4}},
         {{1, 1}, {4, 1}, {1, 3}},
         {{1, 4}, {5, 1}, {0, 1}, {4, 4}}},
        {"concave U: the notch is outside",
         {{0, 0}, {2, 0}, {2, 4}, {4, 4}, {4, 0}, {6, 0}, {6, 6}, {0, 6}},
         {{0, 0}, {1, 3}, {3, 4}, {4, 0}, {5, 5}},
         {{2, 0}, {3, 2}, {3, 3}, {6, 2}}},
        {"bow tie crossing itself: two triangles meeting at (4,4)",
         {{0, 0}, {8, 8}, {8, 0}, {0, 8}},
         {{0, 1}, {7, 1}, {1, 4}, {4, 4}, {7, 4}},
         {{4, 1}, {3, 1}, {4, 7}, {8, 4}, {1, 1}}},
        {"pentagram: the centre is a hole under even-odd",
         {{10, 0}, {16, 20}, {0, 8}, {20, 8}, {4, 20}},
         {{10, 3}, {3, 9}, {17, 9}},
         {{10, 12}, {10, 10}, {0, 0}}},
    };
    for (const auto& c : cases) {
        for (auto [x, y] : c.in)
            EXPECT_TRUE(PointInOutline(c.pts, x, y)) << c.name << " " << x << "," << y;
        for (auto [x, y] : c.out)
            EXPECT_FALSE(PointInOutline(c.pts, x, y)) << c.name << " " << x << "," << y;
    }
}

TEST(Outline, DegenerateOutlinesAreEmpty) {
    // Horizontal edges never count, and a retraced line is crossed twice at the same place on each
    // row. The count stays even everywhere, so no pixel is inside.
    const std::vector<std::vector<Point>> cases = {
        {},
        {{3, 3}},
        {{1, 1}, {5, 5}},
        {{0, 2}, {3, 2}, {9, 2}},          // horizontal line
        {{4, 0}, {4, 3}, {4, 9}},          // vertical line
        {{0, 0}, {2, 2}, {5, 5}, {3, 3}},  // diagonal, retraced
        {{1, 1}, {1, 1}, {1, 1}},
    };
    for (const auto& pts : cases) {
        EXPECT_TRUE(Inside(pts, -1, -1, 10, 10).empty()) << pts.size();
        // The mask is checked as well as the point test, since callers may use either.
        auto m = BuildMask(pts, 12, 12);
        for (auto v : m) ASSERT_EQ(v, 0);
    }
}

TEST(Outline, RandomOutlinesAgreeWithTheReferenceAndTheMask) {
    // A fixed seed keeps the outlines the same from run to run, so a reported iteration can be
    // repeated.
    std::mt19937 rng(7);
    for (int iter = 0; iter < 200; ++iter) {
        int n = 3 + int(rng() % 12);
        std::vector<Point> pts;
        // Coordinates run from -2 to 21 against a 20 by 20 mask, so outlines stick out on every
        // side and the mask has to clip them. Points may coincide and edges may cross.
        for (int i = 0; i < n; ++i) pts.push_back({int(rng() % 24) - 2, int(rng() % 24) - 2});
        auto mask = BuildMask(pts, 20, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                bool ref = Reference(pts, x, y);
                ASSERT_EQ(PointInOutline(pts, x, y), ref) << iter << " at " << x << "," << y;
                // The mask holds one byte a pixel, row after row with no padding, 255 inside and 0
                // outside.
                ASSERT_EQ(mask[std::size_t(y) * 20 + x], ref ? 255 : 0) << iter;
            }
    }
}

TEST(Outline, ScannerRowsMatchPointTests) {
    std::vector<Point> pts = {{3, 1}, {15, 4}, {9, 7}, {14, 14}, {2, 12}, {6, 6}};
    processing::OutlineScanner scan(pts);
    EXPECT_EQ(scan.Top(), 1);
    EXPECT_EQ(scan.Bottom(), 14);
    // Starts above Top() and ends below Bottom(), so rows the outline does not reach are asked for
    // too.
    for (int y = 0; y < 16; ++y) {
        const auto& xs = scan.Row(y);
        // A closed outline crosses a row an even number of times, so the crossings pair up into
        // spans.
        ASSERT_EQ(xs.size() % 2, 0u);
        for (int x = 0; x < 18; ++x) {
            int below = 0;
            // An odd number of crossings at or left of x means inside. A crossing equal to x
            // counts, which puts left edges in and right edges out.
            for (auto c : xs) below += c <= x;
            EXPECT_EQ((below & 1) != 0, PointInOutline(pts, x, y));
        }
    }
}

TEST(Outline, HugeCoordinatesDoNotOverflow) {
    // The sides are 4000000000 long, more than 32 bits can hold with a sign. The inside is where x
    // is at least y, so (100, 50) is in and (50, 100) is out.
    std::vector<Point> pts = {
        {-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}};
    EXPECT_TRUE(PointInOutline(pts, 100, 50));
    EXPECT_FALSE(PointInOutline(pts, 50, 100));
    EXPECT_TRUE(PointInOutline(pts, 7, 7));  // on the diagonal, here a left edge
    const std::int32_t lo = INT32_MIN, hi = INT32_MAX;
    std::vector<Point> extreme = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    EXPECT_TRUE(PointInOutline(extreme, 0, 0));
    EXPECT_TRUE(PointInOutline(extreme, lo, lo));
    EXPECT_FALSE(PointInOutline(extreme, hi, 0));
    // Here the diagonal is the right edge and the inside is where x is less than y. At row 5 the
    // plain product of width and height differences, 4294967295 * 2147483653, is already beyond a
    // signed 64-bit integer.
    std::vector<Point> skew = {{lo, lo}, {hi, hi}, {lo, hi}};
    EXPECT_TRUE(PointInOutline(skew, 0, 5));
    EXPECT_FALSE(PointInOutline(skew, 5, 0));
}
