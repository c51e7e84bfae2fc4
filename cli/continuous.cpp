// mirell-cli resize-all and correct-all: the folder-wide resizing and
// correction with the dialogs' naming, numbering and collision counter, on
// the program's own code.
#include "lists/continuous.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "platform/files.h"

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

// Accepts digits with an optional leading minus and nothing else. The limit of seven characters
// keeps atoi from overflowing: the extremes are -999999 and 9999999. out is overwritten even when
// the range test then fails, so callers must give up on false.
bool Int(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 7) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    out = std::atoi(s.c_str());
    return out >= lo && out <= hi;
}

// An empty string, trailing text and a number out of range all fail. "nan" fails too, because both
// comparisons with it are false. As in Int, out may already have changed when the result is false.
bool Real(const std::string& s, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0 && out >= lo && out <= hi;
}

// Progress of a script: quiet; nothing to cancel.
struct QuietProgress : lists::ContinuousProgress {
    void Status(const std::string&) override {}
    void Position(int) override {}
    bool Cancelled() override { return false; }
};

// The options both folder-wide commands share.
struct Common {
    lists::ContinuousJob job;
    bool haveType = false, haveBase = false, haveOut = false;
};

// Takes one common option at args[i]; 1 taken, 0 not ours, −1 bad (why set).
int TakeCommon(const cli::Args& args, std::size_t& i, Common& c, std::string& why) {
    const std::string& a = args[i];
    // Advances the caller's index through the reference, so the caller's loop goes on after the
    // value. The reference a stays bound to the option itself, so messages still name it.
    auto value = [&](std::string& v) {
        if (i + 1 >= args.size()) {
            why = a + " needs a value";
            return false;
        }
        v = args[++i];
        return true;
    };
    std::string v;
    if (a == "--to") {
        if (!value(v)) return -1;
        // Types are compared in upper case after the two long spellings are shortened: "jpeg"
        // becomes "JPEG", then "JPG", and that form is stored in the job. The message for an
        // unknown type repeats what the user typed.
        std::string up = v;
        for (char& ch : up) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        if (up == "TIFF") up = "TIF";
        if (up == "JPEG") up = "JPG";
        bool known = false;
        for (const std::string& t : lists::ContinuousTypes()) known |= t == up;
        if (!known) {
            why = "unknown type " + v;
            return -1;
        }
        c.job.ext = up;
        c.haveType = true;
    } else if (a == "--quality") {
        // A missing value gets this message too; it replaces the one set by value().
        if (!value(v) || !Int(v, 5, 95, c.job.quality)) {
            why = "quality must be 5 to 95";
            return -1;
        }
    } else if (a == "--interlace") {
        c.job.interlace = true;
    } else if (a == "--base") {
        if (!value(c.job.base)) return -1;
        if (c.job.base.find('/') != std::string::npos) {
            why = "the base name cannot hold a folder";
            return -1;
        }
        c.haveBase = true;
    } else if (a == "--digits") {
        if (!value(v) || !Int(v, 0, lists::kMaxDigits, c.job.digits)) {
            why = "digits must be 0 to 10";
            return -1;
        }
    } else if (a == "--out") {
        if (!value(v)) return -1;
        // Checked while parsing, so a wrong folder stops the command before any picture is
        // processed.
        if (!platform::IsDirectory(v)) {
            why = v + " is not a folder";
            return -1;
        }
        // The folder is stored with a slash at its end; a trailing separator is stripped first so
        // that it is not doubled.
        c.job.outDir = platform::StripTrailingSep(v) + "/";
        c.haveOut = true;
    } else {
        return 0;
    }
    return 1;
}

int Finish(const cli::CliCommand& cmd, Common& c, int written,
           const std::vector<std::string>& names) {
    for (const std::string& n : names) std::printf("%s\n", n.c_str());
    // A job that wrote only some of its files returns 1, though the names it got are printed
    // above.
    return written == int(c.job.files.size()) ? 0 : 1;
}

int RunResizeAll(const cli::Args& args) {
    Common c;
    int width = -1, height = -1, fitting = 0;
    std::string why;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const int taken = TakeCommon(args, i, c, why);
        if (taken < 0) return cli::UsageError(kResizeAll, why);
        if (taken > 0) continue;
        if (a == "--width" || a == "--height") {
            // Both options share one branch; the reference picks the variable that receives the
            // number.
            int& side = a == "--width" ? width : height;
            if (i + 1 >= args.size() || !Int(args[++i], -999999, 9999999, side))
                return cli::UsageError(kResizeAll, a + " needs a number");
        } else if (a == "--stretch") {
            fitting = 1;
        } else if (a.size() > 1 && a[0] == '-') {
            // A single "-" is not taken as an option and goes into the file list.
            return cli::UsageError(kResizeAll, "unknown option " + a);
        } else {
            c.job.files.push_back(a);
        }
    }
    // Width and height start at -1, so this catches a missing size as well as a negative one; zero
    // passes on to TargetSizeProblem.
    if (width < 0 || height < 0 || !c.haveType || !c.haveBase || !c.haveOut || c.job.files.empty())
        return cli::UsageError(kResizeAll);
    if (const char* problem = lists::TargetSizeProblem(width, height)) {
        std::string one = problem;
        // The text may hold line breaks; they become blanks so that the error stays on one line.
        for (char& ch : one)
            if (ch == '\n') ch = ' ';
        return cli::UsageError(kResizeAll, one);
    }
    QuietProgress progress;
    std::vector<std::string> names;
    const int n = lists::RunContinuousResize(c.job, width, height, fitting, progress, &names);
    return Finish(kResizeAll, c, n, names);
}

int RunCorrectAll(const cli::Args& args) {
    Common c;
    lists::StreemSettings s;
    std::string why;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const int taken = TakeCommon(args, i, c, why);
        if (taken < 0) return cli::UsageError(kCorrectAll, why);
        if (taken > 0) continue;
        // Looks ahead without consuming. A missing value becomes an empty string, which Int and
        // Real refuse, and i moves only after a value is accepted.
        const std::string v = i + 1 < args.size() ? args[i + 1] : std::string();
        if (a == "--contrast") {
            if (!Int(v, -128, 128, s.contrast))
                return cli::UsageError(kCorrectAll, "contrast must be -128 to 128");
            ++i;
        } else if (a == "--brightness") {
            if (!Int(v, -255, 255, s.brightness))
                return cli::UsageError(kCorrectAll, "brightness must be -255 to 255");
            ++i;
        } else if (a == "--hue") {
            if (!Real(v, 0, 360, s.hue))
                return cli::UsageError(kCorrectAll, "hue must be 0 to 360");
            ++i;
        } else if (a == "--saturation" || a == "--lightness") {
            // Both take a fraction: 0.5 is accepted, 50 is refused.
            double& x = a == "--saturation" ? s.saturation : s.lightness;
            if (!Real(v, 0, 1, x)) return cli::UsageError(kCorrectAll, a + " must be 0 to 1");
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return cli::UsageError(kCorrectAll, "unknown option " + a);
        } else {
            c.job.files.push_back(a);
        }
    }
    if (!c.haveType || !c.haveBase || !c.haveOut || c.job.files.empty())
        return cli::UsageError(kCorrectAll);
    QuietProgress progress;
    std::vector<std::string> names;
    const int n = lists::RunContinuousCorrection(c.job, s, progress, &names);
    return Finish(kCorrectAll, c, n, names);
}

}  // namespace
