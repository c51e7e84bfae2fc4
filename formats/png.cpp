// PNG through libspng's progressive interface: rows (or, for Adam7, the
// rows of each pass, already spread to their columns) arrive one at a time
// and go straight into the record, so a read holds one library row besides
// the record.
#include "formats/png.h"

#include <spng.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "formats/codec_support.h"
#include "formats/colour_facts.h"
#include "formats/io.h"
#include "formats/metadata/metadata_store.h"
#include "formats/output_buffer.h"
#include "formats/png_idat.h"
#include "formats/read_limits.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

namespace {

// Deflate cannot pack more than 1032 bytes into one (a length of 258 in
// two bits); the filtered rows of the declared picture bound the file from
// below.
constexpr std::uint64_t kDeflateRatio = 1032;

// Ancillary chunks are held in memory; a few megabytes cover every real
// text or profile chunk.
constexpr std::size_t kChunkLimit = std::size_t(16) << 20;
constexpr std::size_t kChunkCacheLimit = std::size_t(64) << 20;

struct SpngFree {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

// First column and column step of each Adam7 pass; pass -1 or no interlace
// is every column.
constexpr int kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};

std::uint64_t LeastPngBytes(const spng_ihdr& h) {
    int channels = 1;
    switch (h.color_type) {
        case SPNG_COLOR_TYPE_TRUECOLOR:
            channels = 3;
            break;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            channels = 2;
            break;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            channels = 4;
            break;
        default:
            break;
    }
    const std::uint64_t rowBits = std::uint64_t(h.width) * std::uint64_t(channels) * h.bit_depth;
    const std::uint64_t filtered = std::uint64_t(h.height) * (1 + (rowBits + 7) / 8);
    return filtered / kDeflateRatio;
}

// Host-order 16-bit RGBA over white, rounded to nearest at 16 bits, then
// the high byte.
void Rgba16RowToRecord(const std::uint8_t* bytes, std::uint8_t* d, int width) {
    for (int x = 0; x < width; ++x, bytes += 8, d += 3) {
        std::uint16_t s[4];
        std::memcpy(s, bytes, sizeof s);
        const std::uint64_t a = s[3];
        for (int c = 0; c < 3; ++c) {
            const std::uint64_t v = (s[c] * a + 65535u * (65535u - a) + 32767u) / 65535u;
            d[2 - c] = std::uint8_t(v >> 8);
        }
    }
}

}  // namespace

