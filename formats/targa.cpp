// Targa files: uncompressed and run-length encoded, colour-mapped, true
// colour and grey; written as uncompressed 24-bit with the origin top left.
#include "formats/targa.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/file_cursor.h"
#include "formats/io.h"
#include "formats/output_buffer.h"
#include "formats/read_limits.h"
#include "formats/subsample.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

namespace {

constexpr const char* kPrematureEof = "Premature EOF in Targa file";

// ReadTargaAt picks one of these from the file's type and bytes per pixel. Mapped and Grey take
// one byte a pixel, Rgb16 two, Bgr24 three and Bgr32 four; ConvertRow relies on the source row
// having that layout.
enum class Pixel { Mapped, Rgb16, Bgr24, Bgr32, Grey };

// One row of raw file pixels to blue, green, red.
void ConvertRow(Pixel kind, const std::uint8_t* src, int w, const std::uint8_t (*map)[3],
                std::uint8_t* dst) {
    switch (kind) {
        case Pixel::Bgr24:
            std::memcpy(dst, src, std::size_t(w) * 3);
            break;
        case Pixel::Bgr32:
            // The fourth byte of each pixel is stepped over, so whatever it holds is lost.
            for (int x = 0; x < w; ++x, src += 4, dst += 3) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
            break;
        case Pixel::Rgb16:
            for (int x = 0; x < w; ++x, src += 2, dst += 3) {
                // Low byte first, five bits a channel with blue lowest; the top bit is ignored.
                // Scaling by 255 / 31 takes 31 to 255 and 16 to 131, so full intensity stays full.
                unsigned v = unsigned(src[0]) | (unsigned(src[1]) << 8);
                dst[0] = std::uint8_t((v & 0x1F) * 255 / 31);
                dst[1] = std::uint8_t(((v >> 5) & 0x1F) * 255 / 31);
                dst[2] = std::uint8_t(((v >> 10) & 0x1F) * 255 / 31);
            }
            break;
        case Pixel::Grey:
            for (int x = 0; x < w; ++x, dst += 3) dst[0] = dst[1] = dst[2] = src[x];
            break;
        case Pixel::Mapped:
            // Map entries are already blue, green, red. A byte index cannot leave the 256 entries,
            // and one past the file's own map length finds the zeros the array was filled with, so
            // it gives black.
            for (int x = 0; x < w; ++x, dst += 3) std::memcpy(dst, map[src[x]], 3);
            break;
    }
}

// Run-length packets, which may run across row ends.
class RleSource {
  public:
    RleSource(FileCursor& in, int bpp) : in_(in), bpp_(std::size_t(bpp)) {}
    // Fills w raw pixels; false when the file ends first.
    bool Row(std::uint8_t* out, int w) {
        int x = 0;
        while (x < w) {
            // A packet header is read only once the last packet is used up. Since left_ and run_
            // outlive the call, rows must be asked for in file order.
            if (left_ == 0) {
                int h = in_.Byte();
                if (h < 0) return false;
                run_ = (h & 0x80) != 0;
                // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x03 is 4
                // literal pixels, and no packet is empty.
                left_ = (h & 0x7F) + 1;
                if (run_ && !in_.Read(value_, bpp_)) return false;
            }
            // Clipped to the row's remainder. With 10 pixels left in the packet and 6 in the row,
            // 6 are written and 4 wait in left_ for the next call.
            int n = std::min(left_, w - x);
            std::uint8_t* q = out + std::size_t(x) * bpp_;
            if (run_) {
                for (int i = 0; i < n; ++i, q += bpp_) std::memcpy(q, value_, bpp_);
            } else if (!in_.Read(q, std::size_t(n) * bpp_)) {
                return false;
            }
            left_ -= n;
            x += n;
        }
        return true;
    }

