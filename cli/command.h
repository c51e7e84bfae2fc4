// Sub-commands of mirell-cli. Each lives in its own file and registers
// itself with a static CliCommand; those that need Qt live in cli/qt/ and are
// held only by mirell-cli-qt (see cli/command_table.h).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "formats/file_result.h"
#include "platform/cmdline.h"
#include "platform/message.h"

namespace cli {

using Args = std::vector<std::string>;  // arguments after the sub-command name

struct CliCommand {
    // Registers the command for main(); its options and usage line come
    // from the command table, which must name it.
    CliCommand(const char* name, int (*run)(const Args&));
    const char* name;
    const CommandEntry* entry;
    int (*run)(const Args&);
};

using platform::cmdline::Parsed;

// Parses `args` by the command's declared options; on a bad command line it
// prints why and the usage line and returns false (the command then
// returns kExitUsage).
bool ParseArgs(const CliCommand& cmd, const Args& args, Parsed& out);

const std::vector<const CliCommand*>& Commands();

// Runs the whole command line in mirell-cli-qt in place of this process, for
// work that needs Qt; returns only when it cannot (a message and 2), and
// always in mirell-cli-qt itself.
int RunInCompanion();

// Prints the usage line of `cmd` to standard error and returns 2.
int UsageError(const CliCommand& cmd, const std::string& why = std::string());

// A whole decimal number within lo…hi, with the one integer syntax of the
// options (platform::cmdline::ParseInteger); `out` unchanged when false.
bool ParseInt(const std::string& s, int lo, int hi, int& out);

// Messages of the readers and writers name no file; with several files at
// work at once, each line on standard error says which one it is about.
// Questions are answered No. One lock keeps lines of threads whole.
class FileMessageSink : public platform::MessageSink {
  public:
    explicit FileMessageSink(const char* command) : command_(command) {}
    platform::MsgResult Show(const platform::Message& m) override;
    // The file the calling thread works on now, named in its messages
    // (null: "-"); the pointer must stay valid while it is set.
    static void SetCurrentFile(const std::string* file);

  private:
    const char* command_;
};

// The lock of those lines, for a command's own output lines beside them.
std::mutex& OutputLock();

// The progress line of a batch run on a terminal stays the last line of
// standard error: every other line there erases it first, and the run draws
// it again. Both under the output lock.
void ProgressLineShown();
void ClearProgressLine();

// "mirell-cli COMMAND: FILE: WHAT" on standard error, under the same lock.
void SayAboutFile(const char* command, const std::string& file, const std::string& what);

// Exit statuses, one per kind of file failure so that scripts can react.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a failure that is not a file's
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnsupported = 3;
inline constexpr int kExitCorrupt = 4;
inline constexpr int kExitCutShort = 5;
inline constexpr int kExitOutOfMemory = 6;
inline constexpr int kExitCannotOpen = 7;
inline constexpr int kExitDiskFull = 8;
int ExitStatus(formats::FileResult result);

}  // namespace cli
