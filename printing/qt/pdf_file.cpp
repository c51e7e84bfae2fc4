#include "printing/qt/pdf_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "printing/qt/printer_device.h"

namespace printing {

void SetUpPdfPage(QPrinter& printer, const PaperPreset& paper, bool landscape, const PageMargins& m,
                  bool borderless) {
    const QPageSize size(QSizeF(paper.widthTenthMm / 10.0, paper.lengthTenthMm / 10.0),
                         QPageSize::Millimeter, QString::fromUtf8(paper.name),
                         QPageSize::ExactMatch);
    const QMarginsF margins =
        borderless ? QMarginsF(0, 0, 0, 0) : QMarginsF(m.left, m.top, m.right, m.bottom);
    // Margins are given for the paper as it lies, so turn them with it.
    printer.setFullPage(false);
    printer.setPageLayout(QPageLayout(size,
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      margins, QPageLayout::Millimeter));
    printer.setColorMode(QPrinter::Color);
}

std::string MakeTempBeside(const std::string& path) {
    // A short unique name beside the target, so that the rename stays on one
    // file system and never replaces anything but the target.
    const platform::PathParts pp = platform::SplitPath(path);
    std::string pattern = (pp.dir.empty() ? std::string("./") : pp.dir) + ".mirell-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return {};
    // mkstemp makes the file private; a printed page is as public as any
    // file the user makes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return pattern;
}

PdfFilePrinter::PdfFilePrinter(const std::string& path, const PdfPageOptions& o)
    : path_(path), overwrite_(o.overwrite) {
    if (!o.paper) return;
    temp_ = MakeTempBeside(path);
    if (temp_.empty()) return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QFile::decodeName(QByteArray::fromStdString(temp_)));
    printer->setResolution(o.dpi);
    SetUpPdfPage(*printer, *o.paper, o.landscape, o.margins, o.borderless);
    auto device = std::make_unique<QtPrinterDevice>(std::move(printer));
    device->SetBorderless(o.borderless);
    device_ = std::move(device);
}

PdfFilePrinter::~PdfFilePrinter() {
    device_.reset();
    if (!temp_.empty()) std::remove(temp_.c_str());
}

std::unique_ptr<PrinterDevice> PdfFilePrinter::TakeDevice() { return std::move(device_); }

bool PdfFilePrinter::Commit() {
    if (temp_.empty() || platform::FileSize(temp_) <= 0) return false;
    if (overwrite_ ? std::rename(temp_.c_str(), path_.c_str()) != 0
                   : !platform::RenameNoReplace(temp_, path_))
        return false;
    temp_.clear();
    return true;
}

}  // namespace printing