  private:
    FileCursor& in_;
    std::size_t bpp_;
    bool run_ = false;
    int left_ = 0;
    // One pixel of the current run, kept for the rows it goes on into. Four bytes are enough
    // because ReadTargaAt refuses larger pixels before it makes a RleSource.
    std::uint8_t value_[4] = {};
};

FileResult Corrupt(const char* msg) { return IOFailure(FileResult::Corrupt, msg); }
FileResult Unsupported(const char* msg) { return IOFailure(FileResult::Unsupported, msg); }
FileResult CutShort(const char* msg = kPrematureEof) {
    return IOFailure(FileResult::CutShort, msg);
}

// Every step-th row and column of uncompressed rows, from the top-left
// pixel, into a record of the rounded-up counts. Every row must be in the
// file, as for the whole read; the ones not kept are skipped over.
bool ReadSubsampled(FileCursor& in, image::ImageRecord& rec, Pixel kind, int width, int height,
                    int bpp, bool topDown, const std::uint8_t (*map)[3], std::int64_t step) {
    const std::size_t rawRow = std::size_t(width) * std::size_t(bpp);
    const int outW = rec.width;
    std::vector<std::uint8_t> raw(rawRow), kept(std::size_t(outW) * std::size_t(bpp));
    platform::MemLockGuard<> px(rec.pixels);
    for (int r = 0; r < height; ++r) {
        // Rows are chosen by their place in the picture, not in the file, so both row orders keep
        // the same ones. With 10 rows and step 4, y = 0, 4 and 8 become rows 0, 1 and 2.
        const int y = topDown ? r : height - 1 - r;
        if (y % step != 0) {
            if (!in.Skip(rawRow)) return false;
            continue;
        }
        if (!in.Read(raw.data(), rawRow)) return false;
        // Pixels are picked while still raw, so only the kept ones are converted. As outW is width
        // / step rounded up, x * step stays below width.
        for (int x = 0; x < outW; ++x)
            std::memcpy(kept.data() + std::size_t(x) * bpp,
                        raw.data() + std::size_t(x * step) * bpp, std::size_t(bpp));
        ConvertRow(kind, kept.data(), outW, map, image::RowPtr(px.get(), rec, int(y / step)));
    }
    return true;
}

// Every reader below ends up here. Header and colour map are checked in file order, then the size,
// and only then is the picture allocated. The full sizes stay 0 unless the pixels were read, so a
// header-only read leaves them 0 and the record empty.
FileResult ReadTargaAt(Source& f, const ReadRequest& request, image::ImageRecord& rec,
                       const CoverFor& cover, int* fullWidth, int* fullHeight) {
    if (fullWidth) *fullWidth = 0;
    if (fullHeight) *fullHeight = 0;
    image::ClearImage(rec);
    if (f.Failed()) return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    FileCursor in(f);
    // The data stopped: the file ends there, or reading it failed, which
    // says what a file that cannot be read at all says.
    auto ended = [&in](const char* msg = kPrematureEof) {
        return in.Failed() ? IOFailure(FileResult::CannotOpen, kCannotOpenMessage) : CutShort(msg);
    };

    std::uint8_t h[18];
    if (!in.Read(h, 18)) return ended("File Not TARGA");
    const int idLength = h[0], mapType = h[1];
    int type = h[2];
    const int mapFirst = image::GetU16(h + 3), mapLength = image::GetU16(h + 5);
    const int mapEntryBits = h[7];
    const int width = image::GetU16(h + 12), height = image::GetU16(h + 14);
    // 15-bit pixels take two bytes in the file, so they are handled as 16-bit ones.
    int pixelBits = h[16] == 15 ? 16 : h[16];
    const int desc = h[17];
    const int bpp = pixelBits / 8;

    // Holds bpp to 1 to 4, which the run buffer and the choice of Pixel depend on. The remainder
    // test catches depths such as 12, which would otherwise pass as one byte.
    if (mapType > 1 || bpp < 1 || bpp > 4 || pixelBits % 8 != 0 || (desc & 0xC0) != 0)
        return Unsupported("Invalid or unsupported Targa file1");
    // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3, so type 10 goes on as 2 with rle
    // set. Type 8 is left as it is and refused below.
    const bool rle = type > 8;
    if (rle) type -= 8;
    if (type == 2 && bpp < 2) return Corrupt("Invalid or unsupported Targa file2");
    if (type == 3 && bpp != 1) return Corrupt("Invalid or unsupported Targa file3");
    if (type != 1 && type != 2 && type != 3)
        return Unsupported("Invalid or unsupported Targa file4");

    if (!in.Skip(std::size_t(idLength))) return ended();
    std::uint8_t map[256][3] = {};
    int paletteSize = 0;
    // A map is read whatever the picture type, since its bytes lie before the pixels and the
    // cursor has to get past them.
    if (mapType == 1) {
        if (mapLength > 256 || mapFirst != 0) return Unsupported("Colormap too large");
        if (mapEntryBits != 24) return Unsupported("Unsupported Targa colormap format");
        if (mapLength == 0) return Corrupt("Invalid or unsupported Targa file5");
        if (!in.Read(map, std::size_t(mapLength) * 3)) return ended();
        // The record's palette has 16 or 256 entries: a map of 16 colours gives 16, one of 17
        // gives 256.
        paletteSize = mapLength <= 16 ? 16 : 256;
    }
    // A colour-mapped picture needs 8-bit indices and a map to mean anything.
    if (type == 1 && (bpp != 1 || mapType != 1))
        return Unsupported(
            "Unsupported colour-mapped Targa file: it needs 8-bit indices and a colour map");
    if (width == 0 || height == 0) return Corrupt("Empty Targa image");

    Pixel kind = Pixel::Mapped;
    if (type == 2) kind = bpp == 2 ? Pixel::Rgb16 : bpp == 3 ? Pixel::Bgr24 : Pixel::Bgr32;
    if (type == 3) kind = Pixel::Grey;

    const std::size_t rawRow = std::size_t(width) * std::size_t(bpp);
    // Raw rows need at least one row; a run packet gives at most 128 pixels.
    const std::int64_t least = rle ? LeastRunLengthBytes(std::int64_t(width) * height, 128, 1 + bpp)
                                   : std::int64_t(rawRow);
    // Comes before any allocation, so a header claiming a huge picture with hardly any data behind
    // it costs no memory. For uncompressed files this asks for one row only; a file ending later
    // fails in the row loops.
    if (RefuseTooShort(width, height, std::int64_t(in.Left()), least)) return FileResult::CutShort;
    if (request.limits.Refuses(width, height))
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    // Filled before the header-only return, and so also set when reading the pixels fails later.
    if (request.report) {
        request.report->width = width;
        request.report->height = height;
    }
    if (request.headerOnly) return FileResult::Ok;
    const bool topDown = (desc & 0x20) != 0;
    // Uncompressed rows can be picked out one by one: a picture shown much
    // smaller than it is keeps only every step-th row and column.
    std::int64_t step = 1;
    // Run-length rows have no known start without decoding what precedes them, so those files are
    // read whole. A null cover, as ReadTarga passes, also leaves step at 1.
    if (cover && !rle) {
        int minW = 0, minH = 0;
        cover(width, height, minW, minH);
        // A 4000 x 3000 picture wanted at 200 x 150 must still cover 800 x 600, which gives step
        // 5.
        step = SubsampleStep(width, height, minW, minH);
    }
    if (step > 1) {
        // Rounded up because row and column 0 are always kept: width 10 at step 4 keeps columns 0,
        // 4 and 8, so 3.
        const int outW = int((width + step - 1) / step), outH = int((height + step - 1) / step);
        if (image::AllocateImage(rec, outW, outH, false, paletteSize) != image::AllocResult::Ok)
            return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        if (!ReadSubsampled(in, rec, kind, width, height, bpp, topDown, map, step)) {
            image::ClearImage(rec);
            return ended();
        }
        if (fullWidth) *fullWidth = width;
        if (fullHeight) *fullHeight = height;
        return FileResult::Ok;
    }
    if (image::AllocateImage(rec, width, height, request.withBackup, paletteSize) !=
        image::AllocResult::Ok)
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);

