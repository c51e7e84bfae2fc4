/*
 * Loads a picture no larger than its use needs, where its format has a reader for that, and whole
 * otherwise. The format is chosen by the name's extension. The size wanted comes either as a fixed
 * minimum or from a function that is given the picture's own size, and the two ways differ in
 * which formats they reduce. Each public function notes the count of cut-short reads before it
 * starts, so that a partial picture can be dropped afterwards where such pictures are refused.
 */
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
FileResult RawCovering(Source& in, const ReadRequest& given, image::ImageRecord& rec,
                       const CoverFor& cover, int* fullWidth, int* fullHeight) {
    ReadRequest request = given;
    request.withBackup = false;
    ReadReport report;
    // The stored size is read from the report below, so a local one steps in when the caller gave
    // none.
    if (!request.report) request.report = &report;
    const FileResult r = ReadRawCovering(in, request, rec, cover);
    // The record may hold a smaller preview, so its own size would not do as the full one.
    if (fullWidth) *fullWidth = r == FileResult::Ok ? request.report->width : 0;
    if (fullHeight) *fullHeight = r == FileResult::Ok ? request.report->height : 0;
    return r;
}

bool RawCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                 int* fullWidth, int* fullHeight) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    return RawCovering(in, request, rec, cover, fullWidth, fullHeight) == FileResult::Ok;
}

// RAW and JPEG are reduced here; the rest load whole, BMP and Targa among them, since their
// covering readers are reached through CoverFromSource.
bool CoverAtLeast(const std::string& path, image::ImageRecord& rec, int minWidth, int minHeight,
                  int* fullWidth, int* fullHeight, image::Metadata* md) {
    if (RefuseNonRegular(path)) return false;
    if (FormatOfPath(path) == "RAW")
        return RawCovering(
            path, rec,
            [&](int, int, int& w, int& h) {
                // The picture's size is ignored: the minimum is the same whatever its proportions.
                w = minWidth;
                h = minHeight;
            },
            fullWidth, fullHeight);
    if (FormatOfPath(path) == "JPEG")
        return ReadJpegCovering(path, rec, minWidth, minHeight, fullWidth, fullHeight, md) ==
               FileResult::Ok;
    const bool ok = LoadImage(path, rec, false, nullptr, md);
    // The whole picture was decoded, so the record's size is the stored one.
    if (fullWidth) *fullWidth = ok ? rec.width : 0;
    if (fullHeight) *fullHeight = ok ? rec.height : 0;
    return ok;
}

// The extension alone picks a covering reader. A source without a name matches none of them and
// falls to ReadImage, which can tell its format from the content.
FileResult CoverFromSource(Source& in, const ReadRequest& given, image::ImageRecord& rec,
                           const CoverFor& cover, int* fullWidth, int* fullHeight) {
    const std::string format = FormatOfPath(given.name);
    if (format == "JPEG") return ReadJpegCovering(in, given, rec, cover, fullWidth, fullHeight);
    if (format == "BMP") return ReadBmpCovering(in, given, rec, cover, fullWidth, fullHeight);
    if (format == "TGA") return ReadTargaCovering(in, given, rec, cover, fullWidth, fullHeight);
    if (format == "RAW") return RawCovering(in, given, rec, cover, fullWidth, fullHeight);
    ReadRequest request = given;
    // The caller's request is const, so the backup is switched off in a copy.
    request.withBackup = false;
    const FileResult r = ReadImage(in, request, rec);
    if (fullWidth) *fullWidth = r == FileResult::Ok ? rec.width : 0;
    if (fullHeight) *fullHeight = r == FileResult::Ok ? rec.height : 0;
    return r;
}

bool CoverShaped(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                 int* fullWidth, int* fullHeight, image::Metadata* md) {
    if (RefuseNonRegular(path)) return false;
    if (FormatOfPath(path).empty()) {
        // No reader for the name: LoadImage's message, without opening it.
        if (fullWidth) *fullWidth = 0;
        if (fullHeight) *fullHeight = 0;
        // No metadata is passed on, as the caller has already cleared it.
        return LoadImage(path, rec, false);
    }
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.metadata = md;
    return CoverFromSource(in, request, rec, cover, fullWidth, fullHeight) == FileResult::Ok;
}

// A covering read that kept only part of its picture, where partial pictures
// are refused: dropped, as LoadImage drops them.
bool Kept(bool ok, unsigned long cutBefore, image::ImageRecord& rec, int* fullWidth,
          int* fullHeight) {
    // The count is compared with its value before the read: 3 before and 4 after means that this
    // read was cut short. Both sizes are zeroed with the record, so a dropped picture looks like a
    // failed one.
    if (!ok || !PartialPicturesRefused() || CutShortReads() == cutBefore) return ok;
    image::ClearImage(rec);
    if (fullWidth) *fullWidth = 0;
    if (fullHeight) *fullHeight = 0;
    return false;
}

}  // namespace

bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, int minWidth,
                       int minHeight, int* fullWidth, int* fullHeight, image::Metadata* md) {
    // Camera files come developed to sRGB, BMP and Targa carry nothing.
    if (md) md->Clear();
    // Must be taken before the read, or a cut in it would go unnoticed.
    const unsigned long cutBefore = CutShortReads();
    const bool ok = Kept(CoverAtLeast(path, rec, minWidth, minHeight, fullWidth, fullHeight, md),
                         cutBefore, rec, fullWidth, fullHeight);
    // A read that failed or was dropped may already have filled the metadata, so it is cleared a
    // second time.
    if (!ok && md) md->Clear();
    return ok;
}

bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                       int* fullWidth, int* fullHeight, image::Metadata* md) {
    if (md) md->Clear();
    // The count is held in a variable because the load and the check share one expression below.
    const unsigned long cutBefore = CutShortReads();
    const bool ok = Kept(CoverShaped(path, rec, cover, fullWidth, fullHeight, md), cutBefore, rec,
                         fullWidth, fullHeight);
    if (!ok && md) md->Clear();
    return ok;
}

FileResult ReadImageCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                             const CoverFor& cover, int* fullWidth, int* fullHeight) {
    const unsigned long cutBefore = CutShortReads();
    const FileResult r = CoverFromSource(in, request, rec, cover, fullWidth, fullHeight);
    // With `true` passed in, Kept can fail for a cut-short picture alone, which is why that case
    // gets its own result. Other failures return as they came.
    if (r != FileResult::Ok || Kept(true, cutBefore, rec, fullWidth, fullHeight)) return r;
    return FileResult::CutShort;
}

}  // namespace formats
