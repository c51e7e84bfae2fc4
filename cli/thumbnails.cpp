// mirell-cli thumbnails: a JPEG thumbnail of every FILE, made as the list
// window's catalogue makes its cells (decoded no larger than needed, then
// area sampled), at most N pixels on its longer side and never enlarged.
// Each goes into DIR under the file's own name with ".jpg", several at once
// (--jobs, default one per core). Nothing is replaced without --overwrite;
// a file that fails gets a line on standard error and the rest go on; the
// exit status is 1 when any thumbnail was not written.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "lists/batch_convert.h"
#include "lists/catalogue.h"
#include "lists/catalogue_cells.h"
#include "platform/files.h"
#include "platform/message.h"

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
    if (files.empty()) return cli::UsageError(kThumbnails, "no files");
    if (!platform::IsDirectory(outDir)) {
        std::fprintf(stderr, "mirell-cli thumbnails: %s: not a folder\n", outDir.c_str());
        return cli::kExitFailed;
    }

    cli::FileMessageSink sink("thumbnails");
    platform::MessageSink* old = platform::SetMessageSink(&sink);
    std::vector<std::string> targets(files.size());
    std::vector<bool> refused(files.size(), false);
    std::map<std::string, std::size_t> first;  // two sources, one target: the first wins
    for (std::size_t k = 0; k < files.size(); ++k) {
        targets[k] = lists::ConvertTargetPath(outDir, files[k], ".jpg");
        auto [it, fresh] = first.emplace(platform::AbsolutePath(targets[k]), k);
        if (!fresh) {
            refused[k] = true;
            cli::SayAboutFile(
                "thumbnails", files[k],
                "not made, " + targets[k] + " is the thumbnail of " + files[it->second]);
        }
    }

    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    auto work = [&] {
        std::vector<std::uint8_t> rgb;
        for (std::size_t k; (k = next++) < files.size();) {
            if (refused[k]) {
                ++failures;
                continue;
            }
            cli::FileMessageSink::SetCurrentFile(&files[k]);
            if (!overwrite && platform::FileExists(targets[k])) {
                cli::SayAboutFile("thumbnails", files[k],
                                  targets[k] + " exists (--overwrite replaces it)");
                ++failures;
                continue;
            }
            int w = 0, h = 0;
            image::ImageRecord rec;
            bool ok = lists::MakeThumbnail(files[k], size, rgb, w, h) &&
                      lists::CatalogueRecord({rgb.data(), std::ptrdiff_t(w) * 3, w, h}, rec) &&
                      formats::SaveImage(targets[k], rec, false, quality);
            image::ClearImage(rec);
            if (ok) {
                std::lock_guard<std::mutex> lock(cli::OutputLock());
                std::printf("%s → %s\n", files[k].c_str(), targets[k].c_str());
            } else {
                ++failures;
            }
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
    return failures.load() ? cli::kExitFailed : cli::kExitOk;
}

}  // namespace
