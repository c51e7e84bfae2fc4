/*
 * Applies painterly and framing effects to the picture of a document: stamped brush strokes and
 * discs, noise, mosaic, and brightening or darkening around a shape. Most effects clip the
 * rectangle, lock the image, read colours from the backup and write to the pixel buffer, so pixels
 * already changed do not influence later ones. Work blocks serve as visited maps, shape masks or
 * picture copies; when one cannot be had, its message is shown and the step that needs it is left
 * out. The random effects share one generator. RunWhiteFrame and RunDodge wrap their effects in
 * RunOperation with the region widened to the whole picture.
 */
#include "processing/artistic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/memory.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "processing/filters.h"
#include "processing/pixels.h"
#include "processing/rng.h"

namespace processing {

using platform::MemAlloc;
using platform::MemFree;
using platform::MemHandle;
using platform::MemLockGuard;
using platform::MemSize;

namespace {

constexpr const char* kNoWorkHandle = "処理のための作業領域をｱﾛｹｰﾄできません";
constexpr const char* kNoMapHandle = "作業領域をｱﾛｹｰﾄできません";
constexpr const char* kWorkTooSmall = "作業領域の容量を確保できませんでした";
constexpr const char* kWorkNoAccess = "作業領域にｱｸｾｽできません";

// A zero-filled work block, or null after the matching message.
MemHandle AllocWork(std::size_t bytes, const char* noHandle) {
    return platform::MemAllocChecked(bytes, noHandle, kWorkTooSmall);
}

// Runs fn(picture, work, bytes) with a work block the size of the pixel
// buffer; the block is freed again. Nothing runs when it cannot be had
// (its message shown).
template <typename Fn>
void WithPictureWork(CMirellDoc& doc, Fn&& fn) {
    const std::size_t bytes = std::size_t(doc.image.bufSize);
    MemHandle workH = AllocWork(bytes, kNoWorkHandle);
    if (!workH) return;
    {
        // Both locks end with this inner scope, so the block is unlocked before MemFree gives it
        // back.
        MemLockGuard<> work(workH);
        LockedImage li(doc);
        if (!work || !li.ok())
            platform::AppMessage(kWorkNoAccess);
        else
            fn(li, work.get(), bytes);
    }
    MemFree(workH);
}

// Stamp shapes, rows top to bottom, '1' a painted cell.
struct Shape {
    int size;
    const char* cells;  // size × size characters
    // The cells are stored row by row without a range check, so row and col must lie in 0 … size −
    // 1. In a shape of size 5, At(1, 2) reads character 7.
    bool At(int row, int col) const { return cells[row * size + col] == '1'; }
};

// Painting pattern 1's brushes 12 … 20.
constexpr Shape kBrushes[9] = {
    {5,
     "00100"
     "01100"
     "11110"
     "01110"
     "00011"},
    {5,
     "00011"
     "00111"
     "00111"
     "01110"
     "11100"},
    {5,
     "00100"
     "00110"
     "11111"
     "00110"
     "00110"},
    {7,
     "0001000"
     "0011000"
     "0011100"
     "0111100"
     "1111100"
     "0011110"
     "0001111"},
    {7,
     "0000011"
     "0000111"
     "0001111"
     "0011111"
     "0111110"
     "1111100"
     "1111000"},
    {7,
     "0001100"
     "0001100"
     "0001110"
     "0011111"
     "1111111"
     "1111100"
     "0011000"},
    {9,
     "000011000"
     "000011000"
     "000111100"
     "000111100"
     "001111100"
     "111111110"
     "111111110"
     "001111111"
     "000011111"},
    {9,
     "000001111"
     "000001111"
     "000011111"
     "000111111"
     "011111100"
     "011111100"
     "011111100"
     "111111000"
     "111110000"},
    {9,
     "000111000"
     "000111000"
     "000111000"
     "001111100"
     "011111100"
     "111111110"
     "111111110"
     "001111111"
     "000110011"},
};

// Discs of size 1 … 4 (index 0 unused).
constexpr Shape kDiscs[5] = {
    {1, "0"},
    {3,
     "010"
     "111"
     "010"},
    {5,
     "00100"
     "01110"
     "11111"
     "01110"
     "00100"},
    {7,
     "0001000"
     "0111110"
     "0111110"
     "1111111"
     "0111110"
     "0111110"
     "0001000"},
    {9,
     "000111000"
     "011111110"
     "011111110"
     "111111111"
     "111111111"
     "111111111"
     "011111110"
     "011111110"
     "000111000"},
};

void SeedFromClock() { SeedRandom(std::uint32_t(Now())); }

// Sharpen strong without divisor, reading `work` (same layout as the pixel
// buffer), for the rectangle's pixels off the picture border.
void SharpenFromWork(const LockedImage& li, const std::uint8_t* work, const Rect& rc) {
    const auto& im = li.record();
    const std::int64_t stride = std::int64_t(im.bufWidth) * 3;
    // The formula reads the pixel on each of the four sides, so the outermost pixels of the
    // picture are left out. Right and bottom are inclusive here. In a picture less than 3 pixels
    // wide or high the range is empty and nothing is written.
    int x0 = std::max(rc.left, 1), x1 = std::min(rc.right, im.width - 2);
    int y0 = std::max(rc.top, 1), y1 = std::min(rc.bottom, im.height - 2);
    for (int y = y0; y <= y1; ++y) {
        // One offset serves both buffers, which is why the work block must have the layout of the
        // pixel buffer. The rows above and below carry the same weight, so it makes no difference
        // which way the rows run in memory.
        std::int64_t off = image::PixelOffset(im, x0, y);
        std::uint8_t* dst = li.pixels() + off;
        const std::uint8_t* c = work + off;
        for (int x = x0; x <= x1; ++x, dst += 3, c += 3) {
            for (int ch = 0; ch < 3; ++ch) {
                // The weights add up to 1, so flat areas keep their level while differences grow:
                // a 100 among four neighbours of 90 becomes 500 − 360 = 140.
                int v = 5 * c[ch] - c[ch + stride] - c[ch - stride] - c[ch - 3] - c[ch + 3];
                dst[ch] = Clamp255(v);
            }
        }
    }
}

// Mean colour (per channel, integer division) of the backup over a square.
void MeanOf(const LockedImage& li, int x0, int y0, int x1, int y1, std::uint8_t out[3]) {
    // Both corners are inclusive and the square must hold at least one pixel, or the division
    // below fails. Reading the backup keeps discs already stamped out of the mean. The callers use
    // squares of at most 9 × 9, so the sums stay far below the range of unsigned.
    unsigned sum[3] = {0, 0, 0};
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* p = li.Bk(x0, y);
        for (int x = x0; x <= x1; ++x, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
        }
    }
    unsigned n = unsigned(x1 - x0 + 1) * unsigned(y1 - y0 + 1);
    for (int ch = 0; ch < 3; ++ch) out[ch] = std::uint8_t(sum[ch] / n);
}

// Painting pattern 3 and bubbles: discs anchored at their square's top-left.
struct AnchoredDiscs {
    // A draw of 22000 shows how the limits shift the mix: with 16382 and 24574 it gives size 2,
    // with 8190 and 20478 it gives size 3.
    int limit1, limit2;  // r ≤ limit1: size 1; ≤ limit2: size 2; else 3
    bool halve;          // bubbles: half the mean colour
};

// Scans the rectangle row by row and starts a disc at each pixel that no earlier square has
// covered. The map has one byte per pixel of the rectangle and relies on AllocWork returning
// zeroed memory.
void StampAnchoredDiscs(CMirellDoc& doc, int l, int t, int r, int b, const AnchoredDiscs& how) {
    Rect rc = ClipRect(doc.image, l, t, r, b);
    if (rc.Empty() || !doc.HasImage()) return;
    std::size_t mapBytes = std::size_t(rc.Width()) * std::size_t(rc.Height());
    MemHandle mapH = AllocWork(mapBytes, kNoWorkHandle);
    if (!mapH) return;
    {
        MemLockGuard<> map(mapH);
        LockedImage li(doc);
        if (!map || !li.ok()) {
            platform::AppMessage(kWorkNoAccess);
        } else {
            SeedFromClock();
            std::uint8_t* visited = map.get();
            for (int y = rc.top; y <= rc.bottom; ++y) {
                for (int x = rc.left; x <= rc.right; ++x) {
                    if (visited[std::size_t(y - rc.top) * rc.Width() + (x - rc.left)]) continue;
                    int rnd = DrawRandom();
                    int s = rnd <= how.limit1 ? 1 : rnd <= how.limit2 ? 2 : 3;
                    // A disc of size s fills a square of side 2s + 1, so size 3 covers 7 × 7
                    // pixels. The square is cut only at the right and bottom, so indexes counted
                    // from its top-left corner stay inside the shape.
                    int x1 = std::min(x + 2 * s, rc.right), y1 = std::min(y + 2 * s, rc.bottom);
                    std::uint8_t mean[3];
                    MeanOf(li, x, y, x1, y1, mean);
                    if (how.halve)
                        for (auto& m : mean) m = std::uint8_t(m / 2);
                    const Shape& disc = kDiscs[s];
                    for (int yy = y; yy <= y1; ++yy) {
                        std::uint8_t* vrow = visited + std::size_t(yy - rc.top) * rc.Width();
                        std::uint8_t* p = li.Px(x, yy);
                        for (int xx = x; xx <= x1; ++xx, p += 3) {
                            // The whole square is marked, not just the painted cells. The corners
                            // outside the disc therefore start no disc of their own and keep what
                            // the pixel buffer holds, unless a later square paints over them.
                            vrow[xx - rc.left] = 1;
                            if (disc.At(yy - y, xx - x)) std::memcpy(p, mean, 3);
                        }
                    }
                }
            }
        }
    }
    MemFree(mapH);
}

// Bresenham along the longer axis, both ends included.
template <typename Plot>
void StepLine(int x0, int y0, int x1, int y1, Plot&& plot) {
    // The error term e decides when to step along the shorter axis. From (0, 0) to (4, 2) the
    // points are (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2). When both ends are equal, that one
    // point is plotted once.
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    if (dx >= dy) {
        int e = 2 * dy - dx;
        for (int i = 0, x = x0, y = y0; i <= dx; ++i, x += sx) {
            plot(x, y);
            if (e > 0) {
                y += sy;
                e -= 2 * dx;
            }
            e += 2 * dy;
        }
    } else {
        int e = 2 * dx - dy;
        for (int i = 0, x = x0, y = y0; i <= dy; ++i, y += sy) {
            plot(x, y);
            if (e > 0) {
                x += sx;
                e -= 2 * dy;
            }
            e += 2 * dx;
        }
    }
}

// backup ± k per channel into the pixel buffer, capped at 0 and 255.
inline void ChangeFromBackup(const LockedImage& li, int x, int y, int k) {
    // Starts from the backup at each call, so a pixel hit several times gets the last k and not
    // the sum. Overlapping rings depend on this.
    const std::uint8_t* s = li.Bk(x, y);
    std::uint8_t* d = li.Px(x, y);
    for (int ch = 0; ch < 3; ++ch) d[ch] = Clamp255(s[ch] + k);
}

// Draws ellipse after ellipse around the centre of the rectangle, each one pixel larger in both
// radii and brighter than the one before, until a whole ring falls outside the picture. The
// rectangle may reach beyond the picture, since plot checks each pixel.
void WhiteFrameEllipse(const LockedImage& li, int l, int t, int r, int b) {
    const auto& im = li.record();
    int cx = (l + r) / 2, cy = (t + b) / 2;
    // The first ring lies a twentieth of the radius inside the rectangle: a height of 400 gives
    // 200 − 10 = 190.
    int ry = (b - t) / 2 - (b - t) / 40;
    int rx = (r - l) / 2 - (r - l) / 40;
    // The brightening runs 3, 10, 17 and so on, and reaches 255 at the 37th ring.
    int k = 3;
    for (;;) {
        bool inside = false;
        auto plot = [&](int px, int py) {
            // Each point is drawn as a 3 × 3 block, so successive rings overlap and leave no gaps.
            // The next ring overwrites the overlap with its own higher k.
            for (int y = py - 1; y <= py + 1; ++y) {
                if (y < 0 || y >= im.height) continue;
                for (int x = px - 1; x <= px + 1; ++x) {
                    if (x < 0 || x >= im.width) continue;
                    ChangeFromBackup(li, x, y, k);
                    // Records that this ring has touched the picture. Without it the outer loop
                    // would have no end, as the radii keep growing.
                    inside = true;
                }
            }
        };
        auto ringPoint = [&](int a, int& px, int& py) {
            double rad = a * kPi / 180;
            // Angle 0 is the point at cy + ry, because the sine drives x and the cosine drives y.
            px = cx + int(std::sin(rad) * rx);
            py = cy + int(std::cos(rad) * ry);
        };
        int sx, sy;
        ringPoint(0, sx, sy);
        int prevX = sx, prevY = sy;
        for (int a = 1; a < 360; ++a) {
            int px, py;
            ringPoint(a, px, py);
            // On small ellipses neighbouring degrees often round to the same pixel, and these are
            // skipped. If all of them do, the closing line below still plots that single point.
            if (px == prevX && py == prevY) continue;
            StepLine(prevX, prevY, px, py, plot);
            prevX = px;
            prevY = py;
        }
        // Closes the ring from the last distinct point back to the start, as the loop ends at 359
        // degrees.
        StepLine(prevX, prevY, sx, sy, plot);
        if (!inside) break;
        k = std::min(k + 7, 255);
        ++rx;
        ++ry;
    }
}

// The w × h inside mask of a polygon in a work block, or null after the
// allocation message.
MemHandle OutlineMask(const std::vector<Point>& pts, int w, int h) {
    // The returned handle belongs to the caller, who must free it with MemFree.
    std::size_t bytes = std::size_t(w) * std::size_t(h);
    MemHandle m = AllocWork(bytes, kNoWorkHandle);
    if (!m) return nullptr;
    std::vector<std::uint8_t> built = BuildMask(pts, w, h);
    MemLockGuard<> p(m);
    // A mask of another size than w × h is not copied. The block then stays all zero, and
    // GrowRings finds no cell to start from.
    if (built.size() == bytes) std::memcpy(p.get(), built.data(), bytes);
    return m;
}

// Grows rings outward from the 255 cells of the mask, one pixel (8-way) per
// ring, calling ring(index list) for each until the picture is covered. A
// ring is every 0 cell that touches a 255 cell; its cells become 255.
template <typename RingFn>
void GrowRings(std::uint8_t* mask, int w, int h, RingFn&& ring) {
    // Cells hold 0 while not reached, 1 while queued for a ring and 255 once inside or done.
    // Around a single 255 cell with enough room, the first ring has 8 cells and the second 16. A
    // mask without 255 cells, or without 0 cells, gives no ring at all.
    std::vector<std::int32_t> cur, next;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The full scan is needed just once, to find the cells along the edge of the shape;
            // later rings are found from the neighbours of the ring before.
            if (mask[std::size_t(y) * w + x]) continue;
            bool touch = false;
            for (int j = -1; j <= 1 && !touch; ++j) {
                int yy = y + j;
                if (yy < 0 || yy >= h) continue;
                for (int i = -1; i <= 1; ++i) {
                    int xx = x + i;
                    if (xx >= 0 && xx < w && mask[std::size_t(yy) * w + xx] == 255) {
                        touch = true;
                        break;
                    }
                }
            }
            if (touch) cur.push_back(y * w + x);
        }
    }
    for (auto idx : cur) mask[idx] = 1;
    while (!cur.empty()) {
        // The list is valid only during this call, since the vectors are swapped and used again
        // for the next ring.
        ring(cur);
        for (auto idx : cur) mask[idx] = 255;
        next.clear();
        for (auto idx : cur) {
            // An index is y · w + x, so division and remainder by the mask width give the position
            // back.
            int x = idx % w, y = idx / w;
            for (int j = -1; j <= 1; ++j) {
                int yy = y + j;
                if (yy < 0 || yy >= h) continue;
                for (int i = -1; i <= 1; ++i) {
                    int xx = x + i;
                    if (xx < 0 || xx >= w) continue;
                    std::uint8_t& m = mask[std::size_t(yy) * w + xx];
                    if (m == 0) {
                        // Marking the cell as soon as it is queued keeps a second neighbour from
                        // adding it again, so each cell belongs to at most one ring.
                        m = 1;
                        next.push_back(yy * w + xx);
                    }
                }
            }
        }
        cur.swap(next);
    }
}

}  // namespace

