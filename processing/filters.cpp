#include "processing/filters.h"

#include <algorithm>
#include <cstring>

#include "processing/frame.h"
#include "processing/tone.h"

namespace processing {

using platform::MemLockGuard;

namespace {

inline int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

enum class Mode { Replace, Add };

// Sums of one pixel's neighbourhood, blue/green/red (Colour) or red only.
template <bool Colour>
struct Sum3 {
    int b = 0, g = 0, r = 0;
    inline void Add(const std::uint8_t* p, int w) {
        if constexpr (Colour) {
            b += w * p[0];
            g += w * p[1];
        }
        r += w * p[2];
    }
};

template <Mode M, bool Colour>
inline void Emit(Sum3<Colour> s, int divisor, std::uint8_t* d) {
    if (divisor > 1) {
        s.r /= divisor;
        if constexpr (Colour) {
            s.g /= divisor;
            s.b /= divisor;
        }
    }
    if constexpr (M == Mode::Replace) {
        if constexpr (Colour) {
            d[0] = std::uint8_t(Clamp(s.b));
            d[1] = std::uint8_t(Clamp(s.g));
            d[2] = std::uint8_t(Clamp(s.r));
        } else {
            d[0] = d[1] = d[2] = std::uint8_t(Clamp(s.r));
        }
    } else {
        if constexpr (Colour) {
            d[0] = std::uint8_t(Clamp(d[0] + s.b));
            d[1] = std::uint8_t(Clamp(d[1] + s.g));
            d[2] = std::uint8_t(Clamp(d[2] + s.r));
        } else {
            d[0] = std::uint8_t(Clamp(d[0] + s.r));
            d[1] = std::uint8_t(Clamp(d[1] + s.r));
            d[2] = std::uint8_t(Clamp(d[2] + s.r));
        }
    }
}

template <Mode M, bool Colour>
void Engine(CMirellDoc& doc, int left, int top, int right, int bottom, const Kernel& k,
            int divisor) {
    auto& im = doc.image;
    if (!im.backup || !ClipToPicture(im, left, top, right, bottom)) return;
    MemLockGuard<> px(im.pixels);
    MemLockGuard<> bk(im.backup);
    const int w = im.width, h = im.height;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* rows[3] = {
            y > 0 ? image::RowPtr(bk.get(), im, y - 1) : nullptr,
            image::RowPtr(bk.get(), im, y),
            y + 1 < h ? image::RowPtr(bk.get(), im, y + 1) : nullptr,
        };
        std::uint8_t* d = image::RowPtr(px.get(), im, y);
        // Columns whose whole neighbourhood lies inside the picture.
        int fast0 = std::max(left, 1), fast1 = std::min(right, w - 2);
        if (!rows[0] || !rows[2]) fast0 = right + 1, fast1 = right;
        auto slow = [&](int x) {
            Sum3<Colour> s;
            for (int j = 0; j < 3; ++j) {
                if (!rows[j]) continue;
                for (int i = -1; i <= 1; ++i) {
                    int xx = x + i;
                    if (xx < 0 || xx >= w) continue;
                    s.Add(rows[j] + 3 * xx, k[std::size_t(3 * j + i + 1)]);
                }
            }
            Emit<M, Colour>(s, divisor, d + 3 * x);
        };
        int x = left;
        for (; x <= right && x < fast0; ++x) slow(x);
        const std::uint8_t *a = rows[0], *m = rows[1], *c = rows[2];
        for (; x <= fast1; ++x) {
            Sum3<Colour> s;
            int o = 3 * x;
            s.Add(a + o - 3, k[0]);
            s.Add(a + o, k[1]);
            s.Add(a + o + 3, k[2]);
            s.Add(m + o - 3, k[3]);
            s.Add(m + o, k[4]);
            s.Add(m + o + 3, k[5]);
            s.Add(c + o - 3, k[6]);
            s.Add(c + o, k[7]);
            s.Add(c + o + 3, k[8]);
            Emit<M, Colour>(s, divisor, d + o);
        }
        for (; x <= right; ++x) slow(x);
    }
}

}  // namespace

void ReplaceFilter(CMirellDoc& doc, int left, int top, int right, int bottom, const Kernel& k,
                   int divisor, bool colour) {
    if (colour)
        Engine<Mode::Replace, true>(doc, left, top, right, bottom, k, divisor);
    else
        Engine<Mode::Replace, false>(doc, left, top, right, bottom, k, divisor);
}

void AddFilter(CMirellDoc& doc, int left, int top, int right, int bottom, const Kernel& k,
               int divisor, bool colour) {
    if (colour)
        Engine<Mode::Add, true>(doc, left, top, right, bottom, k, divisor);
    else
        Engine<Mode::Add, false>(doc, left, top, right, bottom, k, divisor);
}

