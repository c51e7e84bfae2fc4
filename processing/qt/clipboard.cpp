/*
 * Moves pictures between the document and the desktop clipboard, with an in-memory BMP file as the
 * common form in both directions. Copying builds that file from a rectangle, decodes it once for
 * the PNG and image flavours, and offers all of them together. Both readers go through one fetch
 * routine that returns BMP bytes or an empty vector, then hand the bytes to the composition code.
 * Each of these paths first makes sure a QGuiApplication exists.
 */
#include "processing/qt/clipboard.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include "image/image_record.h"
#include "platform/message.h"
#include "processing/composition.h"
#include "processing/qt/gui_app.h"

namespace processing::qt {

namespace {
constexpr const char* kNoClipboard = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞが利用できません";

// Null when the process already runs a QCoreApplication without a GUI, so callers must test the
// result.
QClipboard* SystemClipboard() {
    if (!EnsureGuiApplication()) return nullptr;
    return QGuiApplication::clipboard();
}

QByteArray Bytes(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}
}  // namespace

bool CopyToClipboard(const CMirellDoc& doc, int l, int t, int r, int b) {
    std::vector<std::uint8_t> file;
    if (!BuildClipboardBitmap(doc, l, t, r, b, file)) {
        platform::AppMessage("ｸﾘｯﾌﾟﾎﾞｰﾄﾞへ転送するためのﾒﾓﾘｰが確保できません。");
        platform::AppMessage(kNoClipboard);
        return false;
    }
    QClipboard* cb = SystemClipboard();
    const QByteArray bmp = Bytes(file);
    // Decoding comes before the clipboard is touched, so a failure leaves its previous content in
    // place.
    QImage img;
    // An empty rectangle gives an empty bitmap, which no picture format can carry.
    if (!cb || file.empty() || !img.loadFromData(bmp, "BMP")) {
        platform::AppMessage(kNoClipboard);
        return false;
    }
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    // Not deleted here: setMimeData passes ownership to the clipboard.
    auto* mime = new QMimeData;
    mime->setImageData(img);
    mime->setData(QStringLiteral("image/png"), png);
    mime->setData(QStringLiteral("image/bmp"), bmp);
    cb->setMimeData(mime);
    return true;
}

std::vector<std::uint8_t> BitmapFromImage(const QImage& source) {
    std::vector<std::uint8_t> out;
    if (source.isNull()) return out;
    // RGB888 has no alpha, so the white fill must precede the drawing: black at alpha 128 ends up
    // near 127.
    QImage img(source.size(), QImage::Format_RGB888);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawImage(0, 0, source);
    }
    QByteArray bmp;
    {
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        if (!img.save(&buf, "BMP")) return out;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(bmp.constData());
    out.assign(p, p + bmp.size());
    return out;
}

std::vector<std::uint8_t> ClipboardBitmap() {
    std::vector<std::uint8_t> out;
    QClipboard* cb = SystemClipboard();
    if (!cb) return out;
    const QMimeData* md = cb->mimeData();
    if (!md) return out;
    // A BMP keeps the bytes exactly (our own copies come back unchanged);
    // anything the BMP reader does not take goes through Qt's readers.
    if (md->hasFormat(QStringLiteral("image/bmp"))) {
        const QByteArray bmp = md->data(QStringLiteral("image/bmp"));
        const auto* p = reinterpret_cast<const std::uint8_t*>(bmp.constData());
        // A trial decode only; the record is cleared on success and failure alike, and the caller
        // decodes the returned bytes again.
        image::ImageRecord probe;
        const bool ok = bmp.startsWith("BM") &&
                        DecodeClipboardBitmap(p, std::size_t(bmp.size()), probe, false) ==
                            formats::FileResult::Ok;
        image::ClearImage(probe);
        if (ok) return std::vector<std::uint8_t>(p, p + bmp.size());
    }
    QImage img = cb->image();
    if (img.isNull()) {
        // Takes the first offered image format that decodes; if none does, the null image becomes
        // an empty vector below.
        for (const QString& fmt : md->formats()) {
            if (!fmt.startsWith(QStringLiteral("image/"))) continue;
            if (img.loadFromData(md->data(fmt))) break;
        }
    }
    return BitmapFromImage(img);
}

bool ReadFromClipboard(CMirellDoc& doc) {
    const std::vector<std::uint8_t> bmp = ClipboardBitmap();
    if (bmp.empty()) {
        platform::AppMessage(kNoClipboard);
        return false;
    }
    return PasteClipboardBitmap(doc, bmp.data(), bmp.size());
}

// Unlike ReadFromClipboard, an empty clipboard also drops the earlier merge source, so no stale
// one stays behind the 0.
int LoadMergeSourceFromSystemClipboard(CMirellDoc& doc) {
    const std::vector<std::uint8_t> bmp = ClipboardBitmap();
    if (bmp.empty()) {
        image::ClearImage(doc.merge);
        platform::AppMessage(kNoClipboard);
        return 0;
    }
    return LoadMergeSourceFromClipboard(doc, bmp.data(), bmp.size());
}

}  // namespace processing::qt
