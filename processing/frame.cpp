/*
 * Lets an operation change a whole rectangle and then puts back what lies outside the outline, so
 * the operation itself needs no knowledge of masks. The backup has to be taken before the
 * operation runs, because MaskAndRedisplay later copies the untouched bytes from it. Mask restore,
 * PointInOutline and BuildMask all take their row crossings from OutlineScanner and read them as
 * half-open pairs, so the three agree on boundary pixels.
 */
#include "processing/frame.h"

#include <algorithm>
#include <cstring>

#include "platform/message.h"
#include "processing/outline.h"

namespace processing {

bool AskCommitText() { return platform::AskYesNo(kCommitTextQuestion); }

// The bounds are overwritten even when the result is false. With a width of 100, left −5 and right
// 120 become 0 and 99.
bool ClipToPicture(const image::ImageRecord& im, int& left, int& top, int& right, int& bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, im.width - 1);
    bottom = std::min(bottom, im.height - 1);
    return im.pixels && left <= right && top <= bottom;
}

bool RunOperation(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks,
                  const Operation& op, bool& undoAvailable) {
    if (!doc.HasImage()) return false;
    // Asked before the wait cursor goes on and before the backup, so declining leaves nothing to
    // reset; undoAvailable keeps its old value.
    if (hooks.commitText) {
        if (!hooks.commitText()) return false;
    }
    if (hooks.waitCursor) hooks.waitCursor(true);
    // A mask rules this path out, since restoring the outside needs a backup.
    if (hooks.allowNoBackup && !doc.image.backup && !region.mask) {
        if (op) op(doc, region.left, region.top, region.right, region.bottom);
        MaskAndRedisplay(doc, region, hooks);
        if (hooks.waitCursor) hooks.waitCursor(false);
        undoAvailable = false;
        return true;
    }
    if (!doc.TakeBackup()) {
        if (hooks.waitCursor) hooks.waitCursor(false);
        undoAvailable = false;
        return false;
    }
    if (op) op(doc, region.left, region.top, region.right, region.bottom);
    MaskAndRedisplay(doc, region, hooks);
    if (hooks.waitCursor) hooks.waitCursor(false);
    undoAvailable = true;
    doc.modified = true;
    return true;
}

namespace {

// Copies pixels [x0, x1] of one row back from the backup.
inline void RestoreRun(std::uint8_t* px, const std::uint8_t* bk, std::int64_t x0, std::int64_t x1) {
    // An empty run is normal when a span starts at the row's first pending pixel; without this
    // test a negative length would become a huge size.
    if (x0 > x1) return;
    std::memcpy(px + 3 * x0, bk + 3 * x0, std::size_t(x1 - x0 + 1) * 3);
}

}  // namespace

void MaskAndRedisplay(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks) {
    auto& im = doc.image;
    // Clipping works on copies, so the repaint hook still receives the region's own bounds.
    int l = region.left, t = region.top, r = region.right, b = region.bottom;
    if (region.mask && im.backup && ClipToPicture(im, l, t, r, b)) {
        platform::MemLockGuard<> px(im.pixels);
        platform::MemLockGuard<> bk(im.backup);
        OutlineScanner scan(region.outline);
        for (int y = t; y <= b; ++y) {
            std::uint8_t* prow = image::RowPtr(px.get(), im, y);
            const std::uint8_t* brow = image::RowPtr(bk.get(), im, y);
            const auto& xs = scan.Row(y);
            // Everything of [l, r] outside the spans [xs[2k], xs[2k+1]) goes back.
            std::int64_t from = l;
            // With l = 0, r = 9 and crossings {3, 6}, pixels 0–2 go back here, 3–5 keep the
            // result, and the call after the loop restores 6–9. A row without crossings is
            // restored whole.
            for (std::size_t k = 0; k + 1 < xs.size() && from <= r; k += 2) {
                std::int64_t in0 = std::max<std::int64_t>(xs[k], l);
                std::int64_t in1 = std::min<std::int64_t>(xs[k + 1] - 1, r);
                // The span is empty or misses [l, r]; `from` stays put, so those pixels are still
                // restored later.
                if (in0 > in1) continue;
                RestoreRun(prow, brow, from, in0 - 1);
                from = std::max(from, in1 + 1);
            }
            RestoreRun(prow, brow, from, r);
        }
    }
    image::RefreshDisplay(im);
    if (hooks.invalidate)
        hooks.invalidate(region.left, region.top, region.right, region.bottom, doc.wholeImage);
}

bool PointInOutline(const std::vector<Point>& pts, int x, int y) {
    OutlineScanner scan(pts);
    const auto& xs = scan.Row(y);
    std::size_t below = 0;
    while (below < xs.size() && xs[below] <= x) ++below;
    // An odd count means inside: for crossings {3, 6}, x = 3 counts one and is in, x = 6 counts
    // two and is out.
    return (below & 1) != 0;
}

std::vector<std::uint8_t> BuildMask(const std::vector<Point>& pts, int width, int height) {
    std::vector<std::uint8_t> m(std::size_t(std::max(width, 0)) * std::max(height, 0), 0);
    if (width <= 0 || height <= 0) return m;
    OutlineScanner scan(pts);
    // Bottom() is used as an exclusive bound; rows outside the range keep their initial 0.
    int y0 = std::max(0, scan.Top()), y1 = std::min(height, scan.Bottom());
    for (int y = y0; y < y1; ++y) {
        const auto& xs = scan.Row(y);
        std::uint8_t* row = m.data() + std::size_t(y) * width;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            std::int64_t a = std::max<std::int64_t>(xs[k], 0);
            std::int64_t e = std::min<std::int64_t>(xs[k + 1], width);
            // Clipping can leave a ≥ e for a span beside the picture, which must not reach memset
            // as a length.
            if (a < e) std::memset(row + a, 255, std::size_t(e - a));
        }
    }
    return m;
}

}  // namespace processing
