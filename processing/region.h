// The processing region: a rectangle in picture pixels (inclusive bounds),
// optionally masked by a closed outline (even-odd fill), and the grid step.
#pragma once

#include <cstdint>
#include <vector>

namespace processing {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct ProcessingRegion {
    static constexpr int kMaxOutline = 4096;

    std::int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool mask = false;           // an outline masks the rectangle
    std::vector<Point> outline;  // closed polygon, drawing order, ≤ kMaxOutline
    std::int32_t grid = 1;       // 1, 2, 4, 6, 8, 16 or 32

    // The whole picture, no mask.
    void SetWhole(int width, int height) {
        left = 0;
        top = 0;
        right = width - 1;
        bottom = height - 1;
        mask = false;
        outline.clear();
    }
};

}  // namespace processing
