// What PNG and HEIF files say of their colours when they carry no ICC
// profile: PNG's gAMA and cHRM chunks, HEIF's nclx colour box (the code
// points of ITU-T H.273). Each becomes a profile of its own, so that the
// rest of the program meets one form only; a file whose facts say sRGB
// gets none, as a file without facts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct Chromaticity {
    double x = 0, y = 0;
};
struct RgbPrimaries {
    Chromaticity white, red, green, blue;
};

// Device values to light, as lcms2's parametric curve 4:
// Y = (aX + b)^g for X ≥ d, else cX.
struct TransferCurve {
    double g = 1, a = 1, b = 0, c = 0, d = 0;
};

// An RGB profile of these primaries and curve with `description` as its
// name; empty when they make none (points outside the unit square, a
// triangle without area, a curve lcms2 refuses).
std::vector<std::uint8_t> MakeRgbProfile(const RgbPrimaries& primaries, const TransferCurve& curve,
                                         const std::string& description);

// PNG without iCCP or sRGB: `gama` is the gAMA chunk's value (the file's
// encoding exponent × 100000; 0: no chunk), `chrm` the cHRM chunk's points
// (null: none, sRGB's primaries are meant). Empty for values that mean sRGB
// (1/2.2 within half a percent, sRGB's points) and for values no real
// picture has.
std::vector<std::uint8_t> PngColourProfile(std::uint32_t gama, const RgbPrimaries* chrm);

// HEIF nclx: colour primaries and transfer characteristics code points.
// Empty for sRGB (BT.709 primaries with the sRGB curve, or either left
// unspecified) and for what 8-bit pictures cannot hold (PQ, HLG) or the
// codes do not name.
std::vector<std::uint8_t> NclxColourProfile(unsigned primaries, unsigned transfer);

}  // namespace formats
