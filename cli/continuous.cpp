// mirell-cli resize-all and correct-all: the folder-wide resizing and
// correction with the dialogs' naming, numbering and collision counter, on
// the program's own code.
#include "lists/continuous.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/interrupt.h"
#include "cli/outputs.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/message.h"

namespace {

// Parses the command lines of two folder-wide jobs and hands them to the list code, which does the
// image work. Each command loops over its arguments and offers each one first to the shared option
// parser, then to its own options; what is left and does not look like an option is a source file.
// Required options are checked after the loop, so their order is free. Both commands end by
// printing the returned names and comparing the written count with the number of sources.
int RunResizeAll(const cli::Args& args);
int RunCorrectAll(const cli::Args& args);
const cli::CliCommand kResizeAll("resize-all", RunResizeAll);
const cli::CliCommand kCorrectAll("correct-all", RunCorrectAll);

// Progress of a script: the run's own report; a stop ends it between files.
struct QuietProgress : lists::ContinuousProgress {
    void Status(const std::string&) override {}
    void Position(int) override {}
    bool Cancelled() override { return cli::StopRequested(); }
};

// The options both folder-wide commands share.
lists::ContinuousJob JobOf(const cli::Parsed& opt) {
    lists::ContinuousJob job;
    job.ext = opt.Text("--to");
    for (char& ch : job.ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    job.quality = int(opt.Int("--quality"));
    job.metadata.strip = opt.Flag("--strip");
    job.toSrgb = opt.Flag("--to-srgb");
    job.interlace = opt.Flag("--interlace");
    job.base = opt.Text("--base");
    job.digits = int(opt.Int("--digits"));
    job.outDir = platform::StripTrailingSep(opt.Text("--out")) + "/";
    return job;
}

// Why the folder-wide job cannot start, or empty.
std::string JobProblem(const cli::Parsed& opt) {
    if (opt.Text("--base").find('/') != std::string::npos)
        return "the base name cannot hold a folder";
    if (!platform::IsDirectory(opt.Text("--out"))) return opt.Text("--out") + " is not a folder";
    return std::string();
}

// The manifest: one line "SOURCE<tab>RESULT" a written file, appended
// after the file is committed, with backslash, tab and newline escaped.
std::string ManifestField(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string ManifestUnfield(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
    }
    return out;
}

// The sources a manifest names whose result is still there; a line cut
// short (no newline) does not count.
std::set<std::string> ReadManifest(const std::string& path) {
    std::set<std::string> done;
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) return done;
    std::size_t from = 0;
    for (std::size_t to; (to = bytes.find('\n', from)) != std::string::npos; from = to + 1) {
        const std::string line = bytes.substr(from, to - from);
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        if (platform::FileExists(ManifestUnfield(line.substr(tab + 1))))
            done.insert(platform::AbsolutePath(ManifestUnfield(line.substr(0, tab))));
    }
    return done;
}

// Runs one folder-wide job over this worker's files: those the manifest
// names are skipped, the others numbered by their place in the whole list,
// each reported and added to the manifest once written.
template <typename RunJob>
int RunNumbered(const cli::CliCommand& cmd, const cli::Parsed& opt, RunJob run) {
    if (const std::string why = JobProblem(opt); !why.empty()) return cli::UsageError(cmd, why);
    cli::BatchInputs in;
    if (!cli::GatherInputs(cmd, opt, false, in)) return cli::kExitUsage;
    lists::ContinuousJob job = JobOf(opt);
    job.stop = &cli::InterruptHandling::InFlightStop();
    const std::string manifest = opt.Text("--manifest");
    int fd = -1;
    std::set<std::string> done;
    if (!manifest.empty()) {
        done = ReadManifest(manifest);
        fd = ::open(manifest.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) {
            std::fprintf(stderr, "mirell-cli %s: %s: %s\n", cmd.name, manifest.c_str(),
                         std::strerror(errno));
            return cli::kExitFailed;
        }
    }
    const cli::InterruptHandling interrupts;
    cli::BatchReport report(cmd, opt, in.files.size(), "written");
    for (std::size_t k = 0; k < in.files.size(); ++k) {
        if (done.count(platform::AbsolutePath(in.files[k]))) {
            cli::SayAboutFile(cmd.name, in.files[k], "in the manifest, skipped");
            report.Finished(in.files[k], "", cli::FileStatus::Skipped, "exists",
                            cli::BatchReport::Now());
            continue;
        }
        job.files.push_back(in.files[k]);
        job.numbers.push_back(in.numbers[k]);
    }
    auto started = cli::BatchReport::Now();
    // A picture read only in part gives no copy.
    cli::CutShortRule partial(opt.Flag("--keep-partial"));
    job.finished = [&](std::size_t k, const std::string& written) {
        cli::FileStatus status = cli::FileStatus::Written;
        const char* kind = "ok";
        if (written.empty()) {
            status = cli::FileStatus::Failed;
            kind = "failed";
            if (partial.Refused(cmd.name, job.files[k])) {
                kind = "cut-short";
            } else if (cli::InterruptHandling::InFlightStop()) {
                status = cli::FileStatus::Stopped;
                kind = "interrupted";
            }
        }
        if (!written.empty() && fd >= 0) {
            const std::string line = ManifestField(platform::AbsolutePath(job.files[k])) + "\t" +
                                     ManifestField(platform::AbsolutePath(written)) + "\n";
            // One write of the whole line, so that a stop never leaves half of it.
            if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                cli::SayAboutFile(cmd.name, manifest,
                                  std::string("cannot add to it: ") + std::strerror(errno));
        }
        report.Finished(job.files[k], written, status, kind, started);
        started = cli::BatchReport::Now();
    };
    // Each line of a reader or writer says which file it is about.
    job.starting = [&](std::size_t k) {
        cli::FileMessageSink::SetCurrentFile(&job.files[k]);
        partial.Mark();
    };
    cli::FileMessageSink sink(cmd.name);
    platform::MessageSink* old = platform::SetMessageSink(&sink);
    // A full disk must come back as a short write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QuietProgress progress;
    if (!job.files.empty()) run(job, progress);
    cli::FileMessageSink::SetCurrentFile(nullptr);
    platform::SetMessageSink(old);
    if (fd >= 0) ::close(fd);
    return report.Summary();
}

int RunResizeAll(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kResizeAll, args, opt)) return cli::kExitUsage;
    const processing::ResizeMethod method = opt.Text("--method") == "area"
                                                ? processing::ResizeMethod::Area
                                                : processing::ResizeMethod::Interpolate;
    return RunNumbered(kResizeAll, opt, [&](const lists::ContinuousJob& job, QuietProgress& p) {
        lists::RunContinuousResize(job, int(opt.Int("--width")), int(opt.Int("--height")),
                                   opt.Flag("--stretch") ? 1 : 0, p, nullptr, method);
    });
}

int RunCorrectAll(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kCorrectAll, args, opt)) return cli::kExitUsage;
    lists::StreemSettings s;
    s.contrast = int(opt.Int("--contrast"));
    s.brightness = int(opt.Int("--brightness"));
    s.hue = opt.Real("--hue");
    s.saturation = opt.Real("--saturation");
    s.lightness = opt.Real("--lightness");
    return RunNumbered(kCorrectAll, opt, [&](const lists::ContinuousJob& job, QuietProgress& p) {
        lists::RunContinuousCorrection(job, s, p);
    });
}

}  // namespace
