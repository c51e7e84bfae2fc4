// mirell-cli info FILE: what the dispatch makes of a picture file ("-":
// standard input, known by its first bytes).
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace {

int RunInfo(const cli::Args& args);
const cli::CliCommand kInfo("info", RunInfo);

int RunInfo(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kInfo, args, opt)) return cli::kExitUsage;
    if (opt.operands.size() != 1) return cli::UsageError(kInfo);
    const std::string& path = opt.operands[0];
    image::ImageRecord rec;
    formats::FileResult result;
    std::string format;
    image::Metadata md;
    if (formats::IsStandardStream(path)) {
        std::unique_ptr<formats::Source> in = formats::OpenInput(path);
        formats::ReadRequest request;
        request.name = path;
        formats::ReadReport report;
        request.report = &report;
        request.metadata = &md;
        result = formats::ReadImage(*in, request, rec);
        format = report.format;
    } else {
        formats::LoadImage(path, rec, false, &result, &md);
        format = formats::FormatOfPath(path);
    }
    // The reader said why.
    if (result != formats::FileResult::Ok) return cli::ExitStatus(result);
    std::printf("file: %s\nformat: %s\nsize: %d x %d\npalette: %d\n", path.c_str(), format.c_str(),
                rec.width, rec.height, rec.srcPaletteSize);
    const std::string profile = formats::ProfileDescription(md.icc);
    std::printf("profile: %s\n", profile.empty() ? "(unreadable)" : profile.c_str());
    image::ClearImage(rec);
    return 0;
}

}  // namespace
