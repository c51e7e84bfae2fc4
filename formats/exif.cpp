/*
 * Walks the first directory of a TIFF-structured block until it meets the orientation entry and
 * returns its value, or 0 for anything absent or malformed. All multi-byte reads go through Block,
 * which applies the byte order found in the first two bytes and checks each offset against the
 * block's size.
 */
#include "formats/exif.h"

#include <cstring>

namespace formats {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
// IFD0 of a camera holds a few dozen entries; more is garbage, and the
// block's own size bounds the walk anyway.
constexpr std::uint32_t kMaxEntries = 1024;

struct Block {
    const std::uint8_t* p;
    std::size_t n;
    bool big;

    bool U16(std::size_t at, std::uint16_t& v) const {
        // Testing `at > n` first keeps the unsigned `n - at` from wrapping round to a huge value.
        if (at > n || n - at < 2) return false;
        v = big ? std::uint16_t(p[at] << 8 | p[at + 1]) : std::uint16_t(p[at + 1] << 8 | p[at]);
        return true;
    }
    bool U32(std::size_t at, std::uint32_t& v) const {
        std::uint16_t a, b;
        if (!U16(at, a) || !U16(at + 2, b)) return false;
        v = big ? (std::uint32_t(a) << 16 | b) : (std::uint32_t(b) << 16 | a);
        return true;
    }
};

}  // namespace

int ExifOrientation(const std::uint8_t* tiff, std::size_t size) {
    if (!tiff || size < 8) return 0;
    Block b{tiff, size, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        b.big = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 0;
    std::uint16_t magic;
    std::uint32_t ifd;
    if (!b.U16(2, magic) || magic != 42 || !b.U32(4, ifd)) return 0;
    std::uint16_t count;
    if (!b.U16(ifd, count)) return 0;
    if (count > kMaxEntries) return 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Entries follow the two-byte count: with the directory at 8, entry 1 starts at 8 + 2 + 12
        // = 22.
        const std::size_t at = std::size_t(ifd) + 2 + 12 * std::size_t(i);
        std::uint16_t tag, type;
        std::uint32_t n;
        if (!b.U16(at, tag) || !b.U16(at + 2, type) || !b.U32(at + 4, n)) return 0;
        if (tag != kOrientationTag) continue;
        std::uint16_t v;
        // A single SHORT sits in the first two bytes of the entry's value field, so it is read in
        // place, not through an offset.
        if (type != kTypeShort || n != 1 || !b.U16(at + 8, v)) return 0;
        return v >= 1 && v <= 8 ? int(v) : 0;
    }
    return 0;
}

int ExifOrientationFromApp1(const std::uint8_t* app1, std::size_t size) {
    static constexpr char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (!app1 || size < sizeof kExif || std::memcmp(app1, kExif, sizeof kExif) != 0) return 0;
    // Offsets inside the block count from its byte-order mark, so the six-byte prefix must be
    // stripped first.
    return ExifOrientation(app1 + sizeof kExif, size - sizeof kExif);
}

}  // namespace formats
