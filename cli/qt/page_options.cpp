/*
 * Turns parsed command-line options into PDF page options and runs a print job that ends in a PDF
 * file. A command fills its options with PageOptionsOf, then hands PrintIntoPdf a callback that
 * draws the pages. The printer object lends its device to the job, and the result is committed
 * only after the job started and the callback reported success.
 */
#include "cli/qt/page_options.h"

#include <cstdio>

#include "platform/files.h"
#include "processing/qt/gui_app.h"

namespace cli {

bool PageOptionsOf(const Parsed& opt, bool withLandscape, printing::PdfPageOptions& o,
                   std::string& why) {
    o.paper = printing::FindPaperPreset(opt.Text("--paper"));
    if (!o.paper) o.paper = printing::FindPaperPreset("a4");
    // A caller that passes false gets portrait here and may set the orientation itself afterwards,
    // as print-sheet does.
    o.landscape = withLandscape && opt.Flag("--landscape");
    o.dpi = int(opt.Int("--dpi"));
    o.borderless = opt.Flag("--borderless");
    o.overwrite = opt.Flag("--overwrite");
    if (opt.Has("--margins") && !printing::ParseMargins(opt.Text("--margins"), o.margins)) {
        why = "margins must be one value or four (left,top,right,bottom), 0 to 50 mm";
        return false;
    }
    return true;
}

int PrintIntoPdf(const char* command, const std::string& pdf, const printing::PdfPageOptions& o,
                 printing::PrintPath path, const PdfPages& pages) {
    // Asked before any page is drawn, so that a long job is not wasted; the
    // commit checks again in case the file appeared meanwhile.
    const char* exists = "exists (--overwrite replaces it)";
    if (!o.overwrite &&
        (platform::FileExists(pdf) || platform::IsDirectory(pdf) || platform::IsSymlink(pdf))) {
        SayAboutFile(command, pdf, exists);
        return kExitFailed;
    }
    if (!processing::qt::EnsureGuiApplication()) {
        std::fprintf(stderr, "mirell-cli %s: no graphics for the PDF printer\n", command);
        return kExitFailed;
    }
    printing::PdfFilePrinter file(pdf, o);
    std::unique_ptr<printing::PrinterDevice> device = file.TakeDevice();
    if (!device) {
        SayAboutFile(command, pdf, "cannot be written");
        return kExitFailed;
    }
    // Kept apart from `started` because the callback's verdict reaches this function only through
    // the capture; it stays false if the callback never runs.
    bool drawn = false;
    const bool started = printing::PrintOnDevice(
        std::move(device), printing::DocumentName(path),
        [&](printing::PrinterDevice& d, int w, int h) { drawn = pages(d, w, h); },
        printing::JobOptionsOf(path));
    if (!started || !drawn) return kExitFailed;
    if (!file.Commit()) {
        // A file present now without --overwrite must have appeared after the first check.
        SayAboutFile(command, pdf,
                     platform::FileExists(pdf) && !o.overwrite ? exists : "cannot be written");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
