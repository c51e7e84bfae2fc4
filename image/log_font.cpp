/*
 * Converts a font description between the LOGFONTA struct and its 60 stored bytes, reads and sets
 * its face name as UTF-8, and supplies the default font. SerializeLogFont and ParseLogFont must
 * agree on the byte offsets, since one reads what the other writes. The face name stays Shift-JIS
 * inside the struct; FaceNameOf and SetFaceName convert it on the way out and in.
 */
#include "image/log_font.h"

#include <algorithm>
#include <cstring>

#include "image/bitmap_header.h"
#include "platform/sjis.h"

namespace image {

void SerializeLogFont(const LOGFONTA& f, std::uint8_t* out) {
    PutU32(out + 0, std::uint32_t(f.lfHeight));
    PutU32(out + 4, std::uint32_t(f.lfWidth));
    PutU32(out + 8, std::uint32_t(f.lfEscapement));
    PutU32(out + 12, std::uint32_t(f.lfOrientation));
    PutU32(out + 16, std::uint32_t(f.lfWeight));
    out[20] = f.lfItalic;
    out[21] = f.lfUnderline;
    out[22] = f.lfStrikeOut;
    out[23] = f.lfCharSet;
    out[24] = f.lfOutPrecision;
    out[25] = f.lfClipPrecision;
    out[26] = f.lfQuality;
    out[27] = f.lfPitchAndFamily;
    std::memcpy(out + 28, f.lfFaceName, sizeof f.lfFaceName);
}

// Needs 60 readable bytes. A stored height of 5000 comes back as 4096, while the angles pass
// through unchecked.
LOGFONTA ParseLogFont(const std::uint8_t* in) {
    LOGFONTA f;
    f.lfHeight = std::clamp(std::int32_t(GetU32(in + 0)), -kMaxFontPixels, kMaxFontPixels);
    f.lfWidth = std::clamp(std::int32_t(GetU32(in + 4)), -kMaxFontPixels, kMaxFontPixels);
    f.lfEscapement = std::int32_t(GetU32(in + 8));
    f.lfOrientation = std::int32_t(GetU32(in + 12));
    f.lfWeight = std::int32_t(GetU32(in + 16));
    f.lfItalic = in[20];
    f.lfUnderline = in[21];
    f.lfStrikeOut = in[22];
    f.lfCharSet = in[23];
    f.lfOutPrecision = in[24];
    f.lfClipPrecision = in[25];
    f.lfQuality = in[26];
    f.lfPitchAndFamily = in[27];
    std::memcpy(f.lfFaceName, in + 28, sizeof f.lfFaceName);
    return f;
}

std::string FaceNameOf(const LOGFONTA& f) {
    return platform::GetSjisField(f.lfFaceName, sizeof f.lfFaceName);
}

void SetFaceName(LOGFONTA& f, const std::string& utf8) {
    platform::PutSjisField(f.lfFaceName, sizeof f.lfFaceName, utf8);
}

LOGFONTA DefaultLogFont() {
    // Fields not assigned below keep their zero initialisers, so width and both angles are 0.
    LOGFONTA f;
    f.lfHeight = -10;
    f.lfWeight = 600;
    f.lfCharSet = 128;
    // Variable pitch, swiss, as every stored font of the program has it.
    f.lfPitchAndFamily = 0x22;
    SetFaceName(f, "ＭＳ 明朝");
    return f;
}

}  // namespace image
