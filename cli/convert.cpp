// mirell-cli convert IN OUT [--quality N] [--interlace]: reads IN and writes
// OUT through the dispatch, each chosen by extension (OUT without one is
// written as OUT.bmp). A failed conversion leaves no partial OUT behind and
// an earlier OUT as it was.
#include <csignal>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "cli/outputs.h"
#include "formats/dispatch.h"
#include "platform/files.h"

namespace {

int RunConvert(const cli::Args& args);
const cli::CliCommand kConvert("convert", RunConvert);

int RunConvert(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kConvert, args, opt)) return cli::kExitUsage;
    const std::vector<std::string>& files = opt.operands;
    // 100 asks a WebP for lossless; JPEG takes it as 95.
    const int quality = int(opt.Int("--quality"));
    const bool interlace = opt.Flag("--interlace");
    if (files.size() != 2) return cli::UsageError(kConvert);

    // A full disk must come back as a short write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::string& out = files[1];
    const platform::PathParts pp = platform::SplitPath(out);
    const std::string target = (pp.ext.empty() || pp.ext[0] != '.') ? out + ".bmp" : out;
    if (const int refused =
            cli::CheckSingleOutput("convert", {files[0]}, target, opt.Flag("--follow-links")))
        return refused;
    const bool existed = platform::FileExists(target) || platform::IsDirectory(target);
    formats::FileResult result = formats::FileResult::Ok;
    std::string written;
    if (!formats::ConvertImage(files[0], out, interlace, quality, &written, &result)) {
        // Writers replace the target only when complete; this catches one
        // that did not.
        if (!existed && !written.empty()) platform::DeleteFile(target);
        return cli::ExitStatus(result);
    }
    return cli::kExitOk;
}

}  // namespace
