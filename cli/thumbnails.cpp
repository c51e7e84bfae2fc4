// mirell-cli thumbnails: a JPEG thumbnail of every FILE, made as the list
// window's catalogue makes its cells (decoded no larger than needed, then
// area sampled), at most N pixels on its longer side and never enlarged.
// Each goes into DIR under the file's own name with ".jpg", several at once
// (--jobs, default one per core). No thumbnail may be a source or shared by
// two sources (the run is refused, exit 2). Nothing is replaced without
// --overwrite (an existing one is skipped with a line, which alone keeps the
// exit status 0); a file that fails gets a line on standard error and the
// rest go on, the exit status then 1.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "cli/command.h"
#include "cli/interrupt.h"
#include "cli/outputs.h"
#include "formats/dispatch.h"
#include "lists/batch_convert.h"
#include "lists/catalogue.h"
#include "lists/catalogue_cells.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/temporaries.h"

namespace {

int Run(const cli::Args& args);
const cli::CliCommand kThumbnails("thumbnails", Run);

int Run(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kThumbnails, args, opt)) return cli::kExitUsage;
    const std::vector<std::string>& files = opt.operands;
    const std::string outDir = opt.Text("--out");
    const int size = int(opt.Int("--size")), quality = int(opt.Int("--quality"));
    const int jobs = opt.Has("--jobs") ? int(opt.Int("--jobs")) : 0;
    const bool overwrite = opt.Flag("--overwrite");
    const bool followLinks = opt.Flag("--follow-links");
    if (files.empty()) return cli::UsageError(kThumbnails, "no files");
    if (!platform::IsDirectory(outDir)) {
        std::fprintf(stderr, "mirell-cli thumbnails: %s: not a folder\n", outDir.c_str());
        return cli::kExitFailed;
    }

    cli::FileMessageSink sink("thumbnails");
    platform::MessageSink* old = platform::SetMessageSink(&sink);
    std::vector<std::string> targets(files.size());
    std::vector<cli::PlannedOutput> planned;
    for (std::size_t k = 0; k < files.size(); ++k) {
        targets[k] = lists::ConvertTargetPath(outDir, files[k], ".jpg");
        planned.push_back({targets[k], files[k]});
    }
    if (const int refused = cli::GuardOutputs("thumbnails", files, planned)) {
        platform::SetMessageSink(old);
        return refused;
    }
    platform::RemoveStaleTemporaries(outDir);
    const cli::InterruptHandling interrupts;

    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    auto work = [&] {
        std::vector<std::uint8_t> rgb;
        for (std::size_t k; !cli::InterruptHandling::Stopping() && (k = next++) < files.size();) {
            cli::FileMessageSink::SetCurrentFile(&files[k]);
            const bool ok = cli::WriteBatchResult(
                "thumbnails", files[k], targets[k], overwrite, followLinks,
                [&](const std::string& staged) {
                    int w = 0, h = 0;
                    image::ImageRecord rec;
                    const bool made =
                        lists::MakeThumbnail(files[k], size, rgb, w, h) &&
                        lists::CatalogueRecord({rgb.data(), std::ptrdiff_t(w) * 3, w, h}, rec) &&
                        formats::SaveImage(staged, rec, false, quality);
                    image::ClearImage(rec);
                    return made;
                });
            failures += ok ? 0 : 1;
            cli::FileMessageSink::SetCurrentFile(nullptr);
        }
    };
    const int n = lists::CellWorkers::ThreadsFor(jobs, int(files.size()));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    std::fflush(stdout);
    platform::SetMessageSink(old);
    if (cli::InterruptHandling::Stopping()) {
        cli::SayInterrupted("thumbnails", std::min(next.load(), files.size()), files.size());
        return cli::kExitInterrupted;
    }
    return failures.load() ? cli::kExitFailed : cli::kExitOk;
}

}  // namespace
