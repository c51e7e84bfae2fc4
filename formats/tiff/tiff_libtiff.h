// The second try for TIFF files the own reader refuses (Deflate, JPEG,
// Group 3 2-D and Group 4 fax, tiles, 16-bit and float samples, CMYK,
// BigTIFF, ...): libtiff's RGBA interface, first image only.
#pragma once

#include <string>

#include "formats/source.h"
#include "image/image_record.h"

namespace formats::tiff {

using formats::Source;

enum class LibtiffResult { Read, ReadCutShort, Refused };

// Shows no message: the caller decides whose refusal the user sees.
// `orientation` receives the Orientation tag (1 when absent).
LibtiffResult ReadThroughLibtiff(Source& in, image::ImageRecord& rec, bool withBackup,
                                 int* orientation);

}  // namespace formats::tiff