// Sets a random brush shape on every third pixel of every third row, in the colour the backup has
// there, and then sharpens the strokes.
void PaintingPattern1(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    SeedFromClock();
    if (rc.Empty()) return;
    {
        // This lock ends with its scope, before WithPictureWork locks the image again for the
        // sharpening.
        LockedImage li(doc);
        if (!li.ok()) return;
        for (int y = rc.top; y <= rc.bottom; y += 3) {
            for (int x = rc.left; x <= rc.right; x += 3) {
                int brush;
                do {
                    // Draws again until the value lies in 10 … 20, that is, until the draw was
                    // 1000 … 2099. A draw of 1234 gives 12, the first shape.
                    brush = DrawRandom() / 100;
                } while (brush < 10 || brush > 20);
                // 10 and 11 have no shape, so at two of the eleven values the grid point gets no
                // stroke.
                if (brush < 12) continue;
                const Shape& s = kBrushes[brush - 12];
                std::uint8_t colour[3];
                std::memcpy(colour, li.Bk(x, y), 3);
                // The shapes have odd sides, so this is the distance to the middle cell: 2 for
                // size 5, 4 for size 9. The stroke is centred on the grid point and cut at the
                // rectangle.
                int half = (s.size - 1) / 2;
                for (int row = 0; row < s.size; ++row) {
                    int py = y - half + row;
                    if (py < rc.top || py > rc.bottom) continue;
                    for (int col = 0; col < s.size; ++col) {
                        int px = x - half + col;
                        if (px < rc.left || px > rc.right || !s.At(row, col)) continue;
                        std::memcpy(li.Px(px, py), colour, 3);
                    }
                }
            }
        }
    }
    // The strokes stay when the copy for the sharpening cannot be made.
    WithPictureWork(doc, [&](LockedImage& li, std::uint8_t* work, std::size_t bytes) {
        // The sharpening reads this copy of the strokes while it writes to the pixel buffer;
        // reading the buffer itself would mix in neighbours already sharpened.
        std::memcpy(work, li.pixels(), bytes);
        SharpenFromWork(li, work, rc);
    });
}

