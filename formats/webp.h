// WebP files on libwebp: lossy and lossless, alpha composited over white;
// the first frame of an animation is refused. The writer is lossy at the
// given quality (5–99) and lossless at 100.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

inline constexpr int kWebpLosslessQuality = 100;

FileResult ReadWebp(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadWebp(const std::string& path, image::ImageRecord& rec, bool withBackup);
// `md` (request.options.metadata): the metadata as the file is to carry
// it, in the EXIF, "XMP " and ICCP chunks (through libwebp's mux API); null
// writes what it always wrote. Into a sink, asking request.progress as the
// encoder goes (see bmp.h).
FileResult WriteWebp(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
FileResult WriteWebp(const std::string& path, const image::ImageRecord& rec, int quality,
                     const image::Metadata* md = nullptr);

}  // namespace formats
