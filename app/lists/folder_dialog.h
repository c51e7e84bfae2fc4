// Folder selection dialog dlg::kDirectory ("ディレクトリーの選択"): the user walks roots
// and folders to a destination; one list shows the current folder's
// subfolders, the other its files, so that the user sees what the
// destination already holds. The walk leaves the process's current directory
// at the last folder shown, where the next use starts.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QListWidget;

namespace app {

class FolderWalker;

class CFolderDialog : public QDialog {
    Q_OBJECT
  public:
    CFolderDialog(QWidget* parent, const QString& prompt);
    // False (with its message) when the current directory cannot be read.
    bool Ready() const { return ready_; }
    std::string Folder() const;
    FolderWalker* Walker() const { return walker_; }
    QListWidget* Files() const { return files_; }
    QLabel* Prompt() const { return prompt_; }

  private:
    FolderWalker* walker_ = nullptr;
    QListWidget* files_ = nullptr;
    QLabel* prompt_ = nullptr;
    bool ready_ = false;
};

// Runs the dialog; the chosen folder, or empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& prompt);

}  // namespace app
