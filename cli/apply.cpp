// mirell-cli apply: runs one retouching operation through the same frame as
// the menu command (backup, operation, mask), from file to file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "cli/command.h"
#include "cli/outputs.h"
#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "formats/jpeg.h"
#include "formats/metadata/lossless_jpeg.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "processing/bands.h"
#include "processing/geometry.h"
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

// A JPEG only turned or mirrored as a whole and stored as JPEG: its
// coefficients move without its pixels being decoded, as jpegtran moves
// them. False when it is not done so (the picture is then read and stored
// as any other, with the rules for damaged files and the fallback for sizes
// no perfect turn takes); else `status` is the exit status.
bool TurnWithoutDecoding(processing::OpId op, const std::string& in, const std::string& out,
                         formats::MetadataPolicy policy, int& status) {
    if (formats::FormatOfPath(in) != "JPEG" || formats::FormatOfPath(out) != "JPEG") return false;
    // Said only when this way goes through; else the whole read says it.
    platform::MessageCollector said;
    std::optional<platform::ThreadMessageSink> hold(&said);
    image::Metadata md;
    int w = 0, h = 0;
    if (!formats::ReadJpegSize(in, w, h) || !formats::ReadMetadataOnly(in, md)) return false;
    const formats::Turn upright = md.source.turnedUpright
                                      ? formats::TurnOfOrientation(md.source.storedOrientation)
                                      : formats::Turn::None;
    if (!formats::KeepsSize(upright)) std::swap(w, h);
    processing::ProcessingRegion region;
    region.SetWhole(w, h);
    const formats::Turn turn = processing::WholePictureTurn(op, region, w, h);
    if (turn == formats::Turn::None) return false;
    if (!formats::KeepsSize(turn)) std::swap(w, h);
    policy.path = out;
    formats::FileResult written = formats::FileResult::Ok;
    if (formats::StoreJpegLossless(out, md, formats::Compose(upright, turn), w, h, policy, written,
                                   true) != formats::LosslessResult::Ok)
        return false;
    hold.reset();
    said.Replay();
    status = written == formats::FileResult::Ok ? cli::kExitOk : cli::ExitStatus(written);
    return true;
}