// Stamps discs of mean colour into a work block and brings them into the picture by sharpening
// from that block. The pixel buffer is not touched until all discs are set.
void PaintingPattern2(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    if (rc.Empty()) return;
    std::size_t mapBytes = std::size_t(rc.Width()) * std::size_t(rc.Height());
    MemHandle mapH = AllocWork(mapBytes, kNoMapHandle);
    if (!mapH) return;
    std::size_t bytes = std::size_t(doc.image.bufSize);
    MemHandle workH = AllocWork(bytes, kNoWorkHandle);
    if (!workH) {
        // The map is already allocated at this point and has to be freed when the second block
        // cannot be had.
        MemFree(mapH);
        return;
    }
    {
        MemLockGuard<> map(mapH);
        MemLockGuard<> work(workH);
        LockedImage li(doc);
        if (!map || !work || !li.ok()) {
            platform::AppMessage(kWorkNoAccess);
        } else {
            SeedFromClock();
            std::uint8_t* visited = map.get();
            const auto& im = doc.image;
            for (int y = rc.top; y <= rc.bottom; ++y) {
                for (int x = rc.left; x <= rc.right; ++x) {
                    if (visited[std::size_t(y - rc.top) * rc.Width() + (x - rc.left)]) continue;
                    int rnd = DrawRandom();
                    // The limits are 8192 apart, so the four sizes each cover a band of about that
                    // width: a draw of 20000 gives size 3.
                    int s = rnd <= 8190 ? 1 : rnd <= 16382 ? 2 : rnd <= 24574 ? 3 : 4;
                    // The square reaches s pixels to each side of the current one, unlike in
                    // StampAnchoredDiscs, where the current pixel is its top-left corner.
                    int x0 = std::max(x - s, rc.left), x1 = std::min(x + s, rc.right);
                    int y0 = std::max(y - s, rc.top), y1 = std::min(y + s, rc.bottom);
                    std::uint8_t mean[3];
                    MeanOf(li, x0, y0, x1, y1, mean);
                    const Shape& disc = kDiscs[s];
                    for (int yy = y0; yy <= y1; ++yy) {
                        std::uint8_t* vrow = visited + std::size_t(yy - rc.top) * rc.Width();
                        std::uint8_t* p = work.get() + image::PixelOffset(im, x0, yy);
                        for (int xx = x0; xx <= x1; ++xx, p += 3) {
                            if (!disc.At(yy - y0, xx - x0)) continue;
                            std::memcpy(p, mean, 3);
                            // Only painted cells are marked, so a corner that the disc leaves free
                            // can still start a disc of its own when the scan comes to it.
                            vrow[xx - rc.left] = 1;
                        }
                    }
                }
            }
            // Writes the rectangle except for pixels on the border of the picture; those keep what
            // the pixel buffer held before.
            SharpenFromWork(li, work.get(), rc);
        }
    }
    MemFree(workH);
    MemFree(mapH);
}

