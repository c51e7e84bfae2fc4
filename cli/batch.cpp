/*
 * Turns operands and an optional file list into a set of inputs, then makes one result per input
 * on several threads and reports each outcome. GatherInputs merges, shards and numbers the paths
 * and settles the base folder, which ResultPath needs to map a source to its target. RunPerFile
 * plans every target and lets GuardOutputs refuse the run before a worker starts. The workers then
 * draw indices from one atomic counter, write to a staged path and commit it. They share one
 * BatchReport, whose counts and output are guarded by OutputLock, and its Summary gives the exit
 * status once the threads are joined.
 */
#include "cli/batch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <thread>

#include "cli/interrupt.h"
#include "cli/outputs.h"
#include "platform/files.h"
#include "platform/temporaries.h"

namespace cli {

namespace {

// The bytes of the list: standard input for "-", else the file.
bool ReadList(const std::string& name, std::string& bytes) {
    // Read to the end whatever it is: a file, a pipe, /dev/null.
    const int fd = name == "-" ? 0 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() {
            // Descriptor 0 is standard input and stays open; an opened list file is closed on
            // every return.
            if (fd > 0) ::close(fd);
        }
    } closer{fd};
    bytes.clear();
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            // A signal that interrupts the read is no error, so the read is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.append(buf, std::size_t(n));
    }
}

// Takes "K/N" with K counted from 0: "0/4" to "3/4" pass, "4/4" fails on kk >= nn. k and n are set
// only on success, so the caller's values survive a bad text.
bool ParseShard(const std::string& text, std::size_t& k, std::size_t& n) {
    const std::size_t slash = text.find('/');
    long long kk = 0, nn = 0;
    if (slash == std::string::npos ||
        !platform::cmdline::ParseInteger(text.substr(0, slash), 0, 1 << 30, kk) ||
        !platform::cmdline::ParseInteger(text.substr(slash + 1), 1, 1 << 30, nn) || kk >= nn)
        return false;
    k = std::size_t(kk);
    n = std::size_t(nn);
    return true;
}

}  // namespace

// Empty entries are dropped, so "a\n\nb\n" gives a and b, and a last entry without a separator
// still counts. Nothing else is trimmed: a carriage return or a space stays part of the path.
std::vector<std::string> SplitList(const std::string& bytes, bool nul) {
    std::vector<std::string> paths;
    const char sep = nul ? '\0' : '\n';
    std::size_t from = 0;
    while (from < bytes.size()) {
        std::size_t to = bytes.find(sep, from);
        if (to == std::string::npos) to = bytes.size();
        if (to > from) paths.emplace_back(bytes, from, to - from);
        from = to + 1;
    }
    return paths;
}

std::string CommonFolder(const std::vector<std::string>& paths) {
    if (paths.empty()) return "/";
    // The common prefix of the folders, cut back to a whole folder name.
    std::string common = platform::SplitPath(paths[0]).dir;
    for (const std::string& p : paths) {
        std::size_t n = 0;
        while (n < common.size() && n < p.size() && common[n] == p[n]) ++n;
        // The prefix can only shrink, and it may end inside a name: the folders /a/bc and /a/bd
        // leave "/a/b" here. The cut at the last slash below turns that into "/a".
        common.resize(n);
    }
    const std::size_t slash = common.rfind('/');
    common.resize(slash == std::string::npos ? 0 : slash);
    return common.empty() ? "/" : common;
}

