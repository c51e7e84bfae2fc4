// Area averaging: every target pixel is the mean of the source area it
// covers, source pixels cut by its edges weighted by the part inside. The
// one reduction that does not alias: the view below actual size, the
// resize's "area average" method and the page pictures of printing all
// reduce through it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace processing {

// Rows of 3-byte pixels (blue, green, red). Picture row y starts at
// base + y · stride; a negative stride walks a bottom-up buffer.
struct PixelRows {
    const std::uint8_t* base = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
};

// Target rows: 3 bytes a pixel (blue, green, red) or 4 (blue, green, red,
// 0xFF: a little-endian 0xFFRRGGBB word, Qt's RGB32).
struct PixelRowsOut {
    std::uint8_t* base = nullptr;
    std::ptrdiff_t stride = 0;
    int bytesPerPixel = 3;
};

// The part of the target that is computed: columns [left, right), rows
// [top, bottom) of the whole target; written to out with its top-left at
// out.base.
struct TargetPart {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Maps the whole source onto a target of targetWidth × targetHeight (either
// way, either direction; at an integer factor each target pixel is the plain
// mean of its n × m block) and writes `part` of it, rounded to the nearest
// level. Rows are shared among the band threads (`processing::ForBands`);
// the bytes do not depend on how. False, writing nothing, when a size is
// not positive, beyond 65535, or the part lies outside the target.
bool AreaAverage(const PixelRows& source, int targetWidth, int targetHeight, const TargetPart& part,
                 const PixelRowsOut& out);

}  // namespace processing
