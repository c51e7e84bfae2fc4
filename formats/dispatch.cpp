/*
 * Looks up a path's extension in the format table and hands the work to the reader or writer found
 * there, turning its FileResult into a bool and an optional detailed result. Conversion has two
 * routes: rows streamed straight from a BMP source to a row writer, or a load into a temporary
 * record followed by a save. Both routes must choose the same target name and format, so the
 * naming rule in Save is repeated in RowWriterFor and ConvertImage.
 */
#include "formats/dispatch.h"

#include <cstring>
#include <memory>

#include "formats/bmp.h"
#include "formats/format_table.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/targa.h"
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
    // A table row without a reader is treated like an unknown extension.
    const FileResult r = row && row->reader
                             ? row->reader(path, rec, withBackup)
                             : IOFailure(FileResult::Unsupported,
                                         path + "--この形式のファイルはサポートしていません。");
    // A reader can fail after filling part of the record, so the record is cleared and callers
    // never receive half a picture.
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
        // The path is reported before writing starts, so it is set even when the write then fails.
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

namespace {

// The row writer of the format that Save would choose for `path`, or null.
using RowWriter = FileResult (*)(const std::string& path, RowSource& rows, int quality);
// These two adapters drop the quality value so that all row writers share the RowWriter signature.
FileResult BmpRows(const std::string& p, RowSource& rows, int) { return WriteBmpRows(p, rows); }
FileResult TargaRows(const std::string& p, RowSource& rows, int) { return WriteTargaRows(p, rows); }
RowWriter RowWriterFor(const std::string& path) {
    platform::PathParts pp = platform::SplitPath(path);
    if (pp.ext.empty() || pp.ext[0] != '.') return BmpRows;
    const FormatRow* row = FormatForExtension(pp.ext);
    // Null sends ConvertImage down the whole-record route, where Save shows the message for an
    // unsuitable name.
    if (!row || !row->writer) return nullptr;
    if (std::strcmp(row->name, "BMP") == 0) return BmpRows;
    if (std::strcmp(row->name, "JPEG") == 0) return WriteJpegRows;
    if (std::strcmp(row->name, "TGA") == 0) return TargaRows;
    return nullptr;
}

}  // namespace

bool ConvertImage(const std::string& in, const std::string& out, bool interlace, int quality,
                  std::string* writtenPath, FileResult* result) {
    const FormatRow* from = FormatForExtension(platform::SplitPath(in).ext);
    const RowWriter writer = RowWriterFor(out);
    std::unique_ptr<RowSource> rows;
    // The source is opened for streaming only once a row writer is known; OpenBmpRows may still
    // return null, which also leads to the whole-record route.
    if (from && writer && std::strcmp(from->name, "BMP") == 0) rows = OpenBmpRows(in);
    if (!rows) {
        image::ImageRecord rec;
        // When loading fails the save is skipped, so `result` keeps the load's failure; otherwise
        // the save overwrites it.
        bool ok = LoadImage(in, rec, false, result) &&
                  SaveImage(out, rec, interlace, quality, writtenPath, result);
        image::ClearImage(rec);
        return ok;
    }
    const platform::PathParts pp = platform::SplitPath(out);
    // "photo" becomes "photo.bmp" here, matching the BmpRows that RowWriterFor chose for a name
    // without extension.
    const std::string target = (pp.ext.empty() || pp.ext[0] != '.') ? out + ".bmp" : out;
    if (writtenPath) *writtenPath = target;
    const FileResult r = writer(target, *rows, quality);
    if (result) *result = r;
    return r == FileResult::Ok;
}

bool SaveImage(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
               std::string* writtenPath, FileResult* result) {
    const FileResult r = Save(path, rec, interlace, quality, writtenPath);
    if (result) *result = r;
    return r == FileResult::Ok;
}

}  // namespace formats
