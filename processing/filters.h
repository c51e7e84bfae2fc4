// Neighbourhood filters. Each output pixel comes from the 3 × 3 (or, for
// relief, shifted) neighbourhood of the backup; neighbours outside the
// picture are skipped, never clamped to the edge, and the divisor is not
// reduced for them. Soft tone alone works in place on the pixel buffer.
#pragma once

#include <array>

#include "image/document.h"

namespace processing {

// k[0..2] weigh the row above (x − 1, x, x + 1), k[3..5] the own row,
// k[6..8] the row below.
using Kernel = std::array<int, 9>;

// Replaces each pixel by the weighted sum (divided when divisor > 1, then
// clamped). colour false: only red is summed and its result goes to all three.
void ReplaceFilter(CMirellDoc& doc, int left, int top, int right, int bottom, const Kernel& k,
                   int divisor, bool colour);
// Adds the weighted sum to the current pixel value, clamped; colour false
// adds the red-based sum to each channel.
void AddFilter(CMirellDoc& doc, int left, int top, int right, int bottom, const Kernel& k,
               int divisor, bool colour);
// Sets the rectangle of the pixel buffer to black (the edge commands' start).
void Blacken(CMirellDoc& doc, int left, int top, int right, int bottom);

void SharpenStrong(CMirellDoc& doc, int left, int top, int right, int bottom);
void SharpenWeak(CMirellDoc& doc, int left, int top, int right, int bottom);
void SmoothAverage(CMirellDoc& doc, int left, int top, int right, int bottom);
void SmoothCircle(CMirellDoc& doc, int left, int top, int right, int bottom);
void SmoothCentre(CMirellDoc& doc, int left, int top, int right, int bottom);
void Prewitt(CMirellDoc& doc, int left, int top, int right, int bottom);
void Sobel(CMirellDoc& doc, int left, int top, int right, int bottom);
void Laplacian(CMirellDoc& doc, int left, int top, int right, int bottom);
void LineDetect(CMirellDoc& doc, int left, int top, int right, int bottom);

// Each channel on its own: the element at n/2 of the sorted neighbours
// inside the picture (9, 6 on an edge, 4 in a corner).
void Median(CMirellDoc& doc, int left, int top, int right, int bottom);

// Relief directions 0…7: 左上 上 右上 左 右 左下 下 右下.
inline constexpr int kReliefDirections = 8;
void ReliefOffset(int shift, int direction, int& dx, int& dy);
// shift 1…5, factor 0.1…1.0.
void Relief(CMirellDoc& doc, int left, int top, int right, int bottom, int shift, int direction,
            double factor);

// "ソフトーン": dark centres darken, bright centres brighten their disc of
// 11 × 11, accumulating in place; nothing outside the rectangle is touched.
void SoftTone(CMirellDoc& doc, int left, int top, int right, int bottom);

}  // namespace processing
