// mirell-cli batch-convert: the list window's batch conversion for scripts.
// Each FILE is written into DIR under its own name with the new extension,
// several files at once (--jobs, default one per core). No output may be a
// source or shared by two sources (the run is refused, exit 2). Nothing is
// replaced without --overwrite (an existing result is skipped with a line,
// which alone keeps the exit status 0); a file that fails gets a line on
// standard error and the batch goes on, the exit status then 1.
#include "lists/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "cli/command.h"
#include "cli/interrupt.h"
#include "cli/outputs.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/temporaries.h"

namespace {

bool ConvertOne(const std::string& file, const std::string& target,
                const lists::ConvertOptions& given, bool overwrite, bool followLinks) {
    lists::ConvertOptions options = given;
    options.overwrite = lists::Overwrite::Always;  // the staged name is new
    return cli::WriteBatchResult(
        "batch-convert", file, target, overwrite, followLinks, [&](const std::string& staged) {
            return lists::ConvertFile(file, staged, options) == lists::ConvertResult::Written;
        });
}

int Run(const cli::Args& args);
const cli::CliCommand kBatchConvert("batch-convert", Run);

int Run(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kBatchConvert, args, opt)) return cli::kExitUsage;
    const std::vector<std::string>& files = opt.operands;
    const std::string outDir = opt.Text("--out");
    lists::ConvertOptions options;
    const bool overwrite = opt.Flag("--overwrite");
    const bool followLinks = opt.Flag("--follow-links");
    options.interlace = opt.Flag("--interlace");
    options.quality = int(opt.Int("--quality"));
    options.rawPreview = opt.Flag("--raw-preview");
    const int jobs = opt.Has("--jobs") ? int(opt.Int("--jobs"))
                                       : int(std::max(1u, std::thread::hardware_concurrency()));
    const int format = lists::FindConvertFormat(opt.Text("--to"));
    if (files.empty()) return cli::UsageError(kBatchConvert, "no files");
    if (!platform::IsDirectory(outDir)) {
        std::fprintf(stderr, "mirell-cli batch-convert: %s: not a folder\n", outDir.c_str());
        return 1;
    }

    // A full disk must come back as a short write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    cli::FileMessageSink sink("batch-convert");
    platform::MessageSink* old = platform::SetMessageSink(&sink);

    const std::string ext = lists::ConvertFormats()[std::size_t(format)].ext;
    std::vector<std::string> targets(files.size());
    std::vector<cli::PlannedOutput> planned;
    for (std::size_t k = 0; k < files.size(); ++k) {
        targets[k] = lists::ConvertTargetPath(outDir, files[k], ext);
        planned.push_back({targets[k], files[k]});
    }
    if (const int refused = cli::GuardOutputs("batch-convert", files, planned)) {
        platform::SetMessageSink(old);
        return refused;
    }
    platform::RemoveStaleTemporaries(outDir);
    const cli::InterruptHandling interrupts;

    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    auto work = [&] {
        for (std::size_t k; !cli::InterruptHandling::Stopping() && (k = next++) < files.size();) {
            cli::FileMessageSink::SetCurrentFile(&files[k]);
            const bool written = ConvertOne(files[k], targets[k], options, overwrite, followLinks);
            failures += written ? 0 : 1;
            cli::FileMessageSink::SetCurrentFile(nullptr);
        }
    };
    const int n = std::min<int>(jobs, int(files.size()));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    std::fflush(stdout);
    platform::SetMessageSink(old);
    if (cli::InterruptHandling::Stopping()) {
        cli::SayInterrupted("batch-convert", std::min(next.load(), files.size()), files.size());
        return cli::kExitInterrupted;
    }
    return failures.load() ? 1 : 0;
}

}  // namespace
