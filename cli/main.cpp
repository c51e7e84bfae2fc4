// mirell-cli: the engine without windows, for scripting and batch work.
// Messages go to standard error as the program words them; the exit status
// is 0 on success, 2 on a usage error, 3 to 8 for a file that could not be
// read or written (one per kind, see cli/command.h), 1 for other failures.
#include <cstdio>
#include <cstring>

#include "cli/command.h"

namespace cli {

namespace {
std::vector<const CliCommand*>& Registry() {
    static std::vector<const CliCommand*> r;
    return r;
}
}  // namespace

CliCommand::CliCommand(const char* n, const char* u, int (*r)(const Args&))
    : name(n), usage(u), run(r) {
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

static void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: mirell-cli COMMAND [ARGS]\n"
                 "       mirell-cli COMMAND --help\n"
                 "       mirell-cli --version\n\ncommands:\n");
    for (const auto* c : cli::Commands()) std::fprintf(out, "  %s\n", c->usage);
    std::fprintf(out, "\nSee mirell-cli(1).\n");
}

static bool IsHelp(const char* a) { return !std::strcmp(a, "--help") || !std::strcmp(a, "-h"); }

int main(int argc, char** argv) {
    if (argc < 2 || IsHelp(argv[1])) {
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("mirell-cli %s\n", MIRELL_VERSION);
        return 0;
    }
    for (const auto* c : cli::Commands()) {
        if (std::strcmp(c->name, argv[1]) != 0) continue;
        // "COMMAND --help" is answered here, the same way for every command.
        if (argc == 3 && IsHelp(argv[2])) {
            std::printf("usage: mirell-cli %s\n", c->usage);
            return 0;
        }
        return c->run(cli::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "mirell-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
