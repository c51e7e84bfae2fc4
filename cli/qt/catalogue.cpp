// mirell-cli catalogue: the list window's thumbnail catalogue for scripts
// and measurement, built by the same code (four cells to a row, each file
// read on a worker thread) and written as the window writes ListImage.BMP.
// A missing or unreadable file keeps its empty or crossed cell and a line on
// standard error; the exit status is then 1, as when the file cannot be
// written.
#include "lists/catalogue.h"

#include <cstdio>
#include <cstdlib>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/interrupt.h"
#include "cli/outputs.h"
#include "lists/qt/catalogue_image.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/temporaries.h"
#include "processing/qt/gui_app.h"

namespace {

int Run(const cli::Args& args);
const cli::CliCommand kCatalogue("catalogue", Run);

int Run(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kCatalogue, args, opt)) return cli::kExitUsage;
    cli::BatchInputs in;
    if (!cli::GatherInputs(kCatalogue, opt, false, in)) return cli::kExitUsage;
    const std::vector<std::string>& files = in.files;
    std::string out = opt.Text("--out");
    const int cell = int(opt.Int("--cell"));
    const int jobs = opt.Has("--jobs") ? int(opt.Int("--jobs")) : 0;
    if (const int refused =
            cli::CheckSingleOutput("catalogue", files, out, opt.Flag("--follow-links")))
        return refused;
    // The labels are drawn with the desktop's fonts.
    if (!processing::qt::EnsureGuiApplication()) {
        std::fprintf(stderr, "mirell-cli catalogue: no font engine\n");
        return cli::kExitFailed;
    }

    platform::RemoveStaleTemporaries(
        platform::SplitPath(out).dir.empty() ? std::string(".") : platform::SplitPath(out).dir);
    const cli::InterruptHandling interrupts;
    cli::FileMessageSink sink("catalogue");
    platform::MessageSink* old = platform::SetMessageSink(&sink);
    std::vector<bool> missing(files.size(), false);
    lists::qt::BuildHooks hooks;
    std::size_t begun = 0;
    hooks.cancelled = [] { return cli::StopRequested(); };
    hooks.cellDone = [&](int) { ++begun; };
    hooks.status = [&](int k, const std::string&, bool reading) {
        cli::FileMessageSink::SetCurrentFile(&files[std::size_t(k)]);
        if (!reading) cli::SayAboutFile("catalogue", files[std::size_t(k)], "not found");
    };
    QImage cat;
    int unread = 0;
    const lists::qt::BuildResult r =
        lists::qt::BuildCatalogue(files, missing, cell, jobs, cat, hooks, &unread);
    cli::FileMessageSink::SetCurrentFile(&out);
    const bool written =
        r == lists::qt::BuildResult::Built && lists::WriteCatalogue(lists::qt::ViewOf(cat), out);
    cli::FileMessageSink::SetCurrentFile(nullptr);
    platform::SetMessageSink(old);
    if (r == lists::qt::BuildResult::Cancelled) {
        cli::SayInterrupted("catalogue", begun, files.size());
        return cli::kExitInterrupted;
    }
    if (!written) return cli::kExitFailed;
    int absent = 0;
    for (bool m : missing) absent += m ? 1 : 0;
    return unread + absent > 0 ? cli::kExitFailed : cli::kExitOk;
}

}  // namespace
