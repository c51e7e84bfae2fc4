/*
 * Rewrites tiles, strips or single pixels of a rectangle so that repeating the effect brings the
 * picture back. Each function clips the rectangle, locks the image, then reads source bytes
 * through Bk and writes results through Px, so a pixel already written is never read again as a
 * source. Rectangle edges are inclusive, which is why the loops compare a tile's last column or
 * row with rc.right or rc.bottom. The line effects share kLinePerm, and the two per-pixel effects
 * pass a lambda to OverEightAligned.
 */
#include "processing/mask_effects.h"

#include <cstring>

#include "processing/pixels.h"

namespace processing {

namespace {

// The range tests come first so that p[p[k]] never indexes outside the array. For kLinePerm, entry
// 0 is 9 and entry 9 is 0, so that pair passes.
constexpr bool IsSelfInverseWithoutFixedPoints(const std::array<int, 16>& p) {
    for (int k = 0; k < 16; ++k)
        if (p[k] < 0 || p[k] > 15 || p[k] == k || p[p[k]] != k) return false;
    return true;
}
// An edit to the table that breaks a swap stops the build, since a second run would then no longer
// restore the picture.
static_assert(IsSelfInverseWithoutFixedPoints(kLinePerm));

}  // namespace

void InvertGlass(CMirellDoc& doc, int l, int t, int r, int b, int g) {
    // A step below 1 would keep the tile loops from advancing.
    if (!doc.HasImage() || g < 1) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok()) return;
    for (int Y = rc.top; Y + g - 1 <= rc.bottom; Y += g) {
        // With left 0, right 9 and g 4, tiles start at 0 and 4; one at 8 would end at 11, so
        // columns 8 and 9 stay as they are.
        for (int X = rc.left; X + g - 1 <= rc.right; X += g) {
            for (int j = 0; j < g; ++j) {
                std::uint8_t* d = li.Px(X, Y + j);
                // The source starts at the tile's opposite corner and walks backwards, which gives
                // the half turn. A second run undoes both the turn and 255 - v.
                const std::uint8_t* s = li.Bk(X + g - 1, Y + g - 1 - j);
                for (int i = 0; i < g; ++i, d += 3, s -= 3) {
                    d[0] = std::uint8_t(255 - s[0]);
                    d[1] = std::uint8_t(255 - s[1]);
                    d[2] = std::uint8_t(255 - s[2]);
                }
            }
        }
    }
}

void VerticalGlass(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    if (rc.Empty()) return;
    LockedImage li(doc);
    if (!li.ok()) return;
    // Rows are cut to a multiple of 8 although the mirroring is horizontal: of 21 rows, the first
    // 16 change.
    const int rows = rc.Height() / 8 * 8;
    for (int y = rc.top; y < rc.top + rows; ++y) {
        for (int X = rc.left; X + 7 <= rc.right; X += 8) {
            std::uint8_t* d = li.Px(X, y);
            const std::uint8_t* s = li.Bk(X + 7, y);
            for (int i = 0; i < 8; ++i, d += 3, s -= 3) std::memcpy(d, s, 3);
        }
    }
}

void HorizontalGlass(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    if (rc.Empty()) return;
    LockedImage li(doc);
    if (!li.ok()) return;
    // Whole rows are copied, but only over full groups of 8 columns: a width of 21 gives 16
    // pixels, 48 bytes.
    const std::size_t bytes = std::size_t(rc.Width() / 8 * 8) * 3;
    if (bytes == 0) return;
    for (int Y = rc.top; Y + 7 <= rc.bottom; Y += 8)
        for (int j = 0; j < 8; ++j)
            std::memcpy(li.Px(rc.left, Y + j), li.Bk(rc.left, Y + 7 - j), bytes);
}

void VerticalLines(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok()) return;
    // Only the columns need complete groups of 16; every row of the rectangle is permuted.
    for (int y = rc.top; y <= rc.bottom; ++y) {
        for (int X = rc.left; X + 15 <= rc.right; X += 16) {
            std::uint8_t* d = li.Px(X, y);
            const std::uint8_t* s = li.Bk(X, y);
            for (int k = 0; k < 16; ++k) std::memcpy(d + 3 * k, s + 3 * kLinePerm[k], 3);
        }
    }
}

void HorizontalLines(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    if (rc.Empty()) return;
    LockedImage li(doc);
    if (!li.ok()) return;
    const std::size_t bytes = std::size_t(rc.Width()) * 3;
    for (int Y = rc.top; Y + 15 <= rc.bottom; Y += 16)
        for (int k = 0; k < 16; ++k)
            std::memcpy(li.Px(rc.left, Y + k), li.Bk(rc.left, Y + kLinePerm[k]), bytes);
}

namespace {
// The rectangle cut down to multiples of 8 in both directions.
template <typename PixelFn>
void OverEightAligned(CMirellDoc& doc, int l, int t, int r, int b, PixelFn&& fn) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    if (rc.Empty()) return;
    LockedImage li(doc);
    if (!li.ok()) return;
    // The callback gets pointers to one destination and one source pixel, three bytes each.
    const int cols = rc.Width() / 8 * 8, rows = rc.Height() / 8 * 8;
    for (int y = rc.top; y < rc.top + rows; ++y) {
        std::uint8_t* d = li.Px(rc.left, y);
        const std::uint8_t* s = li.Bk(rc.left, y);
        for (int x = 0; x < cols; ++x, d += 3, s += 3) fn(d, s);
    }
}
}  // namespace

void XorMask(CMirellDoc& doc, int l, int t, int r, int b) {
    OverEightAligned(doc, l, t, r, b, [](std::uint8_t* d, const std::uint8_t* s) {
        // Flipping the top bit moves a value by 128: 18 becomes 146, and a second pass gives 18
        // again.
        d[0] = std::uint8_t(s[0] ^ 0x80);
        d[1] = std::uint8_t(s[1] ^ 0x80);
        d[2] = std::uint8_t(s[2] ^ 0x80);
    });
}

void RgbShift(CMirellDoc& doc, int l, int t, int r, int b) {
    // Bytes are blue, green, red: new red = old green, new green = old blue,
    // new blue = old red.
    OverEightAligned(doc, l, t, r, b, [](std::uint8_t* d, const std::uint8_t* s) {
        // Bytes 10, 20, 30 become 30, 10, 20, then 20, 30, 10, and the third pass returns 10, 20,
        // 30.
        std::uint8_t blue = s[0], green = s[1], red = s[2];
        d[2] = green;
        d[1] = blue;
        d[0] = red;
    });
}

}  // namespace processing
