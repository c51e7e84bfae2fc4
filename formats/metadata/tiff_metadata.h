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

// Words inside a value that count from the start of the file rather than
// from the value itself (a camera maker's note laid out that way): they were
// written for the value lying at `laidAt`, and move with it.
struct TiffMovedOffsets {
    std::uint16_t tag = 0;  // 0: no value of the directory holds such words
    std::uint32_t laidAt = 0;
    bool bigEndian = false;
    std::vector<std::uint32_t> words;  // where each word begins in the value
};

struct TiffMetadataTags {
    std::vector<TiffTagValue> ifd0;  // no picture-structure tags, no pointers
    std::vector<TiffTagValue> exif;  // the maker note (0x927C) among them
    std::vector<TiffTagValue> gps;
    TiffMovedOffsets exifOffsets;  // of the maker note
};

// The tags that carry a prepared record (see PrepareForStore), resolution
// excepted (the writer sets it). A maker note whose offsets cannot be told
// apart from its other bytes is left out, with one note naming `name`.
TiffMetadataTags TiffTagsFor(const image::Metadata& md, const std::string& name = {});

// `bytes` (the value of `moved.tag`) as it must read when it lies at `at`.
void MoveOffsets(const TiffMovedOffsets& moved, std::uint32_t at, std::uint8_t* bytes,
                 std::size_t size);

inline constexpr const char* kMakerNoteNotWrittenMessage =
    "--ﾒｰｶｰﾉｰﾄを移すことができないため、書き込みませんでした。";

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