namespace {

// The library's input from a source, answering as its own file input
// does: the end of the bytes, or a failed read.
int ReadFromSource(spng_ctx*, void* user, void* dst, std::size_t length) {
    auto* in = static_cast<Source*>(user);
    if (in->Read(dst, length) == length) return 0;
    return in->Failed() ? SPNG_IO_ERROR : SPNG_IO_EOF;
}

std::uint32_t SideLimit(std::int64_t limit) {
    return std::uint32_t(std::clamp<std::int64_t>(limit, 1, image::kMaxDimension));
}

constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";

// The chunks a store writes back (request.metadata), once the whole file
// was read: eXIf and text may follow the picture data.
void KeepMetadata(spng_ctx* ctx, const std::string& path, image::Metadata& md) {
    md.source.format = "PNG";
    spng_exif exif{};
    if (spng_get_exif(ctx, &exif) == 0 && exif.data && exif.length > 0) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(exif.data);
        KeepExif(md, std::vector<std::uint8_t>(p, p + exif.length), path);
    }
    // The colours, as PNG ranks what it says of them: the profile, else
    // sRGB, else the file's gamma and primaries.
    spng_iccp iccp{};
    std::uint8_t intent = 0;
    std::uint32_t gama = 0;
    spng_chrm_int chrm{};
    if (spng_get_iccp(ctx, &iccp) == 0 && iccp.profile && iccp.profile_len > 0) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(iccp.profile);
        md.icc.assign(p, p + iccp.profile_len);
    } else if (spng_get_srgb(ctx, &intent) != 0) {
        const bool haveGama = spng_get_gama_int(ctx, &gama) == 0;
        const bool haveChrm = spng_get_chrm_int(ctx, &chrm) == 0;
        const auto at = [](std::uint32_t x, std::uint32_t y) {
            return Chromaticity{x / 100000.0, y / 100000.0};
        };
        const RgbPrimaries points{at(chrm.white_point_x, chrm.white_point_y),
                                  at(chrm.red_x, chrm.red_y), at(chrm.green_x, chrm.green_y),
                                  at(chrm.blue_x, chrm.blue_y)};
        md.icc = PngColourProfile(haveGama ? gama : 0, haveChrm ? &points : nullptr);
    }
    spng_phys phys{};
    if (spng_get_phys(ctx, &phys) == 0 && phys.ppu_x > 0 && phys.ppu_y > 0) {
        // Pixels per metre: a whole number of dots per inch (what the file's
        // maker meant, rounded to the metre) is kept as such, else per
        // centimetre, which JFIF and TIFF can say.
        const bool metre = phys.unit_specifier == 1;
        const double dpiX = phys.ppu_x * 0.0254, dpiY = phys.ppu_y * 0.0254;
        const bool inch = metre && std::fabs(dpiX - std::round(dpiX)) < 0.05 &&
                          std::fabs(dpiY - std::round(dpiY)) < 0.05;
        md.resolution.x = inch ? std::round(dpiX) : metre ? phys.ppu_x / 100.0 : phys.ppu_x;
        md.resolution.y = inch ? std::round(dpiY) : metre ? phys.ppu_y / 100.0 : phys.ppu_y;
        md.resolution.unit = inch    ? image::Resolution::Unit::Inch
                             : metre ? image::Resolution::Unit::Centimetre
                                     : image::Resolution::Unit::None;
        if (!metre && phys.ppu_x == phys.ppu_y) md.resolution = {};
    }
    std::uint32_t n = 0;
    if (spng_get_text(ctx, nullptr, &n) == 0 && n > 0 && n < 4096) {
        std::vector<spng_text> texts(n);
        if (spng_get_text(ctx, texts.data(), &n) == 0)
            for (const spng_text& t : texts)
                if (std::strcmp(t.keyword, kXmpKeyword) == 0 && t.text && md.xmp.empty())
                    md.xmp.assign(t.text, t.length);
    }
}

// The eXIf and iTXt chunks (EXIF, XMP) that follow the picture data, whole
// as the file holds them, found by walking the chunk headers alone (the
// library gives them only after decoding the picture), and the palette
// chunk, without which the library takes no indexed file.
std::vector<std::uint8_t> MetadataAfterPictureData(Source& in, std::vector<std::uint8_t>& palette) {
    std::vector<std::uint8_t> late;
    std::int64_t at = 8;
    const std::int64_t size = in.Size();
    bool afterData = false;
    for (int chunks = 0; chunks < (1 << 20) && (size < 0 || at + 8 <= size); ++chunks) {
        std::uint8_t h[8];
        if (in.Seek(at) != at || in.Read(h, 8) != 8) break;
        const std::uint32_t len =
            std::uint32_t(h[0]) << 24 | std::uint32_t(h[1]) << 16 | std::uint32_t(h[2]) << 8 | h[3];
        const bool idat = std::memcmp(h + 4, "IDAT", 4) == 0;
        if (std::memcmp(h + 4, "IEND", 4) == 0) break;
        const bool wanted = afterData ? !idat && (std::memcmp(h + 4, "eXIf", 4) == 0 ||
                                                  std::memcmp(h + 4, "iTXt", 4) == 0)
                                      : std::memcmp(h + 4, "PLTE", 4) == 0 && palette.empty();
        std::vector<std::uint8_t>& keep = afterData ? late : palette;
        if (wanted && len <= kChunkLimit && keep.size() + len + 12 <= kChunkCacheLimit) {
            const std::size_t from = keep.size();
            keep.resize(from + len + 12);
            std::memcpy(keep.data() + from, h, 8);
            if (in.Read(keep.data() + from + 8, len + 4) != len + 4) {
                keep.resize(from);
                break;
            }
        }
        afterData = afterData || idat;
        at += std::int64_t(len) + 12;
    }
    return late;
}

