// Camera RAW files (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF) through
// LibRaw: read only. Opening one develops it as the camera would have
// (its white balance, its colour matrix to sRGB, LibRaw's tone curve, eight
// bits, turned by the camera's own flip); its date, camera, lens and
// exposure go into the metadata record so that a stored JPEG keeps them.
// Small uses (catalogue cells, slide show, thumbnails, contact sheets, the
// first paint) take the JPEG preview the camera embedded instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/file_result.h"
#include "formats/jpeg.h"
#include "formats/request.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

// The full development (or, with request.headerOnly, the upright size and
// the metadata without unpacking the sensor data).
FileResult ReadRaw(Source& in, const ReadRequest& request, image::ImageRecord& rec);

// The embedded preview, turned upright, when it is at least minWidth ×
// minHeight (upright); else a development at half size when that covers,
// else the full development. `usedPreview` tells which was read.
FileResult ReadRawCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                           int minWidth, int minHeight, bool* usedPreview = nullptr);
// The same with the size to cover chosen from the upright size.
FileResult ReadRawCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                           const CoverFor& cover, bool* usedPreview = nullptr);

// The embedded preview as the camera stored it: the JPEG file itself when
// it is one (`isJpeg`), for a lossless copy. False, without a message, when
// the file has none or it cannot be had.
bool RawPreviewBytes(Source& in, const std::string& name, std::vector<std::uint8_t>& out,
                     bool& isJpeg);

// Only the embedded preview, upright, and the size the development will
// have; false, without a message, when the file has none that decodes.
bool ReadRawPreview(Source& in, const ReadRequest& request, image::ImageRecord& rec, int& fullWidth,
                    int& fullHeight);

// Whether LibRaw could be loaded.
bool RawAvailable();

// While it lives, developments on the calling thread stop after `seconds`
// (batch work gives each file a bound; the window does not).
class RawTimeLimit {
  public:
    explicit RawTimeLimit(double seconds);
    ~RawTimeLimit();
    RawTimeLimit(const RawTimeLimit&) = delete;
    RawTimeLimit& operator=(const RawTimeLimit&) = delete;

  private:
    double old_;
};

// The bound batch work gives one development.
inline constexpr double kBatchRawSeconds = 10.0;

}  // namespace formats
