/*
 * Applies 3 × 3 kernels, a median, a relief and a soft tone to a rectangle of the picture. The
 * source is im.backup and the result goes to im.pixels, so the backup must hold the picture as it
 * was before the call. The kernel filters share Engine, which, like Median, leaves the walk over
 * rows and the split between border and inner columns to ForNeighbourhoods. The edge detectors
 * blacken the rectangle and then add one or two passes onto it. Soft tone differs in that its
 * changes build up in the pixel buffer, which makes the order of its centres matter.
 */
#include "processing/filters.h"

#include <algorithm>
#include <cstring>

#include "processing/bands.h"
#include "processing/frame.h"
#include "processing/pixels.h"
#include "processing/tone.h"
#include "processing/vector_clones.h"

namespace processing {

using platform::MemLockGuard;

namespace {

// Replace stores the kernel's result; Add puts it on top of the byte already in the pixel buffer,
// so that several passes can accumulate.
enum class Mode { Replace, Add };

// Kernel weights and divisor known at run time (the general engines) or at
// compile time (the menu filters, whose zero weights then cost nothing and
// whose division becomes a multiplication).
struct RuntimeKernel {
    // Held by reference, so the caller's kernel must live until the engine returns.
    const Kernel& k;
    int divisor;
    int operator()(int i) const { return k[std::size_t(i)]; }
    int Div() const { return divisor; }
};
template <Kernel K, int D>
struct FixedKernel {
    constexpr int operator()(int i) const { return K[std::size_t(i)]; }
    constexpr int Div() const { return D; }
};

template <Mode M, typename KW>
inline std::uint8_t Out(int sum, int current, const KW& kw) {
    // A divisor of 0 or 1 means no division. Integer division truncates toward zero, so -5 / 2
    // gives -2.
    if (kw.Div() > 1) sum /= kw.Div();
    // The current byte is added before clamping, so a negative sum darkens it: -30 on 100 gives
    // 70.
    if constexpr (M == Mode::Add) sum += current;
    return Clamp255(sum);
}

// Interior bytes [q0, q1) of a row whose neighbourhood lies wholly inside
// the picture; every byte is its own channel three bytes from the next pixel.
template <Mode M, typename KW>
MIRELL_VECTOR_CLONES void InteriorBytes(const std::uint8_t* __restrict a,
                                        const std::uint8_t* __restrict m,
                                        const std::uint8_t* __restrict c,
                                        std::uint8_t* __restrict d, int q0, int q1, const KW& kw) {
    // The restrict qualifiers hold because d lies in the pixel buffer and the three source rows in
    // the backup. Passing a source row from the buffer being written would break that promise.
    for (int q = q0; q < q1; ++q) {
        int s = kw(0) * a[q - 3] + kw(1) * a[q] + kw(2) * a[q + 3] + kw(3) * m[q - 3] +
                kw(4) * m[q] + kw(5) * m[q + 3] + kw(6) * c[q - 3] + kw(7) * c[q] +
                kw(8) * c[q + 3];
        d[q] = Out<M>(s, d[q], kw);
    }
}

// Visits the clipped rectangle row by row with the backup rows above, at and
// below (null outside the picture) and the pixel row: `edge(rows, d, x)` for
// each pixel whose 3 × 3 neighbourhood leaves the picture, `interior(rows, d,
// x0, x1)` once a row for the columns x0…x1 whose neighbourhood lies inside.
template <typename Edge, typename Interior>
void ForNeighbourhoods(CMirellDoc& doc, int left, int top, int right, int bottom, Edge&& edge,
                       Interior&& interior) {
    auto& im = doc.image;
    // From here on the bounds lie inside the picture, with right and bottom included.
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
        // The first and last columns lack a neighbour. With a picture 10 wide and fully selected,
        // columns 1 to 8 are interior and 0 and 9 go to `edge`. A picture 1 or 2 wide has no
        // interior at all.
        int fast0 = std::max(left, 1), fast1 = std::min(right, w - 2);
        // On the picture's first and last lines a neighbour row is missing, so the interior range
        // is emptied and the first loop takes the whole row. This is why `interior` may use all
        // three rows without a null test.
        if (!rows[0] || !rows[2]) fast0 = right + 1, fast1 = right;
        int x = left;
        for (; x <= right && x < fast0; ++x) edge(rows, d, x);
        if (x <= fast1) {
            interior(rows, d, x, fast1);
            x = fast1 + 1;
        }
        for (; x <= right; ++x) edge(rows, d, x);
    }
}

template <Mode M, bool Colour, typename KW>
void Engine(CMirellDoc& doc, int left, int top, int right, int bottom, const KW& kw) {
    const int w = doc.image.width;
    ForNeighbourhoods(
        doc, left, top, right, bottom,
        [&](const std::uint8_t* const* rows, std::uint8_t* d, int x) {
            int sb = 0, sg = 0, sr = 0;
            for (int j = 0; j < 3; ++j) {
                // Neighbours outside the picture add nothing, and the divisor stays the same. At a
                // corner only four of nine cells count, so averaging a flat 90 gives 360 / 9 = 40
                // there.
                if (!rows[j]) continue;
                for (int i = -1; i <= 1; ++i) {
                    int xx = x + i;
                    if (xx < 0 || xx >= w) continue;
                    const std::uint8_t* p = rows[j] + 3 * xx;
                    // The kernel is read row by row from the upper left, which puts the centre at
                    // index 4.
                    int wt = kw(3 * j + i + 1);
                    if constexpr (Colour) {
                        sb += wt * p[0];
                        sg += wt * p[1];
                    }
                    // Red is summed in both variants. Without Colour its result serves all three
                    // channels, which matches a grey picture, where the channels are equal.
                    sr += wt * p[2];
                }
            }
            std::uint8_t* o = d + 3 * x;
            if constexpr (Colour) {
                o[0] = Out<M>(sb, o[0], kw);
                o[1] = Out<M>(sg, o[1], kw);
                o[2] = Out<M>(sr, o[2], kw);
            } else {
                o[0] = Out<M>(sr, o[0], kw);
                o[1] = Out<M>(sr, o[1], kw);
                o[2] = Out<M>(sr, o[2], kw);
            }
        },
        [&](const std::uint8_t* const* rows, std::uint8_t* d, int x0, int x1) {
            if constexpr (Colour) {
                // Columns become a half-open range of bytes: 1 to 8 turn into bytes 3 up to, but
                // not including, 27.
                InteriorBytes<M>(rows[0], rows[1], rows[2], d, 3 * x0, 3 * (x1 + 1), kw);
            } else {
                const std::uint8_t *a = rows[0], *m = rows[1], *c = rows[2];
                for (int x = x0; x <= x1; ++x) {
                    int q = 3 * x + 2;  // red
                    int sr = kw(0) * a[q - 3] + kw(1) * a[q] + kw(2) * a[q + 3] + kw(3) * m[q - 3] +
                             kw(4) * m[q] + kw(5) * m[q + 3] + kw(6) * c[q - 3] + kw(7) * c[q] +
                             kw(8) * c[q + 3];
                    std::uint8_t* o = d + 3 * x;
                    o[0] = Out<M>(sr, o[0], kw);
                    o[1] = Out<M>(sr, o[1], kw);
                    o[2] = Out<M>(sr, o[2], kw);
                }
            }
        });
}

template <Kernel K, int D>
void Replace(CMirellDoc& doc, int l, int t, int r, int b) {
    Engine<Mode::Replace, true>(doc, l, t, r, b, FixedKernel<K, D>{});
}
template <Kernel K, int D, bool Colour>
void Add(CMirellDoc& doc, int l, int t, int r, int b) {
    Engine<Mode::Add, Colour>(doc, l, t, r, b, FixedKernel<K, D>{});
}

}  // namespace

