/*
 * Builds shared dialog controls and converts the program's font and picture records to or from Qt
 * types. The picture functions lock the record's pixels for the length of the call and find bytes
 * through PixelOffset, which keeps the row layout out of the loops. Both treat an empty record or
 * a failed lock as no picture.
 */
#include "app/dialogs/dialog_common.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPushButton>

#include "app/dialogs/model/text_settings.h"
#include "processing/qt/text_render.h"

namespace dialogs {

QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("ok"));
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    return box;
}

QSlider* MakeTrackbar(QWidget* parent, int min, int max, int value, int tickInterval,
                      std::function<void(int)> changed, std::function<void()> preview) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setValue(value);
    // A tenth of the range, but at least 1: -255 to 255 gives 51, while 0 to 5 would give 0 and
    // make page steps do nothing.
    s->setPageStep(std::max(1, (max - min) / 10));
    if (tickInterval > 0) {
        s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(tickInterval);
    }
    // Connected after setValue, so the starting value triggers neither callback. During a drag
    // only changed runs; keys, wheel and program changes run both.
    QObject::connect(s, &QSlider::valueChanged, s, [s, changed, preview](int v) {
        if (changed) changed(v);
        if (!s->isSliderDown() && preview) preview();
    });
    QObject::connect(s, &QSlider::sliderReleased, s, [preview] {
        if (preview) preview();
    });
    return s;
}

image::LOGFONTA LogFontFromFont(const QFont& f, const image::LOGFONTA& base) {
    image::LOGFONTA lf = base;
    image::SetFaceName(lf, f.family().toStdString());
    int px = f.pixelSize();
    // pixelSize() is -1 for a font set in points, so the size is converted at 96 dpi: 9 pt gives
    // 12 pixels.
    if (px <= 0) px = int(f.pointSizeF() * 96 / 72 + 0.5);
    // Negative means character height rather than cell height, and the minimum of 1 avoids 0,
    // which would ask for a default size.
    lf.lfHeight = -std::max(px, 1);
    lf.lfWeight = int(f.weight());
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfUnderline = f.underline() ? 1 : 0;
    lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    return lf;
}

}  // namespace dialogs

namespace dialogs {

QImage RecordToImage(const image::ImageRecord& rec) {
    if (rec.Empty() || rec.width <= 0 || rec.height <= 0) return QImage();
    platform::MemLockGuard<std::uint8_t> px(rec.pixels);
    if (!px) return QImage();
    QImage img(rec.width, rec.height, QImage::Format_RGB888);
    for (int y = 0; y < rec.height; ++y) {
        const std::uint8_t* src = px.get() + image::PixelOffset(rec, 0, y);
        std::uint8_t* dst = img.scanLine(y);
        for (int x = 0; x < rec.width; ++x) {
            // The record stores blue first and RGB888 wants red first, so the outer bytes change
            // places.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return img;
}

ColorRef RecordPixel(const image::ImageRecord& rec, int x, int y) {
    if (rec.Empty() || x < 0 || y < 0 || x >= rec.width || y >= rec.height) return 0;
    platform::MemLockGuard<std::uint8_t> px(rec.pixels);
    if (!px) return 0;
    const std::uint8_t* p = px.get() + image::PixelOffset(rec, x, y);
    return MakeRgb(p[2], p[1], p[0]);
}

}  // namespace dialogs
