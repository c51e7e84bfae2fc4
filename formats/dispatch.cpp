#include "formats/dispatch.h"

#include <cstring>
#include <memory>

#include "formats/bmp.h"
#include "formats/format_table.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/metadata/lossless_jpeg.h"
#include "formats/targa.h"
#include "platform/files.h"

namespace formats {

std::string FormatOfPath(const std::string& path) {
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    return row ? row->name : std::string();
}

bool LoadImage(const std::string& path, image::ImageRecord& rec, bool withBackup,
               FileResult* result, image::Metadata* md) {
    image::ResetImage(rec);
    if (md) md->Clear();
    const FormatRow* row = FormatForExtension(platform::SplitPath(path).ext);
    image::SourceFacts facts;
    // Taken before the read: a file changed while it is read must not pass
    // for the one that was read.
    if (md) RecordSourceFile(path, facts);
    FileResult r;
    if (!row || !row->reader)
        r = IOFailure(FileResult::Unsupported,
                      path + "--この形式のファイルはサポートしていません。");
    else if (md && row->metadataReader)
        r = row->metadataReader(path, rec, withBackup, md);
    else
        r = row->reader(path, rec, withBackup);
    if (r != FileResult::Ok) image::ClearImage(rec);
    if (md && r != FileResult::Ok) md->Clear();
    if (md && r == FileResult::Ok) {
        facts.format = md->source.format.empty() ? row->name : md->source.format;
        facts.jpegQuality = md->source.jpegQuality;
        facts.storedOrientation = md->source.storedOrientation;
        facts.turnedUpright = md->source.turnedUpright;
        md->source = facts;
    }
    if (result) *result = r;
    return r == FileResult::Ok;
}

namespace {

FileResult Save(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
                std::string* writtenPath, const image::Metadata* md, const MetadataPolicy& given) {
    platform::PathParts pp = platform::SplitPath(path);
    const bool bare = pp.ext.empty() || pp.ext[0] != '.';
    const std::string target = bare ? path + ".bmp" : path;
    if (writtenPath) *writtenPath = target;
    const FormatRow* row = bare ? nullptr : FormatForExtension(pp.ext);
    if (!bare && (!row || !row->writer))
        return IOFailure(FileResult::Unsupported, path + "--ファイル名が不適当です。");
    MetadataPolicy policy = given;
    if (policy.path.empty()) policy.path = target;
    const bool carry = md && !policy.strip && !md->Empty();
    Turn turn = Turn::None;
    if (md && !bare && std::strcmp(row->name, "JPEG") == 0 && LosslessTurnFor(*md, turn)) {
        FileResult written = FileResult::Ok;
        if (StoreJpegLossless(target, *md, turn, rec.width, rec.height, policy, written) ==
            LosslessResult::Ok)
            return written;
    }
    image::Metadata kept;
    if (carry) kept = PrepareForStore(*md, rec.width, rec.height, policy);
    WriteOptions options{interlace, quality, carry && !kept.Empty() ? &kept : nullptr};
    if (bare) return WriteBmp(target, rec);
    return row->writer(target, rec, options);
}

}  // namespace

namespace {

// The row writer of the format that Save would choose for `path`, or null.
using RowWriter = FileResult (*)(const std::string& path, RowSource& rows, int quality);
FileResult BmpRows(const std::string& p, RowSource& rows, int) { return WriteBmpRows(p, rows); }
FileResult TargaRows(const std::string& p, RowSource& rows, int) { return WriteTargaRows(p, rows); }
FileResult JpegRows(const std::string& p, RowSource& rows, int q) {
    return WriteJpegRows(p, rows, q);
}
RowWriter RowWriterFor(const std::string& path) {
    platform::PathParts pp = platform::SplitPath(path);
    if (pp.ext.empty() || pp.ext[0] != '.') return BmpRows;
    const FormatRow* row = FormatForExtension(pp.ext);
    if (!row || !row->writer) return nullptr;
    if (std::strcmp(row->name, "BMP") == 0) return BmpRows;
    if (std::strcmp(row->name, "JPEG") == 0) return JpegRows;
    if (std::strcmp(row->name, "TGA") == 0) return TargaRows;
    return nullptr;
}

}  // namespace

bool ConvertImage(const std::string& in, const std::string& out, bool interlace, int quality,
                  std::string* writtenPath, FileResult* result, const MetadataPolicy& policy) {
    const FormatRow* from = FormatForExtension(platform::SplitPath(in).ext);
    const RowWriter writer = RowWriterFor(out);
    std::unique_ptr<RowSource> rows;
    if (from && writer && std::strcmp(from->name, "BMP") == 0) rows = OpenBmpRows(in);
    if (!rows) {
        image::ImageRecord rec;
        image::Metadata md;
        image::Metadata* keep = policy.strip ? nullptr : &md;
        bool ok = LoadImage(in, rec, false, result, keep) &&
                  SaveImage(out, rec, interlace, quality, writtenPath, result, keep, policy);
        image::ClearImage(rec);
        return ok;
    }
    const platform::PathParts pp = platform::SplitPath(out);
    const std::string target = (pp.ext.empty() || pp.ext[0] != '.') ? out + ".bmp" : out;
    if (writtenPath) *writtenPath = target;
    const FileResult r = writer(target, *rows, quality);
    if (result) *result = r;
    return r == FileResult::Ok;
}

bool SaveImage(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
               std::string* writtenPath, FileResult* result, const image::Metadata* md,
               const MetadataPolicy& policy) {
    const FileResult r = Save(path, rec, interlace, quality, writtenPath, md, policy);
    if (result) *result = r;
    return r == FileResult::Ok;
}

}  // namespace formats