void PrintList() {
    std::printf("general options:\n%s\noperations:\n",
                platform::cmdline::HelpLines(kApply.entry->options).c_str());
    for (const auto& op : processing::Operations()) {
        std::printf("  %s", op.name.c_str());
        for (const auto& p : op.params) std::printf(" [--%s V]", p.name.c_str());
        std::printf("\n      %s\n", op.summary.c_str());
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

// The short names of the whole-picture mirrors, beside the menu's.
std::string OperationName(const std::string& name) {
    if (name == "mirror-h") return "mirror-horizontal";
    if (name == "mirror-v") return "mirror-vertical";
    return name;
}

int Apply(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kApply, args, opt)) return cli::kExitUsage;
    if (opt.Flag("--list")) {
        PrintList();
        return 0;
    }
    const std::vector<std::string>& positional = opt.operands;
    processing::TextOptions params(opt.extra.begin(), opt.extra.end());
    const std::string rectText = opt.Text("--rect"), outlineText = opt.Text("--outline");
    const bool haveRect = opt.Has("--rect"), haveOutline = opt.Has("--outline");
    const bool inPlace = opt.Has("--in-place");
    if (positional.size() != (inPlace ? 1u : 3u))
        return cli::UsageError(kApply, "needs OP IN OUT or OP --in-place FILE");
    const std::string in = inPlace ? opt.Text("--in-place") : positional[1];
    const std::string out = inPlace ? in : positional[2];
    const processing::OperationInfo* op = processing::FindOperation(OperationName(positional[0]));
    if (!op)
        return cli::UsageError(
            kApply, "unknown operation '" + positional[0] + "' (see mirell-cli apply --list)");
    // The text stamp is drawn by Qt's font engine, which only mirell-cli-qt
    // links; it runs the whole command there.
    if (op->id == processing::OpId::Text && !processing::CurrentTextRenderer())
        return cli::RunInCompanion();
    // Undeclared, missing and out-of-range options end here, before any file is read.
    if (const std::string e = op->check(params); !e.empty()) return cli::UsageError(kApply, e);

    // Every file the operation reads besides the picture (a table) is an
    // input the output may not be.
    std::vector<std::string> inputs;
    if (!inPlace) inputs.push_back(in);
    for (const auto& [name, value] : params)
        if (platform::FileExists(value)) inputs.push_back(value);
    if (const int refused =
            cli::CheckSingleOutput("apply", inputs, out, opt.Flag("--follow-links")))
        return refused;

    if (opt.Has("--seed")) {
        const auto seed = std::uint32_t(opt.Int("--seed"));
        processing::SeedRandom(seed);
        processing::SetClock([seed] { return std::time_t(seed); });
    }
    if (opt.Has("--jobs")) processing::SetBandThreads(int(opt.Int("--jobs")));

    formats::MetadataPolicy policy;
    policy.strip = opt.Flag("--strip");
    if (!haveOutline && !haveRect)
        if (int status = 0; TurnWithoutDecoding(op->id, in, out, policy, status)) return status;

    CMirellDoc doc;
    formats::FileResult result;
    // The undo copy is only loaded when the operation or the mask reads it.
    const bool withBackup = op->readsBackup || haveOutline;
    {
        // A picture read only in part is no retouch of the photo.
        cli::CutShortRule partial(opt.Flag("--keep-partial"));
        const bool loaded = formats::LoadImage(in, doc.image, withBackup, &result, &doc.metadata);
        if (partial.Refused("apply", in) || !loaded) return cli::ExitStatus(result);
    }
    const int w = doc.image.width, h = doc.image.height;
    processing::ProcessingRegion region;
    region.SetWhole(w, h);
    if (haveOutline) {
        std::vector<processing::Point> pts;
        if (!ParseOutline(outlineText, pts))
            return cli::UsageError(kApply, "--outline: \"x,y;x,y;...\"");
        if (int(pts.size()) > processing::ProcessingRegion::kMaxOutline)
            return cli::UsageError(kApply, "--outline: at most 4096 points");
        long l = pts[0].x, t = pts[0].y, r = l, b = t;
        for (const auto& p : pts) {
            l = std::min<long>(l, p.x);
            r = std::max<long>(r, p.x);
            t = std::min<long>(t, p.y);
            b = std::max<long>(b, p.y);
        }
        region.outline = std::move(pts);
        region.mask = true;
        region.left = int(std::max<long>(l, 0));
        region.top = int(std::max<long>(t, 0));
        region.right = int(std::min<long>(r, w - 1));
        region.bottom = int(std::min<long>(b, h - 1));
    }
    if (haveRect) {
        long v[4];
        if (!ParseRect(rectText, v)) return cli::UsageError(kApply, "--rect: L,T,R,B");
        if (v[0] < 0 || v[1] < 0 || v[2] >= w || v[3] >= h || v[0] > v[2] || v[1] > v[3])
            return cli::UsageError(kApply, "--rect: must lie inside the " + std::to_string(w) +
                                               "×" + std::to_string(h) + " picture, L ≤ R, T ≤ B");
        region.left = int(v[0]);
        region.top = int(v[1]);
        region.right = int(v[2]);
        region.bottom = int(v[3]);
    }

    processing::FrameHooks hooks;
    hooks.allowNoBackup = !withBackup;
    bool undo = false;
    processing::OpContext ctx{doc, region, hooks, undo, {}};
    const formats::Turn turn = processing::WholePictureTurn(op->id, region, w, h);
    bool ok = op->runText(ctx, params);
    if (!ctx.error.empty()) return cli::UsageError(kApply, ctx.error);
    if (!ok) return cli::kExitFailed;
    if (turn != formats::Turn::None)
        formats::NoteTurned(doc.metadata, true, doc.image, turn);
    else
        doc.metadata.source.pixelsChanged = true;
    // The quality the source was made with, so that a picture does not lose
    // more than the operation changed; else the store dialog's.
    const int quality = opt.Has("--quality") ? int(opt.Int("--quality"))
                        : doc.metadata.source.jpegQuality > 0
                            ? doc.metadata.source.jpegQuality
                            : platform::ReadSetting(platform::setting::kJpegQuality);
    if (!formats::SaveImage(out, doc.image, false, quality, nullptr, &result, &doc.metadata,
                            policy))
        return cli::ExitStatus(result);
    return cli::kExitOk;
}

}  // namespace
