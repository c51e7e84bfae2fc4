// BMP files.
//
// Reader: 4- and 8-bit palettes (plain, RLE8, RLE4), 16-bit (5-5-5 or bit
// fields), 24-bit with or without row fill, 32-bit (plain or bit fields);
// 40-byte, 12-byte (OS/2 core) and longer (OS/2 2, V4, V5) information
// headers; bottom-up and top-down rows; a height of 0 taken from the image
// size. Everything is read through one bounded cursor; nothing that a file
// says can move a write outside the pixel buffer.
//
// Writers: 24-bit (the exact layout older versions wrote, including the two
// trailing bytes after filled rows) and an 8-bit writer with at most 254
// colours for the wallpaper. Both write into a sink, committed after the
// last byte, so a failed write leaves the earlier file where it was.
#include "formats/bmp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "formats/codec_support.h"
#include "formats/io.h"
#include "formats/quantize.h"
#include "formats/read_limits.h"
#include "formats/subsample.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

using image::GetU16;
using image::GetU32;
using image::ImageRecord;
using image::PutU16;
using image::PutU32;
using platform::File;
using platform::MemAlloc;
using platform::MemFree;
using platform::MemHandle;
using platform::MemLockGuard;
using platform::MemSize;

namespace {

constexpr const char* kNotBitmap = "このﾌｧｲﾙはﾋﾞｯﾄﾏｯﾌﾟではありません。";
constexpr const char* kCompressed = "このﾌｧｲﾙは圧縮ﾌｧｲﾙです\n圧縮ﾋﾞｯﾄﾏｯﾌﾟには対応しておりません。";
constexpr const char* kNotSupported = "この形式はサポートしていません。";
constexpr const char* kBadBitCount = "画素のﾋﾞｯﾄｶｳﾝﾄの値が不正です\nﾌｧｲﾙを展開できません。";

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kBlockSize = 65536;

// Sequential reader over an open file, in blocks of kBlockSize. Reads past
// the end return short; nothing else can happen.
class Cursor {
  public:
    Cursor(Source& f, std::uint8_t* block, std::size_t cap) : f_(f), buf_(block), cap_(cap) {}

    int Byte() {
        if (pos_ == end_ && !Fill()) return -1;
        return buf_[pos_++];
    }

    // Copies up to n bytes into dst; returns how many there were.
    std::size_t Read(std::uint8_t* dst, std::size_t n) {
        std::size_t done = std::min(n, end_ - pos_);
        std::memcpy(dst, buf_ + pos_, done);
        pos_ += done;
        if (done == n || eof_) return done;
        // Large reads skip the block: pixel rows go straight to their place.
        if (n - done >= cap_ / 4) {
            std::size_t got = f_.Read(dst + done, n - done);
            if (got < n - done) eof_ = true;
            return done + got;
        }
        if (!Fill()) return done;
        std::size_t more = std::min(n - done, end_ - pos_);
        std::memcpy(dst + done, buf_ + pos_, more);
        pos_ += more;
        return done + more;
    }

    void Skip(std::size_t n) {
        std::size_t inBuf = std::min(n, end_ - pos_);
        pos_ += inBuf;
        n -= inBuf;
        if (n > 0 && !eof_) {
            // Past the end is fine: the next read simply finds nothing.
            if (f_.Seek(std::int64_t(n), SEEK_CUR) < 0) eof_ = true;
        }
    }

  private:
    bool Fill() {
        if (eof_) return false;
        pos_ = 0;
        end_ = f_.Read(buf_, cap_);
        if (end_ < cap_) eof_ = true;
        return end_ > 0;
    }

    Source& f_;
    std::uint8_t* buf_;
    std::size_t cap_;
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
};

// One colour channel of a 16- or 32-bit pixel: where its bits are and how to
// widen them to 8 bits (by repeating the bit pattern, so full scale stays
// full scale).
struct Channel {
    int shift = 0;
    int bits = 0;
    std::uint32_t mask = 0;        // after shifting
    std::uint8_t widen[256] = {};  // for bits <= 8