// Maps a source to its place under outDir. With an empty baseDir all results lie flat in outDir;
// otherwise the folders between baseDir and the source are repeated there: base /a and source
// /a/b/c.png give the folder b below outDir. An empty string means that the source is not below
// baseDir, and callers must test for it.
std::string ResultPath(const std::string& outDir, const std::string& baseDir,
                       const std::string& source, const std::string& ext) {
    const platform::PathParts parts = platform::SplitPath(source);
    const std::string out = platform::StripTrailingSep(outDir);
    if (baseDir.empty()) return platform::JoinPath(out, parts.stem + ext);
    const std::string dir =
        platform::StripTrailingSep(platform::SplitPath(platform::AbsolutePath(source)).dir);
    std::string below;
    // The root needs its own case: it already ends in the slash that the test further down expects
    // right after baseDir.
    if (baseDir == "/") {
        below = dir;
    } else if (dir == baseDir) {
        below.clear();
    } else if (dir.size() > baseDir.size() && dir.compare(0, baseDir.size(), baseDir) == 0 &&
               dir[baseDir.size()] == '/') {
        // The slash was tested as well as the prefix, so /photos2 does not pass as a folder below
        // /photos.
        below = dir.substr(baseDir.size());
    } else {
        return std::string();
    }
    while (!below.empty() && below[0] == '/') below.erase(0, 1);
    return platform::JoinPath(below.empty() ? out : platform::JoinPath(out, below),
                              parts.stem + ext);
}

// Fills `in` from the operands and the list, operands first. On false the usage error has already
// been printed and `in` is not to be used.
bool GatherInputs(const CliCommand& cmd, const Parsed& opt, bool keepFolders, BatchInputs& in) {
    in = BatchInputs();
    std::vector<std::string> all = opt.operands;
    const bool fromList = opt.Has("--files-from");
    if (fromList) {
        std::string bytes;
        const std::string name = opt.Text("--files-from");
        if (!ReadList(name, bytes)) {
            UsageError(cmd, "--files-from: cannot read " + name + ": " + std::strerror(errno));
            return false;
        }
        std::vector<std::string> listed = SplitList(bytes, opt.Flag("--null"));
        if (all.empty())
            all = std::move(listed);
        else
            all.insert(all.end(), std::make_move_iterator(listed.begin()),
                       std::make_move_iterator(listed.end()));
    } else if (opt.Flag("--null")) {
        UsageError(cmd, "--null is for --files-from");
        return false;
    }
    if (all.empty()) {
        UsageError(cmd, "no files");
        return false;
    }
    // Counted before sharding, so it is the size of the whole job and not of this worker's part.
    in.wholeCount = all.size();
    // baseDir stays empty unless folders are kept and the paths came from a list; ResultPath then
    // puts the results flat in the output folder.
    if (keepFolders && fromList) {
        if (opt.Has("--base-dir")) {
            std::string base = platform::AbsolutePath(opt.Text("--base-dir"));
            while (base.size() > 1 && base.back() == '/') base.pop_back();
            in.baseDir = std::move(base);
        } else {
            std::vector<std::string> absolute;
            absolute.reserve(all.size());
            for (const std::string& p : all) absolute.push_back(platform::AbsolutePath(p));
            // Worked out from the whole list, before the shard is cut. From its own files alone,
            // each worker could find a different common folder and place its results differently.
            in.baseDir = CommonFolder(absolute);
        }
    } else if (keepFolders && opt.Has("--base-dir")) {
        UsageError(cmd, "--base-dir is for --files-from");
        return false;
    }
    if (!opt.Has("--shard")) {
        in.files = std::move(all);
        // Numbers count from 1 in the order given, operands before listed paths.
        in.numbers.resize(in.files.size());
        std::iota(in.numbers.begin(), in.numbers.end(), std::size_t(1));
        return true;
    }
    std::size_t k = 0, n = 1;
    if (!ParseShard(opt.Text("--shard"), k, n)) {
        UsageError(cmd, "--shard: K/N with 0 <= K < N, e.g. 0/4");
        return false;
    }
    // Sorted by bytes, so that every worker sees the same order whatever
    // order the list came in; only the indices move.
    std::vector<std::size_t> order(all.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return all[a] < all[b]; });
    // Every n-th path of the sorted order, starting at k: shard 1/4 of 10 files takes indices 1, 5
    // and 9, numbered 2, 6 and 10. The numbers are therefore positions in the whole sorted list
    // and differ between shards. With more shards than files a shard may be empty, which still
    // returns true. Each index occurs once in `order`, so no path is moved from twice.
    for (std::size_t i = k; i < order.size(); i += n) {
        in.files.push_back(std::move(all[order[i]]));
        in.numbers.push_back(i + 1);
    }
    return true;
}

