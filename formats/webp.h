// WebP files on libwebp: lossy and lossless, alpha composited over white;
// the first frame of an animation is refused. The writer is lossy at the
// given quality (5–99) and lossless at 100.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

inline constexpr int kWebpLosslessQuality = 100;

FileResult ReadWebp(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadWebp(const std::string& path, image::ImageRecord& rec, bool withBackup);
FileResult WriteWebp(const std::string& path, const image::ImageRecord& rec, int quality);

}  // namespace formats
