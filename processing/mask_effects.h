// Mask effects: reversible scrambles of the processing rectangle, made to
// hide a picture that the same command restores. Tiles and strips are
// anchored at the rectangle's top-left corner; an incomplete tile at the
// right or bottom edge is left as it is. All read the backup buffer and
// write the pixel buffer inside the operation frame.
#pragma once

#include <array>

#include "image/document.h"

namespace processing {

// The strip permutation of both line effects: destination k takes source
// kLinePerm[k]; eight disjoint swaps, so it is its own inverse.
inline constexpr std::array<int, 16> kLinePerm = {9,  14, 5, 12, 11, 2, 15, 10,
                                                  13, 0,  7, 4,  3,  8, 1,  6};

// g × g tiles turned by 180 degrees and inverted.
void InvertGlass(CMirellDoc& doc, int left, int top, int right, int bottom, int grid);
// Strips of 8 columns mirrored left to right.
void VerticalGlass(CMirellDoc& doc, int left, int top, int right, int bottom);
// Bands of 8 rows mirrored top to bottom.
void HorizontalGlass(CMirellDoc& doc, int left, int top, int right, int bottom);
// Columns of each 16-pixel strip permuted.
void VerticalLines(CMirellDoc& doc, int left, int top, int right, int bottom);
// Rows of each 16-row band permuted.
void HorizontalLines(CMirellDoc& doc, int left, int top, int right, int bottom);
// Top bit of every byte flipped, over the rectangle cut to multiples of 8.
void XorMask(CMirellDoc& doc, int left, int top, int right, int bottom);
// Red ← green ← blue ← red, over the same area; three times is the identity.
void RgbShift(CMirellDoc& doc, int left, int top, int right, int bottom);

}  // namespace processing
