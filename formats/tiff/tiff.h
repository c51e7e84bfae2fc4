// TIFF reader (baseline classes, PackBits, LZW, CCITT 1-D) and writer.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

FileResult ReadTiff(const std::string& path, image::ImageRecord& rec, bool withBackup);
// The same, keeping the file's EXIF, XMP, IPTC, profile and resolution in `md`.
FileResult ReadTiff(const std::string& path, image::ImageRecord& rec, bool withBackup,
                    image::Metadata* md);
// `software` goes into the Software tag (unless the metadata's EXIF names
// one). `md`: the metadata as the file is to carry it; null writes the file
// it always wrote, behind its fixed head.
FileResult WriteTiff(const std::string& path, const image::ImageRecord& rec,
                     const std::string& software, const image::Metadata* md = nullptr);

}  // namespace formats
