// mirell-cli rename --base NAME [--digits N] FILE...: the list window's batch
// rename for scripts. FILE k (from 1) becomes NAME with k in N digits (at
// least the digits of the count; default 3) in its own folder with its own
// extension. No file is ever replaced; listed files may trade names. Prints
// "old → new" a line; files that kept their names go to standard error and
// make the exit status 1.
//
// A run killed half-way leaves a journal in each folder; the next run there
// finishes or undoes it first, says so and exits 1 without renaming, since
// its file names may be those from before. Ctrl+C or SIGTERM before the
// second step undoes the first (exit 130); after it, the run ends normally.
#include <cstdio>
#include <cstdlib>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/interrupt.h"
#include "lists/batch_rename.h"

namespace {

int Run(const cli::Args& args);
const cli::CliCommand kRename("rename", Run);

int Run(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kRename, args, opt)) return cli::kExitUsage;
    cli::BatchInputs in;
    if (!cli::GatherInputs(kRename, opt, false, in)) return cli::kExitUsage;
    const std::vector<std::string>& files = in.files;
    const std::string base = opt.Text("--base");
    const int digits = int(opt.Int("--digits"));
    if (base.size() > lists::kRenameBaseMax || base.find('/') != std::string::npos)
        return cli::UsageError(kRename, "the base name must be a plain name of up to 256 bytes");

    cli::InterruptHandling interrupts(false);
    const lists::RenameOutcome r =
        lists::RenameList(files, base, lists::InitialRenameDigits(digits, int(in.wholeCount)), {},
                          in.numbers, [] { return cli::InterruptHandling::Stopping(); });
    if (r.earlierRun) {
        for (const auto& [listed, now] : r.recovered)
            std::fprintf(stderr, "mirell-cli rename: %s: now named %s\n", listed.c_str(),
                         now.c_str());
        std::fprintf(stderr,
                     "mirell-cli rename: an interrupted rename was dealt with first; nothing "
                     "renamed now: run the command again with the names the files have now\n");
        return 1;
    }
    for (const auto& [from, to] : r.renamed) std::printf("%s → %s\n", from.c_str(), to.c_str());
    for (const auto& f : r.failed) {
        std::fprintf(stderr, "mirell-cli rename: %s: %s\n", f.path.c_str(), f.reason.c_str());
        if (f.now != f.path)
            std::fprintf(stderr, "mirell-cli rename: %s: now named %s\n", f.path.c_str(),
                         f.now.c_str());
    }
    if (r.interrupted) {
        std::fprintf(
            stderr,
            "mirell-cli rename: interrupted; the files moved so far have their old names again\n");
        return cli::kExitInterrupted;
    }
    return r.AllRenamed() ? 0 : 1;
}

}  // namespace
