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

bool LoadImage(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    image::ResetImage(rec);
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    if (!row || !row->reader) {
        ShowIOError(path + "--この形式のファイルはサポートしていません。");
        return false;
    }
    const bool ok = row->reader(path, rec, withBackup) == FileResult::Ok;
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
    const FormatRow* row = FormatForExtension(pp.ext);
    if (!row || !row->writer) {
        ShowIOError(path + "--ファイル名が不適当です。");
        return false;
    }
    return row->writer(path, rec, WriteOptions{interlace, quality}) == FileResult::Ok;
}

}  // namespace formats
