// HEIC, HEIF and AVIF files through libheif: the primary image with its
// rotation and mirroring applied, alpha composited over white. There is no
// writer.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadHeif(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadHeif(const std::string& path, image::ImageRecord& rec, bool withBackup);

// Whether the installed libheif can decode HEVC (HEIC) and AV1 (AVIF).
bool HeifCanDecodeHevc();
bool HeifCanDecodeAv1();

}  // namespace formats