    explicit Channel(std::uint32_t fieldMask = 0) {
        if (fieldMask == 0) return;
        shift = std::countr_zero(fieldMask);
        std::uint32_t m = fieldMask >> shift;
        bits = 32 - std::countl_zero(m);  // holes in the mask count as bits
        mask = m;
        if (bits <= 8) {
            for (std::uint32_t v = 0; v <= m && v < 256; ++v) {
                int out = 0;
                for (int pos = 8 - bits;; pos -= bits) {
                    out |= pos >= 0 ? int(v << pos) : int(v >> -pos);
                    if (pos <= 0) break;
                }
                widen[v] = std::uint8_t(out);
            }
        }
    }
    std::uint8_t Get(std::uint32_t px) const {
        std::uint32_t v = (px >> shift) & mask;
        if (bits <= 8) return widen[v];
        return std::uint8_t(v >> (bits - 8));
    }
};

struct Masks {
    std::uint32_t r, g, b;
};

// What the headers say, in one shape for every header variant.
struct BmpInfo {
    std::uint32_t offBits = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // picture rows, positive
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
    std::int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
    std::int64_t tableOffset = 0;
    int entrySize = 4;
    bool core = false;
    bool fileMasks = false;
    Masks masks{};
};

enum class HeaderResult { Ok, NotBitmap };

// How the bytes begin: with the 14-byte file header of a BMP file, or with
// the info header itself (a packed DIB, as the clipboard carries it, whose
// colour table and pixel rows follow the header without a gap).
enum class Layout { File, PackedDib };

// Where a packed DIB's pixel rows begin: after the header, the bit-field
// masks a 40-byte header leaves outside itself, and the colour table.
std::uint32_t PackedPixelOffset(const BmpInfo& info, std::int64_t headerSize) {
    std::uint64_t at = std::uint64_t(headerSize);
    if (info.compression == 3 && headerSize < 52) at += 12;
    // A core header has no count: its table is as long as the depth allows.
    std::uint64_t entries = info.core ? 0 : info.clrUsed;
    if (info.bits <= 8 && entries == 0) entries = std::uint64_t(1) << info.bits;
    at += entries * std::uint64_t(info.entrySize);
    // Beyond any block: the reader then refuses it as it refuses a file
    // whose pixels lie past its end.
    return std::uint32_t(std::min<std::uint64_t>(at, 0xFFFFFFFFu));
}

HeaderResult ParseHeaders(Source& f, std::int64_t fileSize, BmpInfo& info,
                          Layout layout = Layout::File) {
    const std::int64_t base = layout == Layout::File ? std::int64_t(kFileHeaderSize) : 0;
    if (layout == Layout::File) {
        std::uint8_t fh[kFileHeaderSize] = {};
        if (f.Read(fh, sizeof fh) < 2 || fh[0] != 'B' || fh[1] != 'M')
            return HeaderResult::NotBitmap;
        info.offBits = GetU32(fh + 10);
    }

    // Up to a V5 header; whatever the file does not hold reads as zero.
    std::uint8_t ih[124] = {};
    f.Read(ih, 4);
    std::uint32_t biSize = GetU32(ih);
    if (biSize == 12) {
        f.Read(ih + 4, 8);
        info.core = true;
        info.width = GetU16(ih + 4);
        info.height = GetU16(ih + 6);
        info.bits = GetU16(ih + 10);
        info.entrySize = 3;
        info.tableOffset = base + 12;
        if (layout == Layout::PackedDib) info.offBits = PackedPixelOffset(info, 12);
        return HeaderResult::Ok;
    }
    // Sizes no header has are read as the common 40-byte header.
    std::int64_t headerSize = biSize < 16 ? std::int64_t(kInfoHeaderSize) : std::int64_t(biSize);
    f.Read(ih + 4, std::size_t(std::min<std::int64_t>(headerSize, sizeof ih)) - 4);
    info.width = std::int32_t(GetU32(ih + 4));
    std::int32_t h = std::int32_t(GetU32(ih + 8));
    info.topDown = h < 0;
    info.height = h < 0 ? -std::int64_t(h) : std::int64_t(h);
    info.bits = GetU16(ih + 14);
    info.compression = GetU32(ih + 16);
    info.sizeImage = GetU32(ih + 20);
    info.clrUsed = GetU32(ih + 32);
    info.xPelsPerMeter = std::int32_t(GetU32(ih + 24));
    info.yPelsPerMeter = std::int32_t(GetU32(ih + 28));
    info.tableOffset = base + headerSize;
    if (layout == Layout::PackedDib) info.offBits = PackedPixelOffset(info, headerSize);
    if (info.compression == 3) {
        if (headerSize >= 52) {
            info.masks = {GetU32(ih + 40), GetU32(ih + 44), GetU32(ih + 48)};
            info.fileMasks = true;
        } else if (std::int64_t(info.offBits) >= info.tableOffset + 12 &&
                   info.tableOffset + 12 <= fileSize) {
            // The three masks follow a 40-byte header, when the file left room
            // for them (some writers mark bit fields and store none).
            std::uint8_t m[12];
            if (f.Seek(info.tableOffset) == info.tableOffset && f.Read(m, 12) == 12) {
                info.masks = {GetU32(m), GetU32(m + 4), GetU32(m + 8)};
                info.fileMasks = true;
            }
        }
    }
    return HeaderResult::Ok;
}

// The 256-entry colour lookup, blue/green/red. Indices past the file's
// table read as black.
void ReadColourTable(Source& f, std::int64_t fileSize, const BmpInfo& info,
                     std::uint8_t (&lut)[256][3]) {
    std::memset(lut, 0, sizeof lut);
    int entries = info.bits == 4 ? 16 : 256;
    int count = entries;
    if (info.core) {
        // No count in a core header: the table fills the room before the pixels.
        std::int64_t room = std::int64_t(info.offBits) - info.tableOffset;
        if (room >= 0) count = int(std::min<std::int64_t>(entries, room / info.entrySize));
    } else if (info.clrUsed > 0 && info.clrUsed < std::uint32_t(entries)) {
        count = int(info.clrUsed);
    }
    if (info.tableOffset >= fileSize || f.Seek(info.tableOffset) != info.tableOffset) return;
    std::uint8_t raw[256 * 4] = {};
    std::size_t got = f.Read(raw, std::size_t(count) * info.entrySize);
    int n = int(got / info.entrySize);
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* e = raw + i * info.entrySize;
        lut[i][0] = e[0];
        lut[i][1] = e[1];
        lut[i][2] = e[2];
    }
}

