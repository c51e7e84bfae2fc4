#include "processing/frame.h"

#include <algorithm>
#include <cstring>

namespace processing {

bool RunOperation(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks,
                  const Operation& op, bool& undoAvailable) {
    if (!doc.HasImage()) return false;
    if (hooks.commitText && !hooks.commitText()) return false;
    if (hooks.waitCursor) hooks.waitCursor(true);
    if (!doc.TakeBackup()) {
        if (hooks.waitCursor) hooks.waitCursor(false);
        return false;
    }
    op(doc, region.left, region.top, region.right, region.bottom);
    MaskAndRedisplay(doc, region, hooks);
    if (hooks.waitCursor) hooks.waitCursor(false);
    undoAvailable = true;
    return true;
}

void MaskAndRedisplay(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks) {
    auto& im = doc.image;
    if (region.mask && im.pixels && im.backup) {
        platform::MemLockGuard<> px(im.pixels);
        platform::MemLockGuard<> bk(im.backup);
        int l = std::max(region.left, 0), r = std::min(region.right, im.width - 1);
        int t = std::max(region.top, 0), b = std::min(region.bottom, im.height - 1);
        for (int y = t; y <= b; ++y) {
            for (int x = l; x <= r; ++x) {
                if (PointInOutline(region.outline, x, y)) continue;
                std::int64_t off = image::PixelOffset(im, x, y);
                std::memcpy(px.get() + off, bk.get() + off, 3);
            }
        }
    }
    image::RefreshDisplay(im);
    if (hooks.invalidate)
        hooks.invalidate(region.left, region.top, region.right, region.bottom, doc.wholeImage);
}

bool PointInOutline(const std::vector<Point>& pts, int x, int y) {
    // Plain even-odd test at the pixel centre; refined elsewhere.
    bool in = false;
    std::size_t n = pts.size();
    if (n < 3) return false;
    double px = x + 0.5, py = y + 0.5;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

std::vector<std::uint8_t> BuildMask(const std::vector<Point>& pts, int width, int height) {
    std::vector<std::uint8_t> m(std::size_t(std::max(width, 0)) * std::max(height, 0), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (PointInOutline(pts, x, y)) m[std::size_t(y) * width + x] = 255;
    return m;
}

}  // namespace processing
