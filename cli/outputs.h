// What every writing command checks and does around its outputs: none may be
// an input or be shared by two inputs (refused before any work, exit 2), a
// link in a target's place is not written through unless asked (exit 7),
// and a batch result takes its name only if nothing has it by then.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "formats/partial_reads.h"

namespace cli {

// One output and the input it is made from (empty: made from all of them,
// as a catalogue or a PDF is).
struct PlannedOutput {
    std::string output;
    std::string input;
};

// A line naming both files for every clash, and kExitUsage; 0 when there
// is none. `inputs` are every file the command reads (pictures, tables,
// texts).
int GuardOutputs(const char* command, const std::vector<std::string>& inputs,
                 const std::vector<PlannedOutput>& outputs);

// For a command with one output (convert, apply, a catalogue, a PDF): the
// guard above (kExitUsage), then a link in the output's place refused
// (kExitCannotOpen) unless followed, when the writers write through it.
// 0 when the command may go on.
int CheckSingleOutput(const char* command, const std::vector<std::string>& inputs,
                      const std::string& output, bool followLinks);

// True (and a line naming the file) when `target` is a symbolic link and
// links are not to be followed.
bool RefuseLinkAt(const char* command, const std::string& file, const std::string& target,
                  bool followLinks);

// The file a target's link leads to when links are followed; the target
// itself when it is no link.
std::string ThroughLinks(const std::string& target);

// A batch result written under a hidden name in its folder (with the
// target's extension, so that the same writer is chosen), then renamed to
// the target in one step: without replacing anything unless asked, so a
// file that appeared there meanwhile is never lost. Removed if never
// committed, also by the interrupt handling.
class StagedResult {
  public:
    explicit StagedResult(const std::string& target);
    ~StagedResult();
    StagedResult(const StagedResult&) = delete;
    StagedResult& operator=(const StagedResult&) = delete;

    // Where the writer writes; empty when no name could be made.
    const std::string& path() const { return staged_; }

    enum class Outcome { Committed, Exists, Failed };
    Outcome Commit(bool replace);

  private:
    std::string target_;
    std::string staged_;
};

// One batch result from start to end: a link in the target's place is
// refused unless followed, an existing result is "… exists, skipped" unless
// replaced, `write` writes the staged name, and the commit takes the
// target's name without replacing (a result that appeared meanwhile is
// skipped as existing). Prints "FILE → TARGET" when written. False on any
// refusal or failure (a line on standard error says why, or the writer's
// message did).
bool WriteBatchResult(const char* command, const std::string& file, const std::string& target,
                      bool overwrite, bool followLinks,
                      const std::function<bool(const std::string& path)>& write);

// Pictures read only in part are refused on the calling thread while one
// lives (unless kept): such a file gives no result.
class CutShortRule {
  public:
    explicit CutShortRule(bool keepPartial)
        : refuse_(!keepPartial), keep_(keepPartial), before_(formats::CutShortReads()) {}
    // True, with a line naming the file, when a read since the rule began
    // (or since the last call) was cut short and so gave no result.
    bool Refused(const char* command, const std::string& file);
    // Counts from here on, for the next file of a run.
    void Mark() { before_ = formats::CutShortReads(); }

  private:
    formats::RefusePartialPictures refuse_;
    bool keep_;
    unsigned long before_;
};

// The summary of a run stopped by a signal.
void SayInterrupted(const char* command, std::size_t started, std::size_t total);

}  // namespace cli
