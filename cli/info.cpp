// mirell-cli info FILE: what the dispatch makes of a picture file.
#include <cstdio>

#include "cli/command.h"
#include "formats/dispatch.h"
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
    // The reader said why.
    if (!formats::LoadImage(path, rec, false, &result)) return cli::ExitStatus(result);
    std::printf("file: %s\nformat: %s\nsize: %d x %d\npalette: %d\n", path.c_str(),
                formats::FormatOfPath(path).c_str(), rec.width, rec.height, rec.srcPaletteSize);
    image::ClearImage(rec);
    return 0;
}

}  // namespace
