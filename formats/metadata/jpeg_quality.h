// The quality a JPEG file was made with, estimated from its quantisation
// tables: the libjpeg quality (1–100) whose scaled standard tables come
// nearest, as the tools that report a quality judge it.
#pragma once

#include <cstdint>

namespace formats {

// `luma` and `chroma` hold 64 values in natural (row-major) order; `chroma`
// may be null for a grey file. 0 when the luminance table is all ones or
// unset.
int EstimateJpegQuality(const std::uint16_t* luma, const std::uint16_t* chroma);

}  // namespace formats