void Blacken(CMirellDoc& doc, int left, int top, int right, int bottom) {
    auto& im = doc.image;
    if (!ClipToPicture(im, left, top, right, bottom)) return;
    MemLockGuard<> px(im.pixels);
    for (int y = top; y <= bottom; ++y)
        std::memset(image::RowPtr(px.get(), im, y) + 3 * left, 0,
                    std::size_t(right - left + 1) * 3);
}

void SharpenStrong(CMirellDoc& doc, int l, int t, int r, int b) {
    ReplaceFilter(doc, l, t, r, b, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 0, true);
}
void SharpenWeak(CMirellDoc& doc, int l, int t, int r, int b) {
    ReplaceFilter(doc, l, t, r, b, {0, -1, 0, -1, 6, -1, 0, -1, 0}, 2, true);
}
void SmoothAverage(CMirellDoc& doc, int l, int t, int r, int b) {
    ReplaceFilter(doc, l, t, r, b, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, true);
}
void SmoothCircle(CMirellDoc& doc, int l, int t, int r, int b) {
    ReplaceFilter(doc, l, t, r, b, {0, 1, 0, 1, 1, 1, 0, 1, 0}, 5, true);
}
void SmoothCentre(CMirellDoc& doc, int l, int t, int r, int b) {
    ReplaceFilter(doc, l, t, r, b, {1, 1, 1, 1, 2, 1, 1, 1, 1}, 10, true);
}
void Prewitt(CMirellDoc& doc, int l, int t, int r, int b) {
    Blacken(doc, l, t, r, b);
    AddFilter(doc, l, t, r, b, {1, 1, 1, 0, 0, 0, -1, -1, -1}, 0, true);
    AddFilter(doc, l, t, r, b, {1, 0, -1, 1, 0, -1, 1, 0, -1}, 0, true);
}
void Sobel(CMirellDoc& doc, int l, int t, int r, int b) {
    Blacken(doc, l, t, r, b);
    AddFilter(doc, l, t, r, b, {1, 0, -1, 2, 0, -2, 1, 0, -1}, 0, true);
    AddFilter(doc, l, t, r, b, {1, 2, 1, 0, 0, 0, -1, -2, -1}, 0, true);
}
void Laplacian(CMirellDoc& doc, int l, int t, int r, int b) {
    Blacken(doc, l, t, r, b);
    AddFilter(doc, l, t, r, b, {0, 1, 0, 1, -4, 1, 0, 1, 0}, 0, false);
}
void LineDetect(CMirellDoc& doc, int l, int t, int r, int b) {
    Blacken(doc, l, t, r, b);
    AddFilter(doc, l, t, r, b, {-1, 2, -1, -1, 2, -1, -1, 2, -1}, 2, false);
    AddFilter(doc, l, t, r, b, {-1, -1, -1, 2, 2, 2, -1, -1, -1}, 2, false);
}

namespace {

inline void Sort2(int& a, int& b) {
    int lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
}

// Median of nine by the classic exchange network (no branches).
inline int Median9(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8) {
    Sort2(p1, p2); Sort2(p4, p5); Sort2(p7, p8);
    Sort2(p0, p1); Sort2(p3, p4); Sort2(p6, p7);
    Sort2(p1, p2); Sort2(p4, p5); Sort2(p7, p8);
    Sort2(p0, p3); Sort2(p5, p8); Sort2(p4, p7);
    Sort2(p3, p6); Sort2(p1, p4); Sort2(p2, p5);
    Sort2(p4, p7); Sort2(p4, p2); Sort2(p6, p4);
    Sort2(p4, p2);
    return p4;
}

}  // namespace

