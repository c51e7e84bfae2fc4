// A PDF file as the printer, for scripts (mirell-cli) and for looking at a
// layout without a dialog. The file appears under its name only when the
// document was ended: a failed job leaves an earlier file as it was.
#pragma once

#include <memory>
#include <string>

#include "printing/device.h"

namespace printing {

enum class PdfPaper { A4, Postcard, Letter };

class PdfFilePrinter {
  public:
    // Needs a QGuiApplication. The page is the paper less no margin, at
    // `dpi` dots per inch.
    PdfFilePrinter(const std::string& path, PdfPaper paper, bool landscape, int dpi = 300);
    ~PdfFilePrinter();
    // The device to print on (owned by the caller from here on), and, once
    // the job has ended, moving the written file into place.
    std::unique_ptr<PrinterDevice> TakeDevice();
    bool Commit();

  private:
    std::string path_;
    std::string temp_;
    std::unique_ptr<PrinterDevice> device_;
};

// "a4", "postcard" or "letter"; false for anything else.
bool ParsePdfPaper(const std::string& name, PdfPaper& paper);

}  // namespace printing
