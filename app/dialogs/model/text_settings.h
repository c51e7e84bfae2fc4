// STRING.INF: the text dialog's font and colour, 64 bytes in the work
// directory — a 60-byte LOGFONTA (face name in Shift-JIS) and the colour.
// The file itself is the text stamp's (processing/text_stamp.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "processing/text_stamp.h"

namespace dialogs {

inline constexpr const char* kTextSettingsFile = "STRING.INF";

struct TextSettings {
    // Defaults: "ＭＳ 明朝", height −10, weight 600, charset 128.
    image::LOGFONTA font = image::DefaultLogFont();
    ColorRef colour = 0;
};

TextSettings LoadDefaults();

std::array<std::uint8_t, 64> EncodeTextSettings(const TextSettings& s);
TextSettings DecodeTextSettings(const std::uint8_t* bytes, std::size_t size);
// Reads the file; the defaults when it is missing or shorter than 64 bytes.
TextSettings LoadTextSettings();
// Creates or replaces the file; false (message shown) when it cannot be written.
bool SaveTextSettings(const TextSettings& s);

}  // namespace dialogs
