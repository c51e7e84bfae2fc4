// The desktop's printers through Qt: the CUPS queues and a PDF file printer,
// the wait cursor. The dialogs are windows and so the program's
// (app/printing/desktop_printer_dialogs.h installs them).
#pragma once

#include <QPageSize>
#include <QPrinter>
#include <functional>
#include <string>

#include "printing/printer_system.h"

namespace printing {

// The windows a job may ask through. Without them a dialog counts as
// cancelled and the PDF file goes where the choice or the proposal says.
struct PrinterDialogs {
    // Shows the printer dialog on `printer`, already set up from the saved
    // choice; `pdf` is that choice when it is the PDF file printer. True for OK.
    std::function<bool(DialogForm form, QPrinter& printer, const PrinterChoice* pdf)> printer;
    // Asks where the PDF file goes, starting from `path`. True for OK.
    std::function<bool(std::string& path)> outputFile;
};

class QtPrinterSystem : public PrinterSystem {
  public:
    bool DefaultPrinter(PrintSettings& out) override;
    DeviceStatus CreateDevice(const PrintSettings& settings,
                              std::unique_ptr<PrinterDevice>& device) override;
    bool RunDialog(DialogForm form, PrintSettings& settings,
                   std::unique_ptr<PrinterDevice>& device) override;
    // Asks for the PDF file (without dialogs: the proposal, else
    // Documents/Mirell.pdf).
    bool ChooseOutputFile(std::string& path) override;
    bool AsksForOutputFile() const override { return bool(dialogs_.outputFile); }
    void SetWaitCursor(bool on) override;
    void RefreshStatusMessage() override;

    void SetDialogs(PrinterDialogs dialogs) { dialogs_ = std::move(dialogs); }
    // What refreshes the main window's status line after a failed job.
    void SetStatusRefresh(std::function<void()> f) { statusRefresh_ = std::move(f); }

  private:
    PrinterDialogs dialogs_;
    std::function<void()> statusRefresh_;
};

// The desktop's printer system, installed for the print frame on the first
// call (start-up calls it before RefreshPrinterPageSize).
QtPrinterSystem& DesktopPrinters();

// The PDF file printer's output when the settings name none:
// Documents (else home)/Mirell.pdf.
std::string DefaultPdfOutputPath();
// Sets up `printer` for a choice (with the margins kept for it, printing/
// paper.h); false when its queue is not installed.
bool ConfigurePrinter(QPrinter& printer, const PrinterChoice& choice);
// The choice a printer stands for (after a dialog).
PrinterChoice ChoiceOfPrinter(const QPrinter& printer);
// DMPAPER_* for a page size, DMPAPER_USER for sizes without a number; and back.
int DmPaperOf(const QPageSize& size);
QPageSize PageSizeOfDm(int dmPaper, int widthTenthMm, int lengthTenthMm);
// A device URI with any user name or password taken out.
std::string StripUriCredentials(const std::string& uri);

}  // namespace printing
