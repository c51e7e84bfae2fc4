// The QtGui font engine behind the text stamp.
#pragma once

#include <QFont>
#include <QString>

#include "processing/text_stamp.h"

namespace processing::qt {

// An installed family for a face name from a font record: the face itself
// when installed, otherwise a Japanese Mincho (serif) or Gothic (sans) face
// chosen through fontconfig, by the name ("ＭＳ 明朝", "ＭＳ ゴシック",
// "MS PMincho", "Meiryo" ...) or, for unknown names, by the family bits.
QString ResolveFamily(const std::string& utf8Face, std::uint8_t pitchAndFamily);

// QFont from a font record, sized in pixels as the record asks.
QFont FontFromLogFont(const LogFontA& lf);

// The renderer installed into the text stamp.
bool RenderText(TextRaster& raster, const std::string& utf8, const LogFontA& font, ColorRef colour);

}  // namespace processing::qt
