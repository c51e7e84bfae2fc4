// mirell-cli batch-convert: the list window's batch conversion for scripts.
// Each FILE is written into DIR under its own name with the new extension,
// several files at once (--jobs, default one per core). Nothing is replaced
// without --overwrite: a result that exists is skipped with a line, so that a
// rerun of a stopped run finishes only what is missing. A file that fails
// gets a line on standard error and the batch goes on; the exit status is 1
// when any file failed.
#include "lists/batch_convert.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/interrupt.h"
#include "cli/outputs.h"
#include "platform/files.h"
#include "platform/message.h"

namespace {

int Run(const cli::Args& args);
const cli::CliCommand kBatchConvert("batch-convert", Run);

int Run(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kBatchConvert, args, opt)) return cli::kExitUsage;
    cli::BatchInputs in;
    if (!cli::GatherInputs(kBatchConvert, opt, true, in)) return cli::kExitUsage;
    const std::string outDir = opt.Text("--out");
    lists::ConvertOptions options;
    // The staged name is new; the commit decides about an existing result.
    options.overwrite = lists::Overwrite::Always;
    options.interlace = opt.Flag("--interlace");
    options.quality = int(opt.Int("--quality"));
    options.metadata.strip = opt.Flag("--strip");
    options.rawPreview = opt.Flag("--raw-preview");
    options.toSrgb = opt.Flag("--to-srgb");
    options.stop = &cli::InterruptHandling::InFlightStop();
    const int jobs = opt.Has("--jobs") ? int(opt.Int("--jobs"))
                                       : int(std::max(1u, std::thread::hardware_concurrency()));
    const int format = lists::FindConvertFormat(opt.Text("--to"));
    if (!platform::IsDirectory(outDir)) {
        std::fprintf(stderr, "mirell-cli batch-convert: %s: not a folder\n", outDir.c_str());
        return cli::kExitFailed;
    }

    // A full disk must come back as a short write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const bool keepPartial = opt.Flag("--keep-partial");
    cli::FileMessageSink sink("batch-convert");
    platform::MessageSink* old = platform::SetMessageSink(&sink);
    const std::string ext = lists::ConvertFormats()[std::size_t(format)].ext;
    const int rc = cli::RunPerFile(kBatchConvert, opt, in, ext, "converted", jobs,
                                   [&](const std::string& source, const std::string& result) {
                                       cli::CutShortRule partial(keepPartial);
                                       const bool written =
                                           lists::ConvertFile(source, result, options) ==
                                           lists::ConvertResult::Written;
                                       return !partial.Refused("batch-convert", source) && written;
                                   });
    platform::SetMessageSink(old);
    return rc;
}

}  // namespace
