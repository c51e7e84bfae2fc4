/*
 * Builds ICC profiles for pictures that state their colours as numbers or codes instead of
 * embedding a profile. PngColourProfile starts from gamma and chromaticities, NclxColourProfile
 * looks its two codes up in the tables, and both hand primaries and a curve to MakeRgbProfile,
 * which has lcms2 make the bytes. An empty result means either that the colours count as sRGB or
 * that no profile could be made; callers cannot tell the two apart.
 */
#include "formats/colour_facts.h"

#include <cmath>
#include <cstdio>

#include "formats/lcms_handles.h"

namespace formats {

namespace {

constexpr Chromaticity kD65{0.3127, 0.3290};
constexpr Chromaticity kIlluminantC{0.310, 0.316};
constexpr RgbPrimaries kBt709{kD65, {0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}};

// Fields are g, a, b, c, d: a stored value x becomes (a·x + b)^g from d upwards and c·x below it.
// Here 0.5 gives (0.555 / 1.055)^2.4, about 0.214, and both branches give about 0.0031 at 0.04045,
// so the curve has no step.
constexpr TransferCurve kSrgbCurve{2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
// The inverse of the BT.709 camera curve, as colord's Rec709 profile has it.
constexpr TransferCurve kBt709Curve{1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
constexpr TransferCurve kSmpte240Curve{1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913};
// With d at 0 the straight part is never used for values from 0 to 1, which leaves plain x^g.
constexpr TransferCurve Gamma(double g) { return {g, 1, 0, 0, 0}; }

// The lower bound on y matters because going from xyY to XYZ divides by y. A NaN fails these
// comparisons and is refused as well.
bool Plausible(const Chromaticity& c) { return c.x > 0 && c.x <= 1 && c.y >= 0.01 && c.y <= 1; }

// The tolerance absorbs rounding in stored coordinates: a white x of 0.3130 still matches 0.3127,
// while 0.3140 does not.
bool Near(const Chromaticity& a, const Chromaticity& b) {
    return std::fabs(a.x - b.x) <= 0.001 && std::fabs(a.y - b.y) <= 0.001;
}

bool SamePrimaries(const RgbPrimaries& a, const RgbPrimaries& b) {
    return Near(a.white, b.white) && Near(a.red, b.red) && Near(a.green, b.green) &&
           Near(a.blue, b.blue);
}

struct NclxPrimaries {
    unsigned code;
    const char* name;
    RgbPrimaries points;
};
// ITU-T H.273 table 2; 10 (CIE XYZ itself) has no RGB triangle.
constexpr NclxPrimaries kNclxPrimaries[] = {
    {1, "BT.709", kBt709},
    {4, "BT.470 M", {kIlluminantC, {0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}}},
    {5, "BT.470 B/G", {kD65, {0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}}},
    {6, "BT.601", {kD65, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}}},
    {7, "SMPTE 240M", {kD65, {0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}}},
    {8, "generic film", {kIlluminantC, {0.681, 0.319}, {0.243, 0.692}, {0.145, 0.049}}},
    {9, "BT.2020", {kD65, {0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}}},
    {11, "DCI-P3", {{0.314, 0.351}, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}},
    {12, "Display P3", {kD65, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}}},
    {22, "EBU 3213", {kD65, {0.630, 0.340}, {0.295, 0.605}, {0.155, 0.077}}},
};

struct NclxTransfer {
    unsigned code;
    const char* name;  // empty: the sRGB curve, which the name leaves unsaid
    TransferCurve curve;
};
// H.273 table 3, as far as 8-bit pictures of light within the display's
// range can mean them.
constexpr NclxTransfer kNclxTransfers[] = {
    {1, "BT.709 curve", kBt709Curve},  {2, "", kSrgbCurve},
    {4, "gamma 2.2", Gamma(2.2)},      {5, "gamma 2.8", Gamma(2.8)},
    {6, "BT.709 curve", kBt709Curve},  {7, "SMPTE 240M curve", kSmpte240Curve},
    {8, "linear", Gamma(1.0)},         {11, "BT.709 curve", kBt709Curve},
    {12, "BT.709 curve", kBt709Curve}, {13, "", kSrgbCurve},
    {14, "BT.709 curve", kBt709Curve}, {15, "BT.709 curve", kBt709Curve},
};

}  // namespace

std::vector<std::uint8_t> MakeRgbProfile(const RgbPrimaries& p, const TransferCurve& curve,
                                         const std::string& description) {
    for (const Chromaticity& c : {p.white, p.red, p.green, p.blue})
        if (!Plausible(c)) return {};
    // Twice the triangle's area; too small and the matrix cannot be inverted.
    const double area =
        (p.green.x - p.red.x) * (p.blue.y - p.red.y) - (p.blue.x - p.red.x) * (p.green.y - p.red.y);
    // BT.709 gives about 0.224 here; three primaries on one line give 0. The sign depends only on
    // the order of the corners, hence the fabs.
    if (std::fabs(area) < 1e-3) return {};
    lcms::Context ctx = lcms::NewContext();
    if (!ctx) return {};
    // The order g, a, b, c, d is the one lcms2 expects for its parametric type 4, asked for in the
    // next call.
    const cmsFloat64Number k[5] = {curve.g, curve.a, curve.b, curve.c, curve.d};
    lcms::Curve trc(cmsBuildParametricToneCurve(ctx.get(), 4, k));
    if (!trc) return {};
    // One curve serves all three channels; these are bare pointers, and trc keeps ownership.
    cmsToneCurve* curves[3] = {trc.get(), trc.get(), trc.get()};
    const cmsCIExyY white{p.white.x, p.white.y, 1.0};
    const cmsCIExyYTRIPLE rgb{
        {p.red.x, p.red.y, 1.0}, {p.green.x, p.green.y, 1.0}, {p.blue.x, p.blue.y, 1.0}};
    lcms::Profile profile(cmsCreateRGBProfileTHR(ctx.get(), &white, &rgb, curves));
    if (!profile) return {};
    lcms::Mlu desc(cmsMLUalloc(ctx.get(), 1));
    // Stored under "en" and "US", the same pair ProfileDescription asks for, so the name given
    // here is the one it reads back.
    if (!desc || !cmsMLUsetASCII(desc.get(), "en", "US", description.c_str()) ||
        !cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, desc.get()))
        return {};
    return lcms::Save(profile.get());
}

