// mirell-cli thumbnails: a JPEG thumbnail of every FILE, made as the list
// window's catalogue makes its cells (decoded no larger than needed, then
// area sampled), at most N pixels on its longer side and never enlarged.
// Each goes into DIR under the file's own name with ".jpg", several at once
// (--jobs, default one per core). Nothing is replaced without --overwrite
// (a thumbnail that exists is skipped with a line); a file that fails gets a
// line on standard error and the rest go on; the exit status is 1 when any
// thumbnail could not be made.
#include <cstdio>
#include <cstdlib>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/interrupt.h"
#include "cli/outputs.h"
#include "formats/colour.h"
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
    cli::BatchInputs in;
    if (!cli::GatherInputs(kThumbnails, opt, true, in)) return cli::kExitUsage;
    const std::string outDir = opt.Text("--out");
    const int size = int(opt.Int("--size")), quality = int(opt.Int("--quality"));
    const int jobs = opt.Has("--jobs") ? int(opt.Int("--jobs")) : 0;
    // The date taken and the camera go along; where the photo was taken
    // only when asked (thumbnails end up on web pages).
    formats::MetadataPolicy policy;
    policy.strip = opt.Flag("--strip");
    policy.keepGps = opt.Flag("--keep-gps");
    if (!platform::IsDirectory(outDir)) {
        std::fprintf(stderr, "mirell-cli thumbnails: %s: not a folder\n", outDir.c_str());
        return cli::kExitFailed;
    }

    const bool keepPartial = opt.Flag("--keep-partial");
    cli::FileMessageSink sink("thumbnails");
    platform::MessageSink* old = platform::SetMessageSink(&sink);
    const int threads = lists::CellWorkers::ThreadsFor(jobs, int(in.files.size()));
    const int rc = cli::RunPerFile(
        kThumbnails, opt, in, ".jpg", "made", threads,
        [&](const std::string& source, const std::string& result) {
            thread_local std::vector<std::uint8_t> rgb;
            int w = 0, h = 0;
            image::ImageRecord rec;
            image::Metadata md;
            cli::CutShortRule partial(keepPartial);
            bool ok = lists::MakeThumbnail(source, size, rgb, w, h) &&
                      lists::CatalogueRecord({rgb.data(), std::ptrdiff_t(w) * 3, w, h}, rec);
            if (partial.Refused("thumbnails", source)) ok = false;
            // Read even when none is written: the profile says what the
            // colours are, and thumbnails are for the web, which takes sRGB.
            if (ok) {
                formats::ReadMetadataOnly(source, md);
                md.source.pixelsChanged = true;
                formats::ColoursForStore(rec, md, source, "JPEG", true);
            }
            ok = ok &&
                 formats::SaveImage(result, rec, false, quality, nullptr, nullptr, &md, policy,
                                    formats::StopWhenSet(&cli::InterruptHandling::InFlightStop()));
            image::ClearImage(rec);
            return ok;
        });
    platform::SetMessageSink(old);
    return rc;
}

}  // namespace
