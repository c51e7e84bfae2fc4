// mirell-cli info FILE [--json]: what the dispatch makes of a picture file,
// and what the photo carries: date taken, camera and lens, exposure, GPS,
// colour profile, resolution and rating.
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "formats/metadata/summary.h"
#include "image/image_record.h"

namespace {

int RunInfo(const cli::Args& args);
const cli::CliCommand kInfo("info", RunInfo);

// A number as a person writes it: no trailing zeros.
std::string Plain(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(char(c));
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out.push_back(char(c));
        }
    }
    return out + "\"";
}

const char* UnitName(image::Resolution::Unit u) {
    switch (u) {
        case image::Resolution::Unit::Inch:
            return "dpi";
        case image::Resolution::Unit::Centimetre:
            return "dots/cm";
        case image::Resolution::Unit::None:
            break;
    }
    return "(aspect only)";
}

std::string Exposure(const formats::PhotoSummary& s) {
    std::string e;
    auto add = [&e](const std::string& part) { e += (e.empty() ? "" : ", ") + part; };
    if (!s.exposureTime.empty()) add(s.exposureTime + " s");
    if (s.fNumber > 0) add("f/" + Plain(s.fNumber));
    if (s.iso > 0) add("ISO " + std::to_string(s.iso));
    if (s.focalLength > 0) add(Plain(s.focalLength) + " mm");
    return e;
}

void PrintText(const std::string& path, const image::ImageRecord& rec,
               const formats::PhotoSummary& s) {
    std::printf("file: %s\nformat: %s\nsize: %d x %d\npalette: %d\n", path.c_str(),
                formats::FormatOfPath(path).c_str(), rec.width, rec.height, rec.srcPaletteSize);
    if (!s.dateTaken.empty()) std::printf("date taken: %s\n", s.dateTaken.c_str());
    const std::string camera = s.make.empty() || s.model.rfind(s.make, 0) == 0
                                   ? s.model
                                   : s.make + (s.model.empty() ? "" : " " + s.model);
    if (!camera.empty()) std::printf("camera: %s\n", camera.c_str());
    if (!s.lens.empty()) std::printf("lens: %s\n", s.lens.c_str());
    if (const std::string e = Exposure(s); !e.empty()) std::printf("exposure: %s\n", e.c_str());
    if (s.latitude)
        std::printf("gps: %s %c, %s %c\n", Plain(std::fabs(*s.latitude)).c_str(),
                    *s.latitude < 0 ? 'S' : 'N', Plain(std::fabs(*s.longitude)).c_str(),
                    *s.longitude < 0 ? 'W' : 'E');
    if (!s.profile.empty()) std::printf("profile: %s\n", s.profile.c_str());
    if (s.resolution.Known())
        std::printf("resolution: %s x %s %s\n", Plain(s.resolution.x).c_str(),
                    Plain(s.resolution.y).c_str(), UnitName(s.resolution.unit));
    if (s.hasRating) std::printf("rating: %d\n", s.rating);
}

void PrintJson(const std::string& path, const image::ImageRecord& rec,
               const formats::PhotoSummary& s) {
    std::string out = "{\"file\": " + Json(path) +
                      ", \"format\": " + Json(formats::FormatOfPath(path)) +
                      ", \"width\": " + std::to_string(rec.width) +
                      ", \"height\": " + std::to_string(rec.height) +
                      ", \"palette\": " + std::to_string(rec.srcPaletteSize);
    auto text = [&out](const char* key, const std::string& v) {
        if (!v.empty()) out += std::string(", \"") + key + "\": " + Json(v);
    };
    auto number = [&out](const char* key, double v) {
        if (v > 0) out += std::string(", \"") + key + "\": " + Plain(v);
    };
    text("dateTaken", s.dateTaken);
    text("make", s.make);
    text("model", s.model);
    text("lens", s.lens);
    text("exposureTime", s.exposureTime);
    number("fNumber", s.fNumber);
    number("iso", s.iso);
    number("focalLength", s.focalLength);
    if (s.latitude)
        out += ", \"gps\": {\"latitude\": " + Plain(*s.latitude) +
               ", \"longitude\": " + Plain(*s.longitude) + "}";
    text("profile", s.profile);
    if (s.resolution.Known())
        out += ", \"resolution\": {\"x\": " + Plain(s.resolution.x) +
               ", \"y\": " + Plain(s.resolution.y) +
               ", \"unit\": " + Json(UnitName(s.resolution.unit)) + "}";
    if (s.hasRating) out += ", \"rating\": " + std::to_string(s.rating);
    std::printf("%s}\n", out.c_str());
}

int RunInfo(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kInfo, args, opt)) return cli::kExitUsage;
    if (opt.operands.size() != 1) return cli::UsageError(kInfo);
    const std::string& path = opt.operands[0];
    image::ImageRecord rec;
    image::Metadata md;
    formats::FileResult result;
    // The reader said why.
    if (!formats::LoadImage(path, rec, false, &result, &md)) return cli::ExitStatus(result);
    const formats::PhotoSummary s = formats::Summarize(md);
    if (opt.Flag("--json"))
        PrintJson(path, rec, s);
    else
        PrintText(path, rec, s);
    image::ClearImage(rec);
    return 0;
}

}  // namespace