// Run-length data (RLE8 when eightBit, else RLE4). Pixels that would fall
// outside the picture's rows or the buffer's columns are dropped. False when
// the file ends before the end-of-picture code or the last row.
bool DecodeRle(Cursor& in, bool eightBit, const ImageRecord& rec, std::uint8_t* pixels,
               bool topDown, const std::uint8_t (&lut)[256][3]) {
    const std::int64_t bw = rec.bufWidth;
    const std::size_t rowBytes = std::size_t(rec.bufWidth) * 3;
    std::int64_t row = 0, col = 0;
    auto rowPtr = [&](std::int64_t r) {
        std::int64_t mem = topDown ? rec.bufHeight - 1 - r : rec.bufHeight - rec.height + r;
        return pixels + std::size_t(mem) * rowBytes;
    };
    auto put = [&](int index) {
        if (col < bw) std::memcpy(rowPtr(row) + 3 * col, lut[index], 3);
        ++col;
    };
    while (row < rec.height) {
        int count = in.Byte();
        int value = in.Byte();
        if (count < 0 || value < 0) return false;
        if (count > 0) {
            if (col >= bw) continue;  // nothing of this run can land
            if (eightBit) {
                for (int i = 0; i < count && col < bw; ++i) put(value);
            } else {
                int hi = value >> 4, lo = value & 15;
                for (int i = 0; i < count && col < bw; ++i) put(i & 1 ? lo : hi);
            }
            continue;
        }
        switch (value) {
            case 0:
                ++row;
                col = 0;
                break;
            case 1:
                return true;
            case 2: {
                int dx = in.Byte(), dy = in.Byte();
                if (dx < 0 || dy < 0) return false;
                col = std::min(col + dx, bw);
                row += dy;
                break;
            }
            default: {
                int n = value;
                if (eightBit) {
                    for (int i = 0; i < n; ++i) {
                        int b = in.Byte();
                        if (b < 0) return false;
                        put(b);
                    }
                    if (n & 1) in.Byte();
                } else {
                    int bytes = (n + 1) / 2;
                    for (int i = 0; i < bytes; ++i) {
                        int b = in.Byte();
                        if (b < 0) return false;
                        put(b >> 4);
                        if (2 * i + 1 < n) put(b & 15);
                    }
                    if (bytes & 1) in.Byte();
                }
                col = std::min(col, bw);
                break;
            }
        }
    }
    return true;
}

// Frees the work blocks of one read, whatever way it ends.
struct WorkBlocks {
    MemHandle block = nullptr;
    MemHandle row = nullptr;
    ~WorkBlocks() {
        MemFree(block);
        MemFree(row);
    }
};

FileResult Refuse(ImageRecord& rec, FileResult code, const std::string& message) {
    image::ClearImage(rec);
    return IOFailure(code, message);
}

// Every step-th row and column of a plain 24-bit picture, from the top-left
// pixel, into a record of the rounded-up counts (no backup). Rows are read
// in file order, so a file cut short leaves black what it does not hold, as
// the whole read does.
FileResult ReadSubsampled(Source& f, const BmpInfo& info, ImageRecord& rec, std::int64_t width,
                          std::int64_t height, std::int64_t rowLen, std::int64_t step,
                          ReadReport* report) {
    const std::int64_t outW = (width + step - 1) / step, outH = (height + step - 1) / step;
    if (image::AllocateImage(rec, std::int32_t(outW), std::int32_t(outH), false) !=
        image::AllocResult::Ok)
        return Refuse(rec, FileResult::OutOfMemory, kNoMemoryMessage);
    const std::size_t need = std::size_t(width) * 3;
    WorkBlocks work;
    work.row = MemAlloc(need);
    if (!work.row || MemSize(work.row) < need)
        return Refuse(rec, FileResult::OutOfMemory, kNoMemoryMessage);
    MemLockGuard<> rowBuf(work.row);
    MemLockGuard<> px(rec.pixels);
    ReadMessages messages(report);
    const std::size_t rowBytes = std::size_t(rec.bufWidth) * 3;
    for (std::int64_t i = 0; i < outH; ++i) {
        // i-th kept row in file order; j its place from the picture's top.
        const std::int64_t j = info.topDown ? i : outH - 1 - i;
        const std::int64_t fileRow = info.topDown ? j * step : height - 1 - j * step;
        const std::int64_t at = std::int64_t(info.offBits) + fileRow * rowLen;
        std::size_t got = 0;
        if (f.Seek(at) == at) got = f.Read(rowBuf.get(), need);
        std::uint8_t* dst = px.get() + std::size_t(rec.bufHeight - 1 - j) * rowBytes;
        const std::uint8_t* src = rowBuf.get();
        const std::int64_t pixels =
            std::min<std::int64_t>(outW, (std::int64_t(got / 3) + step - 1) / step);
        for (std::int64_t x = 0; x < pixels; ++x) std::memcpy(dst + 3 * x, src + 3 * x * step, 3);
        if (got < need) {
            messages.CutShort();
            break;
        }
    }
    return FileResult::Ok;
}

}  // namespace