void Median(CMirellDoc& doc, int left, int top, int right, int bottom) {
    auto& im = doc.image;
    if (!im.backup || !ClipToPicture(im, left, top, right, bottom)) return;
    MemLockGuard<> px(im.pixels);
    MemLockGuard<> bk(im.backup);
    const int w = im.width, h = im.height;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* rows[3] = {
            y > 0 ? image::RowPtr(bk.get(), im, y - 1) : nullptr,
            image::RowPtr(bk.get(), im, y),
            y + 1 < h ? image::RowPtr(bk.get(), im, y + 1) : nullptr,
        };
        std::uint8_t* d = image::RowPtr(px.get(), im, y);
        int fast0 = std::max(left, 1), fast1 = std::min(right, w - 2);
        if (!rows[0] || !rows[2]) fast0 = right + 1, fast1 = right;
        auto slow = [&](int x) {
            int v[3][9];
            int n = 0;
            for (int j = 0; j < 3; ++j) {
                if (!rows[j]) continue;
                for (int i = -1; i <= 1; ++i) {
                    int xx = x + i;
                    if (xx < 0 || xx >= w) continue;
                    for (int c = 0; c < 3; ++c) v[c][n] = rows[j][3 * xx + c];
                    ++n;
                }
            }
            for (int c = 0; c < 3; ++c) {
                std::sort(v[c], v[c] + n);
                d[3 * x + c] = std::uint8_t(v[c][n / 2]);
            }
        };
        int x = left;
        for (; x <= right && x < fast0; ++x) slow(x);
        const std::uint8_t *a = rows[0], *m = rows[1], *c = rows[2];
        for (; x <= fast1; ++x) {
            int o = 3 * x;
            for (int ch = 0; ch < 3; ++ch) {
                int q = o + ch;
                d[q] = std::uint8_t(Median9(a[q - 3], a[q], a[q + 3], m[q - 3], m[q], m[q + 3],
                                            c[q - 3], c[q], c[q + 3]));
            }
        }
        for (; x <= right; ++x) slow(x);
    }
}

void ReliefOffset(int shift, int direction, int& dx, int& dy) {
    static const int kDx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static const int kDy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    if (direction < 0 || direction >= kReliefDirections) direction = 1;
    dx = kDx[direction] * shift;
    dy = kDy[direction] * shift;
}

void Relief(CMirellDoc& doc, int left, int top, int right, int bottom, int shift, int direction,
            double factor) {
    auto& im = doc.image;
    if (!im.backup || !ClipToPicture(im, left, top, right, bottom)) return;
    int dx, dy;
    ReliefOffset(shift, direction, dx, dy);
    // Y0 − Y1 + 255 spans 0…510: the product with the factor, once each.
    int out[511];
    for (int i = 0; i < 511; ++i) out[i] = Clamp(int(i * factor));
    MemLockGuard<> px(im.pixels);
    MemLockGuard<> bk(im.backup);
    const int w = im.width, h = im.height;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* s = image::RowPtr(bk.get(), im, y);
        int ys = y + dy;
        const std::uint8_t* sh = (ys >= 0 && ys < h) ? image::RowPtr(bk.get(), im, ys) : nullptr;
        std::uint8_t* d = image::RowPtr(px.get(), im, y);
        for (int x = left; x <= right; ++x) {
            const std::uint8_t* p = s + 3 * x;
            int y0 = Luminance(p[2], p[1], p[0]);
            int xs = x + dx, y1 = 255;
            if (sh && xs >= 0 && xs < w) {
                const std::uint8_t* q = sh + 3 * xs;
                y1 = Luminance(q[2], q[1], q[0]);
            }
            int v = y0 - y1 + 255;
            v = out[v < 0 ? 0 : v > 510 ? 510 : v];
            d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = std::uint8_t(v);
        }
    }
}

void SoftTone(CMirellDoc& doc, int left, int top, int right, int bottom) {
    auto& im = doc.image;
    if (!im.backup || !ClipToPicture(im, left, top, right, bottom)) return;
    // Half-widths of the disc's rows −5…5.
    static const int kHalf[11] = {1, 3, 4, 4, 5, 5, 5, 4, 4, 3, 1};
    MemLockGuard<> px(im.pixels);
    MemLockGuard<> bk(im.backup);
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* srow = image::RowPtr(bk.get(), im, y);
        for (int x = left; x <= right; ++x) {
            const std::uint8_t* c = srow + 3 * x;
            int bc = c[0], gc = c[1], rc = c[2];
            int yc = Luminance(rc, gc, bc);
            if (yc >= 50 && yc <= 210) continue;
            bool dark = yc < 50;
            int addB = bc / 100, addG = gc / 100, addR = rc / 100;
            int j0 = std::max(-5, top - y), j1 = std::min(5, bottom - y);
            for (int j = j0; j <= j1; ++j) {
                int half = kHalf[j + 5];
                int i0 = std::max(-half, left - x), i1 = std::min(half, right - x);
                std::uint8_t* row = image::RowPtr(px.get(), im, y + j);
                for (int i = i0; i <= i1; ++i) {
                    std::uint8_t* p = row + 3 * (x + i);
                    int yn = Luminance(p[2], p[1], p[0]);
                    if (dark) {
                        if (yn > yc)
                            for (int ch = 0; ch < 3; ++ch) p[ch] = std::uint8_t(p[ch] - p[ch] / 50);
                    } else if (yn < yc) {
                        p[0] = std::uint8_t(std::min(p[0] + addB, bc));
                        p[1] = std::uint8_t(std::min(p[1] + addG, gc));
                        p[2] = std::uint8_t(std::min(p[2] + addR, rc));
                    }
                }
            }
        }
    }
}

}  // namespace processing
