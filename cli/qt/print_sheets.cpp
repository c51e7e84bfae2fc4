// mirell-cli print-sheet, print-list and print-report: the sticker sheet,
// the contact sheets of a list of files and the report, printed into a PDF
// file through the same page routines as the print dialogs.
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/qt/page_options.h"
#include "formats/dispatch.h"
#include "image/image_record.h"
#include "printing/print_frame.h"
#include "printing/report.h"
#include "printing/sheets.h"

namespace {

int RunSheet(const cli::Args& args);
int RunList(const cli::Args& args);
int RunReport(const cli::Args& args);
const cli::CliCommand kSheet("print-sheet", RunSheet);
const cli::CliCommand kList("print-list", RunList);
const cli::CliCommand kReport("print-report", RunReport);

// Options shared by the three commands; the rest stays in `positional`.
struct Common {
    std::string pdf;
    printing::PdfPageOptions page;
    std::vector<std::string> positional;
};

bool Number(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return out >= lo && out <= hi;
}

// Parses the common options and hands others to `extra`, which returns
// false for an option it does not know (and sets `why` for a bad value).
template <typename Extra>
bool Parse(const cli::Args& args, Common& c, std::string& why, Extra extra) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                why = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        if (a == "--pdf") {
            if (!value(c.pdf)) return false;
            continue;
        }
        const cli::PageOption page = cli::ParsePageOption(args, i, c.page, why);
        if (page == cli::PageOption::Bad) return false;
        if (page == cli::PageOption::Taken) continue;
        if (a.size() > 1 && a[0] == '-') {
            const std::size_t before = i;
            if (!extra(a, i, why)) {
                if (why.empty()) why = "unknown option " + a;
                return false;
            }
            (void)before;
        } else {
            c.positional.push_back(a);
        }
    }
    if (c.pdf.empty()) {
        why = "--pdf OUT.pdf is required";
        return false;
    }
    return true;
}

int PrintToPdf(const cli::CliCommand& command, const Common& c, printing::PrintPath path,
               const cli::PdfPages& pages) {
    return cli::PrintIntoPdf(command.name, c.pdf, c.page, path, pages);
}

int RunSheet(const cli::Args& args) {
    Common c;
    std::string why;
    int copies = 0;
    const bool ok = Parse(args, c, why, [&](const std::string& a, std::size_t& i, std::string& w) {
        if (a != "--copies") return false;
        if (i + 1 >= args.size() || !Number(args[++i], 4, 32, copies) ||
            (copies != 4 && copies != 8 && copies != 16 && copies != 32)) {
            w = "copies must be 4, 8, 16 or 32";
            return false;
        }
        return true;
    });
    if (!ok) return cli::UsageError(kSheet, why);
    if (copies == 0) return cli::UsageError(kSheet, "--copies is required");
    if (c.positional.size() != 1) return cli::UsageError(kSheet);
    // 8 and 32 are the portrait page's choices, 4 and 16 the landscape one's.
    c.page.landscape = copies == 4 || copies == 16;
    image::ImageRecord picture;
    formats::FileResult loaded;
    if (!formats::LoadImage(c.positional[0], picture, false, &loaded))
        return cli::ExitStatus(loaded);
    const int rc = PrintToPdf(kSheet, c, printing::PrintPath::MultiImage,
                              [&](printing::PrinterDevice& d, int w, int h) {
                                  return printing::MultiImagePrintPage(d, w, h, picture, copies);
                              });
    image::ClearImage(picture);
    return rc;
}

int RunList(const cli::Args& args) {
    Common c;
    std::string why;
    int perPage = 4;
    bool names = false;
    const bool ok = Parse(args, c, why, [&](const std::string& a, std::size_t& i, std::string& w) {
        if (a == "--names") {
            names = true;
            return true;
        }
        if (a != "--per-page") return false;
        if (i + 1 >= args.size() || !Number(args[++i], 4, 24, perPage) ||
            (perPage != 4 && perPage != 6 && perPage != 24)) {
            w = "per-page must be 4, 6 or 24";
            return false;
        }
        return true;
    });
    if (!ok) return cli::UsageError(kList, why);
    if (c.positional.empty()) return cli::UsageError(kList, "no files");
    const std::vector<std::string>& files = c.positional;
    const int length = int(files.size());
    return PrintToPdf(kList, c, printing::PrintPath::ImageList,
                      [&](printing::PrinterDevice& d, int w, int h) {
                          int cw, ch;
                          printing::ListCellSize(w, h, perPage, cw, ch);
                          printing::ListPage page;
                          for (int first = 0; first < length; first += perPage) {
                              printing::LoadListPage(
                                  page, first, perPage, length,
                                  [&](int n) { return files[std::size_t(n)]; }, cw, ch);
                              if (!printing::ImageListPrintPage(d, w, h, page, names)) return false;
                          }
                          return true;
                      });
}

int RunReport(const cli::Args& args) {
    Common c;
    std::string why, textFile;
    unsigned align = printing::DT_LEFT;
    const bool ok = Parse(args, c, why, [&](const std::string& a, std::size_t& i, std::string& w) {
        if (a == "--text") {
            if (i + 1 >= args.size()) {
                w = "--text needs a file";
                return false;
            }
            textFile = args[++i];
            return true;
        }
        if (a != "--align") return false;
        const std::string v = i + 1 < args.size() ? args[++i] : std::string();
        if (v == "left")
            align = printing::DT_LEFT;
        else if (v == "centre" || v == "center")
            align = printing::DT_CENTER;
        else if (v == "right")
            align = printing::DT_RIGHT;
        else {
            w = "align must be left, centre or right";
            return false;
        }
        return true;
    });
    if (!ok) return cli::UsageError(kReport, why);
    if (c.positional.size() != 1) return cli::UsageError(kReport);
    printing::ReportText text;
    if (!textFile.empty() && !printing::LoadReportTextFile(textFile, text)) return 1;
    image::ImageRecord picture;
    formats::FileResult loaded;
    if (!formats::LoadImage(c.positional[0], picture, false, &loaded))
        return cli::ExitStatus(loaded);
    const printing::LOGFONTA font = printing::DefaultLogFont();
    // The font is sized as on the dialog's preview of the same page.
    const int rc = PrintToPdf(
        kReport, c, printing::PrintPath::Report, [&](printing::PrinterDevice& d, int w, int h) {
            const printing::ReportLayout preview = printing::ReportPreviewGeometry(
                printing::kReportPreviewBox, w, h, picture.width, picture.height);
            printing::ReportPageRoutine(picture, font, align, text.sjis, preview.page.Height())(
                d, w, h);
            return true;
        });
    image::ClearImage(picture);
    return rc;
}

}  // namespace