void ReplaceFilter(CMirellDoc& doc, int left, int top, int right, int bottom, const Kernel& k,
                   int divisor, bool colour) {
    RuntimeKernel kw{k, divisor};
    if (colour)
        Engine<Mode::Replace, true>(doc, left, top, right, bottom, kw);
    else
        Engine<Mode::Replace, false>(doc, left, top, right, bottom, kw);
}

void AddFilter(CMirellDoc& doc, int left, int top, int right, int bottom, const Kernel& k,
               int divisor, bool colour) {
    RuntimeKernel kw{k, divisor};
    if (colour)
        Engine<Mode::Add, true>(doc, left, top, right, bottom, kw);
    else
        Engine<Mode::Add, false>(doc, left, top, right, bottom, kw);
}

void Blacken(CMirellDoc& doc, int left, int top, int right, int bottom) {
    auto& im = doc.image;
    // Needs no backup, since nothing is read. The edge filters can therefore clear the rectangle
    // first and still find the original picture in the backup.
    if (!ClipToPicture(im, left, top, right, bottom)) return;
    MemLockGuard<> px(im.pixels);
    for (int y = top; y <= bottom; ++y)
        std::memset(image::RowPtr(px.get(), im, y) + 3 * left, 0,
                    std::size_t(right - left + 1) * 3);
}

