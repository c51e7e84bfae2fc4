// The image information window's lines for the open picture: what its file
// carries (date taken, camera, lens, exposure, GPS, colour profile,
// resolution, rating) besides its name and size, in the window's words.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "image/document.h"

namespace app {

inline constexpr const char* kImageInfoCaption = "画像情報";
inline constexpr const char* kNoMetadataText = "撮影情報はありません。";

// Label and value, in the order shown; the lines of what the file does
// not say are left out. No picture: no lines.
std::vector<std::pair<std::string, std::string>> ImageInfoRows(const CMirellDoc& doc);

}  // namespace app
