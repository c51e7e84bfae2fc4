#include "app/main_window/reduced_surface.h"

#include "processing/area_average.h"

namespace app {

void ReducedSurface::Clear() {
    key_ = {};
    built_ = {};
    image_ = QImage();
}

bool ReducedSurface::Cover(const StoredRows& rows, int n, int rw, int rh, const QRect& visible,
                           const QSize& margin, const DisplayTransform& transform,
                           unsigned transformGeneration) {
    const QRect all(0, 0, rw, rh);
    const QRect want = visible & all;
    if (!rows.pixels || n < 2 || want.isEmpty() || std::int64_t(rw) * n > rows.width ||
        std::int64_t(rh) * n > rows.height || rows.width > rows.bufWidth ||
        rows.height > rows.bufHeight)
        return false;
    const Key key{rows.pixels, rows.generation, transformGeneration, n,  rows.width,
                  rows.height, rows.bufWidth,   rows.bufHeight,      rw, rh};
    if (key == key_ && !image_.isNull() && built_.contains(want)) return true;
    Clear();
    const QRect part =
        want.adjusted(-margin.width(), -margin.height(), margin.width(), margin.height()) & all;
    QImage made(part.size(), QImage::Format_RGB32);
    if (made.isNull()) return false;
    // The n·rw × n·rh picture pixels that the screen's rw × rh stand for
    // (the mapping drops the last columns and rows that make no whole
    // screen pixel), read bottom-up straight from the stored rows.
    const std::ptrdiff_t stride = std::ptrdiff_t(rows.bufWidth) * 3;
    const processing::PixelRows source{rows.pixels + std::ptrdiff_t(rows.bufHeight - 1) * stride,
                                       -stride, rw * n, rh * n};
    const processing::TargetPart target{part.left(), part.top(), part.right() + 1,
                                        part.bottom() + 1};
    if (!processing::AreaAverage(source, rw, rh, target,
                                 {made.bits(), std::ptrdiff_t(made.bytesPerLine()), 4}))
        return false;
    if (transform) transform(made);
    image_ = std::move(made);
    built_ = part;
    key_ = key;
    return true;
}

}  // namespace app
