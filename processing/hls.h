// The hue, saturation and lightness conversion of whole rows. Results are
// those of HlsPixel (tone.h) for every colour; the arithmetic is arranged so
// that each colour costs little, and a colour seen nearby costs a lookup.
#pragma once

#include <cstddef>
#include <cstdint>

namespace processing::hls {

// The conversions that give HlsPixel's bytes: the widest the processor
// offers (AVX-512) or the portable one. Tests run both.
enum class Kernel { Best, Portable };

// Colours packed as blue | green << 8 | red << 16 (the buffer's byte order)
// converted into the same packing.
void ConvertColours(const std::uint32_t* colours, std::uint32_t* out, std::size_t n,
                    double hueShift, double saturation, double lightness,
                    Kernel kernel = Kernel::Best);

// The kernel processing::Hls uses (Kernel::Best unless a test asks for the
// portable one); process-wide.
void UseKernel(Kernel kernel);

// True when Kernel::Best is wider than Kernel::Portable on this processor.
bool HasWideKernel();

}  // namespace processing::hls