namespace {

// What the headers and the file's size say about the rows: everything the
// reads below need, worked out before any pixel block exists.
struct BmpPlan {
    BmpInfo info;
    std::int64_t width = 0, height = 0;
    bool trueColour = false;
    bool runLength = false;
    int bytesPerPixel = 0;     // 0 for 4-bit
    std::int64_t nominal = 0;  // bytes of a row's pixels
    std::int64_t rowLen = 0;   // bytes from one row to the next in the file
    std::uint8_t lut[256][3] = {};
};

// Reads the headers and the colour table and checks the declared picture;
// Ok, or the refusal (shown, the record cleared).
FileResult PlanBmp(Source& f, const ReadRequest& request, ImageRecord& rec, BmpPlan& plan,
                   Layout layout) {
    if (f.Failed()) return Refuse(rec, FileResult::CannotOpen, kCannotOpenMessage);
    const std::int64_t fileSize = f.Size();

    BmpInfo& info = plan.info;
    if (ParseHeaders(f, fileSize, info, layout) != HeaderResult::Ok)
        return Refuse(rec, FileResult::Unsupported, kNotBitmap);
    const bool trueColour = info.bits == 16 || info.bits == 24 || info.bits == 32;
    // Bit fields are converted for the depths that carry them; anything else
    // marked so is not a file we can read.
    if (info.compression == 3 && !(info.bits == 16 || info.bits == 32))
        return Refuse(rec, FileResult::Unsupported, kCompressed);
    if (info.bits < 4) return Refuse(rec, FileResult::Unsupported, kNotSupported);
    if (info.bits != 4 && info.bits != 8 && !trueColour)
        return Refuse(rec, FileResult::Corrupt, kBadBitCount);

    const int bytesPerPixel = info.bits / 8;  // 0 for 4-bit
    if (info.height == 0 && info.width > 0) {
        std::int64_t size = info.sizeImage;
        if (trueColour)
            info.height = size / bytesPerPixel / info.width;
        else if (info.bits == 4)
            info.height = size * 2 / info.width;
        else
            info.height = size / info.width;
    }
    // Both show the memory message, as they always have.
    if (info.width <= 0 || info.height <= 0)
        return Refuse(rec, FileResult::Corrupt, kNoMemoryMessage);
    if (info.width > image::kMaxDimension || info.height > image::kMaxDimension)
        return Refuse(rec, FileResult::OutOfMemory, kNoMemoryMessage);
    if (request.limits.Refuses(info.width, info.height))
        return Refuse(rec, FileResult::OutOfMemory,
                      TooLargeText(request.name, info.width, info.height));
    const std::int64_t width = info.width, height = info.height;

    if (!trueColour) ReadColourTable(f, fileSize, info, plan.lut);

    // Pixel data runs from bfOffBits to the end of the file.
    const std::int64_t dataSize = fileSize - std::int64_t(info.offBits);
    // The file ends before its pixels begin (cut inside the colour table):
    // none of the picture is there.
    if (dataSize < 0) return Refuse(rec, FileResult::CutShort, kTooShortMessage);

    std::int64_t nominal = info.bits == 4 ? (width + 1) / 2 : width * std::max(bytesPerPixel, 1);
    std::int64_t rowLen = nominal;
    if (nominal % 4 != 0) {
        const std::int64_t filled = (nominal + 3) & ~std::int64_t(3);
        if (dataSize == nominal * height)
            rowLen = nominal;  // rows without fill bytes
        else if (dataSize < filled * height)
            rowLen = filled;  // a truncated file: its rows are still the usual ones
        else if (!trueColour)
            rowLen = dataSize / height;
        else
            rowLen = filled;
    }

    const bool runLength = !trueColour && (info.compression == 1 || info.compression == 2);
    // Uncompressed rows need at least one row of data; runs of 255 pixels
    // in two bytes are the best RLE can do.
    const std::int64_t least =
        runLength ? LeastRunLengthBytes(width * height, 255, 2) : std::min(nominal, rowLen);
    if (RefuseTooShort(width, height, dataSize, least)) {
        image::ClearImage(rec);
        return FileResult::CutShort;
    }
    plan.width = width;
    plan.height = height;
    plan.trueColour = trueColour;
    plan.runLength = runLength;
    plan.bytesPerPixel = bytesPerPixel;
    plan.nominal = nominal;
    plan.rowLen = rowLen;
    return FileResult::Ok;
}

// One file row of `got` bytes into record pixels, by depth. 24-bit rows
// are read into place and need none.
void PaletteRow8(const std::uint8_t* src, std::size_t got, std::uint8_t* dst,
                 const std::uint8_t (&lut)[256][3]) {
    for (std::size_t x = 0; x < got; ++x) std::memcpy(dst + 3 * x, lut[src[x]], 3);
}
void PaletteRow4(const std::uint8_t* src, std::size_t got, std::size_t bufWidth, std::uint8_t* dst,
                 const std::uint8_t (&lut)[256][3]) {
    const std::size_t n = std::min<std::size_t>(got * 2, bufWidth);
    for (std::size_t x = 0; x < n; ++x) {
        int idx = x & 1 ? src[x / 2] & 15 : src[x / 2] >> 4;
        std::memcpy(dst + 3 * x, lut[idx], 3);
    }
}
struct FieldChannels {
    Channel r, g, b;
    bool plain32 = false;  // 32-bit blue, green, red, unused: copied as they are
};
FieldChannels ChannelsFor(const BmpInfo& info) {
    const Masks masks = info.fileMasks    ? info.masks
                        : info.bits == 16 ? Masks{0x7C00, 0x03E0, 0x001F}
                                          : Masks{0xFF0000, 0x00FF00, 0x0000FF};
    FieldChannels c;
    c.plain32 = info.bits == 32 && masks.r == 0xFF0000 && masks.g == 0xFF00 && masks.b == 0xFF;
    // Channels wider than 16 bits would read past a 16-bit pixel.
    const std::uint32_t keep = info.bits == 16 ? 0xFFFF : 0xFFFFFFFF;
    c.r = Channel(masks.r & keep);
    c.g = Channel(masks.g & keep);
    c.b = Channel(masks.b & keep);
    return c;
}
void FieldRow16(const std::uint8_t* src, std::size_t got, std::uint8_t* dst,
                const FieldChannels& c) {
    for (std::size_t x = 0; x < got / 2; ++x) {
        std::uint32_t v = GetU16(src + 2 * x);
        dst[3 * x] = c.b.Get(v);
        dst[3 * x + 1] = c.g.Get(v);
        dst[3 * x + 2] = c.r.Get(v);
    }
}
void FieldRow32(const std::uint8_t* src, std::size_t got, std::uint8_t* dst,
                const FieldChannels& c) {
    if (c.plain32) {
        for (std::size_t x = 0; x < got / 4; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
        return;
    }
    for (std::size_t x = 0; x < got / 4; ++x) {
        std::uint32_t v = GetU32(src + 4 * x);
        dst[3 * x] = c.b.Get(v);
        dst[3 * x + 1] = c.g.Get(v);
        dst[3 * x + 2] = c.r.Get(v);
    }
}

// How often between rows the caller's progress is asked.
constexpr std::int64_t kProgressRows = 64;

// The whole picture, after its plan: the record and the work blocks, then
// the rows in file order. A file that ends before its picture does shows
// what it holds (the rest stays black) and says so once.
// The palette the record keeps: 4- and 8-bit pictures keep theirs.
int PaletteSize(const BmpInfo& info) { return info.bits == 4 ? 16 : info.bits == 8 ? 256 : 0; }

FileResult ReadWhole(Source& f, const BmpPlan& plan, const ReadRequest& request, ImageRecord& rec) {
    const BmpInfo& info = plan.info;
    const std::int64_t width = plan.width, height = plan.height;
    const int paletteSize = PaletteSize(info);
    if (const image::AllocResult got = image::AllocateImage(
            rec, std::int32_t(width), std::int32_t(height), request.withBackup, paletteSize);
        got != image::AllocResult::Ok)
        return Refuse(rec, FileResult::OutOfMemory,
                      AllocFailureText(got, request.name, width, height));

    const std::int64_t bw = rec.bufWidth;
    const std::size_t rowBytes = std::size_t(bw) * 3;
    // The part of a file row that can land in the buffer; the rest is skipped.
    std::int64_t keep = info.bits == 4   ? (bw + 1) / 2
                        : info.bits == 8 ? bw
                                         : bw * plan.bytesPerPixel;
    keep = std::min(keep, plan.rowLen);

    WorkBlocks work;
    work.block = MemAlloc(kBlockSize);
    work.row = MemAlloc(std::size_t(std::max<std::int64_t>(keep, 1)));
    if (!work.block || MemSize(work.block) < kBlockSize || !work.row ||
        MemSize(work.row) < std::size_t(std::max<std::int64_t>(keep, 1)))
        return Refuse(rec, FileResult::OutOfMemory, kNoMemoryMessage);

    ReadMessages messages(request.report);
    if (f.Seek(info.offBits) != std::int64_t(info.offBits)) {
        messages.CutShort();
        return FileResult::Ok;
    }
    MemLockGuard<> block(work.block);
    MemLockGuard<> rowBuf(work.row);
    MemLockGuard<> px(rec.pixels);
    Cursor in(f, block.get(), kBlockSize);

    if (plan.runLength) {
        // RLE8 marked on a 4-bit file decodes as RLE8; indices past the
        // 16-entry table come out black.
        if (!DecodeRle(in, info.compression == 1, rec, px.get(), info.topDown, plan.lut))
            messages.CutShort();
        return FileResult::Ok;
    }
    // unknown coding: black picture
    if (!plan.trueColour && info.compression != 0) return FileResult::Ok;

    const FieldChannels channels = ChannelsFor(info);
    const std::size_t skip = std::size_t(plan.rowLen - keep);
    // Bytes of a row that carry picture pixels: a last row without its fill
    // bytes is whole.
    const std::size_t need = std::size_t(std::min(keep, plan.nominal));
    for (std::int64_t r = 0; r < height; ++r) {
        // The caller clears the record once the pixels are unlocked.
        if (r % kProgressRows == 0 && r > 0 && !request.KeepGoing(r, height))
            return FileResult::Cancelled;
        std::int64_t mem = info.topDown ? rec.bufHeight - 1 - r : rec.bufHeight - height + r;
        std::uint8_t* dst = px.get() + std::size_t(mem) * rowBytes;
        if (info.bits == 24) {
            std::size_t got = in.Read(dst, std::size_t(keep));
            if (got < need) messages.CutShort();
            if (got < std::size_t(keep)) break;  // the rest stays black
            in.Skip(skip);
            continue;
        }
        const std::uint8_t* src = rowBuf.get();
        std::size_t got = in.Read(rowBuf.get(), std::size_t(keep));
        in.Skip(skip);
        switch (info.bits) {
            case 8:
                PaletteRow8(src, got, dst, plan.lut);
                break;
            case 4:
                PaletteRow4(src, got, std::size_t(bw), dst, plan.lut);
                break;
            case 16:
                FieldRow16(src, got, dst, channels);
                break;
            case 32:
                FieldRow32(src, got, dst, channels);
                break;
        }
        if (got < need) messages.CutShort();
        if (got < std::size_t(keep)) break;
    }
    return FileResult::Ok;
}

// A number of pixels per metre that a whole number of dots per inch gives
// (300 dpi: 11811) reads as that many dpi; any other as pixels per
// centimetre, so that either is written back as the same number.
image::Resolution ResolutionOf(const BmpInfo& info) {
    if (info.xPelsPerMeter <= 0 || info.yPelsPerMeter <= 0) return {};
    auto wholeDpi = [](std::int32_t perMetre) {
        const double dpi = std::round(perMetre * 0.0254);
        return dpi >= 1 && std::lround(dpi / 0.0254) == perMetre ? dpi : 0.0;
    };
    const double x = wholeDpi(info.xPelsPerMeter), y = wholeDpi(info.yPelsPerMeter);
    if (x > 0 && y > 0) return {x, y, image::Resolution::Unit::Inch};
    return {info.xPelsPerMeter / 100.0, info.yPelsPerMeter / 100.0,
            image::Resolution::Unit::Centimetre};
}

// The record's resolution in pixels per metre; false when it gives none
// that the header's fields can hold (an aspect only, or out of range).
bool PelsPerMetre(const image::Resolution& r, std::int32_t& x, std::int32_t& y) {
    if (!r.Known() || r.unit == image::Resolution::Unit::None) return false;
    const double perMetre = r.unit == image::Resolution::Unit::Inch ? 1 / 0.0254 : 100;
    const double px = std::round(r.x * perMetre), py = std::round(r.y * perMetre);
    if (!(px >= 1 && py >= 1 && px <= 0x7FFFFFFF && py <= 0x7FFFFFFF)) return false;
    x = std::int32_t(px);
    y = std::int32_t(py);
    return true;
}

FileResult ReadBmpAt(Source& f, const ReadRequest& request, ImageRecord& rec, const CoverFor& cover,
                     int* fullWidth, int* fullHeight, Layout layout = Layout::File) {
    if (fullWidth) *fullWidth = 0;
    if (fullHeight) *fullHeight = 0;
    BmpPlan plan;
    if (const FileResult r = PlanBmp(f, request, rec, plan, layout); r != FileResult::Ok) return r;
    // A clipboard picture carries no metadata, as a new one does not.
    if (request.metadata && layout == Layout::File)
        request.metadata->resolution = ResolutionOf(plan.info);
    if (request.report) {
        request.report->width = int(plan.width);
        request.report->height = int(plan.height);
        request.report->paletteSize = PaletteSize(plan.info);
    }
    if (request.headerOnly) return FileResult::Ok;

    // Plain 24-bit rows can be picked out of the file one by one: a picture
    // shown much smaller than it is reads only every step-th row and column.
    std::int64_t step = 1;
    if (cover && plan.info.bits == 24 && plan.info.compression == 0) {
        int minW = 0, minH = 0;
        cover(int(plan.width), int(plan.height), minW, minH);
        step = SubsampleStep(plan.width, plan.height, minW, minH);
    }
    const FileResult r = step > 1 ? ReadSubsampled(f, plan.info, rec, plan.width, plan.height,
                                                   plan.rowLen, step, request.report)
                                  : ReadWhole(f, plan, request, rec);
    if (r == FileResult::Cancelled) image::ClearImage(rec);
    if (r == FileResult::Ok) {
        if (fullWidth) *fullWidth = int(plan.width);
        if (fullHeight) *fullHeight = int(plan.height);
    }
    return r;
}

}  // namespace

FileResult ReadBmp(Source& in, const ReadRequest& request, ImageRecord& rec) {
    return ReadBmpAt(in, request, rec, nullptr, nullptr, nullptr);
}

FileResult ReadPackedDib(Source& in, const ReadRequest& request, ImageRecord& rec) {
    return ReadBmpAt(in, request, rec, nullptr, nullptr, nullptr, Layout::PackedDib);
}

FileResult ReadBmp(const std::string& path, ImageRecord& rec, bool withBackup) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return ReadBmp(in, request, rec);
}

