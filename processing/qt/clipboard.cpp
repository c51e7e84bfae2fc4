/*
 * Moves pictures between the program and the system clipboard, using a 24-bit DIB block as the
 * common form. Copying builds that block from the rectangle, then offers it three ways at once: as
 * a Qt image, as PNG and as BMP. Both readers go through ClipboardDib, which prefers BMP bytes as
 * they stand and falls back to Qt's decoding followed by DibFromImage. An empty vector means no
 * picture was obtained; the readers turn it into a message and a failure value.
 */
#include "processing/qt/clipboard.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <cstring>

#include "image/bitmap_header.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "processing/clipboard_dib.h"
#include "processing/composition.h"
#include "processing/qt/gui_app.h"

namespace processing::qt {

namespace {
constexpr const char* kNoClipboard = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞが利用できません";

// Null when no QGuiApplication can be had, since Qt's clipboard belongs to that object; callers
// test for it before use.
QClipboard* SystemClipboard() {
    if (!EnsureGuiApplication()) return nullptr;
    return QGuiApplication::clipboard();
}
}  // namespace

bool CopyToClipboard(const CMirellDoc& doc, int l, int t, int r, int b) {
    platform::MemHandle block = BuildClipboardBitmap(doc, l, t, r, b);
    if (!block) {
        platform::AppMessage("ｸﾘｯﾌﾟﾎﾞｰﾄﾞへ転送するためのﾒﾓﾘｰが確保できません。");
        platform::AppMessage(kNoClipboard);
        return false;
    }
    // The bytes are copied out so that the block can be unlocked and freed at once; the returns
    // further down then have nothing to release.
    QByteArray dib;
    {
        platform::MemLockGuard<> p(block);
        dib =
            QByteArray(reinterpret_cast<const char*>(p.get()), qsizetype(platform::MemSize(block)));
    }
    platform::MemFree(block);
    const auto* d = reinterpret_cast<const std::uint8_t*>(dib.constData());
    const image::BitmapInfoHeader hdr = image::ParseInfoHeader(d);
    QClipboard* cb = SystemClipboard();
    // An empty rectangle gives an empty bitmap, which no picture format can carry.
    if (!cb || hdr.biWidth <= 0 || hdr.biHeight <= 0) {
        platform::AppMessage(kNoClipboard);
        return false;
    }
    QImage img(hdr.biWidth, hdr.biHeight, QImage::Format_RGB888);
    // Bytes per stored row, padding included. The test above has already ruled out a zero height,
    // so the division is defined.
    const std::size_t stride = hdr.biSizeImage / std::uint32_t(hdr.biHeight);
    for (int y = 0; y < hdr.biHeight; ++y) {
        // The block stores its bottom row first, after the 40-byte header: with height 3, y = 0
        // reads stored row 2. Bytes are swapped from blue-green-red to the red-green-blue order of
        // RGB888.
        const std::uint8_t* s = d + 40 + stride * std::size_t(hdr.biHeight - 1 - y);
        uchar* o = img.scanLine(y);
        for (int x = 0; x < hdr.biWidth; ++x, s += 3, o += 3) {
            o[0] = s[2];
            o[1] = s[1];
            o[2] = s[0];
        }
    }
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    // A BMP file is the block behind a 14-byte file header.
    QByteArray bmp(14, '\0');
    auto* fh = reinterpret_cast<std::uint8_t*>(bmp.data());
    fh[0] = 'B';
    fh[1] = 'M';
    image::PutU32(fh + 2, std::uint32_t(14 + dib.size()));
    // Offset of the pixels from the start of the file: 14 + 40 = 54, as a 24-bit bitmap has no
    // palette in between.
    image::PutU32(fh + 10, 14 + 40);
    bmp.append(dib);

    auto* mime = new QMimeData;
    mime->setImageData(img);
    mime->setData(QStringLiteral("image/png"), png);
    mime->setData(QStringLiteral("image/bmp"), bmp);
    // The clipboard takes ownership of the mime object, so it must not be deleted here.
    cb->setMimeData(mime);
    return true;
}

std::vector<std::uint8_t> DibFromImage(const QImage& source) {
    std::vector<std::uint8_t> out;
    if (source.isNull()) return out;
    QImage img(source.size(), QImage::Format_RGB888);
    // White has to be laid down before drawing, because RGB888 has no alpha and transparent parts
    // would otherwise show uninitialised pixels.
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawImage(0, 0, source);
    }
    const std::size_t w = std::size_t(img.width()), h = std::size_t(img.height());
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, (15 + 3) & ~3 = 16.
    const std::size_t stride = (w * 3 + 3) & ~std::size_t(3);
    // Zero-filling also settles the padding bytes, which the copy loop below never writes.
    out.assign(40 + stride * h, 0);
    image::BitmapInfoHeader hdr{};
    hdr.biSize = 40;
    hdr.biWidth = std::int32_t(w);
    hdr.biHeight = std::int32_t(h);
    hdr.biPlanes = 1;
    hdr.biBitCount = 24;
    hdr.biSizeImage = std::uint32_t(stride * h);
    image::SerializeInfoHeader(hdr, out.data());
    for (std::size_t y = 0; y < h; ++y) {
        const uchar* s = img.constScanLine(int(h - 1 - y));
        std::uint8_t* d = out.data() + 40 + stride * y;
        for (std::size_t x = 0; x < w; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return out;
}

std::vector<std::uint8_t> ClipboardDib() {
    std::vector<std::uint8_t> out;
    QClipboard* cb = SystemClipboard();
    if (!cb) return out;
    const QMimeData* md = cb->mimeData();
    if (!md) return out;
    // A BMP keeps the bytes exactly (our own copies come back unchanged);
    // anything our decoder does not take goes through Qt's readers.
    if (md->hasFormat(QStringLiteral("image/bmp"))) {
        const QByteArray bmp = md->data(QStringLiteral("image/bmp"));
        if (bmp.size() > 14 + 40 && bmp.startsWith("BM")) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(bmp.constData()) + 14;
            const std::size_t n = std::size_t(bmp.size()) - 14;
            image::ImageRecord probe;
            // A trial decode into a throwaway record; the document stays untouched, and the record
            // is cleared whether or not decoding worked.
            bool ok = DecodeClipboardBitmap(p, n, probe, false) == DibResult::Ok;
            image::ClearImage(probe);
            if (ok) return std::vector<std::uint8_t>(p, p + n);
        }
    }
    // Qt's own choice of format comes first, then each offered image format in turn until one
    // loads. If none does, img stays null and DibFromImage returns an empty vector.
    QImage img = cb->image();
    if (img.isNull()) {
        for (const QString& fmt : md->formats()) {
            if (!fmt.startsWith(QStringLiteral("image/"))) continue;
            if (img.loadFromData(md->data(fmt))) break;
        }
    }
    return DibFromImage(img);
}

bool ReadFromClipboard(CMirellDoc& doc) {
    const std::vector<std::uint8_t> dib = ClipboardDib();
    if (dib.empty()) {
        platform::AppMessage(kNoClipboard);
        return false;
    }
    return PasteClipboardBitmap(doc, dib.data(), dib.size());
}

int LoadMergeSourceFromSystemClipboard(CMirellDoc& doc) {
    const std::vector<std::uint8_t> dib = ClipboardDib();
    if (dib.empty()) {
        // Drops the earlier merge source, so that a failed load cannot leave the old picture in
        // use.
        image::ClearImage(doc.merge);
        platform::AppMessage(kNoClipboard);
        return 0;
    }
    return LoadMergeSourceFromClipboard(doc, dib.data(), dib.size());
}

}  // namespace processing::qt
