// Metadata in TIFF's own tags: the EXIF block's IFD0 values beside the
// picture's tags, its EXIF and GPS directories behind tags 34665 and
// 34853, XMP in 700, IPTC in 33723 (or Photoshop's resources in 34377), the
// profile in 34675 and the resolution in 282/283/296.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/metadata.h"

namespace formats {

struct TiffTagValue {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> bytes;  // little-endian, count values of the type
};

struct TiffMetadataTags {
    std::vector<TiffTagValue> ifd0;  // no picture-structure tags, no pointers
    std::vector<TiffTagValue> exif;
    std::vector<TiffTagValue> gps;
};

// The tags that carry a prepared record (see PrepareForStore), resolution
// excepted (the writer sets it).
TiffMetadataTags TiffTagsFor(const image::Metadata& md);

// Photoshop's image resources ("8BIM" blocks) apart: the IPTC-IIM of
// resource 0x0404 and the other blocks as they were; false when the blocks
// do not fit together.
bool SplitPhotoshopIptc(const std::vector<std::uint8_t>& resources, std::vector<std::uint8_t>& iim,
                        std::vector<std::uint8_t>& rest);

// What a TIFF file carries, read by exiv2 (any TIFF the own reader or
// libtiff reads); nothing on failure. A damaged EXIF part is dropped with
// one message naming `path`.
void ReadTiffMetadata(const std::string& path, image::Metadata& md);

}  // namespace formats
