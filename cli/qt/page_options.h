// The paper options every printing command of mirell-cli takes (--paper,
// --landscape, --dpi, --margins, --borderless, --overwrite), and printing
// into the PDF file without ever replacing one unasked.
#pragma once

#include <functional>
#include <string>

#include "cli/command.h"
#include "printing/print_frame.h"
#include "printing/qt/pdf_file.h"

namespace cli {

// The paper rows of the command table read into page options; false (with
// `why`) for margins that are not one value or four of 0..50 mm.
bool PageOptionsOf(const Parsed& opt, bool withLandscape, printing::PdfPageOptions& options,
                   std::string& why);

// Draws the pages of a job; false when the job failed (no file then).
using PdfPages = std::function<bool(printing::PrinterDevice& device, int width, int height)>;
// Prints the pages into `pdf`; never replaces an existing file unless the
// options allow it. The exit status.
int PrintIntoPdf(const char* command, const std::string& pdf,
                 const printing::PdfPageOptions& options, printing::PrintPath path,
                 const PdfPages& pages);

}  // namespace cli
