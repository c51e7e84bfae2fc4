/*
 * Prints into a temporary PDF beside the target and renames it over the target on Commit. The
 * constructor creates the temporary file and a printer device that writes to it, and TakeDevice
 * hands that device out once. The job on it has to be ended before Commit, which refuses an empty
 * file. A non-empty temp_ means a file still to be moved or deleted, so the destructor removes
 * whatever was not committed.
 */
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

namespace {
QPageSize PageSizeOf(PdfPaper paper) {
    switch (paper) {
        case PdfPaper::Postcard:
            return QPageSize(QSizeF(100, 148), QPageSize::Millimeter, QStringLiteral("Postcard"));
        case PdfPaper::Letter:
            return QPageSize(QPageSize::Letter);
        case PdfPaper::A4:
            break;
    }
    return QPageSize(QPageSize::A4);
}
}  // namespace

bool ParsePdfPaper(const std::string& name, PdfPaper& paper) {
    if (name == "a4")
        paper = PdfPaper::A4;
    else if (name == "postcard")
        paper = PdfPaper::Postcard;
    else if (name == "letter")
        paper = PdfPaper::Letter;
    else
        return false;
    return true;
}

PdfFilePrinter::PdfFilePrinter(const std::string& path, PdfPaper paper, bool landscape, int dpi)
    : path_(path) {
    // A short unique name beside the target, so that the rename stays on one
    // file system and never replaces anything but the target.
    const platform::PathParts pp = platform::SplitPath(path);
    std::string pattern = (pp.dir.empty() ? std::string("./") : pp.dir) + ".mirell-XXXXXX";
    const int fd = mkstemp(pattern.data());
    // temp_ and device_ stay empty here, so TakeDevice gives null and Commit gives false.
    if (fd < 0) return;
    // mkstemp makes the file private; a printed page is as public as any
    // file the user makes.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so the old value goes back at once. A mask of 022
    // gives the file mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temp_ = pattern;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QFile::decodeName(QByteArray::fromStdString(temp_)));
    printer->setResolution(dpi);
    printer->setPageSize(PageSizeOf(paper));
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setColorMode(QPrinter::Color);
    printer->setFullPage(false);
    device_ = std::make_unique<QtPrinterDevice>(std::move(printer));
}

PdfFilePrinter::~PdfFilePrinter() {
    device_.reset();
    if (!temp_.empty()) std::remove(temp_.c_str());
}

std::unique_ptr<PrinterDevice> PdfFilePrinter::TakeDevice() { return std::move(device_); }

bool PdfFilePrinter::Commit() {
    if (temp_.empty() || platform::FileSize(temp_) <= 0) return false;
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) return false;
    // The temporary name no longer exists, and clearing it keeps the destructor from trying to
    // remove it.
    temp_.clear();
    return true;
}

}  // namespace printing