std::vector<std::uint8_t> PngColourProfile(std::uint32_t gama, const RgbPrimaries* chrm) {
    // A decoding exponent between 1/5 and 5 covers every real picture.
    const bool haveGamma = gama >= 20000 && gama <= 500000;
    const double exponent = haveGamma ? 100000.0 / gama : 0;
    // A gama of 45455 gives 2.19998 and counts as sRGB; 55556 gives 1.80 and gets a profile named
    // "PNG gamma 1.80", if the primaries are BT.709's.
    const bool srgbGamma = !haveGamma || std::fabs(exponent - 2.2) <= 0.011;
    const bool srgbPoints = !chrm || SamePrimaries(*chrm, kBt709);
    if (srgbGamma && srgbPoints) return {};
    char name[64];
    std::snprintf(name, sizeof name, "PNG %sgamma %.2f", chrm && !srgbPoints ? "cHRM, " : "",
                  haveGamma ? exponent : 2.2);
    // Without gAMA the curve is sRGB's, as for a file that says nothing.
    return MakeRgbProfile(srgbPoints ? kBt709 : *chrm, haveGamma ? Gamma(exponent) : kSrgbCurve,
                          name);
}

std::vector<std::uint8_t> NclxColourProfile(unsigned primaries, unsigned transfer) {
    const NclxPrimaries* p = nullptr;
    for (const NclxPrimaries& row : kNclxPrimaries)
        if (row.code == primaries || (primaries == 2 && row.code == 1)) p = &row;
    const NclxTransfer* t = nullptr;
    for (const NclxTransfer& row : kNclxTransfers)
        if (row.code == transfer) t = &row;
    // A code without a row, such as primaries 10 or transfer 16, yields no profile rather than a
    // guessed one.
    if (!p || !t) return {};
    const bool srgbCurve = *t->name == '\0';
    // Only the sRGB curve makes BT.709 primaries count as sRGB: codes 1 and 13 stop here, while 1
    // and 1 go on to "BT.709, BT.709 curve". Codes 12 and 13 become plain "Display P3".
    if (p->code == 1 && srgbCurve) return {};
    std::string name = p->name;
    if (!srgbCurve) name += std::string(", ") + t->name;
    return MakeRgbProfile(p->points, t->curve, name);
}

}  // namespace formats
