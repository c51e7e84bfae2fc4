#include "formats/format_table.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/heif.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "formats/raw.h"
#include "formats/targa.h"
#include "formats/tiff/tiff.h"
#include "formats/webp.h"
#include "platform/files.h"

namespace formats {

FileResult FormatReader::operator()(const std::string& path, image::ImageRecord& rec,
                                    bool withBackup) const {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return read_(in, request, rec);
}

FileResult FormatWriter::operator()(const std::string& path, const image::ImageRecord& rec,
                                    const WriteOptions& options) const {
    FileSink out(path);
    WriteRequest request;
    request.name = path;
    request.options = options;
    return write_(out, request, rec);
}

namespace {

// Readers and writers that still open their file by name: a source that
// is no named file goes through a private temporary copy.
using PathReader = FileResult (*)(const std::string&, image::ImageRecord&, bool);
using PathWriter = FileResult (*)(const std::string&, const image::ImageRecord&,
                                  const WriteOptions&);

struct TempFile {
    std::string path;
    TempFile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirell-io-XXXXXX";
        const int fd = ::mkstemp(tmpl.data());
        if (fd >= 0) {
            ::close(fd);
            path = tmpl;
        }
    }
    ~TempFile() {
        if (!path.empty()) ::unlink(path.c_str());
    }
};

using PathMetadataReader = MetadataReader;

[[maybe_unused]] FileResult ReadByPath(PathReader read, PathMetadataReader withMetadata, Source& in,
                                       const ReadRequest& request, image::ImageRecord& rec) {
    auto call = [&](const std::string& path) {
        if (request.metadata && withMetadata)
            return withMetadata(path, rec, request.withBackup, request.metadata);
        return read(path, rec, request.withBackup);
    };
    if (!in.Path().empty()) {
        // The source would not open a FIFO, socket or device; nor may the
        // library that opens the name itself, which would wait forever.
        if (RefuseNonRegular(in.Path())) return FileResult::CannotOpen;
        return call(in.Path());
    }
    TempFile temp;
    std::vector<std::uint8_t> bytes;
    if (in.Seek(0) == 0) {
        std::uint8_t block[65536];
        for (std::size_t got; (got = in.Read(block, sizeof block)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
    }
    if (temp.path.empty() || in.Failed() ||
        !platform::WriteWholeFile(temp.path, bytes.data(), bytes.size()))
        return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    return call(temp.path);
}

FileResult WriteByPath(PathWriter write, Sink& out, const WriteRequest& request,
                       const image::ImageRecord& rec) {
    if (auto* file = dynamic_cast<FileSink*>(&out))
        return write(file->target(), rec, request.options);
    TempFile temp;
    if (temp.path.empty()) return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    const FileResult r = write(temp.path, rec, request.options);
    if (r != FileResult::Ok) return r;
    std::string bytes;
    if (!platform::ReadWholeFile(temp.path, bytes))
        return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    if (!out.Open()) return IOFailure(FileResult::CannotOpen, kCannotOpenMessage);
    if (!out.Write(bytes.data(), bytes.size()) || !out.Commit())
        return IOFailure(FileResult::DiskFull, kDiskFullMessage);
    return FileResult::Ok;
}

template <PathReader Read, PathMetadataReader WithMetadata = nullptr>
FileResult FromBytes(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    return ReadByPath(Read, WithMetadata, in, request, rec);
}
template <PathWriter Write>
FileResult IntoSink(Sink& out, const WriteRequest& request, const image::ImageRecord& rec) {
    return WriteByPath(Write, out, request, rec);
}

// The writers' own parameters, taken from the options.
FileResult WriteBmpRow(const std::string& p, const image::ImageRecord& r, const WriteOptions&) {
    return WriteBmp(p, r);
}
FileResult WriteTiffRow(const std::string& p, const image::ImageRecord& r, const WriteOptions&) {
    return WriteTiff(p, r, "Mirell");
}
FileResult WriteJpegRow(const std::string& p, const image::ImageRecord& r, const WriteOptions& o) {
    return WriteJpeg(p, r, o.quality, o.metadata);
}
FileResult WriteGifRow(const std::string& p, const image::ImageRecord& r, const WriteOptions& o) {
    return WriteGif(p, r, o.interlace);
}
FileResult WriteTargaRow(const std::string& p, const image::ImageRecord& r, const WriteOptions&) {
    return WriteTarga(p, r);
}

FileResult WritePngRow(const std::string& p, const image::ImageRecord& r, const WriteOptions&) {
    return WritePng(p, r);
}
FileResult WriteWebpRow(const std::string& p, const image::ImageRecord& r, const WriteOptions& o) {
    return WriteWebp(p, r, o.quality);
}

constexpr unsigned kAll = kDispatched | kStored | kListed;  // the usual first extension
constexpr unsigned kMore = kDispatched | kListed;           // a second spelling

}  // namespace

const std::vector<FormatRow>& FormatTable() {
    static const std::vector<FormatRow> table = {
        {"BMP",
         "ﾋﾞｯﾄﾏｯﾌﾟﾌｫｰﾏｯﾄ",
         "BITMAP",
         1,
         {{".bmp", kAll}, {".dib", kListed}},
         "image/bmp;image/x-bmp",
         ReadBmp,
         IntoSink<WriteBmpRow>,
         true,
         true},
        {"TIFF",
         "TIFFﾌｫｰﾏｯﾄ",
         "TIFF",
         3,
         {{".tif", kAll}, {".tiff", kMore}},
         "image/tiff",
         ReadTiff,
         IntoSink<WriteTiffRow>,
         true,
         true},
        {"JPEG",
         "JPEGﾌｫｰﾏｯﾄ",
         "JPEG",
         2,
         {{".jpg", kAll}, {".jpeg", kMore}},
         "image/jpeg",
         ReadJpeg,
         IntoSink<WriteJpegRow>,
         true,
         true},
        {"GIF",
         "GIFﾌｫｰﾏｯﾄ",
         "GIF",
         4,
         {{".gif", kAll}},
         "image/gif",
         ReadGif,
         IntoSink<WriteGifRow>,
         true,
         true},
        {"TGA",
         "TARGAﾌｫｰﾏｯﾄ",
         "TARGA",
         5,
         {{".tga", kAll}},
         "image/x-tga;image/x-targa",
         ReadTarga,
         IntoSink<WriteTargaRow>,
         true,
         true},
        // Offered by the open dialog's all-formats line only; no reader takes
        // it, so choosing one gives the unsupported-format box.
        {"", "", "", 0, {{".pvf", kOpenAllOnly}}, "", nullptr, nullptr, false, false},
        // The formats of today's cameras and the web, after the old ones so
        // that every stored index keeps its meaning.
        {"PNG",
         "PNGﾌｫｰﾏｯﾄ",
         "PNG",
         7,
         {{".png", kAll}},
         "image/png",
         ReadPng,
         IntoSink<WritePngRow>,
         true,
         true},
        {"WEBP",
         "WebPﾌｫｰﾏｯﾄ",
         "WEBP",
         8,
         {{".webp", kAll}},
         "image/webp",
         ReadWebp,
         IntoSink<WriteWebpRow>,
         true,
         true},
        {"HEIF",
         "HEIFﾌｫｰﾏｯﾄ",
         "HEIF",
         9,
         {{".heic", kMore}, {".heif", kMore}},
         "image/heic;image/heif",
         ReadHeif,
         nullptr,
         true,
         true},
        {"AVIF",
         "AVIFﾌｫｰﾏｯﾄ",
         "AVIF",
         10,
         {{".avif", kMore}},
         "image/avif",
         ReadHeif,
         nullptr,
         true,
         true},
        // What cameras write before any conversion: developed on reading,
        // never written.
        {"RAW",
         "RAWﾌｫｰﾏｯﾄ",
         "RAW",
         11,
         {{".dng", kMore},
          {".cr2", kMore},
          {".cr3", kMore},
          {".nef", kMore},
          {".arw", kMore},
          {".raf", kMore},
          {".orf", kMore},
          {".rw2", kMore},
          {".pef", kMore}},
         "image/x-adobe-dng;image/x-canon-cr2;image/x-canon-cr3;image/x-nikon-nef;"
         "image/x-sony-arw;image/x-fuji-raf;image/x-olympus-orf;image/x-panasonic-rw2;"
         "image/x-pentax-pef",
         ReadRaw,
         nullptr,
         true,
         true},
    };
    return table;
}

bool ExtensionBeginsWith(const std::string& ext, const char* entry) {
    const std::size_t n = std::strlen(entry);
    return ext.size() >= n && platform::EqualsNoCase(ext.c_str(), entry, n);
}

const FormatRow* FormatForExtension(const std::string& ext) {
    for (const FormatRow& row : FormatTable())
        for (const FormatExtension& e : row.extensions)
            if ((e.uses & kDispatched) && ExtensionBeginsWith(ext, e.text)) return &row;
    return nullptr;
}

std::string ExtensionPattern(const FormatExtension& e) { return std::string("*") + e.text; }

}  // namespace formats
