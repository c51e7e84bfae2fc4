/*
 * Lets the user walk to a folder and hands back its path. The walker holds the position, and its
 * changed callback refills the file list beside it, so both lists describe the same folder.
 * ChooseFolder runs the dialog modally and turns any outcome other than OK into an empty string.
 */
#include "app/lists/folder_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/lists/folder_walker.h"
#include "app/main_window/ui_support.h"
#include "lists/folder_roots.h"
#include "platform/files.h"
#include "platform/message.h"

namespace app {

CFolderDialog::CFolderDialog(QWidget* parent, const QString& prompt) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ディレクトリーの選択"));
    walker_ = new FolderWalker(this, true);
    files_ = new QListWidget(this);
    files_->setSelectionMode(QAbstractItemView::NoSelection);
    prompt_ = new QLabel(prompt, this);
    auto* g = new QGridLayout(this);
    g->addWidget(prompt_, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("ドライブ"), this), 1, 0);
    g->addWidget(walker_->roots(), 1, 1);
    g->addWidget(walker_->pathLabel(), 2, 0, 1, 2);
    g->addWidget(walker_->folders(), 3, 0);
    g->addWidget(files_, 3, 1);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    g->addWidget(box, 4, 0, 1, 2);
    resize(520, 360);

    // Set before the first SetFolder, which refills and calls this at once; set afterwards, the
    // file list would stay empty until the user moved.
    walker_->changed = [this] {
        files_->clear();
        for (const auto& name : lists::ListFolderFiles(walker_->Folder())) files_->addItem(Q(name));
    };
    const std::string cwd = platform::CurrentDirectory();
    if (cwd.empty()) {
        platform::AppMessage("ｶﾚﾝﾄのﾃﾞｨﾚｸﾄﾘｰを取得出来ませんでした");
        return;
    }
    walker_->SetFolder(cwd);
    ready_ = true;
}

std::string CFolderDialog::Folder() const { return walker_->Folder(); }

QString ChooseFolder(QWidget* parent, const QString& prompt) {
    CFolderDialog d(parent, prompt);
    // When the constructor stopped early, exec is skipped, so the caller sees the same empty
    // result as for a cancel.
    if (!d.Ready() || d.exec() != QDialog::Accepted) return QString();
    return Q(d.Folder());
}

}  // namespace app