// Marks every file whose result path is also that of another file. `results` must run parallel to
// `files`; an empty result takes no part. Paths are compared in absolute form, so two spellings
// such as "out/a.jpg" and its full path can meet.
std::vector<bool> RefuseSharedResults(const char* command, const std::vector<std::string>& files,
                                      const std::vector<std::string>& results) {
    std::map<std::string, std::vector<std::size_t>> by;
    for (std::size_t k = 0; k < files.size(); ++k)
        if (!results[k].empty()) by[platform::AbsolutePath(results[k])].push_back(k);
    std::vector<bool> refused(files.size(), false);
    for (const auto& [target, ks] : by) {
        if (ks.size() < 2) continue;
        // The whole group is refused, not all but the first, so the outcome does not hang on the
        // order of the files.
        for (std::size_t k : ks) {
            refused[k] = true;
            std::string others;
            for (std::size_t j : ks)
                if (j != k) others += (others.empty() ? "" : ", ") + files[j];
            SayAboutFile(command, files[k],
                         "not done, " + results[k] + " would also be the result of " + others);
        }
    }
    return refused;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
            continue;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // A whole, shortest, non-surrogate UTF-8 sequence passes as it is.
        const int len = c >= 0xC2 && c <= 0xDF   ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        // The length is tested before any following byte is read, so a sequence cut off by the end
        // of the string counts as broken.
        bool whole = len > 0 && i + std::size_t(len) <= s.size();
        for (int j = 1; whole && j < len; ++j)
            whole = (static_cast<unsigned char>(s[i + std::size_t(j)]) & 0xC0) == 0x80;
        if (whole) {
            const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            // These second bytes pass the continuation test but are still invalid: after E0 and F0
            // they make overlong forms, after ED surrogates, after F4 values above U+10FFFF.
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
                (c == 0xF4 && c1 >= 0x90))
                whole = false;
        }
        if (whole) {
            out.append(s, i, std::size_t(len));
            i += std::size_t(len);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\udc%02x", c);
            out += buf;
            // Only one byte is consumed, so the next one is looked at afresh and may start a valid
            // sequence.
            ++i;
        }
    }
    return out + "\"";
}

const char* ExitKindName(formats::FileResult r) {
    switch (r) {
        case formats::FileResult::Ok:
            return "ok";
        case formats::FileResult::Unsupported:
            return "unsupported";
        case formats::FileResult::Corrupt:
            return "corrupt";
        case formats::FileResult::CutShort:
            return "cut-short";
        case formats::FileResult::OutOfMemory:
            return "out-of-memory";
        case formats::FileResult::CannotOpen:
            return "cannot-open";
        case formats::FileResult::DiskFull:
            return "disk-full";
        default:
            return "failed";
    }
}

BatchReport::BatchReport(const CliCommand& cmd, const Parsed& opt, std::size_t total,
                         const char* verb)
    : cmd_(cmd), verb_(verb), total_(total) {
    json_ = opt.Text("--progress") == "json";
    quiet_ = opt.Flag("--quiet");
    // The progress line goes to standard error, so that is the stream that must be a terminal.
    // JSON records go to standard output and can appear along with it.
    line_ = !quiet_ && opt.Text("--progress") != "none" && ::isatty(2);
    start_ = lastDraw_ = Now();
}

BatchReport::~BatchReport() {
    // Clears a progress line still standing when the report ends without Summary.
    std::lock_guard<std::mutex> lock(OutputLock());
    if (line_) ClearProgressLine();
}

