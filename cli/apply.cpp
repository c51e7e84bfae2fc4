// mirell-cli apply: runs one retouching operation through the same frame as
// the menu command (backup, operation, mask), from file to file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "processing/bands.h"
#include "processing/registry.h"
#include "processing/rng.h"
#include "processing/text_stamp.h"

namespace {

// Applies one named operation to a picture file and writes the result to another. The handler
// first sorts the arguments into general options, operation parameters and three positional names,
// and checks the parameters before it loads anything. It then sets the random seed, clock and
// thread count, loads the picture, and builds the region from the outline, the rectangle or the
// whole picture. The operation runs through its registry entry, and the output is saved only if it
// succeeded.
int Apply(const cli::Args& args);
// Ties the command name to its handler. Apply is declared ahead of this because the two refer to
// each other: Apply passes kApply to UsageError.
const cli::CliCommand kApply("apply", Apply);

// The operation part is generated from the registry, so a new operation or parameter appears here
// without a change to this function.
void PrintList() {
    std::printf(
        "general options:\n"
        "  --rect L,T,R,B       processing rectangle, bounds inclusive (default: the "
        "whole picture)\n"
        "  --outline \"x,y;...\"  mask outline (even-odd); rectangle = its bounding box\n"
        "  --seed N             seed of the random generator and of the clock\n"
        "  --jobs N             threads for operations that run in bands (default: every "
        "core; the result is the same)\n\n"
        "operations:\n");
    for (const auto& op : processing::Operations()) {
        std::printf("  %s", op.name.c_str());
        for (const auto& p : op.params) std::printf(" [--%s V]", p.name.c_str());
        std::printf("\n      %s\n", op.summary.c_str());
        // The temporary "default ..." string lives until the printf call is complete, so its
        // c_str() is valid for the call.
        for (const auto& p : op.params)
            std::printf("      --%s: %s (%s)\n", p.name.c_str(), p.help.c_str(),
                        p.required ? "required" : ("default " + p.defaultText).c_str());
    }
}

// Reads one decimal number and moves s past it, so that callers can go on to the separator. On
// failure s and out are unchanged. The limits keep the value within 32 bits, which the later casts
// to int rely on; -2147483648 itself is refused.
bool ParseLong(const char*& s, long& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end == s || v < -2147483647L || v > 2147483647L) return false;
    out = v;
    s = end;
    return true;
}

// Expects exactly four numbers. "10,20,30" fails at the missing comma and "1,2,3,4,5" at the final
// end-of-text test. Order and bounds are left to the caller, who knows the picture size.
bool ParseRect(const std::string& text, long (&v)[4]) {
    const char* s = text.c_str();
    for (int i = 0; i < 4; ++i) {
        if (!ParseLong(s, v[i])) return false;
        if (i < 3 && *s++ != ',') return false;
    }
    return *s == '\0';
}

// A closing semicolon is accepted: "0,0;10,0;" yields two points, because the loop ends at the end
// of the text. Empty text returns false, so success means at least one point. After a failure pts
// may hold the points read so far.
bool ParseOutline(const std::string& text, std::vector<processing::Point>& pts) {
    const char* s = text.c_str();
    while (*s) {
        long x, y;
        if (!ParseLong(s, x) || *s++ != ',' || !ParseLong(s, y)) return false;
        pts.push_back({std::int32_t(x), std::int32_t(y)});
        if (*s == ';') {
            ++s;
            continue;
        }
        if (*s != '\0') return false;
    }
    return !pts.empty();
}

