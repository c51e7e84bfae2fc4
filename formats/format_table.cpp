#include "formats/format_table.h"

#include <cstring>

#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/heif.h"
#include "formats/jpeg.h"
#include "formats/png.h"
#include "formats/targa.h"
#include "formats/tiff/tiff.h"
#include "formats/webp.h"
#include "platform/files.h"

namespace formats {

namespace {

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
FileResult ReadJpegRow(const std::string& p, image::ImageRecord& r, bool backup) {
    return ReadJpeg(p, r, backup);
}
FileResult ReadJpegMetadata(const std::string& p, image::ImageRecord& r, bool backup,
                            image::Metadata* md) {
    return ReadJpeg(p, r, backup, md);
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
         WriteBmpRow,
         true,
         true},
        {"TIFF",
         "TIFFﾌｫｰﾏｯﾄ",
         "TIFF",
         3,
         {{".tif", kAll}, {".tiff", kMore}},
         "image/tiff",
         ReadTiff,
         WriteTiffRow,
         true,
         true},
        {"JPEG",
         "JPEGﾌｫｰﾏｯﾄ",
         "JPEG",
         2,
         {{".jpg", kAll}, {".jpeg", kMore}},
         "image/jpeg",
         ReadJpegRow,
         WriteJpegRow,
         true,
         true,
         ReadJpegMetadata},
        {"GIF",
         "GIFﾌｫｰﾏｯﾄ",
         "GIF",
         4,
         {{".gif", kAll}},
         "image/gif",
         ReadGif,
         WriteGifRow,
         true,
         true},
        {"TGA",
         "TARGAﾌｫｰﾏｯﾄ",
         "TARGA",
         5,
         {{".tga", kAll}},
         "image/x-tga;image/x-targa",
         ReadTarga,
         WriteTargaRow,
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
         WritePngRow,
         true,
         true},
        {"WEBP",
         "WebPﾌｫｰﾏｯﾄ",
         "WEBP",
         8,
         {{".webp", kAll}},
         "image/webp",
         ReadWebp,
         WriteWebpRow,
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