void PaintingPattern3(CMirellDoc& doc, int l, int t, int r, int b) {
    // Draws up to 16382 give size 1, up to 24574 size 2 and the rest size 3, so small discs are
    // favoured.
    StampAnchoredDiscs(doc, l, t, r, b, AnchoredDiscs{16382, 24574, false});
}

void Bubbles(CMirellDoc& doc, int l, int t, int r, int b) {
    // Size 2 gets the widest band of draws here, and halving the mean darkens the discs: a mean of
    // 200 is painted as 100.
    StampAnchoredDiscs(doc, l, t, r, b, AnchoredDiscs{8190, 20478, true});
}

void PaintingPattern4(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    WithPictureWork(doc, [&](LockedImage& li, std::uint8_t* work, std::size_t bytes) {
        // Keeps the original backup, because settle overwrites it between the filters.
        std::memcpy(work, li.backup(), bytes);
        // Each filter reads the backup, so the backup is moved on to the
        // last result before the next one runs.
        auto settle = [&] { std::memcpy(li.backup(), li.pixels(), bytes); };
        if (!rc.Empty()) {
            Median(doc, rc.left, rc.top, rc.right, rc.bottom);
            settle();
            SharpenStrong(doc, rc.left, rc.top, rc.right, rc.bottom);
            settle();
            Median(doc, rc.left, rc.top, rc.right, rc.bottom);
            settle();
            // The last filter needs no settle: nothing reads its result from the backup, which is
            // put back right after.
            SharpenWeak(doc, rc.left, rc.top, rc.right, rc.bottom);
        }
        // Undo must find the picture as it was before the command.
        std::memcpy(li.backup(), work, bytes);
    });
}

