// The one EXIF value the viewer uses: the orientation of the picture.
//
// An EXIF block is a small TIFF file: byte order "II" or "MM", the number
// 42, the offset of IFD0, then 12-byte entries; tag 0x0112 (Orientation,
// SHORT, one value 1–8) says how the stored rows must be turned to stand
// upright. Every offset and count is checked against the block, so a
// malformed block only yields "no orientation".
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// Orientation 1–8 from a TIFF-structured block (what follows "Exif\0\0"),
// or 0 when the block holds none or is malformed.
int ExifOrientation(const std::uint8_t* tiff, std::size_t size);

// The same for a JPEG APP1 segment's payload, which starts "Exif\0\0";
// 0 for any other APP1 (XMP) or a malformed one.
int ExifOrientationFromApp1(const std::uint8_t* app1, std::size_t size);

}  // namespace formats
