#include "formats/covering_load.h"

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/partial_reads.h"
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

bool CoverAtLeast(const std::string& path, image::ImageRecord& rec, int minWidth, int minHeight,
                  int* fullWidth, int* fullHeight) {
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
        return ReadJpegCovering(path, rec, minWidth, minHeight, fullWidth, fullHeight) ==
               FileResult::Ok;
    const bool ok = LoadImage(path, rec, false);
    if (fullWidth) *fullWidth = ok ? rec.width : 0;
    if (fullHeight) *fullHeight = ok ? rec.height : 0;
    return ok;
}

bool CoverShaped(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                 int* fullWidth, int* fullHeight) {
    if (RefuseNonRegular(path)) return false;
    const std::string format = FormatOfPath(path);
    if (format == "JPEG")
        return ReadJpegCovering(path, rec, cover, fullWidth, fullHeight) == FileResult::Ok;
    if (format == "BMP")
        return ReadBmpCovering(path, rec, cover, fullWidth, fullHeight) == FileResult::Ok;
    if (format == "TGA")
        return ReadTargaCovering(path, rec, cover, fullWidth, fullHeight) == FileResult::Ok;
    if (format == "RAW") return RawCovering(path, rec, cover, fullWidth, fullHeight);
    const bool ok = LoadImage(path, rec, false);
    if (fullWidth) *fullWidth = ok ? rec.width : 0;
    if (fullHeight) *fullHeight = ok ? rec.height : 0;
    return ok;
}

// A covering read that kept only part of its picture, where partial pictures
// are refused: dropped, as LoadImage drops them.
bool Kept(bool ok, unsigned long cutBefore, image::ImageRecord& rec, int* fullWidth,
          int* fullHeight) {
    if (!ok || !PartialPicturesRefused() || CutShortReads() == cutBefore) return ok;
    image::ClearImage(rec);
    if (fullWidth) *fullWidth = 0;
    if (fullHeight) *fullHeight = 0;
    return false;
}

}  // namespace

bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, int minWidth,
                       int minHeight, int* fullWidth, int* fullHeight) {
    const unsigned long cutBefore = CutShortReads();
    return Kept(CoverAtLeast(path, rec, minWidth, minHeight, fullWidth, fullHeight), cutBefore, rec,
                fullWidth, fullHeight);
}

bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                       int* fullWidth, int* fullHeight) {
    const unsigned long cutBefore = CutShortReads();
    return Kept(CoverShaped(path, rec, cover, fullWidth, fullHeight), cutBefore, rec, fullWidth,
                fullHeight);
}

}  // namespace formats