void Noise(CMirellDoc& doc, int l, int t, int r, int b, int strength) {
    if (!doc.HasImage()) return;
    strength = std::clamp(strength, 1, 20);
    // The strength limits the divisor to 150 … 3000. At strength 5 it is 600, so the added amount
    // is 0 … 54. At strength 20 the largest amount is 32767 / 150 = 218, which still fits a byte.
    const int divisor = 3000 / strength;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok()) return;
    // The generator's own step, kept in a register for the whole pass; the
    // state goes back to the shared generator at the end.
    std::uint32_t state = RandomState();
    std::vector<std::uint8_t> quotient(32768);  // draw / divisor, at most 218
    for (int v = 0; v < 32768; ++v) quotient[std::size_t(v)] = std::uint8_t(v / divisor);
    for (int y = rc.top; y <= rc.bottom; ++y) {
        // For an empty rectangle no address is formed; the inner loop then does not run.
        std::uint8_t* p = rc.Empty() ? nullptr : li.Px(rc.left, y);
        for (int x = rc.left; x <= rc.right; ++x, p += 3) {
            state = state * 214013u + 2531011u;
            // One amount is used for all three channels, so the noise changes brightness rather
            // than adding coloured specks.
            int n = quotient[(state >> 16) & 0x7FFF];
            for (int ch = 0; ch < 3; ++ch) {
                int v = p[ch] + n;
                // A channel that would pass 255 is left as it was instead of being capped: 240
                // plus 30 stays 240. The sum starts from the pixel buffer, not the backup.
                if (v <= 255) p[ch] = std::uint8_t(v);
            }
        }
    }
    SeedRandom(state);
}

