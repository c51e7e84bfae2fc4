// The paper options every printing command of mirell-cli takes, parsed in
// one place: --paper, --landscape, --dpi, --margins, --borderless and
// --overwrite.
#pragma once

#include <functional>
#include <string>

#include "cli/command.h"
#include "printing/print_frame.h"
#include "printing/qt/pdf_file.h"

namespace cli {

enum class PageOption { NotMine, Taken, Bad };
// Looks at args[i]; a value it takes moves i on. Bad sets `why`.
PageOption ParsePageOption(const Args& args, std::size_t& i, printing::PdfPageOptions& options,
                           std::string& why);

// Draws the pages of a job; false when the job failed (no file then).
using PdfPages = std::function<bool(printing::PrinterDevice& device, int width, int height)>;
// Prints the pages into `pdf`; never replaces an existing file unless the
// options allow it. The exit status.
int PrintIntoPdf(const char* command, const std::string& pdf,
                 const printing::PdfPageOptions& options, printing::PrintPath path,
                 const PdfPages& pages);

}  // namespace cli