    std::vector<std::uint8_t> raw(rawRow);
    RleSource source(in, bpp);
    bool ok = true, cancelled = false;
    {
        // The block ends the lock on the pixels before ClearImage is called on the record below.
        platform::MemLockGuard<> px(rec.pixels);
        for (int r = 0; r < height; ++r) {
            // Asked every 64 rows but not before the first, so a picture of 64 rows or fewer
            // cannot be cancelled here.
            if (r % 64 == 0 && r > 0 && !request.KeepGoing(r, height)) {
                cancelled = true;
                break;
            }
            const int y = topDown ? r : height - 1 - r;
            std::uint8_t* dst = image::RowPtr(px.get(), rec, y);
            // Rows already in the record's byte order are read into place.
            const bool inPlace = kind == Pixel::Bgr24;
            std::uint8_t* rowIn = inPlace ? dst : raw.data();
            if (!(rle ? source.Row(rowIn, width) : in.Read(rowIn, rawRow))) {
                ok = false;
                break;
            }
            if (!inPlace) ConvertRow(kind, rowIn, width, map, dst);
        }
    }
    if (cancelled) {
        image::ClearImage(rec);
        return FileResult::Cancelled;
    }
    // A partly read picture is never handed back; ended() then tells a failed read from a file
    // that is too short.
    if (!ok) {
        image::ClearImage(rec);
        return ended();
    }
    if (fullWidth) *fullWidth = width;
    if (fullHeight) *fullHeight = height;
    return FileResult::Ok;
}

}  // namespace