// Replaces each whole g × g block by its mean colour, read from the backup. Strips narrower than g
// at the right and bottom stay as they are: a width of 100 with g = 16 gives 6 blocks and leaves 4
// columns alone.
void Mosaic(CMirellDoc& doc, int l, int t, int r, int b, int g) {
    if (!doc.HasImage() || g < 1) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok()) return;
    const unsigned area = unsigned(g) * unsigned(g);
    std::vector<unsigned> sums;
    for (int by = rc.top; by + g - 1 <= rc.bottom; by += g) {
        int blocks = (rc.right - rc.left + 1) / g;
        if (blocks <= 0) break;
        // Holds three channel sums for each block of the current row of blocks, set back to zero
        // for every such row.
        sums.assign(std::size_t(blocks) * 3, 0);
        for (int y = by; y < by + g; ++y) {
            // The pointer runs through all blocks of the line without a jump, so memory is read in
            // order; k only selects the sums that are added to.
            const std::uint8_t* s = li.Bk(rc.left, y);
            for (int k = 0; k < blocks; ++k) {
                unsigned* acc = &sums[std::size_t(k) * 3];
                for (int i = 0; i < g; ++i, s += 3) {
                    acc[0] += s[0];
                    acc[1] += s[1];
                    acc[2] += s[2];
                }
            }
        }
        // The division drops the fraction: a 2 × 2 block of 10, 20, 30 and 41 adds up to 101 and
        // gives 25.
        for (auto& v : sums) v /= area;
        for (int y = by; y < by + g; ++y) {
            std::uint8_t* d = li.Px(rc.left, y);
            for (int k = 0; k < blocks; ++k) {
                const unsigned* m = &sums[std::size_t(k) * 3];
                for (int i = 0; i < g; ++i, d += 3) {
                    d[0] = std::uint8_t(m[0]);
                    d[1] = std::uint8_t(m[1]);
                    d[2] = std::uint8_t(m[2]);
                }
            }
        }
    }
}