FileResult ReadBmpCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                           int* fullWidth, int* fullHeight) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    return ReadBmpCovering(in, request, rec, cover, fullWidth, fullHeight);
}

FileResult ReadBmpCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                           const CoverFor& cover, int* fullWidth, int* fullHeight) {
    ReadRequest covering = request;
    covering.withBackup = false;
    return ReadBmpAt(in, covering, rec, cover, fullWidth, fullHeight);
}

namespace {

// The record a writer may trust: its buffer really is as large as its
// fields say.
bool UsableRecord(const ImageRecord& rec) {
    return rec.pixels && rec.width > 0 && rec.height > 0 && rec.bufWidth >= rec.width &&
           rec.bufHeight >= rec.height &&
           std::int64_t(rec.bufSize) == std::int64_t(rec.bufWidth) * 3 * rec.bufHeight &&
           MemSize(rec.pixels) >= std::size_t(rec.bufSize);
}

void PutFileHeader(std::uint8_t* p, std::uint32_t fileSize, std::uint32_t offBits) {
    p[0] = 'B';
    p[1] = 'M';
    PutU32(p + 2, fileSize);
    PutU16(p + 6, 0);
    PutU16(p + 8, 0);
    PutU32(p + 10, offBits);
}

}  // namespace

FileResult WriteBmp(Sink& out, const WriteRequest& request, const ImageRecord& rec) {
    if (!UsableRecord(rec)) return FileResult::Corrupt;
    RecordRows rows(rec);
    return WriteBmpRows(out, request, rows);
}

