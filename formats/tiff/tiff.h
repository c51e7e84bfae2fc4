// TIFF reader (baseline classes, PackBits, LZW, CCITT 1-D) and writer.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadTiff(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadTiff(const std::string& path, image::ImageRecord& rec, bool withBackup);
// `software` goes into the Software tag.
FileResult WriteTiff(const std::string& path, const image::ImageRecord& rec,
                     const std::string& software);

}  // namespace formats
