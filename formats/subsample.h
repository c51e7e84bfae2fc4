// The step of a read that keeps only every n-th row and column of a picture
// shown much smaller than it is (uncompressed BMP and Targa rows).
#pragma once

#include <algorithm>
#include <cstdint>

namespace formats {

// The largest whole step whose picture still covers four times the size
// asked for, so that the area sampling after it averages enough kept pixels
// to look like the whole picture's (within what the reduced JPEG decode
// gives); 1 when no reduction is asked for or none covers.
inline std::int64_t SubsampleStep(std::int64_t width, std::int64_t height, int minWidth,
                                  int minHeight) {
    if (minWidth <= 0 && minHeight <= 0) return 1;
    const std::int64_t wantW = 4 * std::int64_t(std::max(minWidth, 1));
    const std::int64_t wantH = 4 * std::int64_t(std::max(minHeight, 1));
    return std::max<std::int64_t>(std::min(width / wantW, height / wantH), 1);
}

}  // namespace formats
