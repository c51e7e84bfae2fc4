// Targa files: reader of types 1, 2, 3, 9, 10, 11; 24-bit top-left writer.
#pragma once

#include <string>

#include "image/image_record.h"

namespace formats {

bool ReadTarga(const std::string& path, image::ImageRecord& rec, bool withBackup);
bool WriteTarga(const std::string& path, const image::ImageRecord& rec);

}  // namespace formats
