/*
 * Builds three sliders, one per colour channel, over a model that does the picture work. Start
 * hands the model to the base class; after that, each slider movement writes its number to the
 * label beside it and passes the value on to the model. The index 0, 1, 2 means red, green, blue
 * in both name arrays, the grid row and the SetOffset call.
 */
#include "app/dialogs/colour_table_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

ColourTableDialog::ColourTableDialog(PreviewTarget target, QWidget* parent)
    : PreviewDialog(std::move(target), parent) {
    Start(&model_, model_.Open());
    setWindowTitle(QStringLiteral("色調ﾃｰﾌﾞﾙの調整"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* const names[3] = {"RED", "GREEN", "BLUE"};
    const char* const objects[3] = {"red", "green", "blue"};
    for (int ch = 0; ch < 3; ++ch) {
        auto* value = new QLabel(QStringLiteral("0"), this);
        value->setObjectName(QString::fromLatin1(objects[ch]) + QStringLiteral("Label"));
        // Reserves five characters, so the column keeps its width between 0 and -255.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-0000")));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QSlider* s = MakeModelTrackbar(-255, 255, 0, 0, [this, ch, value](int v, bool tracking) {
            value->setText(QString::number(v));  // the label follows at once
            model_.SetOffset(ch, v, tracking);
        });
        s->setObjectName(QString::fromLatin1(objects[ch]));
        s->setMinimumWidth(256);
        grid->addWidget(new QLabel(QString::fromLatin1(names[ch]), this), ch, 0);
        grid->addWidget(s, ch, 1);
        grid->addWidget(value, ch, 2);
    }
    top->addLayout(grid);
    top->addWidget(MakePreviewBox());
    AddOkCancel(this, top);
}

}  // namespace dialogs
