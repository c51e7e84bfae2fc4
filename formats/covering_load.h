// Loading a picture that is shown or printed much smaller than it is: the
// contact sheet's cells, previews. JPEG files decode at a reduced DCT scale
// that still covers the destination; the other formats load whole, except
// that with a size chosen from the picture's proportions (the catalogue's
// cells) plain 24-bit BMP files and uncompressed Targa files keep only every
// n-th row and column.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/jpeg.h"
#include "formats/request.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

// Loads without backup a picture of at least minWidth × minHeight pixels
// where the file holds that many (a smaller file loads at its own size).
// `fullWidth`/`fullHeight`, if given, receive the size the file stores,
// `md` the picture's metadata (its colour profile, for one) as LoadImage
// gives it. Messages and failures are those of LoadImage.
bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, int minWidth,
                       int minHeight, int* fullWidth = nullptr, int* fullHeight = nullptr,
                       image::Metadata* md = nullptr);

// The same with the size to cover chosen from the upright picture's stored
// size, for destinations whose shape follows the picture's.
bool LoadImageCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                       int* fullWidth = nullptr, int* fullHeight = nullptr,
                       image::Metadata* md = nullptr);
// The same from bytes: the extension of `request.name` picks the reader as
// it picks LoadImage's (the record gets no backup, whatever the request
// says), with the request's limits, report and messages.
FileResult ReadImageCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                             const CoverFor& cover, int* fullWidth = nullptr,
                             int* fullHeight = nullptr);

}  // namespace formats
