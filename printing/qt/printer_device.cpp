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
    pictures_.Clear();
    Attach(&painter_);
    return 1;
}

int QtPrinterDevice::EndDoc() {
    if (!inDoc_) return -1;
    Detach();
    inDoc_ = false;
    const bool ended = painter_.end();
    pictures_.Clear();
    return ended ? 1 : -1;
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

namespace printing {

int QtPrinterDevice::DrawPicture(int xDest, int yDest, int wDest, int hDest, const PagePicture& p) {
    // Mirrored destinations keep the plain stretch.
    if (!inDoc_ || wDest <= 0 || hDest <= 0)
        return PainterDevice::DrawPicture(xDest, yDest, wDest, hDest, p);
    const PagePictures::Prepared prepared =
        pictures_.Prepare(p, wDest, hDest, std::max(LogPixelsX(), LogPixelsY()));
    if (!prepared.image) return PainterDevice::DrawPicture(xDest, yDest, wDest, hDest, p);
    painter_.save();
    // Photos go into a PDF as JPEG; drawings keep every pixel.
    painter_.setRenderHint(QPainter::LosslessImageRendering, prepared.lineArt);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(QRectF(xDest, yDest, wDest, hDest), *prepared.image);
    painter_.restore();
    return p.hSrc;
}

}  // namespace printing
