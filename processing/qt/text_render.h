// The QtGui font engine behind the text stamp.
#pragma once

#include <QFont>
#include <QString>

#include "processing/text_stamp.h"

namespace processing::qt {

// The installed family for a face name from a font record, chosen as the
// printed page chooses it (platform/qt/font_families.h).
QString ResolveFamily(const std::string& utf8Face, std::uint8_t pitchAndFamily);

// QFont from a font record, sized in pixels as the record asks.
QFont FontFromLogFont(const LogFontA& lf);

// The renderer installed into the text stamp.
bool RenderText(TextRaster& raster, const std::string& utf8, const LogFontA& font, ColorRef colour);

}  // namespace processing::qt
