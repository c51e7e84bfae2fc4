// mirell-cli info FILE: what the dispatch makes of a picture file ("-":
// standard input, known by its first bytes).
#include <cstdio>
#include <memory>

#include "cli/command.h"
#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "platform/files.h"

namespace {

int RunInfo(const cli::Args& args);
const cli::CliCommand kInfo("info", RunInfo);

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
    request.report = &report;
    formats::FileResult result;
    std::string format;
    image::Metadata md;
    request.metadata = &md;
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
        result = formats::ReadImage(none, request, rec);
    }
    // The reader said why.
    if (result != formats::FileResult::Ok) return cli::ExitStatus(result);
    std::printf("file: %s\nformat: %s\nsize: %d x %d\npalette: %d\n", path.c_str(), format.c_str(),
                report.width, report.height, report.paletteSize);
    const std::string profile = formats::ProfileDescription(md.icc);
    std::printf("profile: %s\n", profile.empty() ? "(unreadable)" : profile.c_str());
    image::ClearImage(rec);
    return 0;
}

}  // namespace
