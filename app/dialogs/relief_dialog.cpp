/*
 * Builds the relief dialog around a model that has already filtered the picture once when the
 * controls appear. Moving a slider or choosing a direction just stores a value in the model; the
 * run button applies all three together. OK keeps the result of the last run, so settings changed
 * after it have no effect on the picture. If the opening run fails, the window is still built, and
 * the caller must check started() before showing it.
 */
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

ReliefDialog::ReliefDialog(PreviewTarget target, QWidget* parent)
    : PreviewDialog(std::move(target), parent) {
    // Opening runs relief with the defaults at once.
    Start(&model_, model_.OpenAndRun());
    setWindowTitle(QStringLiteral("ﾚﾘｰﾌﾌｨﾙﾀｰの調整"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* shiftValue = new QLabel(QStringLiteral("1"), this);
    shiftValue->setObjectName(QStringLiteral("shiftLabel"));
    // The start position repeats the shift of 1 set by OpenAndRun, as the 5 below repeats its
    // brightness; change them together. The tracking flag is unused because no preview follows the
    // slider.
    QSlider* shift = MakeModelTrackbar(1, 5, 1, 1, [this, shiftValue](int v, bool) {
        model_.shift = v;
        shiftValue->setText(QString::number(v));
    });
    shift->setObjectName(QStringLiteral("shift"));
    // The label shows the factor and not the slider position: brightness 5 reads 0.5.
    auto* brightValue = new QLabel(QString::fromStdString(model_.FactorLabel()), this);
    brightValue->setObjectName(QStringLiteral("brightnessLabel"));
    QSlider* bright = MakeModelTrackbar(1, 10, 5, 1, [this, brightValue](int v, bool) {
        model_.brightness = v;
        brightValue->setText(QString::fromStdString(model_.FactorLabel()));
    });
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
    // Row and column for the name at the same index. That index is also the button id and the
    // direction handed to Relief, so reordering the names would change what a button does.
    const int cells[8][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(names[i]), dirBox);
        b->setObjectName(QStringLiteral("dir%1").arg(i));
        group->addButton(b, i);
        dirGrid->addWidget(b, cells[i][0], cells[i][1]);
        // The model starts with direction 1, so "上" is ticked.
        if (i == model_.direction) b->setChecked(true);
    }
    // idClicked comes from user clicks and not from setChecked, so the model changes only when the
    // user picks a direction.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { model_.direction = id; });
    top->addWidget(dirBox);
    auto* run = new QPushButton(QStringLiteral("ﾌｨﾙﾀｰ実行"), this);
    run->setObjectName(QStringLiteral("run"));
    connect(run, &QPushButton::clicked, this, [this] { model_.Execute(); });
    top->addWidget(run);
    AddOkCancel(this, top);
}

}  // namespace dialogs