void BatchReport::Finished(const std::string& source, const std::string& result, FileStatus status,
                           const char* exitKind, std::chrono::steady_clock::time_point started) {
    // Taken before the lock, so waiting for other workers' output is not counted as time spent on
    // the file.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now() - started).count();
    std::lock_guard<std::mutex> lock(OutputLock());
    ++done_;
    switch (status) {
        case FileStatus::Written:
            ++written_;
            break;
        case FileStatus::Skipped:
            ++skipped_;
            break;
        // A stopped file raises done_ but none of the other counts; a refused one falls to the
        // default and counts as failed.
        case FileStatus::Stopped:
            break;
        default:
            ++failed_;
    }
    // Indexed by the value of FileStatus, so the order here must follow that enum.
    static const char* const kStatus[] = {"written", "skipped", "failed", "refused", "stopped"};
    if (json_) {
        std::printf("{\"source\":%s,\"result\":%s,\"status\":\"%s\",\"exit\":\"%s\",\"ms\":%lld}\n",
                    JsonString(source).c_str(),
                    result.empty() ? "null" : JsonString(result).c_str(), kStatus[int(status)],
                    exitKind, (long long)ms);
        std::fflush(stdout);
    } else if (status == FileStatus::Written) {
        std::printf("%s → %s\n", source.c_str(), result.c_str());
    }
    if (line_) DrawProgress(false);
}

// Finished calls this with OutputLock held, which also guards done_ and lastDraw_.
void BatchReport::DrawProgress(bool force) {
    const auto now = Now();
    // At most ten redraws a second, and the last one always.
    if (!force && done_ != total_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? double(done_) / seconds : 0;
    char left[64] = "";
    if (rate > 0 && done_ < total_) {
        // Assumes the average rate so far, rounded to whole seconds: 10 of 40 files in 20 s is 0.5
        // files/s, so 30 files leave 60 s, shown as 0:01:00.
        const long long s = (long long)(double(total_ - done_) / rate + 0.5);
        std::snprintf(left, sizeof left, ", %lld:%02lld:%02lld left", s / 3600, s / 60 % 60,
                      s % 60);
    }
    std::fprintf(stderr, "\r\033[K%s: %zu/%zu, %.1f files/s%s", cmd_.name, done_, total_, rate,
                 left);
    std::fflush(stderr);
    ProgressLineShown();
}

int BatchReport::Summary() {
    // A unique_lock, because a stopped run gives the lock back before it calls SayInterrupted.
    std::unique_lock<std::mutex> lock(OutputLock());
    if (line_) ClearProgressLine();
    std::fflush(stdout);
    const bool stopped = StopRequested();
    // A clean run is silent for scripts; a terminal, a rerun that skipped
    // files, a failure or a stop always gets the count.
    if (!quiet_ && (line_ || skipped_ || failed_ || stopped)) {
        std::fprintf(stderr,
                     "mirell-cli %s: %zu of %zu files: %zu %s, %zu skipped (exist), %zu failed%s\n",
                     cmd_.name, done_, total_, written_, verb_, skipped_, failed_,
                     stopped ? ", stopped" : "");
    }
    // A stop outranks failures in the exit status, even if all files were done by then. Skipped
    // files alone do not make the run fail.
    if (stopped) {
        lock.unlock();
        SayInterrupted(cmd_.name, done_, total_);
        return kExitInterrupted;
    }
    return failed_ ? kExitFailed : kExitOk;
}

bool StopRequested() { return InterruptHandling::Stopping(); }

}  // namespace cli

