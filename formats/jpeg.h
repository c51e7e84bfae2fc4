// JPEG files through libjpeg-turbo (classic API).
#pragma once

#include <string>

#include "image/image_record.h"

namespace formats {

bool ReadJpeg(const std::string& path, image::ImageRecord& rec, bool withBackup);
// quality 5–95.
bool WriteJpeg(const std::string& path, const image::ImageRecord& rec, int quality);

}  // namespace formats
