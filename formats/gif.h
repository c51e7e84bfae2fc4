// GIF files: reader of 87a/89a; GIF87a writer with optional interlacing.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadGif(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadGif(const std::string& path, image::ImageRecord& rec, bool withBackup);
// Into a sink (request.options.interlace), asking request.progress between
// row bands (see bmp.h).
FileResult WriteGif(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
FileResult WriteGif(const std::string& path, const image::ImageRecord& rec, bool interlace);

}  // namespace formats
