// The folder walk shared by the folder selection dialog, the list folder
// dialog and batch conversion: a box of roots (in place of drives), a label
// with the current folder and a list of its subfolders, "[..]" leading to the
// parent. Double-clicking a folder goes into it; choosing a root goes there.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

namespace app {

class FolderWalker : public QObject {
    Q_OBJECT
  public:
    // `changeProcessFolder`: the process's current directory follows the walk.
    FolderWalker(QWidget* parent, bool changeProcessFolder);

    QComboBox* roots() const { return roots_; }
    QLabel* pathLabel() const { return path_; }
    QListWidget* folders() const { return folders_; }

    void SetFolder(const std::string& folder);
    const std::string& Folder() const { return folder_; }
    // Double-click on an entry of the folder list, as the user would.
    void Enter(const QString& item);
    // Called after every change of folder.
    std::function<void()> changed;

  private:
    void Refill();

    std::string folder_;
    std::vector<std::string> rootPaths_;
    bool changeProcessFolder_;
    QComboBox* roots_;
    QLabel* path_;
    QListWidget* folders_;
};

}  // namespace app
