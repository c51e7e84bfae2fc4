#include "app/dialogs/relief_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

ReliefDialog::ReliefDialog(PreviewTarget target, ToneOperations ops, QWidget* parent)
    : PreviewDialog(std::move(target), parent), ops_(std::move(ops)) {
    setWindowTitle(QStringLiteral("ﾚﾘｰﾌﾌｨﾙﾀｰの調整"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* shiftValue = new QLabel(QStringLiteral("1"), this);
    shiftValue->setObjectName(QStringLiteral("shiftLabel"));
    QSlider* shift = MakeTrackbar(
        this, 1, 5, 1, 1,
        [this, shiftValue](int v) {
            model_.shift = v;
            shiftValue->setText(QString::number(v));
        },
        nullptr);
    shift->setObjectName(QStringLiteral("shift"));
    auto* brightValue = new QLabel(QString::fromStdString(model_.FactorLabel()), this);
    brightValue->setObjectName(QStringLiteral("brightnessLabel"));
    QSlider* bright = MakeTrackbar(
        this, 1, 10, 5, 1,
        [this, brightValue](int v) {
            model_.brightnessPos = v;
            brightValue->setText(QString::fromStdString(model_.FactorLabel()));
        },
        nullptr);
    bright->setObjectName(QStringLiteral("brightness"));
    grid->addWidget(new QLabel(QStringLiteral("ずらし度"), this), 0, 0);
    grid->addWidget(shift, 0, 1);
    grid->addWidget(shiftValue, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("明るさ"), this), 1, 0);
    grid->addWidget(bright, 1, 1);
    grid->addWidget(brightValue, 1, 2);
    top->addLayout(grid);

    auto* dirBox = new QGroupBox(QStringLiteral("ずらし方向"), this);
    auto* dirGrid = new QGridLayout(dirBox);
    auto* group = new QButtonGroup(this);
    // Laid out as the compass: the centre cell stays empty.
    const char* const names[8] = {"左上", "上", "右上", "左", "右", "左下", "下", "右下"};
    const int cells[8][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(names[i]), dirBox);
        b->setObjectName(QStringLiteral("dir%1").arg(i));
        group->addButton(b, i);
        dirGrid->addWidget(b, cells[i][0], cells[i][1]);
        if (i == model_.direction) b->setChecked(true);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { model_.direction = id; });
    top->addWidget(dirBox);
    auto* run = new QPushButton(QStringLiteral("ﾌｨﾙﾀｰ実行"), this);
    run->setObjectName(QStringLiteral("run"));
    connect(run, &QPushButton::clicked, this, [this] { ApplyCurrent(); });
    top->addWidget(run);
    AddOkCancel(this, top);

    if (started()) ApplyCurrent();
}

void ReliefDialog::ApplyCurrent() {
    if (!ops_.relief) return;
    auto op = ops_.relief;
    const ReliefModel m = model_;
    session().Apply([op, m](CMirellDoc& d, int l, int t, int r, int b) {
        op(d, l, t, r, b, m.shift, m.direction, m.Factor());
    });
}

}  // namespace dialogs
