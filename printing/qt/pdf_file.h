// A PDF file as the printer, for scripts (mirell-cli) and for looking at a
// layout without a dialog. The file appears under its name only when the
// document was ended: a failed job leaves an earlier file as it was, and a
// file that exists is replaced only when asked to.
#pragma once

#include <memory>
#include <string>

#include "printing/device.h"
#include "printing/paper.h"

class QPrinter;

namespace printing {

struct PdfPageOptions {
    const PaperPreset* paper = FindPaperPreset("a4");
    bool landscape = false;
    int dpi = 300;
    PageMargins margins{kPdfDefaultMarginMm, kPdfDefaultMarginMm, kPdfDefaultMarginMm,
                        kPdfDefaultMarginMm};
    bool borderless = false;  // the whole paper, margins ignored
    bool overwrite = false;   // an existing file may be replaced
};

class PdfFilePrinter {
  public:
    // Needs a QGuiApplication. The page is the paper less the margins, at
    // `dpi` dots per inch.
    PdfFilePrinter(const std::string& path, const PdfPageOptions& options);
    ~PdfFilePrinter();
    // The device to print on (owned by the caller from here on), and, once
    // the job has ended, moving the written file into place. Without
    // `overwrite`, Commit fails when the file exists by then.
    std::unique_ptr<PrinterDevice> TakeDevice();
    bool Commit();

  private:
    std::string path_;
    std::string temp_;
    bool overwrite_ = false;
    std::unique_ptr<PrinterDevice> device_;
};

// A new empty file with a short unique name in the folder of `path`, with
// the permissions a new file gets there, so that a rename onto `path` stays
// on one file system; empty when none can be made.
std::string MakeTempBeside(const std::string& path);

// The paper and margins of a QPrinter writing PDF: the preset's size, the
// margins (or none at all when borderless) and the colour of a photo print.
void SetUpPdfPage(QPrinter& printer, const PaperPreset& paper, bool landscape,
                  const PageMargins& margins, bool borderless);

}  // namespace printing
