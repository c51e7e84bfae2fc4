#include "formats/metadata/exif_check.h"

#include <array>
#include <vector>

namespace formats {

namespace {

constexpr std::uint16_t kExifIfdTag = 0x8769;
constexpr std::uint16_t kGpsIfdTag = 0x8825;
constexpr std::uint16_t kInteropIfdTag = 0xA005;
constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kResolutionUnit = 296;
// A camera's directories hold a few dozen entries each and there are five
// of them; more is garbage made to burn time.
constexpr std::uint32_t kMaxEntries = 1024;
constexpr int kMaxDirectories = 16;

// Bytes of one value of each TIFF type (1 BYTE … 13 IFD); 0: unknown.
constexpr std::array<std::uint8_t, 14> kTypeBytes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

struct Block {
    const std::uint8_t* p;
    std::size_t n;
    bool big;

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

bool OpenBlock(const std::uint8_t* tiff, std::size_t size, Block& b, std::uint32_t& ifd0) {
    if (!tiff || size < 8) return false;
    b = Block{tiff, size, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        b.big = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return false;
    std::uint16_t magic;
    return b.U16(2, magic) && magic == 42 && b.U32(4, ifd0);
}

struct Walk {
    const Block& b;
    std::vector<std::uint32_t> seen;

    bool Directory(std::uint32_t at, bool followNext) {
        for (int chain = 0; at != 0; ++chain) {
            if (chain > 1 || int(seen.size()) >= kMaxDirectories) return false;
            for (std::uint32_t s : seen)
                if (s == at) return false;
            seen.push_back(at);
            std::uint16_t count;
            if (!b.U16(at, count) || count > kMaxEntries) return false;
            const std::size_t entries = std::size_t(at) + 2;
            if (b.n - entries < std::size_t(count) * 12) return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::size_t e = entries + 12 * std::size_t(i);
                std::uint16_t tag, type;
                std::uint32_t n, value;
                if (!b.U16(e, tag) || !b.U16(e + 2, type) || !b.U32(e + 4, n) ||
                    !b.U32(e + 8, value))
                    return false;
                const std::uint64_t bytes =
                    type < kTypeBytes.size() ? std::uint64_t(kTypeBytes[type]) * n : 0;
                if (bytes > 4 && (value > b.n || b.n - value < bytes)) return false;
                if (tag == kExifIfdTag || tag == kGpsIfdTag || tag == kInteropIfdTag) {
                    if (n != 1 || (type != 4 && type != 13) || value == 0) return false;
                    if (!Directory(value, false)) return false;
                }
            }
            std::uint32_t next = 0;
            // IFD0 leads to IFD1 (the thumbnail's); the other directories
            // end their chain. A missing next field closes the chain.
            if (!b.U32(entries + 12 * std::size_t(count), next)) next = 0;
            if (!followNext) break;
            at = next;
        }
        return true;
    }
};

}  // namespace

bool ExifBlockSound(const std::uint8_t* tiff, std::size_t size) {
    Block b;
    std::uint32_t ifd0;
    if (!OpenBlock(tiff, size, b, ifd0) || ifd0 == 0) return false;
    Walk w{b, {}};
    return w.Directory(ifd0, true);
}

bool ExifResolution(const std::uint8_t* tiff, std::size_t size, image::Resolution& out) {
    Block b;
    std::uint32_t ifd0;
    std::uint16_t count;
    if (!OpenBlock(tiff, size, b, ifd0) || !b.U16(ifd0, count) || count > kMaxEntries) return false;
    double x = 0, y = 0;
    int unit = 2;  // the default of the tag: inches
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = std::size_t(ifd0) + 2 + 12 * std::size_t(i);
        std::uint16_t tag, type, shortValue;
        std::uint32_t n, value, num, den;
        if (!b.U16(e, tag) || !b.U16(e + 2, type) || !b.U32(e + 4, n) || !b.U32(e + 8, value))
            return false;
        if ((tag == kXResolution || tag == kYResolution) && type == 5 && n == 1) {
            if (!b.U32(value, num) || !b.U32(std::size_t(value) + 4, den) || den == 0) continue;
            (tag == kXResolution ? x : y) = double(num) / double(den);
        } else if (tag == kResolutionUnit && type == 3 && n == 1 && b.U16(e + 8, shortValue)) {
            unit = shortValue;
        }
    }
    if (!(x > 0 && y > 0) || x > 1e6 || y > 1e6) return false;
    out.x = x;
    out.y = y;
    out.unit = unit == 3   ? image::Resolution::Unit::Centimetre
               : unit == 1 ? image::Resolution::Unit::None
                           : image::Resolution::Unit::Inch;
    return true;
}

}  // namespace formats
