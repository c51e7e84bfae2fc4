/*
 * Checks the structure of an EXIF block laid out as TIFF and reads the resolution from its first
 * directory. ExifBlockSound opens the block and lets Walk descend from IFD0 through the EXIF, GPS
 * and interoperability pointers, with one list of visited offsets shared by the whole descent.
 * ExifResolution looks at IFD0 alone and does not run that check, so it tests the result of each
 * read before it uses the value.
 */
#include "formats/metadata/exif_check.h"

#include <array>
#include <vector>

#include "formats/ifd_walk.h"

namespace formats {

namespace {

constexpr std::uint16_t kExifIfdTag = 0x8769;
constexpr std::uint16_t kGpsIfdTag = 0x8825;
constexpr std::uint16_t kInteropIfdTag = 0xA005;
constexpr std::uint16_t kXResolution = 282;
constexpr std::uint16_t kYResolution = 283;
constexpr std::uint16_t kResolutionUnit = 296;
// Five directories in all; more is garbage made to burn time.
constexpr int kMaxDirectories = 16;

// Bytes of one value of each TIFF type (1 BYTE … 13 IFD); 0: unknown.
constexpr std::array<std::uint8_t, 14> kTypeBytes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

struct Walk {
    const TiffBlock& b;
    std::vector<std::uint32_t> seen;

    // Calls itself for sub-directories with followNext false, so only the top call moves on to a
    // next directory, and a third one in that chain is refused.
    bool Directory(std::uint32_t at, bool followNext) {
        for (int chain = 0; at != 0; ++chain) {
            if (chain > 1 || int(seen.size()) >= kMaxDirectories) return false;
            for (std::uint32_t s : seen)
                if (s == at) return false;
            seen.push_back(at);
            std::uint32_t next = 0;
            bool sound = true;
            // IFD0 leads to IFD1 (the thumbnail's); the other directories
            // end their chain. A missing next field closes the chain.
            const bool read = WalkIfd(
                b, at,
                [&](const IfdEntry& e) {
                    const std::uint64_t bytes = e.type < kTypeBytes.size()
                                                    ? std::uint64_t(kTypeBytes[e.type]) * e.count
                                                    : 0;
                    // Values of up to 4 bytes sit in the entry itself; longer ones lie at offset
                    // e.value. Testing e.value > b.n first keeps the subtraction from wrapping:
                    // with n = 100, 8 bytes at 96 fail because only 4 remain.
                    if (bytes > 4 && (e.value > b.n || b.n - e.value < bytes)) sound = false;
                    if (sound &&
                        (e.tag == kExifIfdTag || e.tag == kGpsIfdTag || e.tag == kInteropIfdTag)) {
                        if (e.count != 1 || (e.type != 4 && e.type != 13) || e.value == 0 ||
                            !Directory(e.value, false))
                            sound = false;
                    }
                    return sound;
                },
                &next);
            if (!read || !sound) return false;
            if (!followNext) break;
            at = next;
        }
        return true;
    }
};

}  // namespace

bool ExifBlockSound(const std::uint8_t* tiff, std::size_t size) {
    TiffBlock b;
    std::uint32_t ifd0;
    // An IFD0 offset of 0 must fail here, since Directory's loop would not run and would report
    // success with nothing checked.
    if (!OpenTiffBlock(tiff, size, b, ifd0) || ifd0 == 0) return false;
    Walk w{b, {}};
    return w.Directory(ifd0, true);
}

bool ExifResolution(const std::uint8_t* tiff, std::size_t size, image::Resolution& out) {
    TiffBlock b;
    std::uint32_t ifd0;
    if (!OpenTiffBlock(tiff, size, b, ifd0)) return false;
    double x = 0, y = 0;
    int unit = 2;  // the default of the tag: inches
    const bool read = WalkIfd(b, ifd0, [&](const IfdEntry& e) {
        std::uint16_t shortValue;
        std::uint32_t num, den;
        if ((e.tag == kXResolution || e.tag == kYResolution) && e.type == 5 && e.count == 1) {
            // A rational is a numerator and, 4 bytes on, a denominator: 300 and 1 give 300. A zero
            // denominator leaves the axis at 0, which is refused below.
            if (b.U32(e.value, num) && b.U32(std::size_t(e.value) + 4, den) && den != 0)
                (e.tag == kXResolution ? x : y) = double(num) / double(den);
        } else if (e.tag == kResolutionUnit && e.type == 3 && e.count == 1 &&
                   b.U16(e.at + 8, shortValue)) {
            unit = shortValue;
        }
        return true;
    });
    if (!read) return false;
    // A missing axis is still 0 and fails here; `out` is written only after this test.
    if (!(x > 0 && y > 0) || x > 1e6 || y > 1e6) return false;
    out.x = x;
    out.y = y;
    out.unit = unit == 3   ? image::Resolution::Unit::Centimetre
               : unit == 1 ? image::Resolution::Unit::None
                           : image::Resolution::Unit::Inch;
    return true;
}

}  // namespace formats
