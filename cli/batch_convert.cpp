// mirell-cli batch-convert: the list window's batch conversion for scripts.
// Each FILE is written into DIR under its own name with the new extension,
// several files at once (--jobs, default one per core). Nothing is replaced
// without --overwrite; a file that fails gets a line on standard error and
// the batch goes on; the exit status is 1 when any file was not written.
#include "lists/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "cli/command.h"
#include "platform/files.h"
#include "platform/message.h"

namespace {

int Run(const cli::Args& args);
const cli::CliCommand kBatchConvert("batch-convert", Run);

int Run(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kBatchConvert, args, opt)) return cli::kExitUsage;
    const std::vector<std::string>& files = opt.operands;
    const std::string outDir = opt.Text("--out");
    lists::ConvertOptions options;
    options.overwrite =
        opt.Flag("--overwrite") ? lists::Overwrite::Always : lists::Overwrite::Never;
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
    std::vector<bool> refused(files.size(), false);
    std::map<std::string, std::size_t> first;  // two sources, one target: the first wins
    for (std::size_t k = 0; k < files.size(); ++k) {
        targets[k] = lists::ConvertTargetPath(outDir, files[k], ext);
        auto [it, fresh] = first.emplace(platform::AbsolutePath(targets[k]), k);
        if (!fresh) {
            refused[k] = true;
            std::fprintf(stderr,
                         "mirell-cli batch-convert: %s: not converted, %s is the target of %s\n",
                         files[k].c_str(), targets[k].c_str(), files[it->second].c_str());
        }
    }

    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    auto work = [&] {
        for (std::size_t k; (k = next++) < files.size();) {
            if (refused[k]) {
                ++failures;
                continue;
            }
            cli::FileMessageSink::SetCurrentFile(&files[k]);
            // A folder of the target's name gets the conversion's own message.
            if (options.overwrite == lists::Overwrite::Never && platform::FileExists(targets[k])) {
                std::lock_guard<std::mutex> lock(cli::OutputLock());
                std::fprintf(stderr,
                             "mirell-cli batch-convert: %s: %s exists (--overwrite replaces it)\n",
                             files[k].c_str(), targets[k].c_str());
                ++failures;
                continue;
            }
            if (lists::ConvertFile(files[k], targets[k], options) ==
                lists::ConvertResult::Written) {
                std::lock_guard<std::mutex> lock(cli::OutputLock());
                std::printf("%s → %s\n", files[k].c_str(), targets[k].c_str());
            } else {
                ++failures;
            }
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
    return failures.load() ? 1 : 0;
}

}  // namespace
