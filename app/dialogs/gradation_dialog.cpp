/*
 * Lets the user choose the number of tones by typing or with arrows, while the model holds the
 * count and runs the preview. Typing goes from the box to the model and the arrows go from the
 * model to the box. The arrow path blocks the box's signal, so its update does not count as
 * typing.
 */
#include "app/dialogs/gradation_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

GradationDialog::GradationDialog(PreviewTarget target, QWidget* parent)
    : PreviewDialog(std::move(target), parent) {
    Start(&model_, model_.Open());
    setWindowTitle(QStringLiteral("階調数の変更"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("階調数"), this));
    edit_ = new QLineEdit(QString::number(model_.count), this);
    edit_->setObjectName(QStringLiteral("count"));
    edit_->setMaxLength(6);
    edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    row->addWidget(edit_);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QStringLiteral("up"));
    up->setAutoRepeat(true);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QStringLiteral("down"));
    down->setAutoRepeat(true);
    up->setFixedSize(18, 12);
    down->setFixedSize(18, 12);
    arrows->addWidget(up);
    arrows->addWidget(down);
    row->addLayout(arrows);
    row->addStretch();
    top->addLayout(row);
    top->addWidget(MakePreviewBox());
    AddOkCancel(this, top);

    // Connected after the box got its first text, so opening the dialog is not taken as typing.
    connect(edit_, &QLineEdit::textChanged, this, &GradationDialog::TextEdited);
    connect(up, &QToolButton::clicked, this, [this] { StepBy(+1); });
    connect(down, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void GradationDialog::StepBy(int delta) {
    model_.Step(delta);  // previews
    // Without the block, setText would send the same number through TextEdited and on to the model
    // again.
    QSignalBlocker block(edit_);
    edit_->setText(QString::number(model_.count));
}

// The model may answer with a replacement text. Writing it raises textChanged and enters this
// method again, which ends when the model has no replacement or the text no longer changes.
void GradationDialog::TextEdited(const QString& text) {
    if (auto rewrite = model_.TypeText(text.toStdString()))
        edit_->setText(QString::fromStdString(*rewrite));  // a new change
}

}  // namespace dialogs
