#include "app/dialogs/model/text_settings.h"

#include <cstring>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/sjis.h"
#include "platform/workdir.h"

namespace dialogs {

namespace {
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
}  // namespace

std::array<std::uint8_t, 64> EncodeTextSettings(const TextSettings& s) {
    std::array<std::uint8_t, 64> b{};
    const tools::LogFont& f = s.font;
    Put32(&b[0], std::uint32_t(f.height));
    Put32(&b[4], std::uint32_t(f.width));
    Put32(&b[8], std::uint32_t(f.escapement));
    Put32(&b[12], std::uint32_t(f.orientation));
    Put32(&b[16], std::uint32_t(f.weight));
    b[20] = f.italic;
    b[21] = f.underline;
    b[22] = f.strikeOut;
    b[23] = f.charSet;
    b[24] = f.outPrecision;
    b[25] = f.clipPrecision;
    b[26] = f.quality;
    b[27] = f.pitchAndFamily;
    platform::PutSjisField(reinterpret_cast<char*>(&b[28]), 32, f.faceName);
    Put32(&b[60], s.colour);
    return b;
}

TextSettings DecodeTextSettings(const std::uint8_t* b, std::size_t size) {
    TextSettings s;
    if (size < 64) return s;
    tools::LogFont& f = s.font;
    f.height = std::int32_t(Get32(&b[0]));
    f.width = std::int32_t(Get32(&b[4]));
    f.escapement = std::int32_t(Get32(&b[8]));
    f.orientation = std::int32_t(Get32(&b[12]));
    f.weight = std::int32_t(Get32(&b[16]));
    f.italic = b[20];
    f.underline = b[21];
    f.strikeOut = b[22];
    f.charSet = b[23];
    f.outPrecision = b[24];
    f.clipPrecision = b[25];
    f.quality = b[26];
    f.pitchAndFamily = b[27];
    f.faceName = platform::GetSjisField(reinterpret_cast<const char*>(&b[28]), 32);
    s.colour = Get32(&b[60]) & 0xFFFFFF;
    return s;
}

TextSettings LoadTextSettings() {
    platform::File f = platform::File::Open(platform::WorkFile(kTextSettingsFile),
                                            platform::File::Mode::Read);
    if (!f) return TextSettings{};
    std::uint8_t b[64];
    std::size_t n = f.Read(b, sizeof b);
    return DecodeTextSettings(b, n);
}

bool SaveTextSettings(const TextSettings& s) {
    auto bytes = EncodeTextSettings(s);
    platform::AtomicFile out;
    if (!out.Open(platform::WorkFile(kTextSettingsFile)) ||
        out.file().Write(bytes.data(), bytes.size()) != bytes.size() || !out.Commit()) {
        platform::AppMessage("文字の設定ファイルを書き込めません");
        return false;
    }
    return true;
}

}  // namespace dialogs