void SharpenStrong(CMirellDoc& doc, int l, int t, int r, int b) {
    // The weights add up to 1, so flat areas keep their value without a division.
    Replace<Kernel{0, -1, 0, -1, 5, -1, 0, -1, 0}, 0>(doc, l, t, r, b);
}
void SharpenWeak(CMirellDoc& doc, int l, int t, int r, int b) {
    // The weights add up to 2 and the divisor brings flat areas back to their value: (600 - 400) /
    // 2 = 100 for a flat 100.
    Replace<Kernel{0, -1, 0, -1, 6, -1, 0, -1, 0}, 2>(doc, l, t, r, b);
}
void SmoothAverage(CMirellDoc& doc, int l, int t, int r, int b) {
    Replace<Kernel{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9>(doc, l, t, r, b);
}
void SmoothCircle(CMirellDoc& doc, int l, int t, int r, int b) {
    Replace<Kernel{0, 1, 0, 1, 1, 1, 0, 1, 0}, 5>(doc, l, t, r, b);
}
void SmoothCentre(CMirellDoc& doc, int l, int t, int r, int b) {
    // The centre counts twice: a pixel of 200 among neighbours of 100 becomes 1200 / 10 = 120,
    // where the plain average gives 111.
    Replace<Kernel{1, 1, 1, 1, 2, 1, 1, 1, 1}, 10>(doc, l, t, r, b);
}
void Prewitt(CMirellDoc& doc, int l, int t, int r, int b) {
    // The Add passes build on what the pixel buffer holds, so it has to start from 0.
    Blacken(doc, l, t, r, b);
    // Positive where the row above is brighter than the row below. The opposite case is negative
    // and ends at 0 on the black start.
    Add<Kernel{1, 1, 1, 0, 0, 0, -1, -1, -1}, 0, true>(doc, l, t, r, b);
    Add<Kernel{1, 0, -1, 1, 0, -1, 1, 0, -1}, 0, true>(doc, l, t, r, b);
}
void Sobel(CMirellDoc& doc, int l, int t, int r, int b) {
    Blacken(doc, l, t, r, b);
    // The order of the two passes affects the result, because each is clamped before the next is
    // added. Passes of -50 and then 120 give 120, while 120 and then -50 give 70.
    Add<Kernel{1, 0, -1, 2, 0, -2, 1, 0, -1}, 0, true>(doc, l, t, r, b);
    Add<Kernel{1, 2, 1, 0, 0, 0, -1, -2, -1}, 0, true>(doc, l, t, r, b);
}
void Laplacian(CMirellDoc& doc, int l, int t, int r, int b) {
    Blacken(doc, l, t, r, b);
    // The weights add up to 0, so flat areas stay black, and a pixel darker than its four
    // neighbours shows up bright. Only red is read, which makes the result grey.
    Add<Kernel{0, 1, 0, 1, -4, 1, 0, 1, 0}, 0, false>(doc, l, t, r, b);
}
void LineDetect(CMirellDoc& doc, int l, int t, int r, int b) {
    Blacken(doc, l, t, r, b);
    // Responds to vertical lines one pixel wide: a line of 20 on black gives 6 · 20 / 2 = 60 on
    // the line. The next pass looks for horizontal lines and adds 0 for this one.
    Add<Kernel{-1, 2, -1, -1, 2, -1, -1, 2, -1}, 2, false>(doc, l, t, r, b);
    Add<Kernel{-1, -1, -1, 2, 2, 2, -1, -1, -1}, 2, false>(doc, l, t, r, b);
}

namespace {

inline void Sort2(std::uint8_t& a, std::uint8_t& b) {
    // Both values are worked out before either is stored, as a and b refer to the bytes being
    // exchanged.
    std::uint8_t lo = a < b ? a : b, hi = a < b ? b : a;
    a = lo;
    b = hi;
}

// Median of nine by the classic exchange network: only minima and maxima,
// so a loop of them runs on whole vectors of bytes.
inline std::uint8_t Median9(std::uint8_t p0, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                            std::uint8_t p4, std::uint8_t p5, std::uint8_t p6, std::uint8_t p7,
                            std::uint8_t p8) {
    // The exchanges depend on their order; leaving one out or moving it can put a wrong value in
    // p4.
    Sort2(p1, p2);
    Sort2(p4, p5);
    Sort2(p7, p8);
    Sort2(p0, p1);
    Sort2(p3, p4);
    Sort2(p6, p7);
    Sort2(p1, p2);
    Sort2(p4, p5);
    Sort2(p7, p8);
    Sort2(p0, p3);
    Sort2(p5, p8);
    Sort2(p4, p7);
    Sort2(p3, p6);
    Sort2(p1, p4);
    Sort2(p2, p5);
    Sort2(p4, p7);
    Sort2(p4, p2);
    Sort2(p6, p4);
    Sort2(p4, p2);
    // Only p4 has its final rank here. The other eight are just partly ordered and cannot serve as
    // other percentiles.
    return p4;
}

MIRELL_VECTOR_CLONES void MedianBytes(const std::uint8_t* __restrict a,
                                      const std::uint8_t* __restrict m,
                                      const std::uint8_t* __restrict c, std::uint8_t* __restrict d,
                                      int q0, int q1) {
    for (int q = q0; q < q1; ++q)
        d[q] =
            Median9(a[q - 3], a[q], a[q + 3], m[q - 3], m[q], m[q + 3], c[q - 3], c[q], c[q + 3]);
}

}  // namespace

void Median(CMirellDoc& doc, int left, int top, int right, int bottom) {
    const int w = doc.image.width;
    ForNeighbourhoods(
        doc, left, top, right, bottom,
        [w](const std::uint8_t* const* rows, std::uint8_t* d, int x) {
            // At the border just the neighbours inside the picture are gathered, four at a corner
            // and six along a side when the picture is at least two pixels each way. Channels are
            // sorted separately, so the result can mix values from different pixels.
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
                // For an even count this takes the upper of the two middle values: of 10, 20, 30,
                // 40 it picks 30.
                d[3 * x + c] = std::uint8_t(v[c][n / 2]);
            }
        },
        [](const std::uint8_t* const* rows, std::uint8_t* d, int x0, int x1) {
            MedianBytes(rows[0], rows[1], rows[2], d, 3 * x0, 3 * (x1 + 1));
        });
}

