// BMP files: reader of 4/8-bit (RLE too), 16/24/32-bit files; 24-bit writer;
// reduced-colour (≤ 254 colours, 8-bit) writer for the wallpaper.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadBmp(const std::string& path, image::ImageRecord& rec, bool withBackup);
FileResult WriteBmp(const std::string& path, const image::ImageRecord& rec);
FileResult WriteReducedBmp(const std::string& path, const image::ImageRecord& rec);

}  // namespace formats
