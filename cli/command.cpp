// The command registry and the helpers every command shares.
#include "cli/command.h"

#include <cstdio>
#include <cstdlib>

#include "cli/command_table.h"

namespace cli {

namespace {
std::vector<const CliCommand*>& Registry() {
    static std::vector<const CliCommand*> r;
    return r;
}
}  // namespace

CliCommand::CliCommand(const char* n, int (*r)(const Args&)) : name(n), usage(nullptr), run(r) {
    const CommandEntry* entry = FindCommand(n);
    if (!entry) {
        // A command the table does not name would be missing from --help and
        // refused by the other program; stop the build's tests at once.
        std::fprintf(stderr, "mirell-cli: command '%s' is not in the command table\n", n);
        std::abort();
    }
    usage = entry->usage;
    Registry().push_back(this);
}

const std::vector<const CliCommand*>& Commands() { return Registry(); }

int UsageError(const CliCommand& cmd, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "mirell-cli %s: %s\n", cmd.name, why.c_str());
    std::fprintf(stderr, "usage: mirell-cli %s\n", cmd.usage);
    return kExitUsage;
}

int ExitStatus(formats::FileResult result) {
    switch (result) {
        case formats::FileResult::Ok:
            return kExitOk;
        case formats::FileResult::Unsupported:
            return kExitUnsupported;
        case formats::FileResult::Corrupt:
            return kExitCorrupt;
        case formats::FileResult::CutShort:
            return kExitCutShort;
        case formats::FileResult::OutOfMemory:
            return kExitOutOfMemory;
        case formats::FileResult::CannotOpen:
            return kExitCannotOpen;
        case formats::FileResult::DiskFull:
            return kExitDiskFull;
    }
    return kExitFailed;
}

}  // namespace cli
