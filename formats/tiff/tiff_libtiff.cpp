// libtiff's RGBA interface delivers the picture as 32-bit ABGR values with
// alpha premultiplied. Rows are fetched a band at a time (a whole number
// of strips or tiles), asked for in the file's own orientation so that the
// turning is left to the one routine every TIFF read shares.
#include "formats/tiff/tiff_libtiff.h"

#include <sys/mman.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <memory>

#include "formats/codec_support.h"
#include "platform/memory.h"

namespace formats::tiff {

namespace {

int Quiet(TIFF*, void* user, const char*, const char*, va_list) {
    if (user) ++*static_cast<int*>(user);
    return 1;  // handled: nothing reaches libtiff's global handler
}

struct TiffClose {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Band height: whole strips (or tile rows), at least 256 rows where the
// strips are short.
std::uint32_t BandRows(TIFF* tif, std::uint32_t height) {
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    if (unit == 0 || unit >= height) return height;
    const std::uint32_t n = std::max<std::uint32_t>(1, (256 + unit - 1) / unit);
    return std::min<std::uint64_t>(std::uint64_t(unit) * n, height);
}

// What libtiff's client calls work on.
struct Mapped {
    Source* in;
    void* map = nullptr;
    std::size_t size = 0;
};

// libtiff's client calls over a source (read only).
tmsize_t SourceRead(thandle_t h, void* buf, tmsize_t n) {
    return tmsize_t(static_cast<Mapped*>(h)->in->Read(buf, std::size_t(n)));
}
tmsize_t SourceWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t SourceSeek(thandle_t h, toff_t off, int whence) {
    const std::int64_t at = static_cast<Mapped*>(h)->in->Seek(std::int64_t(off), whence);
    return at < 0 ? toff_t(-1) : toff_t(at);
}
int SourceClose(thandle_t) { return 0; }
toff_t SourceSize(thandle_t h) {
    const std::int64_t size = static_cast<Mapped*>(h)->in->Size();
    return size < 0 ? 0 : toff_t(size);
}
// libtiff reads a mapped file more leniently than one it reads through
// calls (a tile's byte count past its need is no error there), so the
// bytes are mapped as libtiff's own open maps a file: in memory where they
// lie, a file through mmap.
int MapSource(thandle_t h, void** base, toff_t* size) {
    auto* m = static_cast<Mapped*>(h);
    const std::int64_t n = m->in->Size();
    if (n <= 0) return 0;
    if (const std::uint8_t* data = m->in->Data()) {
        *base = const_cast<std::uint8_t*>(data);
        *size = toff_t(n);
        return 1;
    }
    auto* file = dynamic_cast<FileSource*>(m->in);
    if (!file) return 0;
    void* p = ::mmap(nullptr, std::size_t(n), PROT_READ, MAP_PRIVATE, file->file().fd(), 0);
    if (p == MAP_FAILED) return 0;
    m->map = p;
    m->size = std::size_t(n);
    *base = p;
    *size = toff_t(n);
    return 1;
}
void UnmapSource(thandle_t h, void*, toff_t) {
    auto* m = static_cast<Mapped*>(h);
    if (m->map) ::munmap(m->map, m->size);
    m->map = nullptr;
}

}  // namespace

LibtiffResult ReadThroughLibtiff(Source& in, image::ImageRecord& rec, bool withBackup,
                                 int* orientation) {
    image::ClearImage(rec);
    *orientation = 1;
    int errors = 0, warnings = 0;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return LibtiffResult::Refused;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, Quiet, &errors);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, Quiet, &warnings);
    // libtiff's own buffers stay within what one of our blocks may hold.
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        opts, tmsize_t(std::min<std::size_t>(platform::MemLimit(), std::size_t(1) << 30)));
    if (in.Failed() || in.Seek(0) != 0) {
        TIFFOpenOptionsFree(opts);
        return LibtiffResult::Refused;
    }
    Mapped mapped{&in};
    std::unique_ptr<TIFF, TiffClose> tif(
        TIFFClientOpenExt("input", "r", &mapped, SourceRead, SourceWrite, SourceSeek, SourceClose,
                          SourceSize, MapSource, UnmapSource, opts));
    TIFFOpenOptionsFree(opts);
    if (!tif) return LibtiffResult::Refused;

    char emsg[1024] = "";
    TIFFRGBAImage img;
    if (!TIFFRGBAImageOK(tif.get(), emsg) || !TIFFRGBAImageBegin(&img, tif.get(), 1, emsg))
        return LibtiffResult::Refused;
    struct End {
        TIFFRGBAImage* i;
        ~End() { TIFFRGBAImageEnd(i); }
    } end{&img};
    const std::uint32_t w = img.width, h = img.height;
    if (RecordTooLarge(w, h, withBackup)) return LibtiffResult::Refused;
    // The stored order; OrientRecord turns it.
    img.req_orientation = img.orientation;
    *orientation = img.orientation;

    const std::uint32_t band = BandRows(tif.get(), h);
    const std::size_t bandBytes = std::size_t(w) * 4 * band;
    platform::MemHandle raster = platform::MemAlloc(bandBytes);
    if (!raster || platform::MemSize(raster) < bandBytes) {
        platform::MemFree(raster);
        return LibtiffResult::Refused;
    }
    if (image::AllocateImage(rec, std::int32_t(w), std::int32_t(h), withBackup) !=
        image::AllocResult::Ok) {
        platform::MemFree(raster);
        return LibtiffResult::Refused;
    }
    // Warnings while decoding (a strip ending early) mean a cut file;
    // those of the directory (unknown tags) do not.
    const int warningsBefore = warnings;
    std::uint32_t done = 0;
    {
        platform::MemLockGuard<std::uint32_t> r(raster);
        platform::MemLockGuard<> px(rec.pixels);
        while (done < h) {
            const std::uint32_t n = std::min(band, h - done);
            img.row_offset = int(done);
            img.col_offset = 0;
            const int before = errors;
            if (!TIFFRGBAImageGet(&img, r.get(), w, n) || errors != before) break;
            for (std::uint32_t y = 0; y < n; ++y) {
                const std::uint32_t* s = r.get() + std::size_t(y) * w;
                std::uint8_t* d = image::RowPtr(px.get(), rec, std::int32_t(done + y));
                for (std::uint32_t x = 0; x < w; ++x, d += 3) {
                    const std::uint32_t v = s[x];
                    // Premultiplied over white: c + (255 − a).
                    const unsigned paper = 255u - TIFFGetA(v);
                    d[0] = std::uint8_t(std::min(255u, TIFFGetB(v) + paper));
                    d[1] = std::uint8_t(std::min(255u, TIFFGetG(v) + paper));
                    d[2] = std::uint8_t(std::min(255u, TIFFGetR(v) + paper));
                }
            }
            done += n;
        }
    }
    platform::MemFree(raster);
    if (done == h)
        return warnings == warningsBefore ? LibtiffResult::Read : LibtiffResult::ReadCutShort;
    if (done == 0) {
        image::ClearImage(rec);
        return LibtiffResult::Refused;
    }
    return LibtiffResult::ReadCutShort;
}

}  // namespace formats::tiff
