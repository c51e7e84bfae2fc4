#include "cli/qt/page_options.h"

#include <cstdio>

#include "platform/files.h"
#include "processing/qt/gui_app.h"

namespace cli {

PageOption ParsePageOption(const Args& args, std::size_t& i, printing::PdfPageOptions& o,
                           std::string& why) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--landscape") {
        o.landscape = true;
    } else if (a == "--borderless") {
        o.borderless = true;
    } else if (a == "--overwrite") {
        o.overwrite = true;
    } else if (a == "--paper" || a == "--dpi" || a == "--margins") {
        if (!hasValue) {
            why = a + " needs a value";
            return PageOption::Bad;
        }
        const std::string& v = args[++i];
        if (a == "--paper") {
            o.paper = printing::FindPaperPreset(v);
            if (!o.paper) {
                why = "paper must be " + printing::PaperPresetNames();
                return PageOption::Bad;
            }
        } else if (a == "--dpi") {
            if (!ParseInt(v, 72, 1200, o.dpi)) {
                why = "dpi must be 72 to 1200";
                return PageOption::Bad;
            }
        } else if (!printing::ParseMargins(v, o.margins)) {
            why = "margins must be one value or four (left,top,right,bottom), 0 to 50 mm";
            return PageOption::Bad;
        }
    } else {
        return PageOption::NotMine;
    }
    return PageOption::Taken;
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
    bool drawn = false;
    const bool started = printing::PrintOnDevice(
        std::move(device), printing::DocumentName(path),
        [&](printing::PrinterDevice& d, int w, int h) { drawn = pages(d, w, h); },
        printing::JobOptionsOf(path));
    if (!started || !drawn) return kExitFailed;
    if (!file.Commit()) {
        SayAboutFile(command, pdf,
                     platform::FileExists(pdf) && !o.overwrite ? exists : "cannot be written");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
