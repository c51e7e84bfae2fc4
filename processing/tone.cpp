#include "processing/tone.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "processing/frame.h"
#include "processing/pixels.h"
#include "processing/vector_clones.h"

namespace processing {

using platform::MemLockGuard;

int Luminance(int red, int green, int blue) {
    // The exact value is (30R + 59G + 11B) / 100; the double sum can differ
    // from it only by far less than 0.01, so its truncation is the integer
    // quotient unless the exact value is a whole number, where the rounding
    // of the three products decides (57, 57, 57 lands just below 57).
    int s = 30 * red + 59 * green + 11 * blue;
    int q = s / 100;
    if (s != q * 100) return q;
    const double kR = 0.3, kB = -0.11, kG = -0.59;
    return int((kR * red - kB * blue) - kG * green);
}

namespace {

// Visits the clipped rectangle row by row with the backup row (source) and
// the pixel row (destination), both already offset to the left column.
// A picture without its undo copy (the command line) is its own source: one
// row copied aside keeps the row routines' source and destination apart.
template <typename Fn>
void ForRows(CMirellDoc& doc, int left, int top, int right, int bottom, Fn&& fn) {
    auto& im = doc.image;
    if (!ClipToPicture(im, left, top, right, bottom)) return;
    MemLockGuard<> px(im.pixels);
    int n = right - left + 1;
    if (!im.backup) {
        std::vector<std::uint8_t> source(std::size_t(n) * 3);
        for (int y = top; y <= bottom; ++y) {
            std::uint8_t* d = image::RowPtr(px.get(), im, y) + 3 * left;
            std::memcpy(source.data(), d, source.size());
            fn(static_cast<const std::uint8_t*>(source.data()), d, n);
        }
        return;
    }
    MemLockGuard<> bk(im.backup);
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* s = image::RowPtr(bk.get(), im, y) + 3 * left;
        std::uint8_t* d = image::RowPtr(px.get(), im, y) + 3 * left;
        fn(s, d, n);
    }
}

// Three per-channel tables from backup to pixels; tables index blue, green,
// red in the buffer's byte order.
void ApplyTables(CMirellDoc& doc, int left, int top, int right, int bottom,
                 const std::uint8_t (&blue)[256], const std::uint8_t (&green)[256],
                 const std::uint8_t (&red)[256]) {
    ForRows(doc, left, top, right, bottom, [&](const std::uint8_t* s, std::uint8_t* d, int n) {
        for (int i = 0; i < n; ++i, s += 3, d += 3) {
            d[0] = blue[s[0]];
            d[1] = green[s[1]];
            d[2] = red[s[2]];
        }
    });
}

// Luminance of a run of pixels: the double formula of Luminance() with no
// branch, so that (from AVX2 on; stride-3 loads need it) it runs four
// pixels to a vector.
}  // namespace

MIRELL_VECTOR_CLONES
void LuminanceRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict y, int n) {
    const double kR = 0.3, kB = -0.11, kG = -0.59;
    for (int i = 0; i < n; ++i)
        y[i] = std::uint8_t(int((kR * s[3 * i + 2] - kB * s[3 * i]) - kG * s[3 * i + 1]));
}

namespace {

// Channel c = trunc(Y · K_c / 1000) computed as (Y · M_c) >> 16: for every Y
// these give the values of trunc(Y · 0.902) and the others in double
// precision (tested), with one multiplication that vectorises.
constexpr unsigned Scale(int k) {
    return k == 1000 ? 65536u : k == 902 ? 59111u : k == 784 ? 51381u : k == 789 ? 51708u : 0u;
}

template <int KR, int KG, int KB>
MIRELL_VECTOR_CLONES void LumaOut(const std::uint8_t* __restrict y, std::uint8_t* __restrict d,
                                  int n) {
    static_assert(Scale(KR) && Scale(KG) && Scale(KB));
    for (int i = 0; i < n; ++i) {
        unsigned l = y[i];
        d[3 * i] = std::uint8_t((l * Scale(KB)) >> 16);
        d[3 * i + 1] = std::uint8_t((l * Scale(KG)) >> 16);
        d[3 * i + 2] = std::uint8_t((l * Scale(KR)) >> 16);
    }
}

template <int KR, int KG, int KB>
void ApplyLuma(CMirellDoc& doc, int left, int top, int right, int bottom) {
    ForRows(doc, left, top, right, bottom, [&](const std::uint8_t* s, std::uint8_t* d, int n) {
        std::uint8_t y[512];
        for (int i0 = 0; i0 < n; i0 += 512, s += 3 * 512, d += 3 * 512) {
            int m = std::min(512, n - i0);
            LuminanceRow(s, y, m);
            LumaOut<KR, KG, KB>(y, d, m);
        }
    });
}

}  // namespace

