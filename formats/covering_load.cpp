#include "formats/covering_load.h"

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/raw.h"
#include "formats/targa.h"

namespace formats {

namespace {

// A camera file's embedded preview where it covers, so that a catalogue
// of RAW files costs about what one of their JPEGs would.
bool RawCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                 int* fullWidth, int* fullHeight) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    ReadReport report;
    request.report = &report;
    const bool ok = ReadRawCovering(in, request, rec, cover) == FileResult::Ok;
    if (fullWidth) *fullWidth = ok ? report.width : 0;
    if (fullHeight) *fullHeight = ok ? report.height : 0;
    return ok;
}

}  // namespace

bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, int minWidth,
                       int minHeight, int* fullWidth, int* fullHeight, image::Metadata* md) {
    // Camera files come developed to sRGB, BMP and Targa carry nothing.
    if (md) md->Clear();
    if (RefuseNonRegular(path)) return false;
    if (FormatOfPath(path) == "RAW")
        return RawCovering(
            path, rec,
            [&](int, int, int& w, int& h) {
                w = minWidth;
                h = minHeight;
            },
            fullWidth, fullHeight);
    if (FormatOfPath(path) == "JPEG")
        return ReadJpegCovering(path, rec, minWidth, minHeight, fullWidth, fullHeight, md) ==
               FileResult::Ok;
    const bool ok = LoadImage(path, rec, false, nullptr, md);
    if (fullWidth) *fullWidth = ok ? rec.width : 0;
    if (fullHeight) *fullHeight = ok ? rec.height : 0;
    return ok;
}

bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                       int* fullWidth, int* fullHeight, image::Metadata* md) {
    if (md) md->Clear();
    if (RefuseNonRegular(path)) return false;
    const std::string format = FormatOfPath(path);
    if (format == "JPEG")
        return ReadJpegCovering(path, rec, cover, fullWidth, fullHeight, md) == FileResult::Ok;
    if (format == "BMP")
        return ReadBmpCovering(path, rec, cover, fullWidth, fullHeight) == FileResult::Ok;
    if (format == "TGA")
        return ReadTargaCovering(path, rec, cover, fullWidth, fullHeight) == FileResult::Ok;
    if (format == "RAW") return RawCovering(path, rec, cover, fullWidth, fullHeight);
    const bool ok = LoadImage(path, rec, false, nullptr, md);
    if (fullWidth) *fullWidth = ok ? rec.width : 0;
    if (fullHeight) *fullHeight = ok ? rec.height : 0;
    return ok;
}

}  // namespace formats
