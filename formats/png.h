// PNG files on libspng: every colour type and depth, palette with
// transparency and Adam7 interlace into the 24-bit record (16-bit samples
// keep their high byte; transparency is composited over white). The writer
// stores 8-bit RGB.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadPng(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadPng(const std::string& path, image::ImageRecord& rec, bool withBackup);
FileResult WritePng(const std::string& path, const image::ImageRecord& rec);

}  // namespace formats