FileResult WriteBmp(const std::string& path, const ImageRecord& rec) {
    FileSink out(path);
    return WriteBmp(out, WriteRequestFor(path), rec);
}

FileResult WriteBmpRows(const std::string& path, RowSource& rows) {
    FileSink out(path);
    return WriteBmpRows(out, WriteRequestFor(path), rows);
}

FileResult WriteBmpRows(Sink& out, const WriteRequest& request, RowSource& src) {
    const std::uint32_t w = std::uint32_t(src.width()), h = std::uint32_t(src.height());
    const std::uint32_t fill = w % 4;
    const std::size_t rowOut = std::size_t(3) * w + fill;
    if (std::uint64_t(rowOut) * h + 2 + 54 > kMaxFileBytes32)
        return TooLargeForFormat(request.name, "BMP");
    const std::uint32_t pixelBytes = std::uint32_t(rowOut * h + (fill ? 2 : 0));

    std::uint8_t hdr[54] = {};
    PutFileHeader(hdr, pixelBytes + 54, 54);
    image::BitmapInfoHeader ih{};
    ih.biSize = 40;
    ih.biWidth = std::int32_t(w);
    ih.biHeight = std::int32_t(h);
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = 0;
    ih.biSizeImage = fill ? 0 : pixelBytes;
    ih.biXPelsPerMeter = fill ? 2834 : 0;
    ih.biYPelsPerMeter = fill ? 2834 : 0;
    if (const image::Metadata* md = request.options.metadata)
        PelsPerMetre(md->resolution, ih.biXPelsPerMeter, ih.biYPelsPerMeter);
    image::SerializeInfoHeader(ih, hdr + 14);

    if (!OpenSink(out)) return FileResult::CannotOpen;
    if (!PutBlock(out, hdr, sizeof hdr)) return FileResult::DiskFull;

    // File rows bottom first, in chunks of about a megabyte. Rows without
    // fill that already lie back to back, bottom row lowest, go out as they
    // are; others are gathered in a zero-filled block. A decoder's rows come
    // top first: each chunk is then placed where the file keeps it.
    const bool placed = src.InOrderOnly();
    if (placed && !out.CanWriteAt()) {
        out.Abort();
        return FileResult::Unsupported;
    }
    const std::size_t chunkRows = std::min<std::size_t>(
        RowSource::kMaxRows, std::max<std::size_t>(1, (std::size_t(1) << 20) / rowOut));
    const std::size_t blockBytes = chunkRows * rowOut + 2;
    MemHandle blk = nullptr;
    const std::uint8_t* rows[RowSource::kMaxRows];
    for (std::uint32_t done = 0; done < h;) {
        if (done > 0 && !request.KeepGoing(done, h)) {
            MemFree(blk);
            return CancelWrite(out);
        }
        const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(chunkRows), h - done);
        // File rows y0 … y0 + n − 1 are picture rows h − y0 − n … h − 1 − y0.
        const std::uint32_t y0 = placed ? h - done - n : done;
        if (!src.Rows(int(h - y0 - n), int(n), rows)) {
            MemFree(blk);
            out.Abort();
            return src.failure();
        }
        bool together = fill == 0;
        for (std::uint32_t i = 0; together && i + 1 < n; ++i)
            together = rows[i] == rows[i + 1] + rowOut;
        const bool last = y0 + n == h;
        const std::uint8_t* bytes = rows[n - 1];
        std::optional<MemLockGuard<>> b;
        if (!together) {
            if (!blk) {
                blk = MemAlloc(blockBytes);
                if (!blk || MemSize(blk) < blockBytes) {
                    MemFree(blk);
                    out.Abort();
                    return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
                }
            }
            b.emplace(blk);
            std::uint8_t* d = b->get();
            std::memset(d, 0, blockBytes);
            for (std::uint32_t i = 0; i < n; ++i)
                std::memcpy(d + i * rowOut, rows[n - 1 - i], std::size_t(3) * w);
            bytes = d;
        }
        const std::size_t length = n * rowOut + (last && fill ? 2 : 0);
        const bool ok = placed ? PutBlockAt(out, 54 + std::uint64_t(y0) * rowOut, bytes, length)
                               : PutBlock(out, bytes, length);
        b.reset();
        if (!ok) {
            MemFree(blk);
            return FileResult::DiskFull;
        }
        done += n;
    }
    MemFree(blk);
    return CommitSink(out);
}

