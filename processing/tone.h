// Tone and colour: the point operations. Each output pixel depends only on
// the same pixel before the command. All take the processing rectangle
// (inclusive bounds) first, read the backup and write the pixel buffer,
// except Invert, which works in place.
#pragma once

#include <array>
#include <cstdint>

#include "image/document.h"

namespace processing {

using ChannelTable = std::array<int, 256>;

// Y = trunc((0.3·R − (−0.11)·B) − (−0.59)·G) in double precision, in exactly
// this order: grey level 57 gives 56. Shared with relief and soft tone.
int Luminance(int red, int green, int blue);
// Luminance of n pixels (blue, green, red bytes) into y.
void LuminanceRow(const std::uint8_t* bgr, std::uint8_t* y, int n);

void Invert(CMirellDoc& doc, int left, int top, int right, int bottom);
// n 2…256: each channel becomes (v / (256 / n)) · (256 / n).
void GradationCount(CMirellDoc& doc, int left, int top, int right, int bottom, int n);
// Offsets −255…255 added to each channel, clamped.
void ColourTable(CMirellDoc& doc, int left, int top, int right, int bottom, int red, int green,
                 int blue);
// k −128…128, b −255…255; both 0 leave every pixel as it is.
void ContrastBrightness(CMirellDoc& doc, int left, int top, int right, int bottom, int k, int b);
// channel 1 red, 2 green, 3 blue: that byte becomes table[backup value]; the
// other two bytes of the pixel buffer are left alone. Entries are clamped.
void LookupTable(CMirellDoc& doc, int left, int top, int right, int bottom, int channel,
                 const ChannelTable& table);
// The three channels at once: the same result as LookupTable for blue, red
// and green in turn, in one pass.
void LookupTables(CMirellDoc& doc, int left, int top, int right, int bottom,
                  const ChannelTable& red, const ChannelTable& green, const ChannelTable& blue);
// Hue shift in degrees, saturation and lightness settings 0…1 (0.5 neutral).
// Every pixel becomes what HlsPixel makes of it (hls.cpp says how it is fast).
void Hls(CMirellDoc& doc, int left, int top, int right, int bottom, double hueShift,
         double saturation, double lightness);
void Grey(CMirellDoc& doc, int left, int top, int right, int bottom);
void Sepia(CMirellDoc& doc, int left, int top, int right, int bottom);
void BlueTone(CMirellDoc& doc, int left, int top, int right, int bottom);
// The backup pixel at (x, y) becomes neutral at its brightest channel.
void WhiteBalance(CMirellDoc& doc, int left, int top, int right, int bottom, int x, int y);

// One pixel of the HLS conversion, the plain formula: for tests and the colour wheel: r, g, b
// in and out (0…255).
void HlsPixel(int& red, int& green, int& blue, double hueShift, double saturation,
              double lightness);
// The pure hue (degrees) as 0…255 red, green, blue: HLS → RGB with L = 0.5,
// S = 1.0. The colour wheel paints with it.
void HueColour(double hue, int& red, int& green, int& blue);

}  // namespace processing