int Apply(const cli::Args& args) {
    if (args.size() == 1 && args[0] == "--list") {
        PrintList();
        return 0;
    }
    std::vector<std::string> positional;
    processing::TextOptions params;
    std::string rectText, outlineText, seedText, jobsText;
    bool haveRect = false, haveOutline = false, haveSeed = false, haveJobs = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare "--" is too short to count as an option and is taken as a positional argument.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            std::string name = a.substr(2), value;
            auto eq = name.find('=');
            // Splits at the first equals sign, so the value may contain more of them. Without one,
            // the next argument is the value whatever it begins with, which lets negative numbers
            // through as in "--name -20".
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return cli::UsageError(kApply, "--" + name + " needs a value");
            }
            // A repeated option keeps its last value. Names not known here go to params, where the
            // operation's own check judges them.
            if (name == "rect")
                rectText = value, haveRect = true;
            else if (name == "outline")
                outlineText = value, haveOutline = true;
            else if (name == "seed")
                seedText = value, haveSeed = true;
            else if (name == "jobs")
                jobsText = value, haveJobs = true;
            else
                params[name] = value;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 3) return cli::UsageError(kApply, "needs OP IN OUT");
    const processing::OperationInfo* op = processing::FindOperation(positional[0]);
    if (!op)
        return cli::UsageError(
            kApply, "unknown operation '" + positional[0] + "' (see mirell-cli apply --list)");
    // The text stamp is drawn by Qt's font engine, which only mirell-cli-qt
    // links; it runs the whole command there.
    if (op->id == processing::OpId::Text && !processing::CurrentTextRenderer())
        return cli::RunInCompanion();
    // Undeclared, missing and out-of-range options end here, before any file is read.
    if (const std::string e = op->check(params); !e.empty()) return cli::UsageError(kApply, e);

    if (haveSeed) {
        const char* s = seedText.c_str();
        char* end = nullptr;
        unsigned long long seed = std::strtoull(s, &end, 10);
        // strtoull accepts a minus sign and wraps the value round, so the sign is tested
        // separately. Empty text needs its own test too, since it would parse as 0 with nothing
        // left over.
        if (seedText.empty() || *end != '\0' || seedText[0] == '-' || seed > 0xFFFFFFFFull)
            return cli::UsageError(kApply, "--seed: a whole number 0…4294967295");
        processing::SeedRandom(std::uint32_t(seed));
        // The clock stands still at the seed taken as a time, so that output depending on the time
        // repeats as well.
        processing::SetClock([seed] { return std::time_t(seed); });
    }

    if (haveJobs) {
        char* end = nullptr;
        long jobs = std::strtol(jobsText.c_str(), &end, 10);
        // Negative numbers need no test of their own, as the lower limit of 1 excludes them.
        if (jobsText.empty() || *end != '\0' || jobs < 1 || jobs > 1024)
            return cli::UsageError(kApply, "--jobs: a whole number 1…1024");
        processing::SetBandThreads(int(jobs));
    }

    CMirellDoc doc;
    formats::FileResult result;
    // The undo copy is only loaded when the operation or the mask reads it.
    const bool withBackup = op->readsBackup || haveOutline;
    if (!formats::LoadImage(positional[1], doc.image, withBackup, &result))
        return cli::ExitStatus(result);
    const int w = doc.image.width, h = doc.image.height;
    processing::ProcessingRegion region;
    region.SetWhole(w, h);
    if (haveOutline) {
        std::vector<processing::Point> pts;
        if (!ParseOutline(outlineText, pts))
            return cli::UsageError(kApply, "--outline: \"x,y;x,y;...\"");
        if (int(pts.size()) > processing::ProcessingRegion::kMaxOutline)
            return cli::UsageError(kApply, "--outline: at most 4096 points");
        // pts[0] exists because ParseOutline fails on an empty list.
        long l = pts[0].x, t = pts[0].y, r = l, b = t;
        for (const auto& p : pts) {
            l = std::min<long>(l, p.x);
            r = std::max<long>(r, p.x);
            t = std::min<long>(t, p.y);
            b = std::max<long>(b, p.y);
        }
        region.outline = std::move(pts);
        region.mask = true;
        // Only the bounding box is clipped to the picture; the outline keeps its points. On a
        // picture 100 wide, an outline from x = -5 to 120 gives left 0 and right 99.
        region.left = int(std::max<long>(l, 0));
        region.top = int(std::max<long>(t, 0));
        region.right = int(std::min<long>(r, w - 1));
        region.bottom = int(std::min<long>(b, h - 1));
    }
    // Handled after the outline, so an explicit rectangle replaces the bounding box while the mask
    // stays in force.
    if (haveRect) {
        long v[4];
        if (!ParseRect(rectText, v)) return cli::UsageError(kApply, "--rect: L,T,R,B");
        // A rectangle that leaves the picture is refused, not clipped. Bounds are inclusive, so on
        // a picture 100 wide the largest R is 99, and L = R selects a single column.
        if (v[0] < 0 || v[1] < 0 || v[2] >= w || v[3] >= h || v[0] > v[2] || v[1] > v[3])
            return cli::UsageError(kApply, "--rect: must lie inside the " + std::to_string(w) +
                                               "×" + std::to_string(h) + " picture, L ≤ R, T ≤ B");
        region.left = int(v[0]);
        region.top = int(v[1]);
        region.right = int(v[2]);
        region.bottom = int(v[3]);
    }

    processing::FrameHooks hooks;
    // Tells the frame that the backup may be absent, in step with what was asked of LoadImage
    // above.
    hooks.allowNoBackup = !withBackup;
    bool undo = false;
    processing::OpContext ctx{doc, region, hooks, undo, {}};
    bool ok = op->runText(ctx, params);
    // The error text is looked at before the return value, so a failure with an explanation is
    // reported as a usage error and one without ends with the plain failure status.
    if (!ctx.error.empty()) return cli::UsageError(kApply, ctx.error);
    if (!ok) return cli::kExitFailed;
    if (!formats::SaveImage(positional[2], doc.image, false, 75, nullptr, &result))
        return cli::ExitStatus(result);
    return cli::kExitOk;
}

}  // namespace
