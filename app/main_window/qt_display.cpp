#include "app/main_window/qt_display.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "image/bitmap_header.h"
#include "image/image_record.h"
#include "platform/memory.h"

namespace app {

QtDisplaySurface::QtDisplaySurface(int w, int h) : bufWidth_(w), bufHeight_(h) {}

void QtDisplaySurface::Refresh(const std::uint8_t* pixels, const image::BitmapInfoHeader& h) {
    // Unique across surfaces: a new picture's block may lie where the last
    // one's did, and what was sampled from that must not pass for it.
    static std::atomic<unsigned> counter{0};
    generation_ = ++counter;
    rows_ = QImage();
    // The header decides the layout of the bytes; a header that does not
    // describe this surface's buffer is not trusted with an address.
    if (!pixels || h.biWidth != bufWidth_ || h.biHeight != bufHeight_ || h.biBitCount != 24 ||
        bufWidth_ <= 0 || bufHeight_ <= 0)
        return;
    const qsizetype stride = qsizetype(bufWidth_) * 3;
    // Read-only wrap: painting never writes through it.
    rows_ = QImage(pixels, bufWidth_, bufHeight_, stride, QImage::Format_BGR888);
}

image::DisplaySurface* QtDisplayFactory::Create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    return new QtDisplaySurface(w, h);
}

const QtDisplaySurface* DisplayOf(const image::ImageRecord& rec) {
    auto* s = dynamic_cast<QtDisplaySurface*>(rec.display);
    if (!s || !rec.pixels || !rec.header) return nullptr;
    const auto* px = static_cast<const std::uint8_t*>(platform::MemLock(rec.pixels));
    platform::MemUnlock(rec.pixels);
    const bool current = !s->Rows().isNull() && s->Rows().constBits() == px &&
                         s->BufferWidth() == rec.bufWidth && s->BufferHeight() == rec.bufHeight &&
                         platform::MemSize(rec.pixels) >= std::size_t(rec.bufSize) &&
                         std::int64_t(rec.bufWidth) * 3 * rec.bufHeight == rec.bufSize;
    if (current) return s;
    if (s->BufferWidth() != rec.bufWidth || s->BufferHeight() != rec.bufHeight ||
        platform::MemSize(rec.pixels) < std::size_t(std::max<std::int64_t>(rec.bufSize, 0)) ||
        std::int64_t(rec.bufWidth) * 3 * rec.bufHeight != rec.bufSize)
        return nullptr;
    image::BitmapInfoHeader h{};
    h.biWidth = rec.bufWidth;
    h.biHeight = rec.bufHeight;
    h.biBitCount = 24;
    s->Refresh(px, h);
    return s->Rows().isNull() ? nullptr : s;
}

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

void SampleTiles(QImage& out, QPoint at, const std::uint8_t* pixels, int bufWidth, int bufHeight,
                 const std::vector<Tile>& tiles, int rowsReady) {
    if (!pixels || out.isNull() || out.format() != QImage::Format_RGB32) return;
    const QRect area(at, out.size());
    const std::size_t stride = std::size_t(bufWidth) * 3;
    std::vector<int> columns;  // byte offset of the source pixel of each target column
    for (const Tile& t : tiles) {
        if (t.srcW <= 0 || t.srcH <= 0 || t.dstW <= 0 || t.dstH <= 0) continue;
        const QRect to = QRect(t.dstX, t.dstY, t.dstW, t.dstH) & area;
        if (to.isEmpty()) continue;
        columns.resize(std::size_t(to.width()));
        for (int x = to.left(); x <= to.right(); ++x) {
            // The centre of the target pixel, in the tile's source pixels.
            const std::int64_t d = x - t.dstX;
            const int sx = t.srcX + int(std::min<std::int64_t>((2 * d + 1) * t.srcW / (2 * t.dstW),
                                                               t.srcW - 1));
            columns[std::size_t(x - to.left())] = 3 * std::clamp(sx, 0, bufWidth - 1);
        }
        for (int y = to.top(); y <= to.bottom(); ++y) {
            const std::int64_t d = y - t.dstY;
            const int sy = t.srcY + int(std::min<std::int64_t>((2 * d + 1) * t.srcH / (2 * t.dstH),
                                                               t.srcH - 1));
            if (sy >= rowsReady || sy < 0 || sy >= bufHeight) continue;
            // Picture row sy is stored as row bufHeight − 1 − sy.
            const std::uint8_t* from = pixels + std::size_t(bufHeight - 1 - sy) * stride;
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y - at.y())) + (to.left() - at.x());
            const int* c = columns.data();
            const int n = to.width();
            // Blue, green, red and the next byte are one little-endian word
            // 0x??RRGGBB, except in the buffer's last column, whose next
            // byte may lie past the block: those are read byte by byte.
            int words = n;
            while (words > 0 && std::size_t(c[words - 1]) + 4 > stride) --words;
            for (int i = 0; i < words; ++i) {
                std::uint32_t v;
                std::memcpy(&v, from + c[i], 4);
                row[i] = 0xFF000000u | (v & 0xFFFFFFu);
            }
            for (int i = words; i < n; ++i) {
                const std::uint8_t* q = from + c[i];
                row[i] = 0xFF000000u | (QRgb(q[2]) << 16) | (QRgb(q[1]) << 8) | q[0];
            }
        }
    }
}

void DrawRows(QPainter& p, const QImage& rows, int bufferHeight, const QRect& dst, const QRect& src,
              int rowsReady) {
    if (rows.isNull() || src.isEmpty() || dst.isEmpty()) return;
    QRect from = src;
    QRect to = dst;
    if (from.bottom() >= rowsReady) {
        // Only the rows that have arrived, scaled as the whole tile would be.
        const int have = rowsReady - from.top();
        if (have <= 0) return;
        const int h = int(std::int64_t(have) * dst.height() / src.height());
        if (h <= 0) return;
        from.setHeight(have);
        to.setHeight(h);
    }
    // Picture row y is stored as row bufferHeight − 1 − y: the source rows
    // are taken bottom-up and the painter turns them over.
    const QRect stored(from.x(), bufferHeight - from.top() - from.height(), from.width(),
                       from.height());
    p.save();
    p.translate(to.x(), to.y() + to.height());
    p.scale(1, -1);
    p.drawImage(QRect(0, 0, to.width(), to.height()), rows, stored);
    p.restore();
}

bool DrawPicture(QPainter& p, const image::ImageRecord& rec, const QRect& dst, const QRect& src) {
    const QtDisplaySurface* s = DisplayOf(rec);
    if (!s) return false;
    DrawRows(p, s->Rows(), rec.bufHeight, dst, src, rec.height);
    return true;
}

QImage PictureCopy(const image::ImageRecord& rec, const QRect& src) {
    const QtDisplaySurface* s = DisplayOf(rec);
    const QRect r = src & QRect(0, 0, rec.width, rec.height);
    if (!s || r.isEmpty()) return QImage();
    QImage out(r.size(), QImage::Format_RGB32);
    const QImage& rows = s->Rows();
    for (int y = 0; y < r.height(); ++y) {
        const uchar* from = rows.constScanLine(rec.bufHeight - 1 - (r.top() + y)) + 3 * r.left();
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < r.width(); ++x, from += 3) to[x] = qRgb(from[2], from[1], from[0]);
    }
    return out;
}

}  // namespace app