// Without a mask the ellipse comes from the rectangle and the outline is not used. With one, the
// rings start at the first pixels outside the outline and follow its form to the edges of the
// picture, while the inside stays unchanged.
void WhiteFrame(CMirellDoc& doc, int l, int t, int r, int b, bool mask,
                const std::vector<Point>& outline) {
    if (!doc.HasImage()) return;
    const int w = doc.image.width, h = doc.image.height;
    if (!mask) {
        if (l > r || t > b) return;
        LockedImage li(doc);
        if (li.ok()) WhiteFrameEllipse(li, l, t, r, b);
        return;
    }
    MemHandle mh = OutlineMask(outline, w, h);
    if (!mh) return;
    {
        MemLockGuard<> m(mh);
        LockedImage li(doc);
        if (li.ok()) {
            int k = 3;
            GrowRings(m.get(), w, h, [&](const std::vector<std::int32_t>& ring) {
                for (auto idx : ring) ChangeFromBackup(li, idx % w, idx / w, k);
                // Advances after each ring, so the innermost ring gets 3, the next 10, and from
                // the 37th on all get 255.
                k = std::min(k + 7, 255);
            });
        }
    }
    MemFree(mh);
}

DodgeSettings LoadDodgeSettings() {
    DodgeSettings s;
    s.gradual = platform::ReadSetting(platform::setting::kWrapGradual);
    s.lighten = platform::ReadSetting(platform::setting::kWrapLighten);
    // Stored values may be out of range, so they are limited here on loading. A step of at least 1
    // makes the gradual rings move on; SaveDodgeSettings writes the values as given.
    s.density = std::clamp(platform::ReadSetting(platform::setting::kWrapDensity), 0, 255);
    s.step = std::clamp(platform::ReadSetting(platform::setting::kWrapDensityStep), 1, 20);
    return s;
}

void SaveDodgeSettings(const DodgeSettings& s) {
    platform::WriteSetting(platform::setting::kWrapGradual, s.gradual);
    platform::WriteSetting(platform::setting::kWrapLighten, s.lighten);
    platform::WriteSetting(platform::setting::kWrapDensity, s.density);
    platform::WriteSetting(platform::setting::kWrapDensityStep, s.step);
}

