// The one bounded walk over a TIFF-structured block (an EXIF block is a
// small TIFF file): byte order "II" or "MM", the number 42, the offset of
// IFD0, then directories of 12-byte entries. Every offset is checked
// against the block before a byte is read, so a malformed block can only
// end a walk early.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// A camera's directories hold a few dozen entries; more is garbage made to
// burn time, and the block's own size bounds the walk anyway.
inline constexpr std::uint32_t kMaxIfdEntries = 1024;

struct TiffBlock {
    const std::uint8_t* p = nullptr;
    std::size_t n = 0;
    bool big = false;

    bool U16(std::size_t at, std::uint16_t& v) const {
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

// The block's byte order and the offset of IFD0; false when `tiff` is no
// TIFF-structured block.
inline bool OpenTiffBlock(const std::uint8_t* tiff, std::size_t size, TiffBlock& b,
                          std::uint32_t& ifd0) {
    if (!tiff || size < 8) return false;
    b = TiffBlock{tiff, size, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        b.big = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return false;
    std::uint16_t magic;
    return b.U16(2, magic) && magic == 42 && b.U32(4, ifd0);
}

struct IfdEntry {
    std::size_t at = 0;  // where the entry's 12 bytes begin
    std::uint16_t tag = 0, type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;  // the value itself when it fits in 4 bytes, else its offset
};

// Hands the entries of the directory at `at` to `each` in order, until
// `each` returns false. False when the directory holds more than
// kMaxIfdEntries entries or an entry before the stop lies outside the
// block. `next`, when given, receives the offset of the next directory of
// the chain (0 when the block ends before it says).
template <class Each>
bool WalkIfd(const TiffBlock& b, std::uint32_t at, Each&& each, std::uint32_t* next = nullptr) {
    if (next) *next = 0;
    std::uint16_t count;
    if (!b.U16(at, count) || count > kMaxIfdEntries) return false;
    const std::size_t entries = std::size_t(at) + 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        IfdEntry e;
        e.at = entries + 12 * std::size_t(i);
        if (!b.U16(e.at, e.tag) || !b.U16(e.at + 2, e.type) || !b.U32(e.at + 4, e.count) ||
            !b.U32(e.at + 8, e.value))
            return false;
        if (!each(e)) return true;
    }
    if (next && !b.U32(entries + 12 * std::size_t(count), *next)) *next = 0;
    return true;
}

}  // namespace formats