namespace {

// The rows of a plain 24-bit file, read from it as they are asked for.
class BmpFileRows final : public RowSource {
  public:
    BmpFileRows(File f, int width, int height, bool topDown, std::int64_t offBits,
                std::size_t rowLen)
        : RowSource(width, height),
          f_(std::move(f)),
          topDown_(topDown),
          offBits_(offBits),
          rowLen_(rowLen) {}

    bool Rows(int y, int n, const std::uint8_t** rows) override {
        // Picture rows y … y + n − 1 are file rows that lie back to back.
        const std::int64_t first = topDown_ ? y : height() - y - n;
        const std::size_t bytes = std::size_t(n) * rowLen_;
        if (buf_.size() < bytes) buf_.resize(bytes);
        if (f_.Seek(offBits_ + first * std::int64_t(rowLen_)) < 0 ||
            f_.Read(buf_.data(), bytes) != bytes) {
            // It held every row when it was opened: it shrank or cannot be read.
            ShowIOError(kCannotOpenMessage);
            return false;
        }
        for (int i = 0; i < n; ++i)
            rows[i] = buf_.data() + std::size_t(topDown_ ? i : n - 1 - i) * rowLen_;
        return true;
    }

  private:
    File f_;
    bool topDown_;
    std::int64_t offBits_;
    std::size_t rowLen_;
    std::vector<std::uint8_t> buf_;
};

}  // namespace

