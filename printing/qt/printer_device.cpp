#include "printing/qt/printer_device.h"

namespace printing {

QtPrinterDevice::QtPrinterDevice(std::unique_ptr<QPrinter> printer)
    : PainterDevice(nullptr), printer_(std::move(printer)) {
    ResetMetrics(printer_.get());
}

QtPrinterDevice::~QtPrinterDevice() {
    // A job left open is ended rather than lost.
    if (inDoc_) EndDoc();
}

int QtPrinterDevice::HorzRes() const { return printer_->width(); }
int QtPrinterDevice::VertRes() const { return printer_->height(); }

int QtPrinterDevice::StartDoc(const std::string& docName) {
    if (inDoc_) return -1;
    printer_->setDocName(QString::fromStdString(docName));
    if (!painter_.begin(printer_.get())) return -1;
    inDoc_ = true;
    pagesStarted_ = 0;
    Attach(&painter_);
    return 1;
}

int QtPrinterDevice::EndDoc() {
    if (!inDoc_) return -1;
    Detach();
    inDoc_ = false;
    return painter_.end() ? 1 : -1;
}

int QtPrinterDevice::StartPage() {
    if (!inDoc_) return -1;
    // The painter opened the first page; every later one is a new sheet.
    if (pagesStarted_ > 0 && !printer_->newPage()) return -1;
    ++pagesStarted_;
    return 1;
}

int QtPrinterDevice::EndPage() { return inDoc_ && pagesStarted_ > 0 ? 1 : -1; }

}  // namespace printing
