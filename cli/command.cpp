// The command registry and the helpers every command shares.
#include "cli/command.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "cli/command_table.h"

namespace cli {

namespace {
// The vector lives inside the function so that it exists as soon as the first static CliCommand of
// another file registers, whatever order the files are initialised in.
std::vector<const CliCommand*>& Registry() {
    static std::vector<const CliCommand*> r;
    return r;
}

// Guards standard error and g_progressShown. It is not recursive: a thread that holds it through
// OutputLock() must not call SayAboutFile() or a sink's Show(), or it deadlocks.
std::mutex g_outputLock;
// One pointer per thread, so each worker's messages name its own file without a lock.
thread_local const std::string* t_currentFile = nullptr;
bool g_progressShown = false;
}  // namespace

bool ParseInt(const std::string& s, int lo, int hi, int& out) {
    long long v = 0;
    if (!platform::cmdline::ParseInteger(s, lo, hi, v)) return false;
    // The bounds are ints, so a value that passed them fits and the cast loses nothing.
    out = int(v);
    return true;
}

bool ParseArgs(const CliCommand& cmd, const Args& args, Parsed& out) {
    std::string why;
    // cmd.entry needs no null check, because the constructor aborts when the table lacks the
    // command.
    if (platform::cmdline::Parse(cmd.entry->options, args, out, why, cmd.entry->keepExtra))
        return true;
    UsageError(cmd, why);
    return false;
}

void ProgressLineShown() { g_progressShown = true; }

void ClearProgressLine() {
    // Takes no lock itself; the caller must hold the output lock, since the flag is a plain bool.
    if (!g_progressShown) return;
    // Returns to the first column and erases to the end of the line, so the next message leaves no
    // remains of a longer progress line.
    std::fputs("\r\033[K", stderr);
    g_progressShown = false;
}

platform::MsgResult FileMessageSink::Show(const platform::Message& m) {
    std::lock_guard<std::mutex> lock(g_outputLock);
    ClearProgressLine();
    std::fprintf(stderr, "mirell-cli %s: %s: %s: %s\n", command_,
                 t_currentFile ? t_currentFile->c_str() : "-", m.caption.c_str(), m.text.c_str());
    return m.buttons == platform::MsgButtons::Ok ? platform::MsgResult::Ok
                                                 : platform::MsgResult::No;
}

void FileMessageSink::SetCurrentFile(const std::string* file) { t_currentFile = file; }

std::mutex& OutputLock() { return g_outputLock; }

void SayAboutFile(const char* command, const std::string& file, const std::string& what) {
    std::lock_guard<std::mutex> lock(g_outputLock);
    ClearProgressLine();
    std::fprintf(stderr, "mirell-cli %s: %s: %s\n", command, file.c_str(), what.c_str());
}

CliCommand::CliCommand(const char* n, int (*r)(const Args&))
    : name(n), entry(FindCommand(n)), run(r) {
    if (!entry) {
        // A command the table does not name would be missing from --help and
        // refused by the other program; stop the build's tests at once.
        std::fprintf(stderr, "mirell-cli: command '%s' is not in the command table\n", n);
        std::abort();
    }
    // The order of registration across files is not fixed, so nothing may rely on the order of
    // Commands().
    Registry().push_back(this);
}

const std::vector<const CliCommand*>& Commands() { return Registry(); }

int UsageError(const CliCommand& cmd, const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "mirell-cli %s: %s\n", cmd.name, why.c_str());
    std::fprintf(stderr, "usage: mirell-cli %s\n", Usage(*cmd.entry).c_str());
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
        // A cancelled file has no status of its own here and falls through to kExitFailed.
        case formats::FileResult::Cancelled:
            break;
    }
    return kExitFailed;
}

}  // namespace cli