void ReliefOffset(int shift, int direction, int& dx, int& dy) {
    // Directions 0 to 7 name the eight neighbours row by row from the upper left, without the
    // centre. Direction 7 with shift 3 gives (3, 3), and a value out of range falls back to 1,
    // straight up.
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
    // Index 255 stands for equal luminance. With a factor of 0.5 flat areas become 127, and a
    // point 100 brighter than its shifted partner becomes 177.
    for (int i = 0; i < 511; ++i) out[i] = Clamp255(int(i * factor));
    MemLockGuard<> px(im.pixels);
    MemLockGuard<> bk(im.backup);
    const int w = im.width, h = im.height;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* s = image::RowPtr(bk.get(), im, y);
        int ys = y + dy;
        // Null when the shifted row leaves the picture; y1 then keeps its white fill for the whole
        // row.
        const std::uint8_t* sh = (ys >= 0 && ys < h) ? image::RowPtr(bk.get(), im, ys) : nullptr;
        std::uint8_t* d = image::RowPtr(px.get(), im, y);
        // Rows are worked through in pieces of up to 512 pixels, so these fixed buffers suit any
        // width.
        std::uint8_t y0[512], y1[512];
        for (int x0 = left; x0 <= right; x0 += 512) {
            int m = std::min(512, right - x0 + 1);
            LuminanceRow(s + 3 * x0, y0, m);
            // The shifted points; those outside the picture count as white.
            std::memset(y1, 255, std::size_t(m));
            // a to e are the shifted columns that exist. With x0 = 0, dx = -2 and m = 512 in a
            // wide enough picture, they are 0 to 509 and land in y1 from index 2, leaving the
            // first two entries white.
            int a = std::max(0, x0 + dx), e = std::min(w - 1, x0 + dx + m - 1);
            if (sh && a <= e) LuminanceRow(sh + 3 * a, y1 + (a - x0 - dx), e - a + 1);
            std::uint8_t* o = d + 3 * x0;
            for (int i = 0; i < m; ++i) {
                std::uint8_t v = std::uint8_t(out[y0[i] - y1[i] + 255]);
                o[3 * i] = o[3 * i + 1] = o[3 * i + 2] = v;
            }
        }
    }
}