// The EXIF and XMP of chunks that followed the picture data, read by the
// library from a file of the header and those chunks alone (moved ahead of
// an empty picture, as a chunk's check sum does not cover where it lies),
// where the early chunks left them out.
void KeepLateMetadata(Source& in, const std::vector<std::uint8_t>& palette,
                      const std::vector<std::uint8_t>& late, const std::string& path,
                      image::Metadata& md) {
    static constexpr std::uint8_t kEmptyData[12] = {0,   0,   0,    0,    'I',  'D',
                                                    'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    static constexpr std::uint8_t kEnd[12] = {0,   0,   0,    0,    'I',  'E',
                                              'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::vector<std::uint8_t> file(8 + 25);
    if (in.Seek(0) != 0 || in.Read(file.data(), file.size()) != file.size()) return;
    file.insert(file.end(), palette.begin(), palette.end());
    file.insert(file.end(), late.begin(), late.end());
    file.insert(file.end(), kEmptyData, kEmptyData + sizeof kEmptyData);
    file.insert(file.end(), kEnd, kEnd + sizeof kEnd);
    std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(0));
    if (!ctx) return;
    spng_set_chunk_limits(ctx.get(), kChunkLimit, kChunkCacheLimit);
    if (spng_set_png_buffer(ctx.get(), file.data(), file.size()) != 0) return;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return;
    image::Metadata found;
    KeepMetadata(ctx.get(), path, found);
    if (md.exif.empty()) md.exif = std::move(found.exif);
    if (md.xmp.empty()) md.xmp = std::move(found.xmp);
}

// Whether a chunk a whole read takes metadata from (EXIF, XMP, the colour
// chunks, the resolution) follows the picture data, by the chunk headers
// alone: a conversion must know them before its first row.
bool ChunksAfterPictureData(Source& in) {
    std::int64_t at = 8;
    const std::int64_t size = in.Size();
    bool afterData = false;
    for (int chunks = 0; chunks < (1 << 20) && (size < 0 || at + 8 <= size); ++chunks) {
        std::uint8_t h[8];
        if (in.Seek(at) != at || in.Read(h, 8) != 8) return false;
        const std::uint32_t len =
            std::uint32_t(h[0]) << 24 | std::uint32_t(h[1]) << 16 | std::uint32_t(h[2]) << 8 | h[3];
        const auto is = [&h](const char* type) { return std::memcmp(h + 4, type, 4) == 0; };
        if (is("IEND")) return false;
        if (afterData && !is("IDAT")) {
            bool late;
            if (is("tEXt") || is("zTXt") || is("iTXt")) {
                // Of the texts only the XMP packet is kept (not an encoder's dates).
                char keyword[sizeof kXmpKeyword] = {};
                const std::size_t n = std::min<std::size_t>(len, sizeof keyword);
                if (in.Read(keyword, n) != n) return false;
                late = std::memcmp(keyword, kXmpKeyword, sizeof keyword) == 0;
            } else {
                late = is("eXIf") || is("iCCP") || is("sRGB") || is("gAMA") || is("cHRM") ||
                       is("pHYs");
            }
            if (late) return true;
        }
        afterData = afterData || is("IDAT");
        at += std::int64_t(len) + 12;
    }
    return false;
}

}  // namespace

FileResult ReadPng(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return ReadPng(in, request, rec);
}

