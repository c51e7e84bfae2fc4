// The desktop's printers through Qt: the CUPS queues and a PDF file printer,
// the desktop's printer dialog, the wait cursor.
#pragma once

#include <QPageSize>
#include <QPrinter>
#include <functional>
#include <string>

#include "printing/printer_system.h"

class QFileDialog;
class QWidget;

namespace printing {

class QtPrinterSystem : public PrinterSystem {
  public:
    bool DefaultPrinter(PrintSettings& out) override;
    DeviceStatus CreateDevice(const PrintSettings& settings,
                              std::unique_ptr<PrinterDevice>& device) override;
    // Needs a QApplication; without one the dialog counts as cancelled.
    bool RunDialog(DialogForm form, PrintSettings& settings,
                   std::unique_ptr<PrinterDevice>& device) override;
    // A save dialog for the PDF file (without a QApplication: the proposal,
    // else Documents/Mirell.pdf).
    bool ChooseOutputFile(std::string& path) override;
    void SetWaitCursor(bool on) override;
    void RefreshStatusMessage() override;

    // Window the dialogs belong to, and what refreshes the main window's
    // status line after a failed job.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }
    void SetStatusRefresh(std::function<void()> f) { statusRefresh_ = std::move(f); }

  private:
    QWidget* parent_ = nullptr;
    std::function<void()> statusRefresh_;
};

// The desktop's printer system, installed for the print frame on the first
// call (start-up calls it before RefreshPrinterPageSize).
QtPrinterSystem& DesktopPrinters();

// Test hook in place of exec() for the PDF file's save dialog.
std::function<int(QFileDialog&)>& OutputFileDialogDriver();

// The PDF file printer's output when the settings name none:
// Documents (else home)/Mirell.pdf.
std::string DefaultPdfOutputPath();
// Sets up `printer` for a choice; false when its queue is not installed.
bool ConfigurePrinter(QPrinter& printer, const PrinterChoice& choice);
// The choice a printer stands for (after a dialog).
PrinterChoice ChoiceOfPrinter(const QPrinter& printer);
// DMPAPER_* for a page size, DMPAPER_USER for sizes without a number; and back.
int DmPaperOf(const QPageSize& size);
QPageSize PageSizeOfDm(int dmPaper, int widthTenthMm, int lengthTenthMm);
// A device URI with any user name or password taken out.
std::string StripUriCredentials(const std::string& uri);

}  // namespace printing
