/*
 * Keeps one current folder and makes three widgets follow it. A chosen root, an activated
 * subfolder and a direct SetFolder call all end in Refill, which updates the widgets and then
 * calls the owner's changed callback.
 */
#include "app/lists/folder_walker.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include "app/main_window/ui_support.h"
#include "lists/folder_roots.h"
#include "lists/list_folder.h"
#include "platform/files.h"

namespace app {

FolderWalker::FolderWalker(QWidget* parent, bool changeProcessFolder)
    : QObject(parent), changeProcessFolder_(changeProcessFolder) {
    roots_ = new QComboBox(parent);
    path_ = new QLabel(parent);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folders_ = new QListWidget(parent);
    rootPaths_ = lists::FileSystemRoots();
    for (const auto& r : rootPaths_) roots_->addItem(Q(r));
    // The activated signal comes from the user's choice alone, not from the setCurrentIndex in
    // Refill.
    connect(roots_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < int(rootPaths_.size())) SetFolder(rootPaths_[std::size_t(i)]);
    });
    connect(folders_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Enter(item->text()); });
}

void FolderWalker::SetFolder(const std::string& folder) {
    // An empty path becomes "/", so the walk has a place to start from.
    folder_ = platform::StripTrailingSep(folder.empty() ? std::string("/") : folder);
    Refill();
}

void FolderWalker::Enter(const QString& item) {
    SetFolder(lists::EnterSubfolder(folder_, S(item)));
}

void FolderWalker::Refill() {
    if (changeProcessFolder_) platform::SetCurrentDirectory(folder_);
    {
        const QSignalBlocker block(roots_);
        roots_->setCurrentIndex(lists::RootIndexOf(rootPaths_, folder_));
    }
    path_->setText(Q(folder_));
    folders_->clear();
    // A folder that cannot be read shows only "[..]", the way out.
    for (const auto& name : lists::ListSubfolders(folder_)) folders_->addItem(Q(name));
    // Called last, so the owner already finds the new folder, label and subfolder list in place.
    if (changed) changed();
}

}  // namespace app