namespace {

// What a read knows once the header passed: the library's state, the
// header, and the form the rows are decoded in.
struct PngStart {
    std::unique_ptr<spng_ctx, SpngFree> ctx;
    spng_ihdr ihdr{};
    bool alpha = false, deep = false;
    std::size_t rowBytes = 0;
};

// The header read and checked, as every read of a file begins; `forRecord`
// also weighs the whole picture against memory.
FileResult OpenPng(Source& in, const ReadRequest& request, bool forRecord, PngStart& st) {
    if (in.Failed()) {
        return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    }
    st.ctx.reset(spng_ctx_new(0));
    if (!st.ctx) {
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    spng_ctx* ctx = st.ctx.get();
    spng_set_image_limits(ctx, SideLimit(request.limits.maxWidth),
                          SideLimit(request.limits.maxHeight));
    spng_set_chunk_limits(ctx, kChunkLimit, kChunkCacheLimit);
    spng_set_png_stream(ctx, ReadFromSource, &in);

    spng_ihdr& ihdr = st.ihdr;
    int err = spng_get_ihdr(ctx, &ihdr);
    if (err == SPNG_EWIDTH || err == SPNG_EHEIGHT || err == SPNG_EUSER_WIDTH ||
        err == SPNG_EUSER_HEIGHT) {
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    if (err) {
        ShowCodecError(request.name, spng_strerror(err));
        return FileResult::Corrupt;
    }
    // A file far too short for its sides is refused for that, as in the
    // other readers, before its size is weighed against memory.
    if (RefuseTooShort(ihdr.width, ihdr.height, std::max<std::int64_t>(in.Size(), 0),
                       std::int64_t(LeastPngBytes(ihdr))))
        return FileResult::CutShort;
    // A header-only read makes no record, so only the caller's limits hold.
    if ((forRecord && RecordTooLarge(ihdr.width, ihdr.height, request.withBackup)) ||
        request.limits.Refuses(ihdr.width, ihdr.height))
        return TooLargeFailure(request.name, ihdr.width, ihdr.height);
    if (request.report) {
        request.report->width = int(ihdr.width);
        request.report->height = int(ihdr.height);
    }
    return FileResult::Ok;
}

// The decode begun, row by row: transparency (an alpha channel or a tRNS
// chunk) needs the alpha sample; every other file decodes to plain RGB.
FileResult StartRows(const ReadRequest& request, PngStart& st) {
    spng_ctx* ctx = st.ctx.get();
    spng_trns trns;
    st.alpha = st.ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
               st.ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
               spng_get_trns(ctx, &trns) == 0;
    // 16-bit transparency is composited at 16 bits, then reduced: the paper
    // shows through as finely as the file says.
    st.deep = st.alpha && st.ihdr.bit_depth == 16;
    const int fmt = st.deep ? SPNG_FMT_RGBA16 : st.alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
    size_t imageBytes = 0;
    int err;
    if ((err = spng_decoded_image_size(ctx, fmt, &imageBytes)) != 0) {
        ShowCodecError(request.name, spng_strerror(err));
        return FileResult::Corrupt;
    }
    if ((err = spng_decode_image(ctx, nullptr, 0, fmt,
                                 SPNG_DECODE_PROGRESSIVE | (st.alpha ? SPNG_DECODE_TRNS : 0))) !=
        0) {
        ShowCodecError(request.name, spng_strerror(err));
        return err == SPNG_EIO ? FileResult::CutShort : FileResult::Corrupt;
    }
    st.rowBytes = imageBytes / st.ihdr.height;
    return FileResult::Ok;
}

// One decoded row (or an interlace pass's part of it) into record order.
void PutRow(const PngStart& st, const spng_row_info& ri, const std::uint8_t* row, std::uint8_t* out,
            int w) {
    const bool pass = st.ihdr.interlace_method != 0 && ri.pass >= 0 && ri.pass < 7;
    const int x0 = pass ? kPassX0[ri.pass] : 0;
    const int dx = pass ? kPassDx[ri.pass] : 1;
    const std::size_t step = st.deep ? 8 : st.alpha ? 4 : 3;
    auto put = [&](const std::uint8_t* s, std::uint8_t* d, int n) {
        if (st.deep)
            Rgba16RowToRecord(s, d, n);
        else if (st.alpha)
            RgbaRowToRecord(s, d, n);
        else
            RgbRowToRecord(s, d, n);
    };
    if (dx == 1) {
        put(row, out, w);
    } else {
        for (int x = x0; x < w; x += dx)
            put(row + std::size_t(x) * step, out + std::size_t(x) * 3, 1);
    }
}

}  // namespace

FileResult ReadPng(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    image::ClearImage(rec);
    const bool withBackup = request.withBackup;
    PngStart st;
    if (const FileResult r = OpenPng(in, request, !request.headerOnly, st); r != FileResult::Ok)
        return r;
    spng_ctx* ctx = st.ctx.get();
    const spng_ihdr& ihdr = st.ihdr;
    if (request.headerOnly) {
        if (!request.metadata) return FileResult::Ok;
        KeepMetadata(ctx, request.name, *request.metadata);
        std::vector<std::uint8_t> palette;
        const std::vector<std::uint8_t> late = MetadataAfterPictureData(in, palette);
        if (!late.empty()) KeepLateMetadata(in, palette, late, request.name, *request.metadata);
        return FileResult::Ok;
    }
    if (const FileResult r = StartRows(request, st); r != FileResult::Ok) return r;
    std::vector<std::uint8_t> row;
    try {
        row.resize(st.rowBytes);
    } catch (const std::bad_alloc&) {
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    if (const image::AllocResult got = image::AllocateImage(rec, std::int32_t(ihdr.width),
                                                            std::int32_t(ihdr.height), withBackup);
        got != image::AllocResult::Ok) {
        return AllocFailure(got, request.name, ihdr.width, ihdr.height);
    }

    const int w = rec.width;
    bool anyRow = false, cancelled = false;
    int err = 0;
    {
        platform::MemLockGuard<> px(rec.pixels);
        for (std::int64_t n = 1;; ++n) {
            spng_row_info ri{};
            if ((err = spng_get_row_info(ctx, &ri)) != 0) break;
            if (n % 64 == 0 && !request.KeepGoing(n, ihdr.height)) {
                cancelled = true;
                break;
            }
            err = spng_decode_row(ctx, row.data(), row.size());
            if (err != 0 && err != SPNG_EOI) break;
            PutRow(st, ri, row.data(), image::RowPtr(px.get(), rec, std::int32_t(ri.row_num)), w);
            anyRow = true;
            if (err == SPNG_EOI) break;
        }
    }
    if (cancelled) {
        image::ClearImage(rec);
        return FileResult::Cancelled;
    }
    if (err == SPNG_EOI) {
        if (request.metadata) KeepMetadata(ctx, request.name, *request.metadata);
        return FileResult::Ok;
    }
    if (!anyRow) {
        image::ClearImage(rec);
        ShowCodecError(request.name, spng_strerror(err));
        return err == SPNG_EIO ? FileResult::CutShort : FileResult::Corrupt;
    }
    // What was decoded stays, as the JPEG reader keeps a cut file's rows.
    ShowCodecError(request.name, spng_strerror(err));
    ShowIOError(kCutShortMessage);
    NoteCutShort(request.report);
    return FileResult::Ok;
}

namespace {

// The rows of a non-interlaced file, decoded as they are asked for.
class PngRows final : public RowSource {
  public:
    PngRows(PngStart st, const ReadRequest& request)
        : RowSource(int(st.ihdr.width), int(st.ihdr.height)),
          st_(std::move(st)),
          name_(request.name),
          report_(request.report) {}

    bool InOrderOnly() const override { return true; }
    FileResult failure() const override { return failure_; }
    bool WantsWholeRead() const override { return whole_; }

    bool Rows(int y, int n, const std::uint8_t** rows) override {
        if (y != next_ || n <= 0 || y + n > height() || !st_.ctx) return Fail(FileResult::Corrupt);
        const std::size_t rowBytes = std::size_t(width()) * 3;
        try {
            if (band_.size() < rowBytes * std::size_t(n)) band_.resize(rowBytes * std::size_t(n));
            if (row_.size() < st_.rowBytes) row_.resize(st_.rowBytes);
        } catch (const std::bad_alloc&) {
            return Fail(IOFailure(FileResult::OutOfMemory, kNoMemoryMessage));
        }
        for (int i = 0; i < n; ++i) {
            std::uint8_t* out = band_.data() + std::size_t(i) * rowBytes;
            rows[i] = out;
            const int err = spng_decode_row(st_.ctx.get(), row_.data(), row_.size());
            if (err != 0 && err != SPNG_EOI) {
                // A picture kept in part carries no metadata (the whole read
                // reaches it only at the end), which the rows written so far
                // did: the conversion starts again from the whole read.
                if (y + i > 0 && !PartialPicturesRefused()) {
                    whole_ = true;
                    return Fail(FileResult::CutShort);
                }
                ShowCodecError(name_, spng_strerror(err));
                if (y + i == 0)
                    return Fail(err == SPNG_EIO ? FileResult::CutShort : FileResult::Corrupt);
                ShowIOError(kCutShortMessage);
                NoteCutShort(report_);
                return Fail(FileResult::CutShort);
            }
            PutRow(st_, spng_row_info{}, row_.data(), out, width());
        }
        next_ += n;
        if (next_ == height()) st_.ctx.reset();
        return true;
    }

  private:
    bool Fail(FileResult why) {
        st_.ctx.reset();
        failure_ = why;
        return false;
    }

    PngStart st_;
    std::string name_;
    ReadReport* report_;
    std::vector<std::uint8_t> band_, row_;
    int next_ = 0;
    bool whole_ = false;
    FileResult failure_ = FileResult::Corrupt;
};

}  // namespace

std::unique_ptr<RowSource> OpenPngRows(Source& in, const ReadRequest& request, FileResult& result) {
    result = FileResult::Ok;
    if (request.metadata) request.metadata->Clear();
    // Metadata the writer needs before the rows must be known before them.
    if (ChunksAfterPictureData(in)) return nullptr;
    if (in.Seek(0) != 0) {
        result = IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
        return nullptr;
    }
    PngStart st;
    if ((result = OpenPng(in, request, false, st)) != FileResult::Ok) return nullptr;
    if (st.ihdr.interlace_method != 0) return nullptr;
    if (request.metadata) KeepMetadata(st.ctx.get(), request.name, *request.metadata);
    if ((result = StartRows(request, st)) != FileResult::Ok) {
        if (request.metadata) request.metadata->Clear();
        return nullptr;
    }
    return std::make_unique<PngRows>(std::move(st), request);
}

namespace {

int WriteToBuffer(spng_ctx*, void* user, void* data, size_t length) {
    auto* out = static_cast<OutputBuffer*>(user);
    out->Write(data, length);
    return out->ok() ? 0 : SPNG_IO_ERROR;
}

// The compressed stream in IDAT chunks of up to a megabyte each.
class IdatChunks {
  public:
    explicit IdatChunks(OutputBuffer& out) : out_(out) {}
    bool Put(const std::uint8_t* data, std::size_t n) {
        while (n > 0) {
            const std::size_t take = std::min(n, kChunkBytes - pending_.size());
            pending_.insert(pending_.end(), data, data + take);
            data += take;
            n -= take;
            if (pending_.size() == kChunkBytes) Emit();
        }
        return out_.ok();
    }
    bool Close() {
        if (!pending_.empty()) Emit();
        return out_.ok();
    }

  private:
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 20;

    void Emit() {
        std::uint8_t head[8];
        PutBigEndian32(head, std::uint32_t(pending_.size()));
        std::memcpy(head + 4, "IDAT", 4);
        uLong crc = crc32(0, head + 4, 4);
        crc = crc32(crc, pending_.data(), uInt(pending_.size()));
        std::uint8_t tail[4];
        PutBigEndian32(tail, std::uint32_t(crc));
        out_.Write(head, 8);
        out_.Write(pending_.data(), pending_.size());
        out_.Write(tail, 4);
        pending_.clear();
    }
    static void PutBigEndian32(std::uint8_t* p, std::uint32_t v) {
        p[0] = std::uint8_t(v >> 24);
        p[1] = std::uint8_t(v >> 16);
        p[2] = std::uint8_t(v >> 8);
        p[3] = std::uint8_t(v);
    }

    OutputBuffer& out_;
    std::vector<std::uint8_t> pending_;
};

int EncodeThreads(int asked) {
    if (asked > 0) return asked;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? int(std::min(hw, 64u)) : 1;
}

// The chunks before the picture data, as libspng writes them, and the
// settings it would deflate the picture with.
int WriteLeadingChunks(spng_ctx* ctx, int width, int height, const image::Metadata* md,
                       png::DeflateSettings& settings) {
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(width);
    ihdr.height = std::uint32_t(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    // The library copies nothing: what it is given lives until it has
    // written its chunks.
    std::vector<char> exifBytes, iccBytes, xmpBytes;
    std::string language, translated;
    spng_text xmpText{};
    if (md) {
        if (!md->exif.empty()) {
            exifBytes.assign(md->exif.begin(), md->exif.end());
            spng_exif exif{exifBytes.size(), exifBytes.data()};
            spng_set_exif(ctx, &exif);
        }
        if (!md->icc.empty()) {
            iccBytes.assign(md->icc.begin(), md->icc.end());
            spng_iccp iccp{};
            std::strcpy(iccp.profile_name, "ICC Profile");
            iccp.profile_len = iccBytes.size();
            iccp.profile = iccBytes.data();
            spng_set_iccp(ctx, &iccp);
        }
        if (md->resolution.Known()) {
            spng_phys phys{};
            const double perMetre =
                md->resolution.unit == image::Resolution::Unit::Inch         ? 100 / 2.54
                : md->resolution.unit == image::Resolution::Unit::Centimetre ? 100
                                                                             : 1;
            phys.ppu_x = std::uint32_t(md->resolution.x * perMetre + 0.5);
            phys.ppu_y = std::uint32_t(md->resolution.y * perMetre + 0.5);
            phys.unit_specifier = md->resolution.unit == image::Resolution::Unit::None ? 0 : 1;
            if (phys.ppu_x > 0 && phys.ppu_y > 0) spng_set_phys(ctx, &phys);
        }
        if (!md->xmp.empty()) {
            xmpBytes.assign(md->xmp.begin(), md->xmp.end());
            xmpBytes.push_back('\0');
            std::strcpy(xmpText.keyword, kXmpKeyword);
            xmpText.type = SPNG_ITXT;
            xmpText.length = md->xmp.size();
            xmpText.text = xmpBytes.data();
            xmpText.language_tag = language.data();
            xmpText.translated_keyword = translated.data();
            spng_set_text(ctx, &xmpText, 1);
        }
    }
    // Progressive, with no row given: the library writes everything before
    // the first IDAT and readies its deflate settings, and the picture data
    // is made here.
    if (const int err = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE))
        return err;
    spng_get_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, &settings.level);
    spng_get_option(ctx, SPNG_IMG_WINDOW_BITS, &settings.windowBits);
    spng_get_option(ctx, SPNG_IMG_MEM_LEVEL, &settings.memLevel);
    spng_get_option(ctx, SPNG_IMG_COMPRESSION_STRATEGY, &settings.strategy);
    spng_get_option(ctx, SPNG_FILTER_CHOICE, &settings.filterChoice);
    return 0;
}

enum class Pass { Done, Stopped, SourceFailed, Failed };

// The picture data: the rows pulled from `src`, filtered and deflated, in
// IDAT chunks.
Pass EncodeRows(OutputBuffer& out, const WriteRequest& request, RowSource& src,
                const png::DeflateSettings& settings) {
    const int width = src.width(), height = src.height();
    IdatChunks chunks(out);
    const std::size_t rowBytes = std::size_t(width) * 3;
    png::IdatEncoder encoder(
        rowBytes, height, 3, settings, EncodeThreads(request.options.threads),
        [&chunks](const std::uint8_t* p, std::size_t n) { return chunks.Put(p, n); });
    constexpr int kBatch = 32;
    const std::uint8_t* rows[kBatch];
    for (int y = 0; y < height; y += kBatch) {
        if (y > 0 && !request.KeepGoing(y, height)) return Pass::Stopped;
        const int n = std::min(kBatch, height - y);
        if (!src.Rows(y, n, rows)) return Pass::SourceFailed;
        // The record's blue-green-red back to the file's red-green-blue.
        for (int i = 0; i < n; ++i) {
            RgbRowToRecord(rows[i], encoder.NextRow(), width);
            if (!encoder.RowDone()) return Pass::Failed;
        }
    }
    return encoder.Finish() && chunks.Close() ? Pass::Done : Pass::Failed;
}

}  // namespace

FileResult WritePng(const std::string& path, const image::ImageRecord& rec,
                    const image::Metadata* md) {
    FileSink out(path);
    WriteOptions options;
    options.metadata = md;
    return WritePng(out, WriteRequestFor(path, options), rec);
}

FileResult WritePng(Sink& sink, const WriteRequest& request, const image::ImageRecord& rec) {
    if (rec.Empty()) return FileResult::Unsupported;
    RecordRows rows(rec);
    return WritePngRows(sink, request, rows);
}

FileResult WritePngRows(Sink& sink, const WriteRequest& request, RowSource& src) {
    const int width = src.width(), height = src.height();
    if (width <= 0 || height <= 0) return FileResult::Unsupported;
    if (!OpenSink(sink)) return FileResult::CannotOpen;
    OutputBuffer out(sink);
    png::DeflateSettings settings;
    {
        std::unique_ptr<spng_ctx, SpngFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
        if (!ctx) {
            sink.Abort();
            return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        }
        spng_set_png_stream(ctx.get(), WriteToBuffer, &out);
        if (const int err =
                WriteLeadingChunks(ctx.get(), width, height, request.options.metadata, settings)) {
            sink.Abort();
            if (!out.ok() || err == SPNG_IO_ERROR)
                return IOFailure(FileResult::DiskFull, kDiskFullMessage);
            ShowCodecError(request.name, spng_strerror(err));
            return FileResult::Unsupported;
        }
    }
    Pass pass = Pass::Failed;
    try {
        pass = EncodeRows(out, request, src, settings);
    } catch (const std::bad_alloc&) {
        pass = Pass::Failed;
    }
    if (pass == Pass::Stopped) return CancelWrite(sink);
    if (pass == Pass::SourceFailed) {
        sink.Abort();
        return src.failure();
    }
    if (pass == Pass::Done) {
        static constexpr std::uint8_t kEnd[12] = {0,   0,   0,    0,    'I',  'E',
                                                  'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        out.Write(kEnd, sizeof kEnd);
        out.Flush();
    }
    if (pass != Pass::Done || !out.ok()) {
        sink.Abort();
        if (out.ok()) return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
        return IOFailure(FileResult::DiskFull, kDiskFullMessage);
    }
    return CommitSink(sink);
}

}  // namespace formats
