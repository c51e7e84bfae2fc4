// Row-pointer access to the pixel and backup buffers of the current image for
// the effect, geometry and composition code: both buffers locked once for the
// whole operation, pixel (x, y) from the top-left.
#pragma once

#include <algorithm>
#include <cstdint>

#include "image/document.h"

namespace processing {

class LockedImage {
  public:
    explicit LockedImage(CMirellDoc& doc)
        : im_(doc.image), px_(doc.image.pixels), bk_(doc.image.backup) {}
    bool ok() const { return px_ && bk_; }
    std::uint8_t* Px(int x, int y) const { return px_.get() + image::PixelOffset(im_, x, y); }
    std::uint8_t* Bk(int x, int y) const { return bk_.get() + image::PixelOffset(im_, x, y); }
    std::uint8_t* pixels() const { return px_.get(); }
    std::uint8_t* backup() const { return bk_.get(); }
    const image::ImageRecord& record() const { return im_; }

  private:
    const image::ImageRecord& im_;
    platform::MemLockGuard<> px_;
    platform::MemLockGuard<> bk_;
};

// The rectangle (inclusive bounds) cut to the picture. Regions made by the
// tools are always inside; this keeps hand-written rectangles (scripts) safe.
struct Rect {
    int left, top, right, bottom;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Empty() const { return left > right || top > bottom; }
};
inline Rect ClipRect(const image::ImageRecord& im, int l, int t, int r, int b) {
    return Rect{std::max(l, 0), std::max(t, 0), std::min(r, im.width - 1),
                std::min(b, im.height - 1)};
}

// π as the program has always rounded it, so turned pictures, discs and
// colour-wheel angles come out as they always did.
inline constexpr double kPi = 3.141592654;

inline std::uint8_t Clamp255(int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace processing
