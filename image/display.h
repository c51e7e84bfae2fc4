// The display bitmap of an image record, seen from the logic side: an opaque
// surface that mirrors the pixel buffer and from which the view paints. The
// program provides the real surface (a screen pixmap); logic and tests work
// without one.
#pragma once

#include <cstdint>

namespace image {

struct BitmapInfoHeader;

class DisplaySurface {
  public:
    virtual ~DisplaySurface() = default;
    // Copies all buffer rows (bottom-up 24-bit, as in the record) into the
    // surface. Called once per change, never at paint time.
    virtual void Refresh(const std::uint8_t* pixels, const BitmapInfoHeader& header) = 0;
};

// Makes display surfaces for records; the program installs one at start.
class DisplayFactory {
  public:
    virtual ~DisplayFactory() = default;
    virtual DisplaySurface* Create(int bufferWidth, int bufferHeight) = 0;
};

}  // namespace image
