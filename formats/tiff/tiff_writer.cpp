// TIFF writer: one uncompressed little-endian RGB strip behind a fixed
// 494-byte head (see README.md for the layout). The software name, which
// has no room in the head, follows the pixels. Every offset is known before
// the first byte, so the file goes out front to back: a sink that cannot
// seek (standard output) takes it as a file does.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "formats/io.h"
#include "formats/metadata/tiff_metadata.h"
#include "formats/tiff/tiff.h"
#include "formats/tiff/tiff_internal.h"
#include "image/bitmap_header.h"

namespace formats {

namespace {

// The head's parts add up to this: 8 bytes of header, 2 of entry count, 15 entries of 12 bytes (10
// to 190), 4 for the next-directory field, 6 for the bit depths at 194, two rationals at 200 and
// 208, then 278 resource bytes from 216, which end at 494. Changing the number of entries shifts
// every literal offset below.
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
    // The file is little-endian, so a SHORT written through the 32-bit value field lands in its
    // first two bytes, where readers look for it: 8 becomes 8, 0, 0, 0. The caller's pointer is
    // moved on to the next entry.
    image::PutU16(p, tag);
    image::PutU16(p + 2, type);
    image::PutU32(p + 4, count);
    image::PutU32(p + 8, value);
    p += 12;
}

// One directory and the values that do not fit its entries, laid out from
// `at` (even) on; `next` is its next-IFD field.
std::vector<std::uint8_t> Directory(const std::vector<TiffTagValue>& tags, std::uint32_t at,
                                    const TiffMovedOffsets* moved = nullptr) {
    // The vector starts zeroed, so unused bytes of short values and the closing next-directory
    // field stay 0, which ends the chain. This size is always even, so with an even `at` the first
    // outlying value starts at an even file offset too.
    const std::size_t head = 2 + 12 * tags.size() + 4;
    std::vector<std::uint8_t> out(head);
    image::PutU16(out.data(), std::uint16_t(tags.size()));
    std::uint8_t* e = out.data() + 2;
    for (const TiffTagValue& t : tags) {
        image::PutU16(e, t.tag);
        image::PutU16(e + 2, t.type);
        image::PutU32(e + 4, t.count);
        if (t.bytes.size() <= 4) {
            std::memcpy(e + 8, t.bytes.data(), t.bytes.size());
        } else {
            // Values over 4 bytes are appended behind the entries, and the entry gets their
            // absolute file position. `e` is kept as an index across the insert because growing
            // the vector may move its storage and leave the pointer dangling.
            const std::size_t offset = out.size();
            image::PutU32(e + 8, std::uint32_t(at + offset));
            const std::ptrdiff_t entry = e - out.data();
            out.insert(out.end(), t.bytes.begin(), t.bytes.end());
            // Only the tag named in `moved` is handed to MoveOffsets, after copying, so the change
            // is made to the output and the caller's tag bytes stay as they were.
            if (moved && moved->tag == t.tag)
                MoveOffsets(*moved, std::uint32_t(at + offset), out.data() + offset,
                            t.bytes.size());
            // The fill byte keeps the next value at an even offset. DirectorySize counts it as
            // well.
            if (out.size() & 1) out.push_back(0);
            e = out.data() + entry;
        }
        e += 12;
    }
    return out;
}

// Must agree byte for byte with what Directory produces, since file offsets are fixed from it
// before any directory is built. Two tags, one of 2 bytes and one of 5, give 2 + 24 + 4 = 30, plus
// 5 rounded up to 6, so 36.
std::size_t DirectorySize(const std::vector<TiffTagValue>& tags) {
    std::size_t n = 2 + 12 * tags.size() + 4;
    for (const TiffTagValue& t : tags)
        if (t.bytes.size() > 4) n += (t.bytes.size() + 1) & ~std::size_t(1);
    return n;
}

// Builds a single-value tag: type 3 (SHORT) takes two bytes and keeps the low 16 bits of `value`;
// any other type is written as four bytes. Both fit inside the entry, so these tags never add
// outlying data.
TiffTagValue Number(std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    TiffTagValue v{tag, type, 1, std::vector<std::uint8_t>(type == 3 ? 2 : 4)};
    if (type == 3)
        image::PutU16(v.bytes.data(), std::uint16_t(value));
    else
        image::PutU32(v.bytes.data(), value);
    return v;
}

// Type 5 is a numerator and a denominator, 8 bytes, so it is always stored outside the entry. The
// fixed denominator keeps four decimals: 118.11 becomes 1181100 / 10000.
TiffTagValue Rational(std::uint16_t tag, double value) {
    TiffTagValue v{tag, 5, 1, std::vector<std::uint8_t>(8)};
    image::PutU32(v.bytes.data(), std::uint32_t(std::lround(value * 10000)));
    image::PutU32(v.bytes.data() + 4, 10000);
    return v;
}

// Rows top to bottom as red, green, blue, in blocks of about 1 MiB; `pad`
// adds the byte that keeps what follows the pixels at an even offset.
FileResult PutRows(Sink& out, const WriteRequest& request, RowSource& src, bool pad) {
    const std::uint32_t w = std::uint32_t(src.width()), h = std::uint32_t(src.height());
    // Width must be above zero because the block size is divided by this; WriteTiffRows turns away
    // empty pictures before coming here.
    const std::size_t rowBytes = std::size_t(w) * 3;
    // At 1000 pixels a row takes 3000 bytes, so 1 MiB holds 349 rows, cut to kMaxRows if that is
    // lower because `rows` has no more slots. A row wider than 1 MiB still goes out, one per
    // block.
    const std::size_t rowsPerBlock = std::min<std::size_t>(
        RowSource::kMaxRows, std::max<std::size_t>(1, (std::size_t(1) << 20) / rowBytes));
    tiff::Block block;
    // The extra byte is room for the pad behind a completely full last block.
    if (!block.Alloc(rowsPerBlock * rowBytes + 1)) {
        out.Abort();
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    const std::uint8_t* rows[RowSource::kMaxRows];
    for (std::uint32_t y = 0; y < h;) {
        // The first block is written without asking; after that, cancelling is possible between
        // blocks only.
        if (y > 0 && !request.KeepGoing(y, h)) return CancelWrite(out);
        const std::size_t n = std::min<std::size_t>(rowsPerBlock, h - y);
        if (!src.Rows(int(y), int(n), rows)) {
            out.Abort();
            return src.failure();
        }
        std::uint8_t* d = block.data();
        for (std::size_t r = 0; r < n; ++r) {
            const std::uint8_t* s = rows[r];
            // The source rows hold blue, green, red, so the outer two bytes are swapped on the
            // way.
            for (std::uint32_t x = 0; x < w; ++x, s += 3, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        y += std::uint32_t(n);
        std::size_t bytes = n * rowBytes;
        // `y` has already moved past this block, so equality with `h` marks the last one. The pad
        // is added once per file, not per row.
        if (y == h && pad) block.data()[bytes++] = 0;
        if (!PutBlock(out, block.data(), bytes)) return FileResult::DiskFull;
    }
    return FileResult::Ok;
}

// The file with the picture's metadata: the strip right after the header,
// then IFD0 (the picture's tags and the metadata's) and the EXIF and GPS
// directories.
FileResult WriteTiffTagged(Sink& out, const WriteRequest& request, RowSource& src,
                           const std::string& software, const image::Metadata& md) {
    // Everything is sized and built in memory before the sink is opened, because the header must
    // already hold the position of a directory that comes after the pixels.
    const std::uint32_t w = std::uint32_t(src.width()), h = std::uint32_t(src.height());
    const std::uint64_t pixelBytes = std::uint64_t(w) * h * 3;
    const TiffMetadataTags meta = TiffTagsFor(md, request.name);
    std::vector<TiffTagValue> ifd0;
    TiffTagValue bits{258, 3, 3, std::vector<std::uint8_t>(6)};
    for (int i = 0; i < 3; ++i) image::PutU16(bits.bytes.data() + 2 * i, 8);
    ifd0.push_back(Number(256, 4, w));
    ifd0.push_back(Number(257, 4, h));
    ifd0.push_back(bits);
    ifd0.push_back(Number(259, 3, 1));
    ifd0.push_back(Number(262, 3, 2));
    ifd0.push_back(Number(273, 4, 8));
    ifd0.push_back(Number(277, 3, 3));
    ifd0.push_back(Number(278, 4, h));
    ifd0.push_back(Number(279, 4, std::uint32_t(pixelBytes)));
    // Without a known resolution the file states 72 per inch, the same as the fixed head does.
    const image::Resolution r = md.resolution.Known()
                                    ? md.resolution
                                    : image::Resolution{72, 72, image::Resolution::Unit::Inch};
    ifd0.push_back(Rational(282, r.x));
    ifd0.push_back(Rational(283, r.y));
    ifd0.push_back(Number(284, 3, 1));
    ifd0.push_back(Number(296, 3,
                          r.unit == image::Resolution::Unit::Centimetre ? 3
                          : r.unit == image::Resolution::Unit::None     ? 1
                                                                        : 2));
    bool haveSoftware = false;
    // A software tag that comes with the metadata wins over the `software` argument, so tag 305
    // isn't added a second time.
    for (const TiffTagValue& t : meta.ifd0) {
        haveSoftware |= t.tag == 305;
        ifd0.push_back(t);
    }
    if (!haveSoftware && !software.empty())
        ifd0.push_back(TiffTagValue{305, 2, std::uint32_t(software.size() + 1),
                                    std::vector<std::uint8_t>(software.begin(), software.end())});
    // The count given above already includes the terminating NUL; this adds the byte itself.
    if (!haveSoftware && !software.empty()) ifd0.back().bytes.push_back(0);
    // The EXIF and GPS pointers go in as zeros. They must be present before DirectorySize runs, as
    // each adds 12 bytes to the directory whose end decides where they point.
    if (!meta.exif.empty()) ifd0.push_back(Number(34665, 4, 0));
    if (!meta.gps.empty()) ifd0.push_back(Number(34853, 4, 0));
    // TIFF wants entries in ascending tag order, and the metadata's tags were appended after the
    // picture's. Equal tags would keep the order they were added in.
    std::stable_sort(ifd0.begin(), ifd0.end(),
                     [](const TiffTagValue& a, const TiffTagValue& b) { return a.tag < b.tag; });

    // A 3 by 1 picture has 9 pixel bytes, rounded up to 10, which puts the directory at 18.
    // PutRows must write the matching pad byte, hence the odd-size test passed to it below.
    const std::uint64_t ifd0At = 8 + ((pixelBytes + 1) & ~std::uint64_t(1));
    const std::uint64_t exifAt = ifd0At + DirectorySize(ifd0);
    const std::uint64_t gpsAt = exifAt + (meta.exif.empty() ? 0 : DirectorySize(meta.exif));
    const std::uint64_t end = gpsAt + (meta.gps.empty() ? 0 : DirectorySize(meta.gps));
    // The caller's size limit sets aside a fixed room for metadata, but the real size is known
    // only here. Past 32 bits the offsets would wrap, so the write is refused with the sink still
    // unopened.
    if (end > 0xFFFFFFFFu) return IOFailure(FileResult::Corrupt, "画像ﾃﾞｰﾀ変換が不可能です。");
    // Filling in the pointers changes no sizes, so the offsets just worked out still hold.
    for (TiffTagValue& t : ifd0) {
        if (t.tag == 34665) image::PutU32(t.bytes.data(), std::uint32_t(exifAt));
        if (t.tag == 34853) image::PutU32(t.bytes.data(), std::uint32_t(gpsAt));
    }
    // The directories are joined in the order their offsets were assigned: IFD0, EXIF, GPS. An
    // empty one takes no space and has no pointer.
    std::vector<std::uint8_t> tail = Directory(ifd0, std::uint32_t(ifd0At));
    if (!meta.exif.empty()) {
        const auto d = Directory(meta.exif, std::uint32_t(exifAt), &meta.exifOffsets);
        tail.insert(tail.end(), d.begin(), d.end());
    }
    if (!meta.gps.empty()) {
        const auto d = Directory(meta.gps, std::uint32_t(gpsAt));
        tail.insert(tail.end(), d.begin(), d.end());
    }

    std::uint8_t head[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
    image::PutU32(head + 4, std::uint32_t(ifd0At));
    if (!OpenSink(out)) return FileResult::CannotOpen;
    if (!PutBlock(out, head, sizeof head)) return FileResult::DiskFull;
    if (const FileResult r = PutRows(out, request, src, (pixelBytes & 1) != 0); r != FileResult::Ok)
        return r;
    if (!PutBlock(out, tail.data(), tail.size())) return FileResult::DiskFull;
    // Reached only once header, pixels and directories have all been written; the earlier failures
    // return without committing.
    return CommitSink(out);
}

}  // namespace

FileResult WriteTiff(const std::string& path, const image::ImageRecord& rec,
                     const std::string& software, const image::Metadata* md) {
    // Wraps the path in a file sink and passes the metadata along as a borrowed pointer in the
    // options, so `md` must live until the call returns. Null selects the fixed-head layout.
    FileSink out(path);
    WriteOptions options;
    options.metadata = md;
    return WriteTiff(out, WriteRequestFor(path, options), rec, software);
}

FileResult WriteTiff(Sink& out, const WriteRequest& request, const image::ImageRecord& rec) {
    return WriteTiff(out, request, rec, kTiffSoftware);
}

FileResult WriteTiff(Sink& out, const WriteRequest& request, const image::ImageRecord& rec,
                     const std::string& software) {
    if (rec.Empty() || rec.width <= 0 || rec.height <= 0)
        return IOFailure(FileResult::Corrupt, "画像ﾃﾞｰﾀ変換が不可能です。");
    RecordRows rows(rec);
    return WriteTiffRows(out, request, rows, software);
}

FileResult WriteTiffRows(Sink& out, const WriteRequest& request, RowSource& src) {
    return WriteTiffRows(out, request, src, kTiffSoftware);
}

FileResult WriteTiffRows(Sink& out, const WriteRequest& request, RowSource& src,
                         const std::string& software) {
    if (src.width() <= 0 || src.height() <= 0)
        return IOFailure(FileResult::Corrupt, "画像ﾃﾞｰﾀ変換が不可能です。");
    // One strip at 32-bit offsets, the directory and metadata after it:
    // room is kept for the largest metadata a photo carries.
    constexpr std::uint64_t kTagRoom = std::uint64_t(64) << 20;
    // Computed in 64 bits, where even the largest two int dimensions times 3 do not overflow. It
    // also makes the later casts of the pixel size to 32 bits lossless.
    if (std::uint64_t(src.width()) * std::uint64_t(src.height()) * 3 + kPixelsAt + kTagRoom >
        kMaxFileBytes32)
        return TooLargeForFormat(request.name, "TIFF");
    const image::Metadata* md = request.options.metadata;
    // Missing and empty metadata are treated alike and get the fixed 494-byte head; anything else
    // moves the directory behind the pixels.
    if (md && !md->Empty()) return WriteTiffTagged(out, request, src, software, *md);
    const std::uint32_t w = std::uint32_t(src.width()), h = std::uint32_t(src.height());
    const std::uint64_t pixelBytes = std::uint64_t(w) * h * 3;
    // The name goes after the pixels, NUL-terminated, when it does not fit
    // into the entry itself.
    std::string name = software.substr(0, std::min<std::size_t>(software.size(), 255));
    // Counts the terminating NUL, so it runs from 1 for an empty name to 256 for one cut at 255
    // characters.
    const std::uint32_t nameCount = std::uint32_t(name.size() + 1);

    std::uint8_t head[kPixelsAt] = {};
    head[0] = 'I';
    head[1] = 'I';
    image::PutU16(head + 2, 42);
    image::PutU32(head + 4, 8);
    // The count stays 15 in either case: an empty name gets tag 254 at the front, any other gets
    // tag 305 near the end. That is what lets the offsets after the entries be constants.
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
        // Taken before Entry moves `e` on, so it still points at the value field of the software
        // entry.
        std::uint8_t* v = e + 8;
        Entry(e, 305, 2, nameCount, std::uint32_t(kPixelsAt + pixelBytes));
        // A name of up to three characters fits with its NUL, and overwrites the offset Entry has
        // just stored. Longer names keep the offset, directly behind the last pixel.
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
    // 166 is the length of the resources before the groups' data: 28 + 20 + 22 + 84 bytes for the
    // first four, plus the 12-byte header of the last one. The four groups of 28 then end exactly
    // at 278.
    std::uint8_t* tf = head + 216 + 166;  // the four transfer-function groups
    for (int g = 0; g < 4; ++g, tf += 28) {
        // The table is zero here, so bytes 0, 1, 26 and 27 of each group stay 0.
        std::memset(tf + 2, 0xFF, 22);
        tf[24] = 0x03;
        tf[25] = 0xE8;
    }

    if (!OpenSink(out)) return FileResult::CannotOpen;
    // Three adjoining pieces of 10, 168 and 316 bytes make up the 494 of the head; the third
    // begins with the fifteenth entry.
    if (!PutBlock(out, head, 10) || !PutBlock(out, head + 10, 14 * 12) ||
        !PutBlock(out, head + 178, kPixelsAt - 178))
        return FileResult::DiskFull;

    if (const FileResult r = PutRows(out, request, src, false); r != FileResult::Ok) return r;
    // The same limit of 4 as in the entry above: a short name is already in the head and must not
    // be written again. PutRows is told not to pad, so the name lands exactly at the offset its
    // entry gives.
    if (nameCount > 4 && !PutBlock(out, name.c_str(), nameCount)) return FileResult::DiskFull;
    return CommitSink(out);
}

}  // namespace formats
