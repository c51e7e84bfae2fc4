#include "app/dialogs/model/text_settings.h"

#include <cstring>

#include "platform/message.h"
#include "processing/text_stamp.h"

namespace dialogs {

processing::LogFontA ToLogFontA(const tools::LogFont& f) {
    processing::LogFontA lf;
    lf.lfHeight = f.height;
    lf.lfWidth = f.width;
    lf.lfEscapement = f.escapement;
    lf.lfOrientation = f.orientation;
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfStrikeOut = f.strikeOut;
    lf.lfCharSet = f.charSet;
    lf.lfOutPrecision = f.outPrecision;
    lf.lfClipPrecision = f.clipPrecision;
    lf.lfQuality = f.quality;
    lf.lfPitchAndFamily = f.pitchAndFamily;
    processing::SetFaceName(lf, f.faceName);
    return lf;
}

tools::LogFont FromLogFontA(const processing::LogFontA& lf) {
    tools::LogFont f;
    f.height = lf.lfHeight;
    f.width = lf.lfWidth;
    f.escapement = lf.lfEscapement;
    f.orientation = lf.lfOrientation;
    f.weight = lf.lfWeight;
    f.italic = lf.lfItalic;
    f.underline = lf.lfUnderline;
    f.strikeOut = lf.lfStrikeOut;
    f.charSet = lf.lfCharSet;
    f.outPrecision = lf.lfOutPrecision;
    f.clipPrecision = lf.lfClipPrecision;
    f.quality = lf.lfQuality;
    f.pitchAndFamily = lf.lfPitchAndFamily;
    f.faceName = processing::FaceName(lf);
    return f;
}

std::array<std::uint8_t, 64> EncodeTextSettings(const TextSettings& s) {
    processing::TextSettings t;
    t.font = ToLogFontA(s.font);
    t.colour = s.colour;
    std::array<std::uint8_t, 64> b{};
    processing::SerializeTextSettings(t, b.data());
    return b;
}

TextSettings DecodeTextSettings(const std::uint8_t* bytes, std::size_t size) {
    if (size < processing::kStringInfBytes) return LoadDefaults();
    processing::TextSettings t = processing::ParseTextSettings(bytes);
    return {FromLogFontA(t.font), t.colour & 0xFFFFFF};
}

TextSettings LoadDefaults() {
    processing::TextSettings t = processing::DefaultTextSettings();
    return {FromLogFontA(t.font), t.colour};
}

TextSettings LoadTextSettings() {
    processing::TextSettings t = processing::LoadTextSettings();
    return {FromLogFontA(t.font), t.colour & 0xFFFFFF};
}

bool SaveTextSettings(const TextSettings& s) {
    processing::TextSettings t;
    t.font = ToLogFontA(s.font);
    t.colour = s.colour;
    if (processing::SaveTextSettings(t)) return true;
    platform::AppMessage("文字の設定ファイルを書き込めません");
    return false;
}

}  // namespace dialogs
