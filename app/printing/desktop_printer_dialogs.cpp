#include "app/printing/desktop_printer_dialogs.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>

#include "printing/qt/qt_printer_system.h"

namespace app {

namespace {

bool RunPrinterDialog(QWidget* parent, printing::DialogForm form, QPrinter& printer,
                      const printing::PrinterChoice* pdf) {
    QPrintDialog dialog(&printer, parent);
    // The dialog selects a queue for the printer while it is being built,
    // which turns a PDF file printer into that queue: choose it again, so the
    // dialog opens on the file entry with the file's name.
    if (pdf && printing::ConfigurePrinter(printer, *pdf)) {
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(printer.outputFileName());
    }
    const bool setup = form == printing::DialogForm::Setup;
    dialog.setWindowTitle(setup ? QStringLiteral("ﾌﾟﾘﾝﾀの設定") : QStringLiteral("印刷"));
    // The PDF file printer stays on offer: it is the printer of a desktop without one.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (setup) {
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
            if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
                cancel->setText(QStringLiteral("ｷｬﾝｾﾙ"));
        }
    }
    return dialog.exec() == QDialog::Accepted;
}

bool RunOutputFileDialog(QWidget* parent, std::string& path) {
    QFileDialog d(parent, QStringLiteral("印刷先のPDFﾌｧｲﾙ"));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilters({QStringLiteral("PDF (*.pdf)")});
    d.setDefaultSuffix(QStringLiteral("pdf"));
    d.selectFile(QFile::decodeName(QByteArray::fromStdString(path)));
    if (OutputFileDialogDriver() ? OutputFileDialogDriver()(d) != QDialog::Accepted
                                 : d.exec() != QDialog::Accepted)
        return false;
    if (d.selectedFiles().isEmpty()) return false;
    path = QFile::encodeName(d.selectedFiles().front()).toStdString();
    return true;
}

}  // namespace

void InstallDesktopPrinterDialogs(printing::QtPrinterSystem& printers, QWidget* parent) {
    printing::PrinterDialogs d;
    d.printer = [parent](printing::DialogForm form, QPrinter& printer,
                         const printing::PrinterChoice* pdf) {
        return RunPrinterDialog(parent, form, printer, pdf);
    };
    d.outputFile = [parent](std::string& path) { return RunOutputFileDialog(parent, path); };
    printers.SetDialogs(std::move(d));
}

std::function<int(QFileDialog&)>& OutputFileDialogDriver() {
    static std::function<int(QFileDialog&)> d;
    return d;
}

}  // namespace app
