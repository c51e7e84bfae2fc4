// Text stamped into the picture: the font description kept in STRING.INF,
// and the stamp that draws the text with the platform's font engine and then
// writes into the pixel buffer exactly those pixels of the text box that
// came out in the text colour.
#pragma once

#include <cstdint>
#include <string>

#include "image/document.h"
#include "image/log_font.h"

namespace processing {

// The 60-byte logical font record (image/log_font.h).
using LogFontA = image::LOGFONTA;
using image::kLogFontBytes;
using image::SetFaceName;
inline constexpr std::size_t kStringInfBytes = 64;

struct TextSettings {
    LogFontA font;
    ColorRef colour = 0;
};

// The settings used when STRING.INF does not exist: "ＭＳ 明朝", height −10,
// weight 600, Shift-JIS, variable pitch Swiss family, black.
TextSettings DefaultTextSettings();
// STRING.INF in the work directory, or the defaults when it is missing or
// shorter than its 64 bytes.
TextSettings LoadTextSettings();
// Writes STRING.INF (exactly 64 bytes); false when it could not be written.
bool SaveTextSettings(const TextSettings& s);
void SerializeTextSettings(const TextSettings& s, std::uint8_t out[kStringInfBytes]);
TextSettings ParseTextSettings(const std::uint8_t in[kStringInfBytes]);

// Face name of a font record as UTF-8 (SetFaceName sets it from UTF-8).
inline std::string FaceName(const LogFontA& f) { return image::FaceNameOf(f); }

// A scratch raster for the font engine: `width` × `height` pixels of
// 0xFFRRGGBB, rows top-down, holding the picture under the text box cut to
// the picture. The text box proper starts at (boxX, boxY) in it and is
// boxWidth × boxHeight; drawing is clipped to it.
struct TextRaster {
    std::uint32_t* pixels;
    int width, height;
    int boxX, boxY, boxWidth, boxHeight;
};
// Draws `utf8` (lines broken at CR LF, LF or CR only, top-left aligned,
// transparent background) into the raster in `colour`. Installed by the
// QtGui library; false when drawing is impossible.
using TextRenderer = bool (*)(TextRaster& raster, const std::string& utf8, const LogFontA& font,
                              ColorRef colour);
void SetTextRenderer(TextRenderer r);
TextRenderer CurrentTextRenderer();

// Stamps the text into the pixel buffer inside the text box (inclusive
// bounds, picture coordinates): drawn over the picture, then every pixel of
// the box inside the picture that equals `colour` exactly is written with
// it. Takes no backup. False when no font engine is installed.
bool StampText(CMirellDoc& doc, const std::string& utf8, const LogFontA& font, ColorRef colour,
               int left, int top, int right, int bottom);

}  // namespace processing