void Invert(CMirellDoc& doc, int left, int top, int right, int bottom) {
    auto& im = doc.image;
    if (!ClipToPicture(im, left, top, right, bottom)) return;
    MemLockGuard<> px(im.pixels);
    std::size_t bytes = std::size_t(right - left + 1) * 3;
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* d = image::RowPtr(px.get(), im, y) + 3 * left;
        for (std::size_t i = 0; i < bytes; ++i) d[i] = std::uint8_t(d[i] ^ 0xFF);  // 255 − v
    }
}

namespace {

// Both loops below compute in single precision, exactly: for the count,
// a quotient v / step just below a whole number misses it by at least
// 1/step, far more than the rounding; for the contrast, factor
// (2k + 254)/256 is a multiple of 1/128, so v · factor (8 bits by 10) is
// exact and truncates as the double does.
MIRELL_VECTOR_CLONES
void PosterizeRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int bytes,
                  int step) {
    const float fstep = float(step);
    for (int q = 0; q < bytes; ++q) d[q] = std::uint8_t(int(float(s[q]) / fstep) * step);
}

MIRELL_VECTOR_CLONES
void ContrastRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int bytes,
                 float factor, int add) {
    for (int q = 0; q < bytes; ++q) {
        int w = int(float(s[q]) * factor) + add;
        d[q] = std::uint8_t(w < 0 ? 0 : w > 255 ? 255 : w);
    }
}

}  // namespace

void GradationCount(CMirellDoc& doc, int left, int top, int right, int bottom, int n) {
    if (n < 1) return;  // the dialog keeps 2…256; a zero count has no step
    int step = std::max(256 / n, 1);
    ForRows(doc, left, top, right, bottom, [&](const std::uint8_t* s, std::uint8_t* d, int w) {
        PosterizeRow(s, d, 3 * w, step);
    });
}

