// The 60-byte logical font record, field for field as the side files keep it
// (STRING.INF, CALENDER.INF, REPORT.INF): little-endian integers, then the
// face name as NUL-terminated Shift-JIS bytes. The text stamp and the page
// routines both describe their fonts with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace image {

struct LOGFONTA {
    std::int32_t lfHeight = 0;      // < 0: character height; > 0: cell height; 0: default
    std::int32_t lfWidth = 0;       // average character width, 0 = natural
    std::int32_t lfEscapement = 0;  // tenths of a degree, anticlockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;  // 0 = normal, 100..900
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;  // 128: Shift-JIS
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};  // Shift-JIS, NUL-terminated
    bool operator==(const LOGFONTA&) const = default;
};
inline constexpr std::size_t kLogFontBytes = 60;
static_assert(sizeof(LOGFONTA) == kLogFontBytes, "the record is stored as it lies in memory");

// Heights and widths beyond this many pixels mean a damaged file; no page
// or picture needs them, and squaring or negating them must not overflow.
inline constexpr std::int32_t kMaxFontPixels = 4096;

// 60 little-endian bytes from a font, and back. Parsing clamps the height
// and the width to ±kMaxFontPixels before anyone does arithmetic with them
// (the weight is kept as stored, for the files that judge it).
void SerializeLogFont(const LOGFONTA& f, std::uint8_t* out);
LOGFONTA ParseLogFont(const std::uint8_t* in);
// Face name as UTF-8, and set from UTF-8 (stored as Shift-JIS, truncated to 31 bytes).
std::string FaceNameOf(const LOGFONTA& f);
void SetFaceName(LOGFONTA& f, const std::string& utf8);

// The program's default font: lfHeight −10, weight 600 (semibold), Shift-JIS,
// lfPitchAndFamily 0x22, "ＭＳ 明朝".
LOGFONTA DefaultLogFont();

}  // namespace image
