/*
 * Lets the user pick a noise strength with a slider and mirrors it in a label. The starting value
 * is clamped to 1…20, so the field, slider and label agree from the start.
 */
#include "app/dialogs/noise_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

NoiseDialog::NoiseDialog(int strength, QWidget* parent)
    : QDialog(parent), strength_(std::clamp(strength, 1, 20)) {
    setWindowTitle(QStringLiteral("ノイズの強度設定"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("画像に加えるノイズの強さを設定してください"), this));
    auto* row = new QHBoxLayout;
    auto* value = new QLabel(QString::number(strength_), this);
    value->setObjectName(QStringLiteral("strengthLabel"));
    // Room for three digits keeps the row from shifting when the value goes from 9 to 10.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    QSlider* s = MakeTrackbar(
        this, 1, 20, strength_, 1,
        [this, value](int v) {
            // Stored on each move and not put back on Cancel, so the caller should use strength()
            // only after the dialog was accepted.
            strength_ = v;
            value->setText(QString::number(v));
        },
        nullptr);
    s->setObjectName(QStringLiteral("strength"));
    row->addWidget(s);
    row->addWidget(value);
    top->addLayout(row);
    AddOkCancel(this, top);
}

}  // namespace dialogs
