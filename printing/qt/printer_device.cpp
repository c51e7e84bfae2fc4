#include "printing/qt/printer_device.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/message.h"
#include "printing/qt/pdf_file.h"

namespace printing {

QtPrinterDevice::QtPrinterDevice(std::unique_ptr<QPrinter> printer)
    : PainterDevice(nullptr), printer_(std::move(printer)) {
    ResetMetrics(printer_.get());
}

QtPrinterDevice::~QtPrinterDevice() {
    // A job left open is ended rather than lost.
    if (inDoc_) EndDoc();
    if (!temp_.empty()) std::remove(temp_.c_str());
}

void QtPrinterDevice::SelectFont(const LOGFONTA& font) {
    PainterDevice::SelectFont(font);
    const int least = (kLeastPrintPoints * LogPixelsY() + 71) / 72;
    // Compared as made: a positive height is the cell's, whose characters
    // are smaller. 0 is the device's default size, which is larger.
    const int size = CurrentFont().pixelSize();
    if (font.lfHeight == 0 || size <= 0 || size >= least) return;
    LOGFONTA f = font;
    if (f.lfWidth > 0)
        f.lfWidth = std::int32_t(
            std::min<std::int64_t>((std::int64_t(f.lfWidth) * least + size - 1) / size, INT32_MAX));
    // Negative: the size of the characters themselves.
    f.lfHeight = -least;
    PainterDevice::SelectFont(f);
}

void QtPrinterDevice::SetBorderless(bool on) {
    // One millimetre covers how far a borderless printer's paper wanders.
    bleed_ = on ? int(std::lround(LogPixelsX() / 25.4)) : 0;
}

void QtPrinterDevice::SetOutputProfile(std::vector<std::uint8_t> icc,
                                       formats::ColourIntent intent) {
    outputProfile_ = std::move(icc);
    intent_ = intent;
}

int QtPrinterDevice::HorzRes() const { return printer_->width(); }
int QtPrinterDevice::VertRes() const { return printer_->height(); }

int QtPrinterDevice::StartDoc(const std::string& docName) {
    if (inDoc_) return -1;
    printer_->setDocName(QString::fromStdString(docName));
    const bool pdf = printer_->outputFormat() == QPrinter::PdfFormat;
    // PDF/A-1b carries the sRGB output intent, so a viewer or a print shop
    // shows the page pictures' colours as meant.
    if (pdf) printer_->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    if (pdf && staged_ && !printer_->outputFileName().isEmpty()) {
        target_ = QFile::encodeName(printer_->outputFileName()).toStdString();
        temp_ = MakeTempBeside(target_);
        if (temp_.empty()) return -1;
        printer_->setOutputFileName(QFile::decodeName(QByteArray::fromStdString(temp_)));
    }
    if (!painter_.begin(printer_.get())) {
        if (!temp_.empty()) std::remove(temp_.c_str());
        temp_.clear();
        return -1;
    }
    if (!profileRefused_.empty()) platform::AppMessage(profileRefused_, platform::MsgIcon::Warning);
    inDoc_ = true;
    failed_ = false;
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
    if (!temp_.empty()) {
        // The file chosen for the job is replaced only by a whole document.
        const bool good = ended && !failed_ && pagesStarted_ > 0 && platform::FileSize(temp_) > 0 &&
                          std::rename(temp_.c_str(), target_.c_str()) == 0;
        if (!good) std::remove(temp_.c_str());
        temp_.clear();
        printer_->setOutputFileName(QFile::decodeName(QByteArray::fromStdString(target_)));
        if (!good) return -1;
    }
    return ended ? 1 : -1;
}

int QtPrinterDevice::StartPage() {
    if (!inDoc_) return -1;
    // The painter opened the first page; every later one is a new sheet.
    if (pagesStarted_ > 0 && !printer_->newPage()) {
        failed_ = true;
        return -1;
    }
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
    static const std::vector<std::uint8_t> kSrgb;
    const bool pdf = printer_->outputFormat() == QPrinter::PdfFormat;
    const PagePictures::Prepared prepared =
        pictures_.Prepare(p, wDest, hDest, std::max(LogPixelsX(), LogPixelsY()),
                          pdf ? kSrgb : outputProfile_, intent_);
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
