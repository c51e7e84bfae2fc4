/*
 * Lets the user pick pictures of one folder and writes the choice out for the list window. A
 * change of folder or of format leads to RefillFiles, which rebuilds the file list and the count
 * together. OK goes through the overridden accept, which closes the dialog only once the selection
 * has been written.
 */
#include "app/lists/list_folder_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/lists/folder_walker.h"
#include "app/main_window/ui_support.h"
#include "lists/list_folder.h"

namespace app {

CListFolderDialog::CListFolderDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("画像ﾘｽﾄﾃﾞｨﾚｸﾄﾘｰの指定"));
    // With false, browsing here leaves the process's current directory alone.
    walker_ = new FolderWalker(this, false);
    format_ = new QComboBox(this);
    for (const auto& f : lists::ListFormats()) format_->addItem(Q(f.label));
    files_ = new QListWidget(this);
    files_->setSelectionMode(QAbstractItemView::MultiSelection);
    count_ = new QLabel(this);

    auto* g = new QGridLayout(this);
    auto* drive = new QHBoxLayout;
    drive->addWidget(new QLabel(QStringLiteral("ﾄﾞﾗｲﾌﾞ"), this));
    drive->addWidget(walker_->roots(), 1);
    drive->addWidget(format_, 1);
    g->addLayout(drive, 0, 0, 1, 2);
    g->addWidget(walker_->pathLabel(), 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘｰ（ﾌｫﾙﾀﾞ）"), this), 2, 0);
    g->addWidget(new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘｰ内画像ﾘｽﾄ"), this), 2, 1);
    g->addWidget(walker_->folders(), 3, 0);
    g->addWidget(files_, 3, 1);
    auto* sel = new QHBoxLayout;
    sel->addWidget(count_, 1);
    auto* all = new QPushButton(QStringLiteral("全画像選択"), this);
    auto* none = new QPushButton(QStringLiteral("全画像解除"), this);
    sel->addWidget(all);
    sel->addWidget(none);
    g->addLayout(sel, 4, 0, 1, 2);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    g->addWidget(box, 5, 0, 1, 2);
    resize(560, 420);

    connect(all, &QPushButton::clicked, files_, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, files_, &QListWidget::clearSelection);
    // Connected after the box is filled, since adding the first format already changes the index
    // from -1 to 0 and would refill too early.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { RefillFiles(); });
    walker_->changed = [this] { RefillFiles(); };
    walker_->SetFolder(lists::InitialListFolder());
}

// Clearing the list also drops the user's selection, so marks do not survive a change of folder or
// format. The box index is passed on as the format, so its items must keep the order of
// ListFormats.
void CListFolderDialog::RefillFiles() {
    files_->clear();
    const auto names = lists::ListFolderImages(walker_->Folder(), format_->currentIndex());
    for (const auto& n : names) files_->addItem(Q(n));
    count_->setText(Q(lists::ImageCountLabel(int(names.size()))));
}

void CListFolderDialog::accept() {
    std::vector<std::string> names;
    // Names are gathered in row order, whatever order they were clicked in.
    for (int k = 0; k < files_->count(); ++k)
        if (files_->item(k)->isSelected()) names.push_back(S(files_->item(k)->text()));
    // A failed write leaves the dialog open with the selection intact.
    if (!lists::WriteFolderSelection(walker_->Folder(), names)) return;
    QDialog::accept();
}

}  // namespace app
