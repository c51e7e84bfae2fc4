/*
 * Lets the user choose a picture's new size and keeps the controls in step with one ResizeModel. A
 * move of a trackbar, a typed pixel count or a change of the lock goes to the model first, and
 * Refresh then writes the model's state back to the controls. The updating_ flag and the signal
 * blockers keep that writing back from being taken for user input. Nothing is scaled here; the
 * choices stay in the model for the caller to read.
 */
#include "app/dialogs/resize_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

ResizeDialog::ResizeDialog(int width, int height, QWidget* parent) : QDialog(parent) {
    // The model must be initialised first, since the labels, the lock box and the method buttons
    // below are filled from it.
    model_.Init(width, height);
    setWindowTitle(QStringLiteral("画像ﾃﾞｰﾀの拡大縮小"));
    auto* top = new QVBoxLayout(this);
    auto* current = new QGroupBox(QStringLiteral("現在の画像の大きさ"), this);
    auto* cl = new QVBoxLayout(current);
    auto* currentLabel =
        new QLabel(QString::fromStdString(model_.SizeLabel(width, height)), current);
    currentLabel->setObjectName(QStringLiteral("currentSize"));
    cl->addWidget(currentLabel);
    top->addWidget(current);
    auto* after = new QGroupBox(QStringLiteral("変倍後の画像の大きさ"), this);
    auto* al = new QVBoxLayout(after);
    newSize_ = new QLabel(after);
    newSize_->setObjectName(QStringLiteral("newSize"));
    al->addWidget(newSize_);
    top->addWidget(after);

    auto* grid = new QGridLayout;
    xLabel_ = new QLabel(this);
    xLabel_->setObjectName(QStringLiteral("xLabel"));
    yLabel_ = new QLabel(this);
    yLabel_->setObjectName(QStringLiteral("yLabel"));
    xSlider_ = MakeTrackbar(
        this, 1, 500, 100, 10,
        [this](int v) {
            // Refresh sets this slider too; without the test its setValue would come back here as
            // a user's change and start another Refresh.
            if (updating_) return;
            model_.SetXPosition(v);
            Refresh(true);
        },
        nullptr);
    ySlider_ = MakeTrackbar(
        this, 1, 500, 100, 10,
        [this](int v) {
            if (updating_) return;
            model_.SetYPosition(v);
            Refresh(true);
        },
        nullptr);
    xSlider_->setObjectName(QStringLiteral("xFactor"));
    ySlider_->setObjectName(QStringLiteral("yFactor"));
    xSlider_->setMinimumWidth(250);
    xEdit_ = new QLineEdit(this);
    yEdit_ = new QLineEdit(this);
    xEdit_->setObjectName(QStringLiteral("xPixels"));
    yEdit_->setObjectName(QStringLiteral("yPixels"));
    grid->addWidget(new QLabel(QStringLiteral("横倍率"), this), 0, 0);
    grid->addWidget(xSlider_, 0, 1);
    grid->addWidget(xLabel_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("縦倍率"), this), 1, 0);
    grid->addWidget(ySlider_, 1, 1);
    grid->addWidget(yLabel_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("横ﾋﾟｸｾﾙ"), this), 2, 0);
    grid->addWidget(xEdit_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("縦ﾋﾟｸｾﾙ"), this), 3, 0);
    grid->addWidget(yEdit_, 3, 1);
    top->addLayout(grid);
    auto* lock = new QCheckBox(QStringLiteral("縦横比率固定"), this);
    lock->setObjectName(QStringLiteral("lock"));
    lock->setChecked(model_.lock);
    top->addWidget(lock);
    auto* method = new QGroupBox(QStringLiteral("変倍の方法"), this);
    auto* ml = new QVBoxLayout(method);
    auto* interpolate =
        new QRadioButton(QStringLiteral("補間（元の画素を残す　よりｼｬｰﾌﾟ）"), method);
    auto* area =
        new QRadioButton(QStringLiteral("面積平均（縮小でﾓｱﾚが出ない　よりきれい）"), method);
    interpolate->setObjectName(QStringLiteral("interpolate"));
    area->setObjectName(QStringLiteral("area"));
    interpolate->setChecked(model_.method == 0);
    area->setChecked(model_.method == 1);
    ml->addWidget(interpolate);
    ml->addWidget(area);
    top->addWidget(method);
    // The two buttons share a parent and so exclude each other: choosing the interpolation unticks
    // this one, which sends false and sets method 0. One connection covers both choices.
    connect(area, &QRadioButton::toggled, this, [this](bool on) { model_.method = on ? 1 : 0; });
    AddOkCancel(this, top);

    connect(xEdit_, &QLineEdit::textChanged, this, [this](const QString& t) { Typed(true, t); });
    connect(yEdit_, &QLineEdit::textChanged, this, [this](const QString& t) { Typed(false, t); });
    connect(lock, &QCheckBox::toggled, this, [this](bool on) {
        model_.SetLock(on);
        xEdit_->setEnabled(!on);
        yEdit_->setEnabled(!on);
        Refresh(true);
    });
    // The lock handler was connected after setChecked, so it has not run for the starting state,
    // which is applied by hand.
    xEdit_->setEnabled(!model_.lock);
    yEdit_->setEnabled(!model_.lock);
    Refresh(true);
}

// `edits` is false while the user types, so that the pixel boxes keep their text and cursor;
// sliders and labels follow in either case.
void ResizeDialog::Refresh(bool edits) {
    updating_ = true;
    xSlider_->setValue(model_.xPos);
    ySlider_->setValue(model_.yPos);
    newSize_->setText(
        QString::fromStdString(model_.SizeLabel(model_.NewWidth(), model_.NewHeight())));
    xLabel_->setText(QString::fromStdString(ResizeModel::FactorLabel(model_.xs)));
    yLabel_->setText(QString::fromStdString(ResizeModel::FactorLabel(model_.ys)));
    if (edits) {
        QSignalBlocker bx(xEdit_), by(yEdit_);
        xEdit_->setText(QString::number(model_.NewWidth()));
        yEdit_->setText(QString::number(model_.NewHeight()));
    }
    updating_ = false;
}

void ResizeDialog::Typed(bool horizontal, const QString& text) {
    if (updating_ || model_.lock) return;
    const std::string s = text.toStdString();
    std::string rewrite = horizontal ? model_.TypedWidth(s) : model_.TypedHeight(s);
    // A non-empty answer replaces the text in the same box. Its textChanged calls Typed again with
    // the new text, and that inner call carries on from there, so this one returns.
    if (!rewrite.empty()) {
        (horizontal ? xEdit_ : yEdit_)->setText(QString::fromStdString(rewrite));  // a new change
        return;
    }
    Refresh(false);
}

// Closing the window from its frame counts as a reject and also ends here, so the lock is saved
// then too.
void ResizeDialog::done(int r) {
    model_.SaveLock();
    QDialog::done(r);
}

}  // namespace dialogs
