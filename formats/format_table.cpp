/*
 * Holds the format table and the lookups over it, and lets a codec be called with a path instead
 * of an open source or sink. An extension goes to FormatForExtension, which walks the rows in
 * order and returns the first match; that row's reader or writer then does the work. Either can be
 * null, as the writer is for HEIF, AVIF and RAW, so it must be tested before the call.
 */
#include "formats/format_table.h"

#include <cstdint>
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
    // Whether the file opened is not asked here; the reader finds out from the source, as ReadGif
    // does with Failed(). Source and request live only for this call.
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return read_(in, request, rec);
}

FileResult FormatWriter::operator()(const std::string& path, const image::ImageRecord& rec,
                                    const WriteOptions& options) const {
    // Finishing the file is the writer's task: WriteGif ends with CommitSink, or aborts the sink
    // when memory or disk space runs out.
    FileSink out(path);
    WriteRequest request;
    request.name = path;
    request.options = options;
    return write_(out, request, rec);
}

namespace {

constexpr unsigned kAll = kDispatched | kStored | kListed;  // the usual first extension
// Lacking kStored, this also suits formats without a writer, which must get no line in the store
// dialog.
constexpr unsigned kMore = kDispatched | kListed;           // a second spelling

}  // namespace

const std::vector<FormatRow>& FormatTable() {
    // Built on the first call and never changed, so row pointers handed out stay valid. The list
    // positions are numbers of their own, not row indices: TIFF is the second row but has 3.
    static const std::vector<FormatRow> table = {
        {"BMP",
         "ﾋﾞｯﾄﾏｯﾌﾟﾌｫｰﾏｯﾄ",
         "BITMAP",
         1,
         {{".bmp", kAll}, {".dib", kListed}},
         "image/bmp;image/x-bmp",
         ReadBmp,
         WriteBmp,
         true,
         true},
        {"TIFF",
         "TIFFﾌｫｰﾏｯﾄ",
         "TIFF",
         3,
         {{".tif", kAll}, {".tiff", kMore}},
         "image/tiff",
         ReadTiff,
         WriteTiff,
         true,
         true},
        {"JPEG",
         "JPEGﾌｫｰﾏｯﾄ",
         "JPEG",
         2,
         {{".jpg", kAll}, {".jpeg", kMore}},
         "image/jpeg",
         ReadJpeg,
         WriteJpeg,
         true,
         true},
        {"GIF",
         "GIFﾌｫｰﾏｯﾄ",
         "GIF",
         4,
         {{".gif", kAll}},
         "image/gif",
         ReadGif,
         WriteGif,
         true,
         true},
        {"TGA",
         "TARGAﾌｫｰﾏｯﾄ",
         "TARGA",
         5,
         {{".tga", kAll}},
         "image/x-tga;image/x-targa",
         ReadTarga,
         WriteTarga,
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
         WritePng,
         true,
         true},
        {"WEBP",
         "WebPﾌｫｰﾏｯﾄ",
         "WEBP",
         8,
         {{".webp", kAll}},
         "image/webp",
         ReadWebp,
         WriteWebp,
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
    // The length test comes first, so ".ti" fails against ".tif" while ".TIFF" passes on its first
    // four characters.
    return ext.size() >= n && platform::EqualsNoCase(ext.c_str(), entry, n);
}

const FormatRow* FormatForExtension(const std::string& ext) {
    // Extensions without kDispatched are passed over, so ".dib" and ".pvf" end in null although
    // the table lists them. ".jpeg" needs its own entry because it does not begin with ".jpg".
    for (const FormatRow& row : FormatTable())
        for (const FormatExtension& e : row.extensions)
            if ((e.uses & kDispatched) && ExtensionBeginsWith(ext, e.text)) return &row;
    return nullptr;
}

std::string ExtensionPattern(const FormatExtension& e) { return std::string("*") + e.text; }

}  // namespace formats
