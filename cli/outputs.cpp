/*
 * Settles whether a command may write where it was asked to, then takes each batch result from a
 * staged name to its final one. GuardOutputs looks at the whole plan before work starts;
 * WriteBatchResult runs per file, checking link, folder and existing result before a StagedResult
 * lends the writer a name and Commit renames it. The staged name is also held in the platform's
 * list of temporaries, which must be kept in step with staged_. Lines printed here directly are
 * written under OutputLock, so those of parallel workers do not mix.
 */
#include "cli/outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "cli/command.h"
#include "platform/files.h"
#include "platform/output_guard.h"
#include "platform/temporaries.h"

namespace cli {

// Every input is added before the first claim, so an output is compared with inputs that come
// later in the list too. The loop goes on after a clash in order to report them all.
int GuardOutputs(const char* command, const std::vector<std::string>& inputs,
                 const std::vector<PlannedOutput>& outputs) {
    platform::OutputGuard guard;
    for (const std::string& in : inputs) guard.AddInput(in);
    bool refused = false;
    for (const PlannedOutput& o : outputs) {
        // The guard learns of outputs through these claims, so of two equal ones the later is
        // reported: with a.png and b.png both going to x.jpg, the line is about b.png.
        const platform::OutputGuard::Verdict v = guard.Claim(o.output, o.input);
        using Clash = platform::OutputGuard::Clash;
        if (v.clash == Clash::None) continue;
        refused = true;
        if (v.clash == Clash::IsAnInput && o.input.empty())
            SayAboutFile(command, o.output, "is the input " + v.other + "; nothing written");
        else if (v.clash == Clash::IsAnInput)
            SayAboutFile(command, o.input,
                         o.output + " is " +
                             (v.other == o.input ? std::string("this input itself")
                                                 : "the input " + v.other) +
                             "; nothing written");
        else
            SayAboutFile(command, o.input.empty() ? o.output : o.input,
                         o.output + " is also the output of " + v.other + "; nothing written");
    }
    return refused ? kExitUsage : 0;
}

// The empty input marks the output as made from all of them, so messages name the output itself.
int CheckSingleOutput(const char* command, const std::vector<std::string>& inputs,
                      const std::string& output, bool followLinks) {
    if (const int refused = GuardOutputs(command, inputs, {{output, std::string()}}))
        return refused;
    return RefuseLinkAt(command, output, output, followLinks) ? kExitCannotOpen : 0;
}

// True means the message is already out; callers just return.
bool RefuseLinkAt(const char* command, const std::string& file, const std::string& target,
                  bool followLinks) {
    if (followLinks || !platform::IsSymlink(target)) return false;
    SayAboutFile(command, file, target + " is a symbolic link (--follow-links writes through it)");
    return true;
}

std::string ThroughLinks(const std::string& target) {
    if (!platform::IsSymlink(target)) return target;
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : real.string();
}

// On failure staged_ stays empty, which callers see through path().
StagedResult::StagedResult(const std::string& target) : target_(target) {
    const platform::PathParts pp = platform::SplitPath(target);
    // Staying in the target's folder keeps the rename within one file system, where it is a single
    // step.
    std::string name = pp.dir + platform::kTemporaryPrefix + "XXXXXX" + pp.ext;
    // mkostemps replaces the XXXXXX in place and must be told how many characters follow it: 4 for
    // ".jpg".
    const int fd = ::mkostemps(name.data(), int(pp.ext.size()), O_CLOEXEC);
    if (fd < 0) return;
    ::close(fd);
    // The writer makes the file anew under this name; the empty one only
    // reserved it.
    ::unlink(name.c_str());
    staged_ = name;
    platform::AddTemporary(staged_);
}

// A staged_ still set means no commit succeeded. The unlink's result is ignored, as the writer may
// have made no file. The name leaves the list last, so an interrupt in between still finds it.
StagedResult::~StagedResult() {
    if (staged_.empty()) return;
    ::unlink(staged_.c_str());
    platform::DropTemporary(staged_);
}

StagedResult::Outcome StagedResult::Commit(bool replace) {
    if (staged_.empty()) return Outcome::Failed;
    const bool ok = replace ? ::rename(staged_.c_str(), target_.c_str()) == 0
                            : platform::RenameNoReplace(staged_, target_);
    // Copied at once, before another call can change errno.
    const int why = errno;
    // staged_ is kept on failure, so the destructor removes the file.
    if (!ok) return why == EEXIST ? Outcome::Exists : Outcome::Failed;
    platform::DropTemporary(staged_);
    // Disarms the destructor; a second Commit would return Failed.
    staged_.clear();
    return Outcome::Committed;
}

// A skipped result returns true, as a written one does; false is for refusals and failures.
bool WriteBatchResult(const char* command, const std::string& file, const std::string& given,
                      bool overwrite, bool followLinks,
                      const std::function<bool(const std::string& path)>& write) {
    if (RefuseLinkAt(command, file, given, followLinks)) return false;
    // A rename onto a link replaces the link, not the file behind it, so the real name is needed
    // before staging.
    const std::string target = followLinks ? ThroughLinks(given) : given;
    if (platform::IsDirectory(target)) {
        SayAboutFile(command, file, target + " is a folder");
        return false;
    }
    struct stat st;
    const auto skipped = [&] {
        SayAboutFile(command, file, target + " exists, skipped (--overwrite replaces it)");
        return true;
    };
    // lstat also finds a link that leads nowhere. This check only saves the work of writing; the
    // rename in Commit has the last word and may skip as well.
    if (!overwrite && ::lstat(target.c_str(), &st) == 0) return skipped();
    StagedResult staged(target);
    if (staged.path().empty()) {
        SayAboutFile(command, file, "cannot write into the folder of " + target);
        return false;
    }
    // Returning here destroys `staged`, which removes whatever was half written.
    if (!write(staged.path())) return false;
    switch (staged.Commit(overwrite)) {
        case StagedResult::Outcome::Committed: {
            std::lock_guard<std::mutex> lock(OutputLock());
            std::printf("%s → %s\n", file.c_str(), target.c_str());
            return true;
        }
        case StagedResult::Outcome::Exists:
            return skipped();
        case StagedResult::Outcome::Failed:
            break;
    }
    SayAboutFile(command, file, "cannot take the name " + target);
    return false;
}

// Compares the running count with the one last seen. With 3 before and 4 now the file is refused;
// the next call sees 4 and 4 and passes. The count moves on even when partial pictures are kept.
bool CutShortRule::Refused(const char* command, const std::string& file) {
    const unsigned long now = formats::CutShortReads();
    const bool cut = now != before_;
    before_ = now;
    if (!cut || keep_) return false;
    SayAboutFile(command, file,
                 "cut short, no result written (--keep-partial writes the part read)");
    return true;
}

// `started` must not exceed `total`, as the subtraction is unsigned: 3 begun of 10 gives "7 of
// 10".
void SayInterrupted(const char* command, std::size_t started, std::size_t total) {
    std::lock_guard<std::mutex> lock(OutputLock());
    std::fprintf(stderr, "mirell-cli %s: interrupted: %zu of %zu files not started\n", command,
                 total - started, total);
}

}  // namespace cli
