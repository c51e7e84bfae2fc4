/*
 * Shows a contrast and a brightness slider that feed one model, which Start hands to the base
 * class. Both rows come from the same loop, with a flag choosing the names, the range and the
 * model setter.
 */
#include "app/dialogs/contrast_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

ContrastDialog::ContrastDialog(PreviewTarget target, QWidget* parent)
    : PreviewDialog(std::move(target), parent) {
    Start(&model_, model_.Open());
    setWindowTitle(QStringLiteral("ｺﾝﾄﾗｽﾄ／明るさの調整"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int row = 0; row < 2; ++row) {
        const bool contrast = row == 0;
        const char* object = contrast ? "contrast" : "brightness";
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(QString::fromLatin1(object) + QStringLiteral("Label"));
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-0000")));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Row 0 runs from -128 to 128 and row 1 from -255 to 255; both start at 0, which matches
        // the label's first text.
        const int range = contrast ? 128 : 255;
        // The flag is captured by value, because the callback runs after the loop variable has
        // gone.
        QSlider* s =
            MakeModelTrackbar(-range, range, 0, 0, [this, contrast, value](int v, bool tracking) {
                value->setText(QString::number(v));
                if (contrast)
                    model_.SetContrast(v, tracking);
                else
                    model_.SetBrightness(v, tracking);
            });
        s->setObjectName(QString::fromLatin1(object));
        s->setMinimumWidth(256);
        grid->addWidget(
            new QLabel(contrast ? QStringLiteral("ｺﾝﾄﾗｽﾄ") : QStringLiteral("明るさ"), this), row,
            0);
        grid->addWidget(s, row, 1);
        grid->addWidget(value, row, 2);
    }
    top->addLayout(grid);
    top->addWidget(MakePreviewBox());
    AddOkCancel(this, top);
}

}  // namespace dialogs