namespace {

// Soft tone over the rectangle, writing only rows wt…wb: every centre whose
// disc reaches those rows, in the same order as over the whole rectangle.
// A pixel's result depends only on its own value and the centres that
// reach it, taken in raster order, so bands of rows give the same bytes.
void SoftToneRows(CMirellDoc& doc, int left, int top, int right, int bottom, int wt, int wb) {
    auto& im = doc.image;
    // Half-widths of the disc's rows −5…5.
    static const int kHalf[11] = {1, 3, 4, 4, 5, 5, 5, 4, 4, 3, 1};
    MemLockGuard<> px(im.pixels);
    MemLockGuard<> bk(im.backup);
    // A disc reaches five rows up and down, so centres that far outside the band still count: for
    // rows 100 to 119 they run from 95 to 124, within the rectangle.
    const int y0 = std::max(top, wt - 5), y1 = std::min(bottom, wb + 5);
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* srow = image::RowPtr(bk.get(), im, y);
        // Limits the disc to rows that are both in the rectangle and in the band. A centre at row
        // 95 of that band writes row 100 only.
        const int j0 = std::max({-5, top - y, wt - y}), j1 = std::min({5, bottom - y, wb - y});
        for (int x = left; x <= right; ++x) {
            const std::uint8_t* c = srow + 3 * x;
            // The centre's colour comes from the backup, so changes made by earlier centres do not
            // alter what it does.
            int bc = c[0], gc = c[1], rc = c[2];
            int yc = Luminance(rc, gc, bc);
            // Centres of medium luminance, 50 to 210, have no effect. A dark one pulls brighter
            // pixels in its disc down, and a bright one lifts darker pixels.
            if (yc >= 50 && yc <= 210) continue;
            bool dark = yc < 50;
            // Integer steps of 0, 1 or 2: a channel of 99 gives 0, 230 gives 2. They are used for
            // bright centres only.
            int addB = bc / 100, addG = gc / 100, addR = rc / 100;
            // Luminance(p) > yc, that is ≥ yc + 1, without the division:
            // with s = 30R + 59G + 11B, Luminance is s / 100 except at exact
            // multiples of 100, where it may be one less. So s above
            // 100 (yc + 1) is brighter, s below it is not, and only s equal
            // to it needs the formula. Likewise Luminance(p) < yc: s below
            // 100 yc is darker, above it is not.
            const int edge = dark ? 100 * (yc + 1) : 100 * yc;
            for (int j = j0; j <= j1; ++j) {
                int half = kHalf[j + 5];
                // The disc is also cut at the rectangle's sides, so p starts at the first column
                // it may change.
                int i0 = std::max(-half, left - x), i1 = std::min(half, right - x);
                std::uint8_t* p = image::RowPtr(px.get(), im, y + j) + 3 * (x + i0);
                if (dark) {
                    // A brighter pixel loses a fiftieth of each channel: 200 becomes 196, and a
                    // channel below 50 stays. The pixel is read from the buffer being written, so
                    // the next centre compares against 196.
                    for (int i = i0; i <= i1; ++i, p += 3) {
                        const int sum = 30 * p[2] + 59 * p[1] + 11 * p[0];
                        bool brighter = sum > edge;
                        if (sum == edge) [[unlikely]]
                            brighter = Luminance(p[2], p[1], p[0]) > yc;
                        // Selected rather than branched on: the branch would
                        // follow the picture's noise.
                        for (int ch = 0; ch < 3; ++ch)
                            p[ch] = std::uint8_t(brighter ? p[ch] - p[ch] / 50 : p[ch]);
                    }
                } else {
                    for (int i = i0; i <= i1; ++i, p += 3) {
                        const int sum = 30 * p[2] + 59 * p[1] + 11 * p[0];
                        bool darker = sum < edge;
                        if (sum == edge) [[unlikely]]
                            darker = Luminance(p[2], p[1], p[0]) < yc;
                        // Each channel rises by its step but ends no higher than the centre's.
                        // With a centre blue of 220 and a step of 2, 219 becomes 220, and a blue
                        // of 240 in an otherwise darker pixel comes down to 220.
                        p[0] = std::uint8_t(darker ? std::min(p[0] + addB, bc) : p[0]);
                        p[1] = std::uint8_t(darker ? std::min(p[1] + addG, gc) : p[1]);
                        p[2] = std::uint8_t(darker ? std::min(p[2] + addR, rc) : p[2]);
                    }
                }
            }
        }
    }
}

}  // namespace

void SoftTone(CMirellDoc& doc, int left, int top, int right, int bottom) {
    auto& im = doc.image;
    if (!im.backup || !ClipToPicture(im, left, top, right, bottom)) return;
    // Each band gets the whole clipped rectangle along with its own rows, because centres outside
    // the band still reach into it. No band writes another's rows, so none depends on another's
    // result.
    ForBands(top, bottom, 1,
             [&](int wt, int wb) { SoftToneRows(doc, left, top, right, bottom, wt, wb); });
}

}  // namespace processing