// Lightens or darkens everything outside a shape, either in growing rings or evenly. The shape is
// the outline when mask is set, otherwise an ellipse in the rectangle, turned into a polygon so
// that both cases share one mask.
void Dodge(CMirellDoc& doc, int l, int t, int r, int b, bool mask,
           const std::vector<Point>& outline, const DodgeSettings& s) {
    if (!doc.HasImage()) return;
    const int w = doc.image.width, h = doc.image.height;
    std::vector<Point> ellipse;
    if (!mask) {
        ellipse.reserve(360);
        // One point per degree makes a polygon of 360 corners. The rectangle is not clipped, so
        // corners may lie outside the picture.
        for (int a = 0; a < 360; ++a) {
            double rad = a * kPi / 180;
            ellipse.push_back(Point{(l + r) / 2 + int(std::sin(rad) * ((r - l) / 2)),
                                    (t + b) / 2 + int(std::cos(rad) * ((b - t) / 2))});
        }
    }
    MemHandle mh = OutlineMask(mask ? outline : ellipse, w, h);
    if (!mh) return;
    {
        MemLockGuard<> m(mh);
        LockedImage li(doc);
        const int sign = s.lighten ? 1 : -1;
        // When the image cannot be locked nothing is changed, but control still reaches the
        // MemFree at the end.
        if (!li.ok()) {
        } else if (s.gradual) {
            int k = s.step;
            GrowRings(m.get(), w, h, [&](const std::vector<std::int32_t>& ring) {
                for (auto idx : ring) ChangeFromBackup(li, idx % w, idx / w, sign * k);
                // The change grows by the step and stops at the density: step 5 with density 12
                // gives the rings 5, 10, 12, 12 and so on.
                k += s.step;
                if (k > s.density) k = s.density;
            });
        } else {
            // Without gradation no rings are needed: each cell still 0 in the mask, that is,
            // outside the shape, gets the full density at once.
            const std::uint8_t* mp = m.get();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (mp[std::size_t(y) * w + x] == 0)
                        ChangeFromBackup(li, x, y, sign * s.density);
        }
    }
    MemFree(mh);
}

namespace {
// Runs an effect that works outside the chosen frame. The frame and outline are saved first, then
// the region is widened to the whole picture, because the changes reach to its edges. The effect
// gets the saved values and ignores the rectangle that RunOperation passes.
template <typename Effect>
bool RunAroundOutline(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks,
                      bool& undoAvailable, Effect&& effect) {
    if (!doc.HasImage()) return false;
    // Comes before anything is read or changed, so a refusal leaves the region as it was.
    if (hooks.commitText && !hooks.commitText()) return false;
    const int l = region.left, t = region.top, r = region.right, b = region.bottom;
    const bool mask = region.mask;
    // A copy, not a reference, as SetWhole changes the region it comes from.
    const std::vector<Point> outline = region.outline;
    region.SetWhole(doc.image.width, doc.image.height);
    FrameHooks rest = hooks;
    // The text has been committed above; clearing the hook keeps RunOperation from doing it a
    // second time.
    rest.commitText = nullptr;
    return RunOperation(
        doc, region, rest,
        [&](CMirellDoc& d, int, int, int, int) { effect(d, l, t, r, b, mask, outline); },
        undoAvailable);
}
}  // namespace

bool RunWhiteFrame(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks,
                   bool& undoAvailable) {
    return RunAroundOutline(doc, region, hooks, undoAvailable, WhiteFrame);
}

bool RunDodge(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks,
              const DodgeSettings& s, bool& undoAvailable) {
    // Wraps Dodge so that its settings travel along, since RunAroundOutline passes just the
    // document, frame, mask flag and outline.
    return RunAroundOutline(
        doc, region, hooks, undoAvailable,
        [&](CMirellDoc& d, int l, int t, int r, int b, bool mask,
            const std::vector<Point>& outline) { Dodge(d, l, t, r, b, mask, outline, s); });
}

// Returns a reference, so a caller can change the value, which then holds until the program ends.
// It starts at 5 and is not limited here; Noise clamps what it is given to 1 … 20.
int& NoiseStrength() {
    static int strength = 5;
    return strength;
}

}  // namespace processing
