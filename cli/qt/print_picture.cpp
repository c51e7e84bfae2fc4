// mirell-cli print: the picture alone, as the plain print or the placed
// print of the view prints it, into a PDF file.
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/outputs.h"
#include "cli/qt/page_options.h"
#include "formats/dispatch.h"
#include "image/image_record.h"
#include "image/metadata.h"
#include "printing/placed_print.h"

namespace {

// Declared ahead of the table entry because the two refer to each other: kPrint holds the
// function, and the function passes kPrint to the parser and the error messages.
int RunPrint(const cli::Args& args);
const cli::CliCommand kPrint("print", RunPrint);

int RunPrint(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kPrint, args, opt)) return cli::kExitUsage;
    printing::PdfPageOptions page;
    std::string why;
    if (!cli::PageOptionsOf(opt, true, page, why)) return cli::UsageError(kPrint, why);
    if (opt.operands.size() != 1) return cli::UsageError(kPrint);
    const bool bySize = opt.Has("--size");
    const bool byLength = opt.Has("--width") || opt.Has("--height");
    if (bySize && byLength) return cli::UsageError(kPrint, "--size or --width/--height, not both");
    if (opt.Flag("--inches") && !byLength)
        return cli::UsageError(kPrint, "--inches needs --width or --height");
    const std::string pdf = opt.Text("--pdf");
    if (const int refused =
            cli::CheckSingleOutput(kPrint.name, opt.operands, pdf, opt.Flag("--follow-links")))
        return refused;

    printing::PlacedPrintSettings placed;
    // A percentage becomes a factor, so --size 50 gives 0.5.
    if (bySize) placed.size = double(opt.Int("--size")) / 100.0;
    // Lengths are kept in millimetres, so --width 4 with --inches is stored as 101.6.
    const double unit = opt.Flag("--inches") ? printing::kMmPerInch : 1.0;
    if (opt.Has("--width")) placed.exact.widthMm = opt.Real("--width") * unit;
    if (opt.Has("--height")) placed.exact.heightMm = opt.Real("--height") * unit;

    const std::string& path = opt.operands[0];
    image::ImageRecord picture;
    image::Metadata md;
    formats::FileResult loaded;
    if (!formats::LoadImage(path, picture, false, &loaded, &md)) return cli::ExitStatus(loaded);
    // The profile is state shared by the whole job rather than an argument of the page routines,
    // so it is set before printing and emptied again below.
    printing::SetJobPictureProfile(md.icc);
    const int rc = cli::PrintIntoPdf(
        kPrint.name, pdf, page,
        bySize || byLength ? printing::PrintPath::Placed : printing::PrintPath::Normal,
        [&](printing::PrinterDevice& d, int w, int h) {
            // Must agree with the PrintPath chosen above: without any size option the plain page
            // routine is used and `placed` is ignored.
            if (!bySize && !byLength) return printing::NormalPrintPage(d, w, h, picture);
            const int dpi = d.LogPixelsX();
            const double scale =
                printing::PlacedScale(w, h, dpi, picture.width, picture.height, placed);
            // Half a millimetre of rounding is no reason to refuse.
            const double slack = dpi / printing::kMmPerInch * 0.5;
            // Both sides are in device dots. At 300 dpi the slack is about 5.9 dots, so a picture
            // 5 dots too wide still prints and one 6 dots too wide is refused.
            if (scale * picture.width > w + slack || scale * picture.height > h + slack) {
                char room[96];
                std::snprintf(room, sizeof room,
                              "is larger than the printable area (%.1f x %.1f mm)",
                              w * printing::kMmPerInch / dpi, h * printing::kMmPerInch / dpi);
                cli::SayAboutFile(kPrint.name, path, room);
                // False makes PrintIntoPdf return before its commit. The reason has to be printed
                // here, since that path adds no message of its own.
                return false;
            }
            // A low resolution only warns; the page is still printed. A result of 0 or less gives
            // no warning.
            const int ppi = printing::PrintedPpi(dpi, scale);
            if (ppi > 0 && ppi < printing::kLowPrintPpi)
                std::fprintf(stderr,
                             "mirell-cli print: warning: %s prints at %d ppi (below %d: the "
                             "print looks soft)\n",
                             path.c_str(), ppi, printing::kLowPrintPpi);
            return printing::PlacedPrintPage(d, w, h, picture, placed);
        });
    printing::SetJobPictureProfile({});
    // The callback captures the picture by reference, so its pixels may be freed only once
    // PrintIntoPdf has returned.
    image::ClearImage(picture);
    return rc;
}

}  // namespace