namespace cli {

// `make` is called from several threads at once, each time with another source, and must write to
// the staged path it is given. The return value is an exit status.
int RunPerFile(const CliCommand& cmd, const Parsed& opt, const BatchInputs& in,
               const std::string& ext, const char* verb, int threads, const MakeResult& make) {
    const std::vector<std::string>& files = in.files;
    const std::string outDir = opt.Text("--out");
    const bool overwrite = opt.Flag("--overwrite");
    const bool followLinks = opt.Flag("--follow-links");
    std::vector<std::string> results(files.size());
    std::vector<PlannedOutput> planned;
    for (std::size_t k = 0; k < files.size(); ++k) {
        results[k] = ResultPath(outDir, in.baseDir, files[k], ext);
        if (results[k].empty())
            SayAboutFile(cmd.name, files[k], "not done, it is not below " + in.baseDir);
        else
            planned.push_back({results[k], files[k]});
    }
    // Checked before stale temporaries are removed or anything is written, so a refused run leaves
    // the output folder as it was.
    if (const int refused = GuardOutputs(cmd.name, files, planned)) return refused;
    platform::RemoveStaleTemporaries(outDir);
    const InterruptHandling interrupts;

    BatchReport report(cmd, opt, files.size(), verb);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The stop is tested before an index is taken, so no new file begins after it. The
        // increment is atomic and gives each index to one worker; `next` may run past the end,
        // which only ends the loops.
        for (std::size_t k; !StopRequested() && (k = next++) < files.size();) {
            const auto started = BatchReport::Now();
            const std::string& target = results[k];
            // An empty target was already explained while planning; it is still reported here so
            // that the count can reach the total.
            if (target.empty() || RefuseLinkAt(cmd.name, files[k], target, followLinks)) {
                report.Finished(files[k], target, FileStatus::Refused, "refused", started);
                continue;
            }
            if (platform::IsDirectory(target)) {
                SayAboutFile(cmd.name, files[k], target + " is a folder");
                report.Finished(files[k], target, FileStatus::Failed, "failed", started);
                continue;
            }
            if (!overwrite && platform::FileExists(target)) {
                SayAboutFile(cmd.name, files[k],
                             target + " exists, skipped (--overwrite replaces it)");
                report.Finished(files[k], target, FileStatus::Skipped, "exists", started);
                continue;
            }
            FileMessageSink::SetCurrentFile(&files[k]);
            if (!in.baseDir.empty()) {
                const std::string dir = platform::SplitPath(target).dir;
                if (!platform::IsDirectory(dir)) platform::MakeDirectories(dir);
            }
            StagedResult staged(followLinks ? ThroughLinks(target) : target);
            // Compared with the count after `make`: a rise tells that the failure came with a read
            // that was cut short.
            const unsigned long cutBefore = formats::CutShortReads();
            bool ok = !staged.path().empty() && make(files[k], staged.path());
            FileStatus status = ok ? FileStatus::Written : FileStatus::Failed;
            const char* kind = ok ? "ok" : "failed";
            // Asked before the cut-short test, so that a file broken off by the stop is not blamed
            // on its source. A file that `make` finished is still committed after a stop.
            if (!ok && InterruptHandling::InFlightStop()) {
                status = FileStatus::Stopped;
                kind = "interrupted";
            } else if (!ok && formats::CutShortReads() != cutBefore) {
                kind = "cut-short";
            }
            if (ok) {
                // The target may have appeared while `make` ran, so the earlier existence test is
                // not enough; Commit decides again and the file then counts as skipped.
                const StagedResult::Outcome o = staged.Commit(overwrite);
                if (o == StagedResult::Outcome::Exists) {
                    SayAboutFile(cmd.name, files[k],
                                 target + " exists, skipped (--overwrite replaces it)");
                    status = FileStatus::Skipped;
                    kind = "exists";
                } else if (o == StagedResult::Outcome::Failed) {
                    status = FileStatus::Failed;
                    kind = "failed";
                }
            }
            FileMessageSink::SetCurrentFile(nullptr);
            report.Finished(files[k], target, status, kind, started);
        }
    };
    // The calling thread works too: 8 threads for 3 files gives n = 3, with two threads started.
    // No files, or a thread count below 1, still gives 1.
    const int n = std::max(1, std::min<int>(threads, int(files.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t) pool.emplace_back(work);
    work();
    // All workers must end before Summary, since they use `report`, `results` and `next` by
    // reference.
    for (auto& t : pool) t.join();
    return report.Summary();
}

}  // namespace cli
