/*
 * Builds the pixel blocks the view paints from when it does not sample the stored rows directly:
 * an area-averaged picture at zoom 1/n, and a colour-converted copy of the picture part around the
 * window. Both caches work alike. A request is clipped to the picture and compared with a key of
 * what the result depends on, and only a miss builds a new part, widened by the margin. The key
 * and the rectangle are stored after the pixels are complete, so a failed build leaves an empty
 * cache and the next call tries again. Results may be read after a Cover that returned true, until
 * the next Cover or Clear.
 */
#include "app/main_window/reduced_surface.h"

#include <new>

#include "processing/area_average.h"
#include "processing/bands.h"

namespace app {

// An image in another format is left as it is without a word, because the conversion below steps
// through 4-byte pixels.
void ConvertImage(const formats::ColourTransform& t, QImage& image) {
    if (image.isNull() || image.format() != QImage::Format_RGB32) return;
    const int w = image.width();
    // Taken once before the bands start: bits() detaches an image that shares its data, and that
    // must not happen inside the threads.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    processing::ForBands(0, image.height() - 1, 1, [&](int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            uchar* row = bits + y * stride;
            // Source and target are the same row, so the transform runs in place and needs no
            // buffer of its own.
            t.Apply(row, 4, row, 4, std::size_t(w));
        }
    });
}

void ReducedSurface::Clear() {
    key_ = {};
    built_ = {};
    image_ = QImage();
}

bool ReducedSurface::Cover(const StoredRows& rows, int n, int rw, int rh, const QRect& visible,
                           const QSize& margin, const formats::ColourTransform* transform,
                           unsigned transformGeneration) {
    const QRect all(0, 0, rw, rh);
    const QRect want = visible & all;
    // The products are 64 bits wide so that they cannot overflow. A picture 1001 wide at n = 2 may
    // ask for 500 reduced columns (1000 ≤ 1001), while 501 would read column 1001, past its end,
    // and is refused.
    if (!rows.pixels || n < 2 || want.isEmpty() || std::int64_t(rw) * n > rows.width ||
        std::int64_t(rh) * n > rows.height || rows.width > rows.bufWidth ||
        rows.height > rows.bufHeight)
        return false;
    // The transform takes part through its generation number alone, so a caller that passes
    // another transform must pass another number too. The margin is not in the key: a built part
    // that still covers the request is kept whatever margin made it.
    const Key key{rows.pixels, rows.generation, transformGeneration, n,  rows.width,
                  rows.height, rows.bufWidth,   rows.bufHeight,      rw, rh};
    if (key == key_ && !image_.isNull() && built_.contains(want)) return true;
    // The old image goes before the new one is allocated, so the two never take memory together.
    Clear();
    // With `want` at columns 100 to 299 and a margin of 100, the part is columns 0 to 399; a
    // picture 350 wide cuts it to 0 to 349.
    const QRect part =
        want.adjusted(-margin.width(), -margin.height(), margin.width(), margin.height()) & all;
    QImage made(part.size(), QImage::Format_RGB32);
    if (made.isNull()) return false;
    // The n·rw × n·rh picture pixels that the screen's rw × rh stand for
    // (the mapping drops the last columns and rows that make no whole
    // screen pixel), read bottom-up straight from the stored rows.
    const std::ptrdiff_t stride = std::ptrdiff_t(rows.bufWidth) * 3;
    // Starts at the last stored row, which is picture row 0, and walks backwards by the negative
    // stride. With 4 buffer rows, picture row 1 is stored row 2.
    const processing::PixelRows source{rows.pixels + std::ptrdiff_t(rows.bufHeight - 1) * stride,
                                       -stride, rw * n, rh * n};
    // QRect's right() and bottom() name the last pixel inside, while the target takes the position
    // after it, hence the + 1.
    const processing::TargetPart target{part.left(), part.top(), part.right() + 1,
                                        part.bottom() + 1};
    if (!processing::AreaAverage(source, rw, rh, target,
                                 {made.bits(), std::ptrdiff_t(made.bytesPerLine()), 4}))
        return false;
    // Converting after the averaging costs one conversion for a screen pixel instead of n × n.
    if (transform) ConvertImage(*transform, made);
    image_ = std::move(made);
    built_ = part;
    key_ = key;
    return true;
}

}  // namespace app

namespace app {

void ConvertedPart::Clear() {
    key_ = {};
    built_ = {};
    pixels_.reset();
}

bool ConvertedPart::Cover(const StoredRows& rows, const QRect& visible, const QSize& margin,
                          const formats::ColourTransform& transform, unsigned transformGeneration) {
    const QRect all(0, 0, rows.width, rows.height);
    const QRect want = visible & all;
    if (!rows.pixels || want.isEmpty() || rows.width > rows.bufWidth ||
        rows.height > rows.bufHeight)
        return false;
    // The zoom is not part of this key: the part holds picture pixels, so it serves another zoom
    // as long as it covers what is asked for.
    const Key key{rows.pixels, rows.generation, transformGeneration, rows.width,
                  rows.height, rows.bufWidth,   rows.bufHeight};
    // After Clear the rectangle is null and contains nothing, so a hit implies that pixels_ is
    // set.
    if (key == key_ && built_.contains(want)) return true;
    Clear();
    const QRect part =
        want.adjusted(-margin.width(), -margin.height(), margin.width(), margin.height()) & all;
    const std::size_t rowBytes = std::size_t(part.width()) * 3;
    // The nothrow form gives null when memory is short, which turns into false here and lets the
    // caller sample the stored rows instead.
    pixels_.reset(new (std::nothrow) std::uint8_t[rowBytes * std::size_t(part.height())]);
    if (!pixels_) return false;
    const std::size_t stride = std::size_t(rows.bufWidth) * 3;
    const int h = part.height();
    // Both bottom-up: picture row y is stored row bufHeight − 1 − y, and
    // part row r (from the part's top) is row h − 1 − r of the part.
    processing::ForBands(0, h - 1, 1, [&](int top, int bottom) {
        for (int r = top; r <= bottom; ++r) {
            // With the part's top at 10 and h = 5, r = 0 reads stored row bufHeight − 11 and
            // writes row 4 of the part. Different r write different rows, so the bands need no
            // lock.
            const std::uint8_t* from = rows.pixels +
                                       std::size_t(rows.bufHeight - 1 - (part.top() + r)) * stride +
                                       std::size_t(part.left()) * 3;
            std::uint8_t* to = pixels_.get() + std::size_t(h - 1 - r) * rowBytes;
            transform.Apply(from, 3, to, 3, std::size_t(part.width()));
        }
    });
    built_ = part;
    key_ = key;
    return true;
}

}  // namespace app
