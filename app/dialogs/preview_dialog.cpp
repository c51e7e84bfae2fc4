#include "app/dialogs/preview_dialog.h"

namespace dialogs {

PreviewDialog::PreviewDialog(PreviewTarget target, QWidget* parent)
    : QDialog(parent), session_(std::move(target)) {
    started_ = session_.Begin();
}

QCheckBox* PreviewDialog::MakePreviewBox() {
    previewBox_ = new QCheckBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), this);
    previewBox_->setObjectName(QStringLiteral("preview"));
    previewBox_->setChecked(true);
    connect(previewBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) ApplyCurrent();
    });
    return previewBox_;
}

void PreviewDialog::Changed() {
    if (PreviewOn()) ApplyCurrent();
}

void PreviewDialog::accept() {
    if (previewBox_ && !PreviewOn() && OkApplies()) ApplyCurrent();
    QDialog::accept();
}

void PreviewDialog::reject() {
    session_.Cancel();
    QDialog::reject();
}

}  // namespace dialogs
