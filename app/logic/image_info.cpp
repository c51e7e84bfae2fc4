#include "app/logic/image_info.h"

#include "formats/metadata/summary.h"

namespace app {

namespace {

// EXIF writes "2024:05:06 07:08:09"; the window shows the date the way
// Japanese dates are written, "2024/05/06 07:08:09". Anything else as it is.
std::string ShownDate(std::string date) {
    if (date.size() >= 10 && date[4] == ':' && date[7] == ':') date[4] = date[7] = '/';
    return date;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ImageInfoRows(const CMirellDoc& doc) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (!doc.HasImage()) return rows;
    auto add = [&rows](const char* label, const std::string& value) {
        if (!value.empty()) rows.emplace_back(label, value);
    };
    add("ﾌｧｲﾙ", doc.fromClipboard ? doc.pathName : doc.lastLoadedPath);
    add("大きさ", std::to_string(doc.image.width) + " × " + std::to_string(doc.image.height));
    const formats::PhotoSummary s = formats::Summarize(doc.metadata);
    add("撮影日時", ShownDate(s.dateTaken));
    add("ｶﾒﾗ", formats::CameraText(s));
    add("ﾚﾝｽﾞ", s.lens);
    add("露出", formats::ExposureText(s));
    add("GPS", formats::GpsText(s));
    add("ｶﾗｰﾌﾟﾛﾌｧｲﾙ", s.profile);
    // A JFIF density without unit is only the pixels' shape, no resolution.
    if (s.resolution.Known() && s.resolution.unit != image::Resolution::Unit::None)
        add("解像度", formats::PlainNumber(s.resolution.x) + " × " +
                          formats::PlainNumber(s.resolution.y) +
                          (s.resolution.unit == image::Resolution::Unit::Inch ? " dpi" : " dpcm"));
    if (s.hasRating) add("ﾚｰﾃｨﾝｸﾞ", std::to_string(s.rating));
    return rows;
}

}  // namespace app
