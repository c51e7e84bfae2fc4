// JPEG files through libjpeg-turbo (classic API).
#pragma once

#include <string>

#include "formats/file_result.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadJpeg(const std::string& path, image::ImageRecord& rec, bool withBackup);
// quality 5–95.
FileResult WriteJpeg(const std::string& path, const image::ImageRecord& rec, int quality);

}  // namespace formats
