#include "formats/dispatch.h"

#include <cstring>

#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/targa.h"
#include "formats/tiff/tiff.h"
#include "platform/files.h"

namespace formats {

using platform::EqualsNoCase;

namespace {

enum class Kind { Bmp, Gif, Tiff, Jpeg, Tga };

struct Entry {
    const char* ext;
    std::size_t chars;
    Kind kind;
};

// First match wins; only the leading characters count.
constexpr Entry kTable[] = {
    {".bmp", 4, Kind::Bmp},   {".gif", 4, Kind::Gif},  {".tif", 4, Kind::Tiff},
    {".tiff", 5, Kind::Tiff}, {".jpg", 4, Kind::Jpeg}, {".jpeg", 5, Kind::Jpeg},
    {".tga", 4, Kind::Tga},
};

const Entry* Lookup(const std::string& ext) {
    for (const auto& e : kTable) {
        if (ext.size() >= e.chars && EqualsNoCase(ext.c_str(), e.ext, e.chars)) return &e;
    }
    return nullptr;
}

}  // namespace

std::string FormatOfPath(const std::string& path) {
    const Entry* e = Lookup(platform::SplitPath(path).ext);
    if (!e) return std::string();
    switch (e->kind) {
        case Kind::Bmp:
            return "BMP";
        case Kind::Gif:
            return "GIF";
        case Kind::Tiff:
            return "TIFF";
        case Kind::Jpeg:
            return "JPEG";
        case Kind::Tga:
            return "TGA";
    }
    return std::string();
}

bool LoadImage(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    image::ResetImage(rec);
    const Entry* e = Lookup(platform::SplitPath(path).ext);
    if (!e) {
        ShowIOError(path + "--この形式のファイルはサポートしていません。");
        return false;
    }
    bool ok = false;
    switch (e->kind) {
        case Kind::Bmp:
            ok = ReadBmp(path, rec, withBackup);
            break;
        case Kind::Gif:
            ok = ReadGif(path, rec, withBackup);
            break;
        case Kind::Tiff:
            ok = ReadTiff(path, rec, withBackup);
            break;
        case Kind::Jpeg:
            ok = ReadJpeg(path, rec, withBackup);
            break;
        case Kind::Tga:
            ok = ReadTarga(path, rec, withBackup);
            break;
    }
    if (!ok) image::ClearImage(rec);
    return ok;
}

bool SaveImage(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
               std::string* writtenPath) {
    platform::PathParts pp = platform::SplitPath(path);
    if (pp.ext.empty() || pp.ext[0] != '.') {
        std::string p = path + ".bmp";
        if (writtenPath) *writtenPath = p;
        return WriteBmp(p, rec);
    }
    if (writtenPath) *writtenPath = path;
    const Entry* e = Lookup(pp.ext);
    if (!e) {
        ShowIOError(path + "--ファイル名が不適当です。");
        return false;
    }
    switch (e->kind) {
        case Kind::Bmp:
            return WriteBmp(path, rec);
        case Kind::Gif:
            return WriteGif(path, rec, interlace);
        case Kind::Tiff:
            return WriteTiff(path, rec, "Mirell");
        case Kind::Jpeg:
            return WriteJpeg(path, rec, quality);
        case Kind::Tga:
            return WriteTarga(path, rec);
    }
    return false;
}

}  // namespace formats
