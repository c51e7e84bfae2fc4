/*
 * Draws pages into an in-memory image through a painter that stays open from constructor to
 * destructor. The base class gets its metrics and painter only after the image exists, and is
 * detached before the painter ends. StartPage wipes the one image for reuse, so a finished page
 * survives only as the copy made by EndPage.
 */
#include "printing/qt/raster_device.h"

#include <cmath>

namespace printing {

namespace {
QImage WhitePage(int width, int height, int dpi) {
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    img.fill(Qt::white);
    // Dots per inch to dots per metre: 96 / 0.0254 is 3779.5, stored as 3780.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}
}  // namespace

RasterDevice::RasterDevice(int width, int height, int dpi)
    : PainterDevice(nullptr), image_(WhitePage(width, height, dpi)) {
    ResetMetrics(&image_);
    painter_.begin(&image_);
    Attach(&painter_);
}

RasterDevice::~RasterDevice() {
    Detach();
    painter_.end();
}

int RasterDevice::StartDoc(const std::string& docName) {
    docName_ = docName;
    return 1;
}

int RasterDevice::EndDoc() { return 1; }

int RasterDevice::StartPage() {
    // A clip or transform left by earlier drawing would keep the fill from covering the whole
    // page; both come back with restore.
    painter_.save();
    painter_.setClipping(false);
    painter_.resetTransform();
    painter_.fillRect(image_.rect(), Qt::white);
    painter_.restore();
    return 1;
}

int RasterDevice::EndPage() {
    if (keepPages_) pages_.push_back(image_.copy());
    return 1;
}

Colour RasterDevice::PixelAt(int x, int y) const {
    if (!image_.valid(x, y)) return 0;
    // The painter may still be drawing; pixel() reads the shared data as is.
    const QRgb c = image_.pixel(x, y);
    return Colour(qRed(c)) | (Colour(qGreen(c)) << 8) | (Colour(qBlue(c)) << 16);
}

}  // namespace printing
