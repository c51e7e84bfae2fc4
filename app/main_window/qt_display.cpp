#include "app/main_window/qt_display.h"

#include <algorithm>

#include "image/bitmap_header.h"

namespace app {

QtDisplaySurface::QtDisplaySurface(int w, int h) : image_(w, h, QImage::Format_RGB32) {
    image_.fill(Qt::black);
}

void QtDisplaySurface::Refresh(const std::uint8_t* pixels, const image::BitmapInfoHeader& h) {
    if (image_.isNull() || !pixels) return;
    // The header decides the layout of the bytes; never read past either side.
    const int w = std::min(image_.width(), int(h.biWidth));
    const int rows = std::min(image_.height(), int(h.biHeight));
    const std::size_t rowBytes = std::size_t(h.biWidth) * 3;
    for (int y = 0; y < rows; ++y) {
        // Image row y (top-down) is memory row biHeight − 1 − y.
        const std::uint8_t* s = pixels + std::size_t(h.biHeight - 1 - y) * rowBytes;
        auto* d = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < w; ++x, s += 3)
            d[x] = 0xFF000000u | (std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0];
    }
}

image::DisplaySurface* QtDisplayFactory::Create(int w, int h) {
    auto* s = new QtDisplaySurface(w, h);
    if (s->Image().isNull()) {  // too large for a screen image
        delete s;
        return nullptr;
    }
    return s;
}

const QImage* DisplayImage(const image::DisplaySurface* surface) {
    auto* q = dynamic_cast<const QtDisplaySurface*>(surface);
    return q ? &q->Image() : nullptr;
}

}  // namespace app
