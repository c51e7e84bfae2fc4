// mirell-cli print-sheet, print-list and print-report: the sticker sheet,
// the contact sheets of a list of files and the report, printed into a PDF
// file through the same page routines as the print dialogs.
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/outputs.h"
#include "formats/dispatch.h"
#include "image/image_record.h"
#include "printing/print_frame.h"
#include "printing/qt/pdf_file.h"
#include "printing/report.h"
#include "printing/sheets.h"
#include "processing/qt/gui_app.h"

namespace {

int RunSheet(const cli::Args& args);
int RunList(const cli::Args& args);
int RunReport(const cli::Args& args);
const cli::CliCommand kSheet("print-sheet", RunSheet);
const cli::CliCommand kList("print-list", RunList);
const cli::CliCommand kReport("print-report", RunReport);

// Options shared by the three commands.
struct Common {
    std::string pdf;
    printing::PdfPaper paper = printing::PdfPaper::A4;
    bool landscape = false;
    int dpi = 300;
};

Common CommonOf(const cli::Parsed& opt, bool withLandscape) {
    Common c;
    c.pdf = opt.Text("--pdf");
    printing::ParsePdfPaper(opt.Text("--paper"), c.paper);
    c.dpi = int(opt.Int("--dpi"));
    c.landscape = withLandscape && opt.Flag("--landscape");
    return c;
}

// Prints through the PDF file printer; the file appears only when complete.
int PrintToPdf(const Common& c, printing::PrintPath path, const printing::PageRoutine& routine) {
    if (!processing::qt::EnsureGuiApplication()) return 1;
    printing::PdfFilePrinter pdf(c.pdf, c.paper, c.landscape, c.dpi);
    std::unique_ptr<printing::PrinterDevice> device = pdf.TakeDevice();
    if (!device) {
        std::fprintf(stderr, "mirell-cli: %s cannot be written\n", c.pdf.c_str());
        return 1;
    }
    if (!printing::PrintOnDevice(std::move(device), printing::DocumentName(path), routine,
                                 printing::JobOptionsOf(path)))
        return 1;
    if (!pdf.Commit()) {
        std::fprintf(stderr, "mirell-cli: %s cannot be written\n", c.pdf.c_str());
        return 1;
    }
    return 0;
}

int RunSheet(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kSheet, args, opt)) return cli::kExitUsage;
    Common c = CommonOf(opt, false);
    const int copies = std::atoi(opt.Text("--copies").c_str());
    if (opt.operands.size() != 1) return cli::UsageError(kSheet);
    if (const int refused =
            cli::CheckSingleOutput(kSheet.name, opt.operands, c.pdf, opt.Flag("--follow-links")))
        return refused;
    // 8 and 32 are the portrait page's choices, 4 and 16 the landscape one's.
    c.landscape = copies == 4 || copies == 16;
    image::ImageRecord picture;
    formats::FileResult loaded;
    if (!formats::LoadImage(opt.operands[0], picture, false, &loaded))
        return cli::ExitStatus(loaded);
    const int rc = PrintToPdf(c, printing::PrintPath::MultiImage,
                              [&](printing::PrinterDevice& d, int w, int h) {
                                  printing::MultiImagePrintPage(d, w, h, picture, copies);
                              });
    image::ClearImage(picture);
    return rc;
}

int RunList(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kList, args, opt)) return cli::kExitUsage;
    const Common c = CommonOf(opt, true);
    const int perPage = std::atoi(opt.Text("--per-page").c_str());
    const bool names = opt.Flag("--names");
    if (opt.operands.empty()) return cli::UsageError(kList, "no files");
    const std::vector<std::string>& files = opt.operands;
    if (const int refused =
            cli::CheckSingleOutput(kList.name, files, c.pdf, opt.Flag("--follow-links")))
        return refused;
    const int length = int(files.size());
    return PrintToPdf(c, printing::PrintPath::ImageList,
                      [&](printing::PrinterDevice& d, int w, int h) {
                          int cw, ch;
                          printing::ListCellSize(w, h, perPage, cw, ch);
                          printing::ListPage page;
                          for (int first = 0; first < length; first += perPage) {
                              printing::LoadListPage(
                                  page, first, perPage, length,
                                  [&](int n) { return files[std::size_t(n)]; }, cw, ch);
                              if (!printing::ImageListPrintPage(d, w, h, page, names)) break;
                          }
                      });
}

int RunReport(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kReport, args, opt)) return cli::kExitUsage;
    const Common c = CommonOf(opt, true);
    const std::string textFile = opt.Text("--text"), alignName = opt.Text("--align");
    const unsigned align = alignName == "centre"  ? printing::DT_CENTER
                           : alignName == "right" ? printing::DT_RIGHT
                                                  : printing::DT_LEFT;
    if (opt.operands.size() != 1) return cli::UsageError(kReport);
    std::vector<std::string> inputs = opt.operands;
    if (!textFile.empty()) inputs.push_back(textFile);
    if (const int refused =
            cli::CheckSingleOutput(kReport.name, inputs, c.pdf, opt.Flag("--follow-links")))
        return refused;
    printing::ReportText text;
    if (!textFile.empty() && !printing::LoadReportTextFile(textFile, text)) return 1;
    image::ImageRecord picture;
    formats::FileResult loaded;
    if (!formats::LoadImage(opt.operands[0], picture, false, &loaded))
        return cli::ExitStatus(loaded);
    const printing::LOGFONTA font = printing::DefaultLogFont();
    // The font is sized as on the dialog's preview of the same page.
    const int rc =
        PrintToPdf(c, printing::PrintPath::Report, [&](printing::PrinterDevice& d, int w, int h) {
            const printing::ReportLayout preview = printing::ReportPreviewGeometry(
                printing::kReportPreviewBox, w, h, picture.width, picture.height);
            printing::ReportPageRoutine(picture, font, align, text.sjis, preview.page.Height())(
                d, w, h);
        });
    image::ClearImage(picture);
    return rc;
}

}  // namespace