FileResult ReadTarga(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    return ReadTargaAt(in, request, rec, nullptr, nullptr, nullptr);
}

FileResult ReadTarga(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return ReadTarga(in, request, rec);
}

FileResult ReadTargaCovering(const std::string& path, image::ImageRecord& rec,
                             const CoverFor& cover, int* fullWidth, int* fullHeight) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    return ReadTargaCovering(in, request, rec, cover, fullWidth, fullHeight);
}

FileResult ReadTargaCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                             const CoverFor& cover, int* fullWidth, int* fullHeight) {
    // The request is const, so a copy drops the backup. This matters when step comes out as 1, as
    // the whole-picture path allocates by withBackup.
    ReadRequest covering = request;
    covering.withBackup = false;
    return ReadTargaAt(in, covering, rec, cover, fullWidth, fullHeight);
}

FileResult WriteTarga(Sink& out, const WriteRequest& request, const image::ImageRecord& rec) {
    // Refused before OpenSink is called, and without a message.
    if (rec.Empty()) return FileResult::Corrupt;
    RecordRows rows(rec);
    return WriteTargaRows(out, request, rows);
}

FileResult WriteTarga(const std::string& path, const image::ImageRecord& rec) {
    FileSink out(path);
    return WriteTarga(out, WriteRequestFor(path), rec);
}

FileResult WriteTargaRows(const std::string& path, RowSource& rows) {
    FileSink out(path);
    return WriteTargaRows(out, WriteRequestFor(path), rows);
}

FileResult WriteTargaRows(Sink& sink, const WriteRequest& request, RowSource& src) {
    if (!OpenSink(sink)) return FileResult::CannotOpen;
    bool ok;
    {
        OutputBuffer out(sink);
        // Zeroed first, so the file has no id field and no colour map, and the pixels follow the
        // 18 bytes directly.
        std::uint8_t h[18] = {};
        h[2] = 2;
        image::PutU16(h + 12, std::uint32_t(src.width()));
        image::PutU16(h + 14, std::uint32_t(src.height()));
        h[16] = 24;
        // The same bit ReadTargaAt tests for topDown; it has to agree with the loop below, which
        // writes row 0 first.
        h[17] = 0x20;
        out.Write(h, sizeof h);
        const std::size_t rowBytes = std::size_t(src.width()) * 3;
        constexpr int kBatch = 64;
        const std::uint8_t* rows[kBatch];
        for (int y = 0; y < src.height(); y += kBatch) {
            if (y > 0 && !request.KeepGoing(y, src.height())) return CancelWrite(sink);
            // The last batch may be short: 150 rows go out as 64, 64 and 22.
            const int n = std::min(kBatch, src.height() - y);
            if (!src.Rows(y, n, rows)) {
                sink.Abort();
                return src.failure();
            }
            for (int i = 0; i < n; ++i) out.Write(rows[i], rowBytes);
        }
        // Flushed before ok() is asked, because bytes still in the buffer may be the ones that
        // fail to be written.
        out.Flush();
        ok = out.ok();
    }
    if (!ok) {
        sink.Abort();
        return IOFailure(FileResult::DiskFull, kDiskFullMessage);
    }
    // Reached only when every row was delivered and written; the other ways out abort or cancel
    // the sink instead.
    return CommitSink(sink);
}

}  // namespace formats
