/*
 * Converts between the dialog's font and colour pair and the text stamp's own settings type, which
 * does the parsing, serializing and file access. Saving adds a message on failure; the other
 * functions report nothing themselves.
 */
#include "app/dialogs/model/text_settings.h"

#include <cstring>

#include "platform/message.h"
#include "processing/text_stamp.h"

namespace dialogs {

std::array<std::uint8_t, 64> EncodeTextSettings(const TextSettings& s) {
    processing::TextSettings t;
    t.font = s.font;
    t.colour = s.colour;
    std::array<std::uint8_t, 64> b{};
    processing::SerializeTextSettings(t, b.data());
    return b;
}

TextSettings DecodeTextSettings(const std::uint8_t* bytes, std::size_t size) {
    // ParseTextSettings is given no length, so a short buffer must be turned away here.
    if (size < processing::kStringInfBytes) return LoadDefaults();
    processing::TextSettings t = processing::ParseTextSettings(bytes);
    // Keeps the low 24 bits, dropping whatever the stored colour has in its top byte: 0x12345678
    // becomes 0x345678.
    return {t.font, t.colour & 0xFFFFFF};
}

TextSettings LoadDefaults() {
    processing::TextSettings t = processing::DefaultTextSettings();
    return {t.font, t.colour};
}

TextSettings LoadTextSettings() {
    processing::TextSettings t = processing::LoadTextSettings();
    return {t.font, t.colour & 0xFFFFFF};
}

bool SaveTextSettings(const TextSettings& s) {
    processing::TextSettings t;
    t.font = s.font;
    t.colour = s.colour;
    if (processing::SaveTextSettings(t)) return true;
    platform::AppMessage("文字の設定ファイルを書き込めません");
    return false;
}

}  // namespace dialogs
