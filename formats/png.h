// PNG files on libspng: every colour type and depth, palette with
// transparency and Adam7 interlace into the 24-bit record (16-bit samples
// keep their high byte; transparency is composited over white). The writer
// stores 8-bit RGB.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

FileResult ReadPng(const std::string& path, image::ImageRecord& rec, bool withBackup);
// The same, keeping eXIf, the XMP iTXt chunk, iCCP and pHYs in `md`.
FileResult ReadPng(const std::string& path, image::ImageRecord& rec, bool withBackup,
                   image::Metadata* md);
// `md`: the metadata as the file is to carry it (eXIf, iTXt
// "XML:com.adobe.xmp", iCCP, pHYs); null writes what it always wrote.
FileResult WritePng(const std::string& path, const image::ImageRecord& rec,
                    const image::Metadata* md = nullptr);

}  // namespace formats
