// mirell-cli info FILE [--json]: what the dispatch makes of a picture file
// ("-": standard input, known by its first bytes), and what the photo
// carries: date taken, camera and lens, exposure, GPS, colour profile,
// resolution and rating.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command.h"
#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "formats/metadata/summary.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "platform/files.h"

namespace {

// Takes one operand and sends it down one of three paths (standard stream, known extension,
// neither), each ending in formats::ReadImage with the same header-only request. The request
// points at a report and a metadata record on RunInfo's stack; the metadata becomes a
// PhotoSummary, and either PrintText or PrintJson gets it with the report. Both printers read the
// same summary, so a field added to one is missing from the other until added there too. RunInfo
// is declared ahead because kInfo needs its address while its body needs kInfo.
int RunInfo(const cli::Args& args);
const cli::CliCommand kInfo("info", RunInfo);

using formats::PlainNumber;

// Works byte by byte. The unsigned type matters: as a signed char, a UTF-8 byte such as 0xC3 would
// be negative, pass the < 0x20 test and be escaped as a control character. Here it is copied as it
// stands.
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

// The switch has no default, so a compiler that checks enum switches can point out a unit added
// later. None, like a value outside the enum, falls to the last return. PrintJson uses these words
// as well.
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

// File, format, size, palette and profile lines are printed for every picture; each later line
// appears only when its value is there.
void PrintText(const std::string& path, const std::string& format,
               const formats::ReadReport& header, const formats::PhotoSummary& s) {
    std::printf("file: %s\nformat: %s\nsize: %d x %d\npalette: %d\n", path.c_str(), format.c_str(),
                header.width, header.height, header.paletteSize);
    std::printf("profile: %s\n", s.profile.c_str());
    if (!s.dateTaken.empty()) std::printf("date taken: %s\n", s.dateTaken.c_str());
    const std::string camera = formats::CameraText(s);
    if (!camera.empty()) std::printf("camera: %s\n", camera.c_str());
    if (!s.lens.empty()) std::printf("lens: %s\n", s.lens.c_str());
    if (const std::string e = formats::ExposureText(s); !e.empty())
        std::printf("exposure: %s\n", e.c_str());
    if (const std::string g = formats::GpsText(s); !g.empty()) std::printf("gps: %s\n", g.c_str());
    if (s.resolution.Known())
        std::printf("resolution: %s x %s %s\n", PlainNumber(s.resolution.x).c_str(),
                    PlainNumber(s.resolution.y).c_str(), UnitName(s.resolution.unit));
    // The flag decides, not the value, so a rating of 0 that is present still gets its line.
    if (s.hasRating) std::printf("rating: %d\n", s.rating);
}

// Builds the object in one string and prints it once. Each member after "file" brings its own
// leading comma, so one that is left out leaves no stray comma; the closing brace comes with the
// printf. Make and model are separate keys here, where PrintText asks CameraText for one line.
void PrintJson(const std::string& path, const std::string& format,
               const formats::ReadReport& header, const formats::PhotoSummary& s) {
    std::string out = "{\"file\": " + Json(path) + ", \"format\": " + Json(format) +
                      ", \"width\": " + std::to_string(header.width) +
                      ", \"height\": " + std::to_string(header.height) +
                      ", \"palette\": " + std::to_string(header.paletteSize);
    // Both helpers append to `out` directly, so the order of the calls below is the order of the
    // keys. Keys go in unescaped and must be plain literals.
    auto text = [&out](const char* key, const std::string& v) {
        if (!v.empty()) out += std::string(", \"") + key + "\": " + Json(v);
    };
    auto number = [&out](const char* key, double v) {
        // Zero counts as not recorded and drops the key; a negative value or a NaN fails the test
        // too.
        if (v > 0) out += std::string(", \"") + key + "\": " + PlainNumber(v);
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
        out += ", \"gps\": {\"latitude\": " + PlainNumber(*s.latitude) +
               ", \"longitude\": " + PlainNumber(*s.longitude) + "}";
    // RunInfo replaces an empty description before printing, so this key is present in every
    // object.
    text("profile", s.profile);
    if (s.resolution.Known())
        out += ", \"resolution\": {\"x\": " + PlainNumber(s.resolution.x) +
               ", \"y\": " + PlainNumber(s.resolution.y) +
               ", \"unit\": " + Json(UnitName(s.resolution.unit)) + "}";
    if (s.hasRating) out += ", \"rating\": " + std::to_string(s.rating);
    std::printf("%s}\n", out.c_str());
}

int RunInfo(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kInfo, args, opt)) return cli::kExitUsage;
    if (opt.operands.size() != 1) return cli::UsageError(kInfo);
    const std::string& path = opt.operands[0];
    // The header says all that is printed: no pixel is decoded or allocated,
    // so a picture larger than memory is described as quickly as a small one.
    image::ImageRecord rec;
    formats::ReadRequest request;
    request.name = path;
    request.headerOnly = true;
    formats::ReadReport report;
    // The request keeps only the addresses of `report` and `md`, so both must outlive the
    // ReadImage call.
    request.report = &report;
    formats::FileResult result;
    std::string format;
    image::Metadata md;
    request.metadata = &md;
    // Tested before the extension: "-" has none and would otherwise end in the last branch. With
    // no name to judge by, the format is taken from what the reader reported.
    if (formats::IsStandardStream(path)) {
        std::unique_ptr<formats::Source> in = formats::OpenInput(path);
        result = formats::ReadImage(*in, request, rec);
        format = report.format;
    } else if (formats::FormatForExtension(platform::SplitPath(path).ext)) {
        formats::FileSource in(path);
        result = formats::ReadImage(in, request, rec);
        format = formats::FormatOfPath(path);
    } else {
        // No reader for the name: said as such, without opening the file.
        formats::MemorySource none(nullptr, 0);
        // The request still carries the path as its name. `format` stays empty here, which only
        // matters if the result is Ok.
        result = formats::ReadImage(none, request, rec);
    }
    // The reader said why.
    if (result != formats::FileResult::Ok) return cli::ExitStatus(result);
    // Summarised only after a good read, when `md` has been filled.
    formats::PhotoSummary s = formats::Summarize(md);
    // An unreadable profile is said so; no profile is sRGB.
    s.profile = formats::ProfileDescription(md.icc);
    if (s.profile.empty()) s.profile = "(unreadable)";
    if (opt.Flag("--json"))
        PrintJson(path, format, report, s);
    else
        PrintText(path, format, report, s);
    image::ClearImage(rec);
    return 0;
}

}  // namespace
