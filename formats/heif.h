// HEIC, HEIF and AVIF files through libheif: the primary image with its
// rotation and mirroring applied, alpha composited over white. There is no
// writer.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

FileResult ReadHeif(const std::string& path, image::ImageRecord& rec, bool withBackup);
// The same, keeping the primary image's EXIF, XMP and ICC profile in `md`.
FileResult ReadHeif(const std::string& path, image::ImageRecord& rec, bool withBackup,
                    image::Metadata* md);

// Whether the installed libheif can decode HEVC (HEIC) and AV1 (AVIF).
bool HeifCanDecodeHevc();
bool HeifCanDecodeAv1();

}  // namespace formats
