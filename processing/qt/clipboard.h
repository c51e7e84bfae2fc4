// The system clipboard for the three clipboard commands. Pictures go out as
// image/png and image/bmp (a BMP file made from the CF_DIB block), so that
// other programs on the desktop can paste them; pictures copied by other
// programs come in through whatever image format they offer and are turned
// into the 24-bit clipboard block before decoding.
#pragma once

#include <cstdint>
#include <vector>

#include "image/document.h"

class QImage;

namespace processing::qt {

// "ｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ": the rectangle's CF_DIB block onto the clipboard.
bool CopyToClipboard(const CMirellDoc& doc, int left, int top, int right, int bottom);

// The clipboard's picture as a CF_DIB block; empty when it holds none.
std::vector<std::uint8_t> ClipboardDib();

// "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み": the clipboard's picture becomes the current image.
bool ReadFromClipboard(CMirellDoc& doc);

// The merge source from the clipboard; 1 when usable.
int LoadMergeSourceFromSystemClipboard(CMirellDoc& doc);

// A 24-bit bottom-up CF_DIB block of a picture (transparency laid on white).
std::vector<std::uint8_t> DibFromImage(const QImage& img);

}  // namespace processing::qt
