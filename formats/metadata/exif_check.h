// A bounded walk over a TIFF-structured EXIF block, before any library
// trusts it: every directory and every value it points at must lie inside
// the block, and no directory may be reached twice (a loop). A block that
// fails is dropped whole rather than written back half-broken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/metadata.h"

namespace formats {

// True when the block's IFD0, IFD1, EXIF, GPS and interoperability
// directories and their values lie inside the block without loops.
bool ExifBlockSound(const std::uint8_t* tiff, std::size_t size);

// XResolution, YResolution and ResolutionUnit of IFD0; false when the
// block holds no usable pair.
bool ExifResolution(const std::uint8_t* tiff, std::size_t size, image::Resolution& out);

}  // namespace formats
