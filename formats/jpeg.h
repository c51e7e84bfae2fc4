// JPEG files through libjpeg-turbo (classic API).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/row_source.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

// The size to cover, chosen once the upright picture's stored size is known
// (where it goes may depend on its proportions).
using CoverFor = std::function<void(int width, int height, int& minWidth, int& minHeight)>;

FileResult ReadJpeg(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadJpeg(const std::string& path, image::ImageRecord& rec, bool withBackup);
// The same, keeping the file's EXIF, XMP, IPTC, profile, resolution and
// estimated quality in `md` (cleared first; left empty on failure).
FileResult ReadJpeg(const std::string& path, image::ImageRecord& rec, bool withBackup,
                    image::Metadata* md);

// ReadJpeg in two steps, so that the rows can be decoded off the
// user-interface thread while that thread shows the rows that have arrived.
// Begin runs on the calling thread: it opens the file, reads and checks the
// header and allocates the record, failing (with its message) exactly as
// ReadJpeg would. Decode then runs once on any one thread: it fills the
// record, storing after each band how many top rows are complete (release
// order: a reader that loads the count with acquire may read those rows
// while the rest are written), and fails or succeeds as ReadJpeg would. A
// set `cancel` flag makes it stop between bands: the record is let go (see
// Decode), nothing is shown and Cancelled() tells it.
class JpegRowRead {
  public:
    JpegRowRead();
    ~JpegRowRead();
    JpegRowRead(const JpegRowRead&) = delete;
    JpegRowRead& operator=(const JpegRowRead&) = delete;

    FileResult Begin(const std::string& path, image::ImageRecord& rec, bool withBackup,
                     const CoverFor& cover = nullptr);
    // The same from a source, which must outlive the read; the request's
    // progress callback is asked between bands as `cancel` is.
    FileResult Begin(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                     const CoverFor& cover = nullptr);
    // Before Begin: the record that receives the file's metadata (filled by
    // Begin, the orientation facts by a successful Decode).
    void KeepMetadata(image::Metadata* md) { md_ = md; }
    // With `rowsDone` given, a failed or cancelled decode leaves the record's
    // blocks to the caller, who frees them once nothing reads the rows any
    // more; without it the record is cleared as ReadJpeg does. `beforeBand`
    // runs before each band with the rows done so far (tests hold it).
    FileResult Decode(std::atomic<int>* rowsDone, const std::atomic<bool>* cancel,
                      const std::function<void(int)>& beforeBand = {});
    // After Begin: false when the rows are turned at the end (the camera's
    // orientation), so none can be shown before Decode returns; the count
    // then stays 0 until the whole picture is there.
    bool RowsInPlace() const;
    bool Cancelled() const { return cancelled_; }
    // The stored size, upright, after a successful Decode.
    int FullWidth() const { return fullWidth_; }
    int FullHeight() const { return fullHeight_; }

  private:
    friend class JpegRows;
    // Begin; without a record nothing is allocated (the rows are then taken
    // band by band).
    FileResult BeginAt(Source& in, const ReadRequest& request, image::ImageRecord* rec,
                       const CoverFor& cover);
    struct State;
    std::unique_ptr<State> st_;
    bool cancelled_ = false;
    image::Metadata* md_ = nullptr;
    int fullWidth_ = 0, fullHeight_ = 0;
};
// Decodes at the smallest DCT scale (1/8, 1/4, 1/2 or 1) whose picture still
// covers minWidth × minHeight, without backup: for pictures shown or printed
// much smaller than they are. `fullWidth`/`fullHeight` receive the stored size,
// `md` (if given) the metadata as a whole read gives it.
FileResult ReadJpegCovering(const std::string& path, image::ImageRecord& rec, int minWidth,
                            int minHeight, int* fullWidth, int* fullHeight,
                            image::Metadata* md = nullptr);
FileResult ReadJpegCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                            int* fullWidth, int* fullHeight, image::Metadata* md = nullptr);
FileResult ReadJpegCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                            const CoverFor& cover, int* fullWidth, int* fullHeight);
// The stored size from the file's header, without a message on failure:
// for choosing a covering scale before the read.
bool ReadJpegSize(const std::string& path, int& width, int& height);
// The file's metadata from its header's markers alone, no pixels decoded;
// false (md empty) when the header cannot be read. No message but the
// damaged-EXIF one.
bool ReadJpegMetadataOnly(const std::string& path, image::Metadata& md);
// quality 5–95. `md`, when given, is the metadata as the file is to carry
// it (see PrepareForStore): its markers follow JFIF, its resolution goes
// into JFIF's density. Without it the file is what it always was.
FileResult WriteJpeg(const std::string& path, const image::ImageRecord& rec, int quality,
                     const image::Metadata* md = nullptr);
// The same into a sink, with request.options' quality and metadata, asking
// request.progress between row bands (see bmp.h).
FileResult WriteJpeg(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
// The same file from picture rows.
FileResult WriteJpegRows(const std::string& path, RowSource& rows, int quality,
                         const image::Metadata* md = nullptr);
FileResult WriteJpegRows(Sink& out, const WriteRequest& request, RowSource& rows);
// The picture as rows decoded as they are asked for (in order), at full
// size, request.metadata filled as a whole read fills it. Null with
// `result` Ok when the rows must be turned (the camera's orientation), so
// the file is read whole; null with another result when it cannot be read,
// its message shown as a whole read shows it. `in` must outlive the rows.
std::unique_ptr<RowSource> OpenJpegRows(Source& in, const ReadRequest& request, FileResult& result);

}  // namespace formats
