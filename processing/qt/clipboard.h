// The system clipboard for the three clipboard commands. Pictures go out as
// image/png and image/bmp (the BMP writer's file of the rectangle), so that
// other programs on the desktop can paste them; pictures copied by other
// programs come in as a BMP the BMP reader takes, or else through whatever
// image format they offer, turned into a 24-bit BMP first.
#pragma once

#include <cstdint>
#include <vector>

#include "image/document.h"

class QImage;

namespace processing::qt {

// "ｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ": the rectangle's CF_DIB block onto the clipboard.
bool CopyToClipboard(const CMirellDoc& doc, int left, int top, int right, int bottom);

// The clipboard's picture as a BMP file; empty when it holds none.
std::vector<std::uint8_t> ClipboardBitmap();

// "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み": the clipboard's picture becomes the current image.
bool ReadFromClipboard(CMirellDoc& doc);

// The merge source from the clipboard; 1 when usable.
int LoadMergeSourceFromSystemClipboard(CMirellDoc& doc);

// A 24-bit BMP file of a picture (transparency laid on white); empty when
// it cannot be made.
std::vector<std::uint8_t> BitmapFromImage(const QImage& img);

}  // namespace processing::qt
