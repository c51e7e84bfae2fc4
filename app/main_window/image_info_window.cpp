#include "app/main_window/image_info_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "app/logic/image_info.h"

namespace app {

void RunImageInfo(QWidget* parent, const CMirellDoc& doc) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("imageInfo"));
    d.setWindowTitle(QString::fromUtf8(kImageInfoCaption));
    auto* grid = new QGridLayout(&d);
    const auto rows = ImageInfoRows(doc);
    int r = 0;
    for (const auto& [label, value] : rows) {
        grid->addWidget(new QLabel(QString::fromStdString(label), &d), r, 0, Qt::AlignTop);
        const QString text = QString::fromStdString(value);
        auto* v = new QLabel(text, &d);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Each value on one line where the screen allows; only a long path
        // wraps, so the window never grows wider than half the screen.
        v->setWordWrap(true);
        v->setMinimumWidth(std::min(v->fontMetrics().horizontalAdvance(text) + 8, 480));
        grid->addWidget(v, r++, 1);
    }
    // Name and size alone: the file carries nothing more to tell.
    if (rows.size() <= 2)
        grid->addWidget(new QLabel(QString::fromUtf8(kNoMetadataText), &d), r++, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(&d);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    grid->addWidget(buttons, r, 0, 1, 2);
    d.exec();
}

}  // namespace app