std::unique_ptr<RowSource> OpenBmpRows(const std::string& path) {
    FileSource in(path);
    if (in.Failed()) return nullptr;
    const std::int64_t fileSize = in.Size();
    BmpInfo info;
    if (ParseHeaders(in, fileSize, info) != HeaderResult::Ok) return nullptr;
    if (info.core || info.bits != 24 || info.compression != 0) return nullptr;
    if (info.width <= 0 || info.height <= 0 || info.width > image::kMaxDimension ||
        info.height > image::kMaxDimension)
        return nullptr;
    // Only what the reader would take in full: a record it could allocate,
    // and rows of the length it would use, every one of them in the file.
    if (RecordTooLarge(info.width, info.height, false)) return nullptr;
    const std::int64_t nominal = 3 * info.width;
    const std::int64_t rowLen = (nominal + 3) & ~std::int64_t(3);
    if (fileSize < std::int64_t(info.offBits) ||
        fileSize - std::int64_t(info.offBits) < rowLen * info.height)
        return nullptr;
    return std::make_unique<BmpFileRows>(std::move(in.file()), int(info.width), int(info.height),
                                         info.topDown, std::int64_t(info.offBits),
                                         std::size_t(rowLen));
}

FileResult WriteReducedBmp(const std::string& path, const ImageRecord& rec) {
    FileSink out(path);
    return WriteReducedBmp(out, WriteRequestFor(path), rec);
}

FileResult WriteReducedBmp(Sink& out, const WriteRequest& request, const ImageRecord& rec) {
    if (!UsableRecord(rec)) return FileResult::Corrupt;
    const std::uint32_t bw = std::uint32_t(rec.bufWidth), h = std::uint32_t(rec.height);
    const std::size_t indexBytes = std::size_t(bw) * h;
    if (std::uint64_t(indexBytes) + 1078 > kMaxFileBytes32)
        return TooLargeForFormat(request.name, "BMP");

    if (!OpenSink(out)) return FileResult::CannotOpen;
    std::uint8_t fh[kFileHeaderSize];
    PutFileHeader(fh, std::uint32_t(1078 + indexBytes), 1078);
    if (!PutBlock(out, fh, sizeof fh)) return FileResult::DiskFull;

    MemHandle idx = MemAlloc(indexBytes);
    if (!idx || MemSize(idx) < indexBytes) {
        MemFree(idx);
        out.Abort();
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    Palette256 pal;
    {
        MemLockGuard<const std::uint8_t> px(rec.pixels);
        MemLockGuard<> ix(idx);
        QuantizeRows(px.get(), rec.bufWidth, rec.bufHeight - rec.height, rec.height, ix.get(), pal);
    }
    if (!request.KeepGoing(h / 2, h)) {
        MemFree(idx);
        return CancelWrite(out);
    }

    std::uint8_t head[40 + 256 * 4] = {};
    image::BitmapInfoHeader ih{};
    ih.biSize = 40;
    ih.biWidth = std::int32_t(bw);
    ih.biHeight = std::int32_t(h);
    ih.biPlanes = 1;
    ih.biBitCount = 8;
    image::SerializeInfoHeader(ih, head);
    for (int i = 0; i < 256; ++i) {
        head[40 + 4 * i] = pal.b[i];
        head[40 + 4 * i + 1] = pal.g[i];
        head[40 + 4 * i + 2] = pal.r[i];
    }
    bool ok = PutBlock(out, head, sizeof head);
    if (ok) {
        MemLockGuard<const std::uint8_t> ix(idx);
        ok = PutBlock(out, ix.get(), indexBytes);
    }
    MemFree(idx);
    return ok ? CommitSink(out) : FileResult::DiskFull;
}

}  // namespace formats
