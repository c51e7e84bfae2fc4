// The display bitmap of an image record, seen from the logic side: an opaque
// surface through which the view paints the pixel buffer. The program
// provides the real surface; logic and tests work without one.
#pragma once

#include <cstdint>

namespace image {

struct BitmapInfoHeader;

class DisplaySurface {
  public:
    virtual ~DisplaySurface() = default;
    // The buffer rows (bottom-up 24-bit, as in the record) changed. A surface
    // may keep their address instead of a copy: the record's block stays
    // where it is until it is freed or replaced, and the surface is
    // refreshed or rebuilt then. Called once per change, never at paint time.
    virtual void Refresh(const std::uint8_t* pixels, const BitmapInfoHeader& header) = 0;
};

// Makes display surfaces for records; the program installs one at start.
class DisplayFactory {
  public:
    virtual ~DisplayFactory() = default;
    virtual DisplaySurface* Create(int bufferWidth, int bufferHeight) = 0;
};

}  // namespace image
