/*
 * Gives the files of the conversion list new names made from one base name and a number. The
 * constructor reads the list and the saved digit count, and Refresh renews the preview after each
 * change of the base name or the digits. Start reads the list again, renames, writes the current
 * names back and closes the dialog, accepted only if every file was renamed.
 */
#include "app/lists/batch_rename_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "app/main_window/ui_support.h"
#include "lists/list_files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/workdir.h"

namespace app {

CBatchRenameDialog::CBatchRenameDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ﾌｧｲﾙ名の一括変更"));
    auto* g = new QGridLayout(this);
    list_ = new QListWidget(this);
    list_->setEnabled(false);  // display only
    g->addWidget(list_, 0, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("変更するﾌｧｲﾙ名の代表名"), this), 1, 0);
    base_ = new QLineEdit(this);
    base_->setMaxLength(int(lists::kRenameBaseMax));
    g->addWidget(base_, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("連番の桁数指定"), this), 2, 0);
    auto* digitsRow = new QHBoxLayout;
    digitsBox_ = new QLineEdit(this);
    digitsBox_->setMaximumWidth(60);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    digitsRow->addWidget(digitsBox_);
    digitsRow->addWidget(up_);
    digitsRow->addWidget(down_);
    digitsRow->addStretch();
    g->addLayout(digitsRow, 2, 1, 1, 2);
    preview_ = new QLabel(this);
    g->addWidget(preview_, 3, 0, 1, 3);
    start_ = new QPushButton(QStringLiteral("ﾘﾈｰﾑ開始"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel);
    g->addLayout(buttons, 4, 0, 1, 3);
    resize(520, 400);

    connect(base_, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(up_, &QToolButton::clicked, this, [this] {
        // The step is given the number of files along with the direction, as are the starting
        // digits and the preview.
        digits_ = lists::StepRenameDigits(digits_, +1, int(entries_.size()));
        Refresh();
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        digits_ = lists::StepRenameDigits(digits_, -1, int(entries_.size()));
        Refresh();
    });
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A refused list leaves ready_ false, and RunBatchRename then returns without showing the
    // dialog.
    if (!lists::ReadConversionList(entries_)) return;
    for (const auto& e : entries_) list_->addItem(Q(e));
    digits_ = lists::InitialRenameDigits(platform::ReadSetting(platform::setting::kRenameDigits),
                                         int(entries_.size()));
    Refresh();
    base_->setFocus();
    ready_ = true;
}

QString CBatchRenameDialog::Preview() const { return preview_->text(); }

// Nothing here writes to base_, so its textChanged can call this without a loop.
void CBatchRenameDialog::Refresh() {
    // Typed digits are not read back; the box only shows the arrows' value.
    digitsBox_->setText(QString::number(digits_));
    preview_->setText(Q(lists::RenamePreview(S(base_->text()), digits_, int(entries_.size()))));
}

void CBatchRenameDialog::Start() {
    const std::string base = S(base_->text());
    // A slash would turn the base name into a path. The dialog stays open so that the name can be
    // corrected.
    if (base.find('/') != std::string::npos) {
        platform::AppMessage("代表名に「/」は使えません", platform::MsgIcon::Warning);
        return;
    }
    std::vector<std::string> entries;
    if (!lists::ReadConversionList(entries)) return;
    outcome_ = lists::RenameList(entries, base, digits_);
    // The digits are remembered even when some files keep their names.
    platform::WriteSetting(platform::setting::kRenameDigits, digits_);
    // The hand-over file now names the files as they are, so the list that
    // wrote it can follow them.
    lists::WriteCountedList(platform::WorkFile(lists::kCFListName),
                            lists::NamesAfterRename(entries, outcome_));
    // The list was written before this test, so it is up to date after a partial rename as well.
    if (outcome_.AllRenamed()) {
        accept();
        return;
    }
    // After an earlier run was finished or undone its message was the word.
    std::string text = lists::RenameFailureMessage(outcome_);
    // When only some files were renamed, the text about the others follows the failure message
    // after a blank line.
    if (!outcome_.renamed.empty()) text += std::string("\n\n") + lists::kRenamedOthersText;
    if (!text.empty()) platform::AppMessage(text, platform::MsgIcon::Warning);
    // The dialog closes here too, and RunBatchRename returns false. False therefore does not mean
    // that no file changed: if 7 of 10 were renamed, those 7 have their new names.
    reject();
}

bool RunBatchRename(QWidget* parent) {
    CBatchRenameDialog d(parent);
    if (!d.Ready()) return false;
    return d.exec() == QDialog::Accepted;
}

}  // namespace app
