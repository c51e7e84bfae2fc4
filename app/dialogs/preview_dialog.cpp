/*
 * Connects a tone dialog's window to its model: control signals become model calls, and closing
 * the window becomes Ok or Cancel. The derived class owns the model and must pass it to Start;
 * until then the handlers here skip it.
 */
#include "app/dialogs/preview_dialog.h"

namespace dialogs {

PreviewDialog::PreviewDialog(PreviewTarget target, QWidget* parent)
    : QDialog(parent), target_(std::move(target)) {}

void PreviewDialog::Start(dialogs::ToneDialogModel* model, bool opened) {
    model_ = model;
    started_ = opened;
}

QCheckBox* PreviewDialog::MakePreviewBox() {
    auto* box = new QCheckBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), this);
    box->setObjectName(QStringLiteral("preview"));
    // Ticked before the signal is connected, so building the box does not run a preview.
    box->setChecked(true);
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
        if (model_) model_->SetPreview(on);
    });
    return box;
}

QSlider* PreviewDialog::MakeModelTrackbar(int min, int max, int value, int tickInterval,
                                          std::function<void(int, bool)> set) {
    auto* s = new QSlider(Qt::Horizontal, this);
    // The range comes first because QSlider clamps a value to its current range.
    s->setRange(min, max);
    s->setValue(value);
    // A short range would give a zero page step: (5 - 1) / 10 is 0, raised to 1.
    s->setPageStep(std::max(1, (max - min) / 10));
    if (tickInterval > 0) {
        s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(tickInterval);
    }
    connect(s, &QSlider::valueChanged, this, [s, set](int v) { set(v, s->isSliderDown()); });
    // Letting go of the thumb does not change the value, so without this signal a dragged change
    // would stay unpreviewed.
    connect(s, &QSlider::sliderReleased, this, [s, set] { set(s->value(), false); });
    return s;
}

void PreviewDialog::accept() {
    if (model_ && started_) model_->Ok(undo_);
    QDialog::accept();
}

void PreviewDialog::reject() {
    // Without a successful start there is no backup to restore from.
    if (model_ && started_) model_->Cancel();
    QDialog::reject();
}

}  // namespace dialogs
