// mirell-cli print-sheet, print-list and print-report: the sticker sheet,
// the contact sheets of a list of files and the report, printed into a PDF
// file through the same page routines as the print dialogs.
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/command.h"
#include "cli/outputs.h"
#include "cli/qt/page_options.h"
#include "formats/dispatch.h"
#include "image/image_record.h"
#include "image/metadata.h"
#include "printing/print_frame.h"
#include "printing/report.h"
#include "printing/sheets.h"

namespace {

// The handlers are declared first because each table entry below needs its handler, and each
// handler names its own entry when parsing and reporting errors.
int RunSheet(const cli::Args& args);
int RunList(const cli::Args& args);
int RunReport(const cli::Args& args);
const cli::CliCommand kSheet("print-sheet", RunSheet);
const cli::CliCommand kList("print-list", RunList);
const cli::CliCommand kReport("print-report", RunReport);

// Options shared by the three commands.
struct Common {
    std::string pdf;
    printing::PdfPageOptions page;
};

// Only the paper options can fail; `why` then holds the text for the usage error. The PDF path is
// copied unchecked and is tested later by CheckSingleOutput.
bool CommonOf(const cli::Parsed& opt, bool withLandscape, Common& c, std::string& why) {
    c.pdf = opt.Text("--pdf");
    return cli::PageOptionsOf(opt, withLandscape, c.page, why);
}

int PrintToPdf(const cli::CliCommand& command, const Common& c, printing::PrintPath path,
               const cli::PdfPages& pages) {
    return cli::PrintIntoPdf(command.name, c.pdf, c.page, path, pages);
}

// The number of copies decides the orientation, so this command reads the shared options without
// --landscape and fills in that field itself before printing one page routine's output.
int RunSheet(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kSheet, args, opt)) return cli::kExitUsage;
    Common c;
    std::string why;
    if (!CommonOf(opt, false, c, why)) return cli::UsageError(kSheet, why);
    const int copies = std::atoi(opt.Text("--copies").c_str());
    if (opt.operands.size() != 1) return cli::UsageError(kSheet);
    if (const int refused =
            cli::CheckSingleOutput(kSheet.name, opt.operands, c.pdf, opt.Flag("--follow-links")))
        return refused;
    // 8 and 32 are the portrait page's choices, 4 and 16 the landscape one's.
    c.page.landscape = copies == 4 || copies == 16;
    image::ImageRecord picture;
    image::Metadata md;
    formats::FileResult loaded;
    if (!formats::LoadImage(opt.operands[0], picture, false, &loaded, &md))
        return cli::ExitStatus(loaded);
    printing::SetJobPictureProfile(md.icc);
    // The lambda borrows `picture` and `copies` from this frame, which works because PrintToPdf
    // finishes the job before it returns.
    const int rc = PrintToPdf(kSheet, c, printing::PrintPath::MultiImage,
                              [&](printing::PrinterDevice& d, int w, int h) {
                                  return printing::MultiImagePrintPage(d, w, h, picture, copies);
                              });
    image::ClearImage(picture);
    return rc;
}

// Unlike the other two commands this one loads no picture up front. The files are read page by
// page inside the callback, so only the list of names has to exist before the job starts.
int RunList(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kList, args, opt)) return cli::kExitUsage;
    Common c;
    std::string why;
    if (!CommonOf(opt, true, c, why)) return cli::UsageError(kList, why);
    const int perPage = std::atoi(opt.Text("--per-page").c_str());
    const bool names = opt.Flag("--names");
    cli::BatchInputs in;
    if (!cli::GatherInputs(kList, opt, false, in)) return cli::kExitUsage;
    const std::vector<std::string>& files = in.files;
    if (const int refused =
            cli::CheckSingleOutput(kList.name, files, c.pdf, opt.Flag("--follow-links")))
        return refused;
    const int length = int(files.size());
    // The pages mix pictures from several files, so the job gets an empty profile instead of that
    // of one picture.
    printing::SetJobPictureProfile({});
    return PrintToPdf(kList, c, printing::PrintPath::ImageList,
                      [&](printing::PrinterDevice& d, int w, int h) {
                          int cw, ch;
                          // Fills in cw and ch, the cell size for this page area, which is the
                          // same for every page of the job.
                          printing::ListCellSize(w, h, perPage, cw, ch);
                          printing::ListPage page;
                          // `first` is the list index of a page's first file. With 10 files and 4
                          // per page it takes 0, 4 and 8, giving three pages, the last with two
                          // files. perPage must be positive or the loop would not advance. An
                          // empty list draws nothing and still returns true.
                          for (int first = 0; first < length; first += perPage) {
                              // The lambda is given an index into the whole list, not a position
                              // on the page. The same ListPage object is passed for each page in
                              // turn.
                              printing::LoadListPage(
                                  page, first, perPage, length,
                                  [&](int n) { return files[std::size_t(n)]; }, cw, ch);
                              // One failed page ends the whole job, and the pages already drawn
                              // are not committed either.
                              if (!printing::ImageListPrintPage(d, w, h, page, names)) return false;
                          }
                          return true;
                      });
}

int RunReport(const cli::Args& args) {
    cli::Parsed opt;
    if (!cli::ParseArgs(kReport, args, opt)) return cli::kExitUsage;
    Common c;
    std::string why;
    if (!CommonOf(opt, true, c, why)) return cli::UsageError(kReport, why);
    const std::string textFile = opt.Text("--text"), alignName = opt.Text("--align");
    // Any name other than "centre" or "right", including none, means left.
    const unsigned align = alignName == "centre"  ? printing::DT_CENTER
                           : alignName == "right" ? printing::DT_RIGHT
                                                  : printing::DT_LEFT;
    if (opt.operands.size() != 1) return cli::UsageError(kReport);
    std::vector<std::string> inputs = opt.operands;
    // The text file joins the picture in the list so that the output check covers both files the
    // command reads.
    if (!textFile.empty()) inputs.push_back(textFile);
    if (const int refused =
            cli::CheckSingleOutput(kReport.name, inputs, c.pdf, opt.Flag("--follow-links")))
        return refused;
    printing::ReportText text;
    // Without --text the report text stays empty and printing goes on; a named file that cannot be
    // loaded ends the command before the picture is decoded.
    if (!textFile.empty() && !printing::LoadReportTextFile(textFile, text)) return 1;
    image::ImageRecord picture;
    image::Metadata md;
    formats::FileResult loaded;
    if (!formats::LoadImage(opt.operands[0], picture, false, &loaded, &md))
        return cli::ExitStatus(loaded);
    printing::SetJobPictureProfile(md.icc);
    const printing::LOGFONTA font = printing::DefaultLogFont();
    // The font is sized as on the dialog's preview of the same page.
    const int rc = PrintToPdf(
        kReport, c, printing::PrintPath::Report, [&](printing::PrinterDevice& d, int w, int h) {
            const printing::ReportLayout preview = printing::ReportPreviewGeometry(
                printing::kReportPreviewBox, w, h, picture.width, picture.height);
            // ReportPageRoutine returns a callable, which is run at once with the real device and
            // page size; only the height passed to it comes from the preview.
            printing::ReportPageRoutine(picture, font, align, text.sjis, preview.page.Height())(
                d, w, h);
            // The routine's outcome is not looked at, so a failure can show only through the print
            // job or the commit.
            return true;
        });
    image::ClearImage(picture);
    return rc;
}

}  // namespace
