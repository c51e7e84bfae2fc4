// GIF files: reader of 87a/89a; GIF87a writer with optional interlacing.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadGif(const std::string& path, image::ImageRecord& rec, bool withBackup);
FileResult WriteGif(const std::string& path, const image::ImageRecord& rec, bool interlace);

}  // namespace formats
