#include "app/dialogs/contrast_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

ContrastDialog::ContrastDialog(PreviewTarget target, ToneOperations ops, QWidget* parent)
    : PreviewDialog(std::move(target), parent), ops_(std::move(ops)) {
    setWindowTitle(QStringLiteral("ｺﾝﾄﾗｽﾄ／明るさの調整"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    struct Row {
        const char* name;
        const char* object;
        int min, max;
        int* value;
    } rows[] = {{"ｺﾝﾄﾗｽﾄ", "contrast", -128, 128, &model_.contrast},
                {"明るさ", "brightness", -255, 255, &model_.brightness}};
    int r = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.name), this);
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(QString::fromLatin1(row.object) + QStringLiteral("Label"));
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-0000")));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        int* v = row.value;
        QSlider* s = MakeTrackbar(
            this, row.min, row.max, 0, 0,
            [v, value](int x) {
                *v = x;
                value->setText(QString::fromStdString(SignedLabel(x)));
            },
            [this] { Changed(); });
        s->setObjectName(QString::fromLatin1(row.object));
        s->setMinimumWidth(256);
        grid->addWidget(label, r, 0);
        grid->addWidget(s, r, 1);
        grid->addWidget(value, r, 2);
        ++r;
    }
    top->addLayout(grid);
    top->addWidget(MakePreviewBox());
    AddOkCancel(this, top);
}

void ContrastDialog::ApplyCurrent() {
    if (!ops_.contrast) return;
    auto op = ops_.contrast;
    const ContrastModel m = model_;
    session().Apply([op, m](CMirellDoc& d, int l, int t, int r, int b) {
        op(d, l, t, r, b, m.contrast, m.brightness);
    });
}

}  // namespace dialogs
