#include "formats/dispatch.h"

#include "formats/bmp.h"
#include "formats/format_table.h"
#include "formats/io.h"
#include "platform/files.h"

namespace formats {

std::string FormatOfPath(const std::string& path) {
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    return row ? row->name : std::string();
}

bool LoadImage(const std::string& path, image::ImageRecord& rec, bool withBackup,
               FileResult* result) {
    image::ResetImage(rec);
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    const FileResult r = row && row->reader
                             ? row->reader(path, rec, withBackup)
                             : IOFailure(FileResult::Unsupported,
                                         path + "--この形式のファイルはサポートしていません。");
    if (r != FileResult::Ok) image::ClearImage(rec);
    if (result) *result = r;
    return r == FileResult::Ok;
}

namespace {

FileResult Save(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
                std::string* writtenPath) {
    platform::PathParts pp = platform::SplitPath(path);
    if (pp.ext.empty() || pp.ext[0] != '.') {
        std::string p = path + ".bmp";
        if (writtenPath) *writtenPath = p;
        return WriteBmp(p, rec);
    }
    if (writtenPath) *writtenPath = path;
    const FormatRow* row = FormatForExtension(pp.ext);
    if (!row || !row->writer)
        return IOFailure(FileResult::Unsupported, path + "--ファイル名が不適当です。");
    return row->writer(path, rec, WriteOptions{interlace, quality});
}

}  // namespace

bool SaveImage(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
               std::string* writtenPath, FileResult* result) {
    const FileResult r = Save(path, rec, interlace, quality, writtenPath);
    if (result) *result = r;
    return r == FileResult::Ok;
}

}  // namespace formats
