// mirell-cli resize-all and correct-all: the folder-wide resizing and
// correction with the dialogs' naming, numbering and collision counter, on
// the program's own code.
#include "lists/continuous.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "platform/files.h"

namespace {

int RunResizeAll(const cli::Args& args);
int RunCorrectAll(const cli::Args& args);
const cli::CliCommand kResizeAll("resize-all", RunResizeAll);
const cli::CliCommand kCorrectAll("correct-all", RunCorrectAll);

// Progress of a script: quiet; nothing to cancel.
struct QuietProgress : lists::ContinuousProgress {
    void Status(const std::string&) override {}
    void Position(int) override {}
    bool Cancelled() override { return false; }
};

// The options both folder-wide commands share.
lists::ContinuousJob JobOf(const cli::Parsed& opt) {
    lists::ContinuousJob job;
    job.ext = opt.Text("--to");
    for (char& ch : job.ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    job.quality = int(opt.Int("--quality"));
    job.interlace = opt.Flag("--interlace");
    job.base = opt.Text("--base");
    job.digits = int(opt.Int("--digits"));
    job.outDir = platform::StripTrailingSep(opt.Text("--out")) + "/";
    job.files = opt.operands;
    return job;
}

// Why the folder-wide job cannot start, or empty.
std::string JobProblem(const cli::Parsed& opt) {
    if (opt.Text("--base").find('/') != std::string::npos)
        return "the base name cannot hold a folder";
    if (!platform::IsDirectory(opt.Text("--out"))) return opt.Text("--out") + " is not a folder";
    if (opt.operands.empty()) return "no files";
    return std::string();
}

int Finish(const lists::ContinuousJob& job, int written, const std::vector<std::string>& names) {
    for (const std::string& n : names) std::printf("%s\n", n.c_str());
    return written == int(job.files.size()) ? 0 : 1;
}

int RunResizeAll(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kResizeAll, args, opt)) return cli::kExitUsage;
    if (const std::string why = JobProblem(opt); !why.empty())
        return cli::UsageError(kResizeAll, why);
    const lists::ContinuousJob job = JobOf(opt);
    QuietProgress progress;
    std::vector<std::string> names;
    const int n = lists::RunContinuousResize(job, int(opt.Int("--width")), int(opt.Int("--height")),
                                             opt.Flag("--stretch") ? 1 : 0, progress, &names,
                                             opt.Text("--method") == "area"
                                                 ? processing::ResizeMethod::Area
                                                 : processing::ResizeMethod::Interpolate);
    return Finish(job, n, names);
}

int RunCorrectAll(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kCorrectAll, args, opt)) return cli::kExitUsage;
    if (const std::string why = JobProblem(opt); !why.empty())
        return cli::UsageError(kCorrectAll, why);
    const lists::ContinuousJob job = JobOf(opt);
    lists::StreemSettings s;
    s.contrast = int(opt.Int("--contrast"));
    s.brightness = int(opt.Int("--brightness"));
    s.hue = opt.Real("--hue");
    s.saturation = opt.Real("--saturation");
    s.lightness = opt.Real("--lightness");
    QuietProgress progress;
    std::vector<std::string> names;
    const int n = lists::RunContinuousCorrection(job, s, progress, &names);
    return Finish(job, n, names);
}

}  // namespace
