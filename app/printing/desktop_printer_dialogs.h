// The desktop's printer dialog and the PDF file's save dialog for the
// desktop's printers (printing/qt/qt_printer_system.h).
#pragma once

#include <functional>

class QFileDialog;
class QWidget;

namespace printing {
class QtPrinterSystem;
}

namespace app {

// Gives `printers` its dialogs, as windows of `parent`.
void InstallDesktopPrinterDialogs(printing::QtPrinterSystem& printers, QWidget* parent);

// Test hook in place of exec() for the PDF file's save dialog.
std::function<int(QFileDialog&)>& OutputFileDialogDriver();

}  // namespace app
