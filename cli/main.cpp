// mirell-cli: the engine without windows, for scripting and batch work.
// Messages go to standard error as the program words them; the exit status
// is 0 on success, 2 on a usage error, 3 to 8 for a file that could not be
// read or written (one per kind, see cli/command.h), 1 for other failures.
//
// The same main() makes two programs. mirell-cli links no Qt, so that a
// script running it once per file does not pay for Qt's start-up; it hands a
// command it does not hold to mirell-cli-qt, which holds every command, by
// replacing itself with that program with the arguments unchanged.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command.h"
#include "cli/command_table.h"

namespace {

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: mirell-cli COMMAND [ARGS]\n"
                 "       mirell-cli COMMAND --help\n"
                 "       mirell-cli --version\n\ncommands:\n");
    std::size_t width = 0;
    for (const auto& c : cli::CommandTable()) width = std::max(width, std::strlen(c.name));
    for (const auto& c : cli::CommandTable())
        std::fprintf(out, "  %-*s  %s\n", int(width), c.name, c.summary);
    std::fprintf(out, "\nSee mirell-cli(1).\n");
}

// "COMMAND --help": the usage line, then what the table says of each option.
void PrintCommandHelp(const cli::CommandEntry& e) {
    std::string summary = e.summary;
    if (!summary.empty()) summary[0] = char(std::toupper(static_cast<unsigned char>(summary[0])));
    std::printf("usage: mirell-cli %s\n%s.\n", cli::Usage(e).c_str(), summary.c_str());
    if (e.more) std::printf("%s\n", e.more);
    if (!e.options.empty())
        std::printf("\noptions:\n%s", platform::cmdline::HelpLines(e.options).c_str());
}

bool IsHelp(const char* a) { return !std::strcmp(a, "--help") || !std::strcmp(a, "-h"); }

#ifdef MIRELL_CLI_QT_FROM_BIN
// The folder of the running program with links resolved, so that a link to
// mirell-cli elsewhere still finds its companion.
std::string OwnFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    buf[n] = 0;
    std::string path(buf);
    return path.substr(0, path.rfind('/'));
}

// Runs mirell-cli-qt in place of this process; returns only when it cannot.
int HandOver(char** argv) {
    // Nothing of this process's own may be left in a buffer.
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string folder = OwnFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "mirell-cli: cannot find its own folder to run '%s': %s\n", argv[1],
                     std::strerror(errno));
        return cli::kExitUsage;
    }
    // Beside this program (the build tree), then where the install puts it.
    const std::string places[] = {folder + "/mirell-cli-qt",
                                  folder + "/" MIRELL_CLI_QT_FROM_BIN "/mirell-cli-qt"};
    for (const std::string& p : places) {
        execv(p.c_str(), argv);
        if (errno != ENOENT) {
            std::fprintf(stderr, "mirell-cli: cannot run %s for '%s': %s\n", p.c_str(), argv[1],
                         std::strerror(errno));
            return cli::kExitUsage;
        }
    }
    std::fprintf(stderr, "mirell-cli: '%s' needs mirell-cli-qt, found neither as %s nor as %s\n",
                 argv[1], places[0].c_str(), places[1].c_str());
    return cli::kExitUsage;
}
#endif

char** gArgv = nullptr;

}  // namespace

int cli::RunInCompanion() {
#ifdef MIRELL_CLI_QT_FROM_BIN
    return HandOver(gArgv);
#else
    // mirell-cli-qt has no companion: it must do the work itself.
    std::fprintf(stderr, "mirell-cli %s: this program cannot do it\n", gArgv[1]);
    return kExitUsage;
#endif
}

int main(int argc, char** argv) {
    gArgv = argv;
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
            PrintCommandHelp(*c->entry);
            return 0;
        }
        return c->run(cli::Args(argv + 2, argv + argc));
    }
#ifdef MIRELL_CLI_QT_FROM_BIN
    if (cli::FindCommand(argv[1])) return HandOver(argv);
#endif
    std::fprintf(stderr, "mirell-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
