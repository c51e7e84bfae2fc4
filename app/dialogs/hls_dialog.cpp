/*
 * Draws two colour wheels and offers hue, saturation and lightness sliders whose values are
 * gathered in the model. The conversion waits for its button, which calls Convert on that model.
 * The inner wheel reads the hue from the model at each paint, so the hue slider has to update the
 * model first and then ask for a repaint.
 */
#include "app/dialogs/hls_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/dialogs/dialog_common.h"
#include "processing/pixels.h"
#include "processing/tone.h"

namespace dialogs {

namespace {

using processing::kPi;

QColor HueQColor(double h) {
    int r = 0, g = 0, b = 0;
    processing::HueColour(h, r, g, b);
    return QColor(r, g, b);
}
}  // namespace

ColourWheel::ColourWheel(std::function<double()> hue, QWidget* parent)
    : QFrame(parent), hue_(std::move(hue)) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFixedSize(180, 180);  // a round wheel
    setObjectName(QStringLiteral("wheel"));
}

void ColourWheel::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double cx = width() / 2.0, cy = height() / 2.0;
    const double rx = width() / 2.0, ry = height() / 2.0;
    // Turns an angle in degrees into a point around the centre. Angle 0 points straight down,
    // because y grows downwards on screen, and 90 points right: with radii of 90 these are (90,
    // 180) and (180, 90).
    auto at = [&](double a, double fx, double fy) {
        double r = a * kPi / 180;
        return QPointF(cx + std::sin(r) * fx, cy + std::cos(r) * fy);
    };
    // Paints one spoke per degree, then the rim and ticks. The spoke at angle a has hue a + shift,
    // so hue h lies at h - shift, where the ticks are put: with a shift of 30, the tick for hue 60
    // sits at angle 30.
    auto wheel = [&](double fx, double fy, double shift, double tickFrom) {
        for (int a = 0; a <= 360; ++a) {
            // Wraps the sum: 350 + 30 gives 380, then 20. One subtraction is enough while the
            // shift is at most 360.
            double h = a + shift;
            if (h > 360) h -= 360;
            // At radius 90 the outer ends of neighbouring spokes are about 1.6 pixels apart, so a
            // width of 2 leaves no gaps.
            p.setPen(QPen(HueQColor(h), 2));
            p.drawLine(QPointF(cx, cy), at(a, fx, fy));
        }
        p.setPen(QPen(Qt::black, 1));
        QPolygonF rim;
        for (int a = 1; a <= 360; ++a) rim << at(a - shift, fx, fy);
        p.drawPolyline(rim);
        for (int a = 0; a <= 360; a += 60)
            p.drawLine(at(a - shift, fx * tickFrom, fy * tickFrom), at(a - shift, fx, fy));
    };
    // The fixed outer wheel comes first, since its spokes start at the centre and would cover the
    // inner one. Its ticks span 81 to 90 pixels, the inner ones 36 to 45.
    wheel(rx, ry, 0, 0.9);
    wheel(rx / 2, ry / 2, hue_ ? hue_() : 0.0, 0.8);
}

HlsDialog::HlsDialog(PreviewTarget target, QWidget* parent)
    : PreviewDialog(std::move(target), parent) {
    Start(&model_, model_.Open());
    setWindowTitle(QStringLiteral("色相、彩度、明度調整"));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    wheel_ = new ColourWheel([this] { return model_.hue; }, this);
    body->addWidget(wheel_, 0, Qt::AlignTop);
    auto* controls = new QVBoxLayout;

    auto* hueBox = new QGroupBox(QStringLiteral("色相"), this);
    auto* hueLayout = new QVBoxLayout(hueBox);
    auto* hueRow = new QHBoxLayout;
    auto* hueValue = new QLabel(QString::fromStdString(model_.HueLabel()), hueBox);
    hueValue->setObjectName(QStringLiteral("hueLabel"));
    hueRow->addWidget(new QLabel(QStringLiteral("色相のずらし量"), hueBox));
    hueRow->addWidget(hueValue);
    hueRow->addWidget(new QLabel(QStringLiteral("度"), hueBox));
    hueRow->addStretch();
    // Moving a trackbar never changes the picture: only "変換開始" does.
    QSlider* hue = MakeModelTrackbar(0, 3600, 0, 100, [this, hueValue](int v, bool) {
        model_.SetHuePosition(v);
        hueValue->setText(QString::fromStdString(model_.HueLabel()));
        wheel_->update();
    });
    hue->setObjectName(QStringLiteral("hue"));
    hueLayout->addLayout(hueRow);
    hueLayout->addWidget(hue);
    controls->addWidget(hueBox);

    struct Row {
        const char* title;
        const char* object;
        bool saturation;
    } rows[] = {{"彩度", "saturation", true}, {"明度", "lightness", false}};
    for (const Row& row : rows) {
        auto* box = new QGroupBox(QString::fromUtf8(row.title), this);
        auto* l = new QHBoxLayout(box);
        auto* value = new QLabel(QStringLiteral("0.000"), box);
        value->setObjectName(QString::fromLatin1(row.object) + QStringLiteral("Label"));
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000")));
        // Copied out, because rows is local to the constructor while the callback runs later.
        const bool sat = row.saturation;
        // Starts in the middle of 0 to 1000, paired with the label's starting 0.000.
        QSlider* s = MakeModelTrackbar(0, 1000, 500, 100, [this, value, sat](int v, bool) {
            if (sat) {
                model_.SetSaturationPosition(v);
                value->setText(QString::fromStdString(model_.SaturationLabel()));
            } else {
                model_.SetLightnessPosition(v);
                value->setText(QString::fromStdString(model_.LightnessLabel()));
            }
        });
        s->setObjectName(QString::fromLatin1(row.object));
        s->setMinimumWidth(220);
        l->addWidget(s);
        l->addWidget(value);
        controls->addWidget(box);
    }
    auto* convert = new QPushButton(QStringLiteral("変換開始"), this);
    convert->setObjectName(QStringLiteral("convert"));
    connect(convert, &QPushButton::clicked, this, [this] { model_.Convert(); });
    controls->addWidget(convert);
    body->addLayout(controls);
    top->addLayout(body);
    AddOkCancel(this, top);
}

}  // namespace dialogs