namespace {

// Offsets repeat every three bytes; 48 bytes hold 16 pixels and three whole
// vectors, so the clamped additions run vectorised.
MIRELL_VECTOR_CLONES
void OffsetRow(const std::uint8_t* __restrict s, std::uint8_t* __restrict d, int bytes,
               const std::int16_t (&pat)[48]) {
    int q = 0;
    for (; q + 48 <= bytes; q += 48)
        for (int k = 0; k < 48; ++k) {
            int v = s[q + k] + pat[k];
            d[q + k] = std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    for (int k = 0; q < bytes; ++q, ++k) d[q] = Clamp255(s[q] + pat[k]);
}

}  // namespace

void ColourTable(CMirellDoc& doc, int left, int top, int right, int bottom, int red, int green,
                 int blue) {
    std::int16_t pat[48];
    for (int k = 0; k < 48; k += 3) {
        pat[k] = std::int16_t(std::clamp(blue, -255, 255));
        pat[k + 1] = std::int16_t(std::clamp(green, -255, 255));
        pat[k + 2] = std::int16_t(std::clamp(red, -255, 255));
    }
    ForRows(doc, left, top, right, bottom,
            [&](const std::uint8_t* s, std::uint8_t* d, int n) { OffsetRow(s, d, 3 * n, pat); });
}

void ContrastBrightness(CMirellDoc& doc, int left, int top, int right, int bottom, int k, int b) {
    // k = 0 and b = 0 store v unchanged: factor 1, nothing added.
    float factor = k != 0 ? float((2.0 * k + 254.0) / 256.0) : 1.0f;
    int add = (k != 0 ? 1 - k : 0) + b;
    ForRows(doc, left, top, right, bottom, [&](const std::uint8_t* s, std::uint8_t* d, int w) {
        ContrastRow(s, d, 3 * w, factor, add);
    });
}

void LookupTable(CMirellDoc& doc, int left, int top, int right, int bottom, int channel,
                 const ChannelTable& table) {
    if (channel < 1 || channel > 3) return;
    std::uint8_t t[256];
    for (int v = 0; v < 256; ++v) t[v] = Clamp255(table[std::size_t(v)]);
    int byte = 3 - channel;  // red is the third byte of a pixel
    ForRows(doc, left, top, right, bottom, [&](const std::uint8_t* s, std::uint8_t* d, int n) {
        for (int i = 0; i < n; ++i) d[3 * i + byte] = t[s[3 * i + byte]];
    });
}

void LookupTables(CMirellDoc& doc, int left, int top, int right, int bottom,
                  const ChannelTable& red, const ChannelTable& green, const ChannelTable& blue) {
    std::uint8_t tr[256], tg[256], tb[256];
    for (int v = 0; v < 256; ++v) {
        tr[v] = Clamp255(red[std::size_t(v)]);
        tg[v] = Clamp255(green[std::size_t(v)]);
        tb[v] = Clamp255(blue[std::size_t(v)]);
    }
    ApplyTables(doc, left, top, right, bottom, tb, tg, tr);
}

namespace {

double HlsValue(double m1, double m2, double h) {
    if (h > 360) h -= 360;
    if (h < 0) h += 360;
    if (h < 60) return m1 + (m2 - m1) * h / 60;
    if (h < 180) return m2;
    if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
    return m1;
}

inline int ToByte(double v) { return Clamp255(int(v * 255)); }

}  // namespace

void HlsPixel(int& red, int& green, int& blue, double hueShift, double saturation,
              double lightness) {
    double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double L = (mx + mn) / 2, S = 0, H = 0;
    bool undefined = (mx == mn);
    if (!undefined) {
        double d = mx - mn;
        S = (L <= 0.5) ? d / (mx + mn) : d / (2 - mx - mn);
        double rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
        if (r == mx) H = bc - gc;
        if (g == mx) H = 2 + rc - bc;
        if (b == mx) H = 4 + gc - rc;
        H = 60 * H;
        if (H < 0) H += 360;
    }
    H = H + hueShift;
    if (H < 0) H += 360;
    if (H > 360) H -= 360;
    S = S + (saturation - 0.5);
    L = L + (lightness - 0.5);
    if (S == 0) {
        red = green = blue = ToByte(L);
        return;
    }
    double m2 = (L <= 0.5) ? L * (1 + S) : L + S - L * S;
    double m1 = 2 * L - m2;
    if (undefined) {
        H = hueShift - 1;
        if (H < 0) H += 360;
    }
    red = ToByte(HlsValue(m1, m2, H + 120));
    green = ToByte(HlsValue(m1, m2, H));
    blue = ToByte(HlsValue(m1, m2, H - 120));
}

void HueColour(double hue, int& red, int& green, int& blue) {
    const double L = 0.5, S = 1.0;
    double m2 = L * (1 + S), m1 = 2 * L - m2;
    red = ToByte(HlsValue(m1, m2, hue + 120));
    green = ToByte(HlsValue(m1, m2, hue));
    blue = ToByte(HlsValue(m1, m2, hue - 120));
}

void Grey(CMirellDoc& doc, int left, int top, int right, int bottom) {
    ApplyLuma<1000, 1000, 1000>(doc, left, top, right, bottom);
}

// R = Y, G = trunc(Y · 0.902), B = trunc(Y · 0.784).
void Sepia(CMirellDoc& doc, int left, int top, int right, int bottom) {
    ApplyLuma<1000, 902, 784>(doc, left, top, right, bottom);
}

// R = G = trunc(Y · 0.789), B = Y.
void BlueTone(CMirellDoc& doc, int left, int top, int right, int bottom) {
    ApplyLuma<789, 789, 1000>(doc, left, top, right, bottom);
}

void WhiteBalance(CMirellDoc& doc, int left, int top, int right, int bottom, int x, int y) {
    auto& im = doc.image;
    if (!im.backup || x < 0 || y < 0 || x >= im.width || y >= im.height) return;
    ColorRef c = doc.ReadBackupPixel(x, y);
    int r0 = GetR(c), g0 = GetG(c), b0 = GetB(c);
    int ref = std::max({r0, g0, b0});
    ColourTable(doc, left, top, right, bottom, ref - r0, ref - g0, ref - b0);
}

}  // namespace processing
