/*
 * Searches a TIFF block's directory for one tag; the APP1 form checks and strips its six-byte
 * prefix, then uses the same search.
 */
#include "formats/exif.h"

#include <cstring>

#include "formats/ifd_walk.h"

namespace formats {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

}  // namespace

int ExifOrientation(const std::uint8_t* tiff, std::size_t size) {
    TiffBlock b;
    std::uint32_t ifd;
    if (!OpenTiffBlock(tiff, size, b, ifd)) return 0;
    int orientation = 0;
    const bool read = WalkIfd(b, ifd, [&](const IfdEntry& e) {
        if (e.tag != kOrientationTag) return true;
        // A single SHORT sits in the entry itself, after tag (2 bytes), type (2) and count (4),
        // hence offset 8.
        std::uint16_t v;
        if (e.type == kTypeShort && e.count == 1 && b.U16(e.at + 8, v) && v >= 1 && v <= 8)
            orientation = v;
        // Stops at the first match even when its value was rejected, so a later duplicate is
        // ignored.
        return false;
    });
    return read ? orientation : 0;
}

int ExifOrientationFromApp1(const std::uint8_t* app1, std::size_t size) {
    static constexpr char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!app1 || size < sizeof kExif || std::memcmp(app1, kExif, sizeof kExif) != 0) return 0;
    return ExifOrientation(app1 + sizeof kExif, size - sizeof kExif);
}

}  // namespace formats
