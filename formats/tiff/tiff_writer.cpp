// TIFF writer: one uncompressed little-endian RGB strip behind a fixed
// 494-byte head (see README.md for the layout). The software name, which
// has no room in the head, follows the pixels.
#include <cstring>

#include "formats/io.h"
#include "formats/tiff/tiff.h"
#include "formats/tiff/tiff_internal.h"
#include "image/bitmap_header.h"

namespace formats {

namespace {

constexpr std::uint32_t kPixelsAt = 494;

// Image resources as an image editor writes them (resolution 72 dpi,
// copyright flag, print flags, transfer functions...), 278 bytes.
// clang-format off
constexpr std::uint8_t kResources[278] = {
    // 1005 ResolutionInfo, 16 bytes
    '8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16,
    0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02,
    // 1011, 7 bytes and one fill byte
    '8', 'B', 'I', 'M', 0x03, 0xF3, 0, 0, 0, 0, 0, 7,
    0, 0, 0, 0, 0, 0, 0, 0,
    // 10000, 10 bytes
    '8', 'B', 'I', 'M', 0x27, 0x10, 0, 0, 0, 0, 0, 10,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    // 1013, 72 bytes
    '8', 'B', 'I', 'M', 0x03, 0xF5, 0, 0, 0, 0, 0, 72,
    0x00, 0x2f, 0x66, 0x66, 0x00, 0x01, 0x00, 0x6c, 0x66, 0x66, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x2f, 0x66, 0x66, 0x00, 0x01, 0x00, 0xa1, 0x99, 0x9a, 0x00, 0x06, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x01, 0x00, 0x5a, 0x00, 0x00, 0x00, 0x06,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x35, 0x00, 0x00, 0x00, 0x01, 0x00, 0x2d, 0x00, 0x00,
    0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 1016, 112 bytes: four groups of 28, filled in below
    '8', 'B', 'I', 'M', 0x03, 0xF8, 0, 0, 0, 0, 0, 112,
};
// clang-format on

void Entry(std::uint8_t*& p, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
           std::uint32_t value) {
    image::PutU16(p, tag);
    image::PutU16(p + 2, type);
    image::PutU32(p + 4, count);
    image::PutU32(p + 8, value);
    p += 12;
}

}  // namespace

FileResult WriteTiff(const std::string& path, const image::ImageRecord& rec,
                     const std::string& software) {
    if (rec.Empty() || rec.width <= 0 || rec.height <= 0)
        return IOFailure(FileResult::Corrupt, "画像ﾃﾞｰﾀ変換が不可能です。");
    const std::uint32_t w = std::uint32_t(rec.width), h = std::uint32_t(rec.height);
    const std::uint64_t pixelBytes = std::uint64_t(w) * h * 3;
    // The name goes after the pixels, NUL-terminated, when it does not fit
    // into the entry itself.
    std::string name = software.substr(0, std::min<std::size_t>(software.size(), 255));
    const std::uint32_t nameCount = std::uint32_t(name.size() + 1);

    std::uint8_t head[kPixelsAt] = {};
    head[0] = 'I';
    head[1] = 'I';
    image::PutU16(head + 2, 42);
    image::PutU32(head + 4, 8);
    image::PutU16(head + 8, 15);
    std::uint8_t* e = head + 10;
    // Ascending tag order, as readers expect.
    if (name.empty()) Entry(e, 254, 4, 1, 0);
    Entry(e, 256, 3, 1, w);
    Entry(e, 257, 3, 1, h);
    Entry(e, 258, 3, 3, 194);
    Entry(e, 259, 3, 1, 1);
    Entry(e, 262, 3, 1, 2);
    Entry(e, 273, 4, 1, kPixelsAt);
    Entry(e, 277, 3, 1, 3);
    Entry(e, 278, 3, 1, h);
    Entry(e, 279, 4, 1, std::uint32_t(pixelBytes));
    Entry(e, 282, 5, 1, 200);
    Entry(e, 283, 5, 1, 208);
    Entry(e, 284, 3, 1, 1);
    Entry(e, 296, 3, 1, 2);
    if (!name.empty()) {
        std::uint8_t* v = e + 8;
        Entry(e, 305, 2, nameCount, std::uint32_t(kPixelsAt + pixelBytes));
        if (nameCount <= 4) {  // fits the entry itself
            std::memset(v, 0, 4);
            std::memcpy(v, name.c_str(), nameCount);
        }
    }
    Entry(e, 34377, 1, 278, 216);
    image::PutU32(head + 190, 0);
    for (int i = 0; i < 3; ++i) image::PutU16(head + 194 + 2 * i, 8);
    image::PutU32(head + 200, 720000);
    image::PutU32(head + 204, 10000);
    image::PutU32(head + 208, 720000);
    image::PutU32(head + 212, 10000);
    std::memcpy(head + 216, kResources, sizeof kResources);
    std::uint8_t* tf = head + 216 + 166;  // the four transfer-function groups
    for (int g = 0; g < 4; ++g, tf += 28) {
        std::memset(tf + 2, 0xFF, 22);
        tf[24] = 0x03;
        tf[25] = 0xE8;
    }

    platform::AtomicFile out;
    if (!out.Open(path)) return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    platform::File& f = out.file();
    if (!WriteBlock(f, head, 10) || !WriteBlock(f, head + 10, 14 * 12) ||
        !WriteBlock(f, head + 178, kPixelsAt - 178))
        return FileResult::DiskFull;

    // Rows top to bottom as red, green, blue, in blocks of about 1 MiB.
    const std::size_t rowBytes = std::size_t(w) * 3;
    const std::size_t rowsPerBlock = std::max<std::size_t>(1, (std::size_t(1) << 20) / rowBytes);
    tiff::Block block;
    if (!block.Alloc(rowsPerBlock * rowBytes))
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    platform::MemLockGuard<> px(rec.pixels);
    for (std::uint32_t y = 0; y < h;) {
        std::size_t n = std::min<std::size_t>(rowsPerBlock, h - y);
        std::uint8_t* d = block.data();
        for (std::size_t r = 0; r < n; ++r, ++y) {
            const std::uint8_t* s = image::RowPtr(px.get(), rec, std::int32_t(y));
            for (std::uint32_t x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        if (!WriteBlock(f, block.data(), n * rowBytes)) return FileResult::DiskFull;
    }
    if (nameCount > 4 && !WriteBlock(f, name.c_str(), nameCount)) return FileResult::DiskFull;
    if (!out.Commit()) return IOFailure(FileResult::DiskFull, kDiskFullMessage);
    return FileResult::Ok;
}

}  // namespace formats
