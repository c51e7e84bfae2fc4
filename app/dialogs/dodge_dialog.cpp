/*
 * Edits the dodge settings in a model that is loaded on opening and saved only on OK. The arrow
 * buttons change the model first, then Show copies its numbers into the read-only boxes, so the
 * boxes are never a source of values. The check box and the radio buttons write straight to the
 * model, which the caller reads after the dialog closes.
 */
#include "app/dialogs/dodge_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

namespace {
// A read-only number with its up-down arrows.
QLineEdit* NumberWithArrows(QWidget* parent, QGridLayout* grid, int row, const char* name,
                            std::function<void(int)> step) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);  // the boxes only show the values
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto* up = new QToolButton(parent);
    up->setArrowType(Qt::UpArrow);
    up->setObjectName(QString::fromLatin1(name) + QStringLiteral("Up"));
    up->setAutoRepeat(true);
    auto* down = new QToolButton(parent);
    down->setArrowType(Qt::DownArrow);
    down->setObjectName(QString::fromLatin1(name) + QStringLiteral("Down"));
    down->setAutoRepeat(true);
    // Using edit as the context object ends the connections with the box, and each lambda keeps
    // its own copy of step.
    QObject::connect(up, &QToolButton::clicked, edit, [step] { step(+1); });
    QObject::connect(down, &QToolButton::clicked, edit, [step] { step(-1); });
    grid->addWidget(edit, row, 1);
    grid->addWidget(up, row, 2);
    grid->addWidget(down, row, 3);
    return edit;
}
}  // namespace

DodgeDialog::DodgeDialog(QWidget* parent) : QDialog(parent), model_(DodgeModel::Load()) {
    setWindowTitle(QStringLiteral("覆い焼きの設定"));
    auto* top = new QVBoxLayout(this);
    auto* gradual = new QCheckBox(QStringLiteral("なだらかな濃度変化を行う"), this);
    gradual->setObjectName(QStringLiteral("gradual"));
    gradual->setChecked(model_.gradual);
    top->addWidget(gradual);
    auto* grid = new QGridLayout;
    auto* stepLabel = new QLabel(QStringLiteral("なだらかに濃度を変化させる時の変化量"), this);
    grid->addWidget(stepLabel, 0, 0);
    step_ = NumberWithArrows(this, grid, 0, "step", [this](int d) {
        model_.StepStep(d);
        Show();
    });
    grid->addWidget(new QLabel(QStringLiteral("選択領域の内と外の濃度変化量"), this), 1, 0);
    density_ = NumberWithArrows(this, grid, 1, "density", [this](int d) {
        model_.StepDensity(d);
        Show();
    });
    top->addLayout(grid);
    auto* dark = new QRadioButton(QStringLiteral("指定領域より暗くする"), this);
    auto* light = new QRadioButton(QStringLiteral("指定領域より明るくする"), this);
    dark->setObjectName(QStringLiteral("darken"));
    light->setObjectName(QStringLiteral("lighten"));
    (model_.lighten ? light : dark)->setChecked(true);
    // The ids carry the meaning: 0 is darker and 1 is lighter, which is what the click handler
    // tests.
    auto* group = new QButtonGroup(this);
    group->addButton(dark, 0);
    group->addButton(light, 1);
    // idClicked fires for clicks, not for setChecked, so the starting choice set above does not
    // come back through it.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { model_.lighten = id == 1; });
    top->addWidget(dark);
    top->addWidget(light);
    AddOkCancel(this, top);

    // The step is only meaningful while the change is gradual.
    auto enableStep = [this, stepLabel, grid](bool on) {
        model_.gradual = on;
        stepLabel->setEnabled(on);
        // Columns 1 to 3 of row 0 hold the number box and its two arrows; the density row stays
        // enabled.
        for (int c = 1; c <= 3; ++c)
            if (QLayoutItem* it = grid->itemAtPosition(0, c)) it->widget()->setEnabled(on);
    };
    connect(gradual, &QCheckBox::toggled, this, enableStep);
    // toggled reports changes only, so the starting state is applied once by hand; with gradual
    // off, the row opens greyed out.
    enableStep(model_.gradual);
    Show();
}

void DodgeDialog::Show() {
    step_->setText(QString::number(model_.step));
    density_->setText(QString::number(model_.density));
}

void DodgeDialog::accept() {
    // Saved before the base class closes the dialog; cancel goes to reject(), which leaves the
    // stored settings alone.
    model_.Save();
    QDialog::accept();
}

}  // namespace dialogs
