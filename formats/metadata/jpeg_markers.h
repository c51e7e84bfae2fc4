// Metadata in JPEG's application markers, both ways:
//   APP0  "JFIF\0"                          print resolution
//   APP1  "Exif\0\0" + TIFF block           EXIF
//   APP1  "http://ns.adobe.com/xap/1.0/\0"  XMP packet (≤ 65504 bytes)
//   APP1  "http://ns.adobe.com/xmp/extension/\0" + GUID + length + offset
//                                           the rest of a larger packet
//   APP2  "ICC_PROFILE\0" + n + count       the profile, split in order
//   APP13 "Photoshop 3.0\0" + 8BIM blocks   IPTC and the other resources
// Every length is checked against the marker it came in; pieces that do not
// fit together (a profile chunk missing, extended XMP of another GUID) are
// left out rather than joined wrongly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "image/metadata.h"

namespace formats {

struct JpegSegment {
    int marker = 0;  // 0xE0 … 0xEF
    std::vector<std::uint8_t> payload;
};

class JpegMetadataCollector {
  public:
    // One saved marker's payload (after its length field), in file order.
    void Add(int marker, const std::uint8_t* data, std::size_t size);
    // Joins what was added into `md`; an EXIF block that is damaged is
    // dropped with one message naming `path`.
    void Finish(image::Metadata& md, const std::string& path);

  private:
    std::vector<std::uint8_t> exif_;
    bool haveExif_ = false;
    std::string xmp_;
    bool haveXmp_ = false;
    struct Extended {
        std::uint32_t length = 0;
        std::vector<std::uint8_t> bytes;
        std::vector<bool> got;
        std::size_t gotBytes = 0;
    };
    std::map<std::string, Extended> extended_;
    std::map<int, std::vector<std::uint8_t>> icc_;
    int iccCount = 0;
    bool iccBroken_ = false;
    std::vector<std::uint8_t> photoshop_;
    image::Resolution jfif_;
};

// The markers that carry a store's metadata (see PrepareForStore), in the
// order they go after SOI and JFIF. A block larger than the format allows
// for it (an EXIF block over 64 KB, a profile over 255 markers) is left
// out with one message naming `path`.
std::vector<JpegSegment> JpegMetadataSegments(const image::Metadata& md, const std::string& path);

// JFIF's density fields for a resolution: unit 0 (aspect), 1 (dpi) or
// 2 (dots per cm); false when the resolution does not fit them.
bool JfifDensity(const image::Resolution& r, int& unit, int& x, int& y);

// Inserts the segments after SOI and a JFIF APP0 that follows it, whose
// density becomes `resolution` when known; false when `jpeg` does not start
// with SOI.
bool SpliceJpegSegments(std::vector<std::uint8_t>& jpeg, const std::vector<JpegSegment>& segments,
                        const image::Resolution& resolution);

// MD5 of the bytes as 32 upper-case hexadecimal digits: the GUID of an
// extended XMP packet.
std::string Md5Hex(const std::uint8_t* data, std::size_t size);

inline constexpr const char* kMetadataTooLargeMessage =
    "--メタデータが大きすぎるため、一部を書き込みませんでした。";

}  // namespace formats
