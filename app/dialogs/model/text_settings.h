// STRING.INF: the text dialog's font and colour, 64 bytes in the work
// directory — a 60-byte LOGFONTA (face name in Shift-JIS) and the colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/tools/region_tools.h"

namespace dialogs {

inline constexpr const char* kTextSettingsFile = "STRING.INF";

struct TextSettings {
    tools::LogFont font;   // defaults: "ＭＳ 明朝", height −10, weight 600, charset 128
    ColorRef colour = 0;
};

std::array<std::uint8_t, 64> EncodeTextSettings(const TextSettings& s);
TextSettings DecodeTextSettings(const std::uint8_t* bytes, std::size_t size);
// Reads the file; the defaults when it is missing or shorter than 64 bytes.
TextSettings LoadTextSettings();
// Creates or replaces the file; false (message shown) when it cannot be written.
bool SaveTextSettings(const TextSettings& s);

}  // namespace dialogs
