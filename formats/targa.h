// Targa files: reader of types 1, 2, 3, 9, 10, 11; 24-bit top-left writer.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/row_source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadTarga(const std::string& path, image::ImageRecord& rec, bool withBackup);
FileResult WriteTarga(const std::string& path, const image::ImageRecord& rec);
// The same file from picture rows.
FileResult WriteTargaRows(const std::string& path, RowSource& rows);

}  // namespace formats
