/*
 * Converts a logical font between its struct and the packed form the program stores, and reads or
 * sets its face name as UTF-8. SerializeLogFont and ParseLogFont mirror each other: five 32-bit
 * integers at 0..19, eight single bytes at 20..27, then the raw face name from 28, so an offset
 * changed in one must change in the other.
 */
#include "printing/device.h"

#include <cstring>

#include "platform/sjis.h"

namespace printing {

namespace {
// The unsigned cast keeps the bit pattern, so a height of -10 is stored as 0xFFFFFFF6 and Get32
// turns it back into -10.
void Put32(std::uint8_t* p, std::int32_t v) { image::PutU32(p, std::uint32_t(v)); }
std::int32_t Get32(const std::uint8_t* p) { return std::int32_t(image::GetU32(p)); }
}  // namespace

void SerializeLogFont(const LOGFONTA& f, std::uint8_t* out) {
    Put32(out + 0, f.lfHeight);
    Put32(out + 4, f.lfWidth);
    Put32(out + 8, f.lfEscapement);
    Put32(out + 12, f.lfOrientation);
    Put32(out + 16, f.lfWeight);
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

LOGFONTA ParseLogFont(const std::uint8_t* in) {
    LOGFONTA f;
    f.lfHeight = Get32(in + 0);
    f.lfWidth = Get32(in + 4);
    f.lfEscapement = Get32(in + 8);
    f.lfOrientation = Get32(in + 12);
    f.lfWeight = Get32(in + 16);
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
    LOGFONTA f;
    // In GDI a negative height asks for the character height, a positive one for the cell height.
    f.lfHeight = -10;
    f.lfWeight = FW_SEMIBOLD;
    f.lfCharSet = SHIFTJIS_CHARSET;
    // 0x22, as every stored font of the program has it (variable pitch, swiss).
    f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    SetFaceName(f, "ＭＳ 明朝");
    return f;
}

}  // namespace printing
