#include "formats/format_table.h"

#include <cstring>

#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/jpeg.h"
#include "formats/targa.h"
#include "formats/tiff/tiff.h"
#include "platform/files.h"

namespace formats {

namespace {

FileResult Done(bool ok) { return ok ? FileResult::Ok : FileResult::Corrupt; }

FileResult ReadBmpRow(const std::string& p, image::ImageRecord& r, bool b) {
    return Done(ReadBmp(p, r, b));
}
FileResult WriteBmpRow(const std::string& p, const image::ImageRecord& r, const WriteOptions&) {
    return Done(WriteBmp(p, r));
}
FileResult ReadTiffRow(const std::string& p, image::ImageRecord& r, bool b) {
    return Done(ReadTiff(p, r, b));
}
FileResult WriteTiffRow(const std::string& p, const image::ImageRecord& r, const WriteOptions&) {
    return Done(WriteTiff(p, r, "Mirell"));
}
FileResult ReadJpegRow(const std::string& p, image::ImageRecord& r, bool b) {
    return Done(ReadJpeg(p, r, b));
}
FileResult WriteJpegRow(const std::string& p, const image::ImageRecord& r, const WriteOptions& o) {
    return Done(WriteJpeg(p, r, o.quality));
}
FileResult ReadGifRow(const std::string& p, image::ImageRecord& r, bool b) {
    return Done(ReadGif(p, r, b));
}
FileResult WriteGifRow(const std::string& p, const image::ImageRecord& r, const WriteOptions& o) {
    return Done(WriteGif(p, r, o.interlace));
}
FileResult ReadTargaRow(const std::string& p, image::ImageRecord& r, bool b) {
    return Done(ReadTarga(p, r, b));
}
FileResult WriteTargaRow(const std::string& p, const image::ImageRecord& r, const WriteOptions&) {
    return Done(WriteTarga(p, r));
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
         ReadBmpRow,
         WriteBmpRow,
         true,
         true},
        {"TIFF",
         "TIFFﾌｫｰﾏｯﾄ",
         "TIFF",
         3,
         {{".tif", kAll}, {".tiff", kMore}},
         "image/tiff",
         ReadTiffRow,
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
         true},
        {"GIF",
         "GIFﾌｫｰﾏｯﾄ",
         "GIF",
         4,
         {{".gif", kAll}},
         "image/gif",
         ReadGifRow,
         WriteGifRow,
         true,
         true},
        {"TGA",
         "TARGAﾌｫｰﾏｯﾄ",
         "TARGA",
         5,
         {{".tga", kAll}},
         "image/x-tga;image/x-targa",
         ReadTargaRow,
         WriteTargaRow,
         true,
         true},
        // Offered by the open dialog's all-formats line only; no reader takes
        // it, so choosing one gives the unsupported-format box.
        {"", "", "", 0, {{".pvf", kOpenAllOnly}}, "", nullptr, nullptr, false, false},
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
