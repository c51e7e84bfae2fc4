// What the batch commands share beyond their options: the list of inputs
// (FILE operands, --files-from, --shard), where a result goes below --out,
// the report of each finished file (a line, a JSON object, the progress
// line on a terminal) and the summary, and the stop on Ctrl+C.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

struct BatchInputs {
    std::vector<std::string> files;
    // Each file's place in the whole list from 1 (the sorted list with
    // --shard), so that workers sharing one list number their results as
    // one run would.
    std::vector<std::size_t> numbers;
    std::size_t wholeCount = 0;  // files in the whole list, every shard
    // With --files-from: results keep the source's folder below this one
    // (absolute, no trailing separator). Empty: results go straight into
    // --out.
    std::string baseDir;
};

// Gathers the FILE operands and the --files-from list, then takes this
// worker's --shard. `keepFolders` asks for baseDir (commands with one result
// per file). False after the usage error (the command returns kExitUsage).
bool GatherInputs(const CliCommand& cmd, const Parsed& opt, bool keepFolders, BatchInputs& in);

// Splits a list file's bytes into paths: lines (a final line without a
// newline counts; empty lines do not) or, with `nul`, NUL-separated names.
std::vector<std::string> SplitList(const std::string& bytes, bool nul);

// The longest folder that holds every one of `absolutePaths` ("/" at least).
std::string CommonFolder(const std::vector<std::string>& absolutePaths);

// The result path for `source` in `outDir` named `stem + ext` (the source's
// own stem), below the source's folder relative to `baseDir` when that is
// set; empty when the source does not lie below baseDir.
std::string ResultPath(const std::string& outDir, const std::string& baseDir,
                       const std::string& source, const std::string& ext);

// Marks, for each file, whether its result is also the result of another
// file of the run; each such file gets a line and is refused.
std::vector<bool> RefuseSharedResults(const char* command, const std::vector<std::string>& files,
                                      const std::vector<std::string>& results);

// A JSON string literal of bytes: UTF-8 passes, control characters are
// escaped, and bytes that are no UTF-8 become \udcXX (the "surrogate
// escape" that Python's os.fsdecode reads back to the same bytes).
std::string JsonString(const std::string& bytes);

// Stopped: given up inside the picture after a stop; it left nothing and is
// no failure of the file, so a rerun does it again.
enum class FileStatus { Written, Skipped, Failed, Refused, Stopped };

// "ok", "exists", "unsupported", "corrupt", "cut-short", "out-of-memory",
// "cannot-open", "disk-full", "refused", "failed", "interrupted": the exit
// kind of a file in the JSON objects, as the exit statuses 0, 3 to 8 and 130
// name them.
const char* ExitKindName(formats::FileResult r);

// The report of a batch run: each finished file (thread-safe), the
// progress line and the summary. One per run.
class BatchReport {
  public:
    // `verb` says what Written means in the summary ("converted", "made").
    BatchReport(const CliCommand& cmd, const Parsed& opt, std::size_t total, const char* verb);
    ~BatchReport();

    // When a file starts: the clock of its milliseconds.
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
    void Finished(const std::string& source, const std::string& result, FileStatus status,
                  const char* exitKind, std::chrono::steady_clock::time_point started);

    // Prints the summary to standard error (unless --quiet) and returns the
    // exit status: 130 after a stop, 1 when a file failed or was refused,
    // else 0 (results that existed are no failure).
    int Summary();

  private:
    void DrawProgress(bool force);  // under the output lock

    const CliCommand& cmd_;
    const char* verb_;
    std::size_t total_;
    bool json_, quiet_, line_;
    std::size_t written_ = 0, skipped_ = 0, failed_ = 0, done_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};

// True once Ctrl+C or SIGTERM came (cli/interrupt.h, installed by the run).
bool StopRequested();

}  // namespace cli

namespace cli {

// Makes the result of one file; false after the file's own message.
using MakeResult = std::function<bool(const std::string& source, const std::string& result)>;

// The commands with one result per file (batch-convert, thumbnails): each
// file's result path (`ext` after the source's stem), refusals of results
// that two files share, results that exist skipped (replaced with
// --overwrite), folders below --out made when a list keeps them, `threads`
// at work, no new file after a stop, each file reported. Returns the exit
// status of the run.
int RunPerFile(const CliCommand& cmd, const Parsed& opt, const BatchInputs& in,
               const std::string& ext, const char* verb, int threads, const MakeResult& make);

}  // namespace cli
