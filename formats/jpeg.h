// JPEG files through libjpeg-turbo (classic API).
#pragma once

#include <functional>
#include <string>

#include "formats/file_result.h"
#include "formats/row_source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadJpeg(const std::string& path, image::ImageRecord& rec, bool withBackup);
// Decodes at the smallest DCT scale (1/8, 1/4, 1/2 or 1) whose picture still
// covers minWidth × minHeight, without backup: for pictures shown or printed
// much smaller than they are. `fullWidth`/`fullHeight` receive the stored size.
FileResult ReadJpegCovering(const std::string& path, image::ImageRecord& rec, int minWidth,
                            int minHeight, int* fullWidth, int* fullHeight);
// The size to cover, chosen once the upright picture's stored size is known
// (where it goes may depend on its proportions).
using CoverFor = std::function<void(int width, int height, int& minWidth, int& minHeight)>;
FileResult ReadJpegCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                            int* fullWidth, int* fullHeight);
// The stored size from the file's header, without a message on failure:
// for choosing a covering scale before the read.
bool ReadJpegSize(const std::string& path, int& width, int& height);
// quality 5–95.
FileResult WriteJpeg(const std::string& path, const image::ImageRecord& rec, int quality);
// The same file from picture rows.
FileResult WriteJpegRows(const std::string& path, RowSource& rows, int quality);

}  // namespace formats
