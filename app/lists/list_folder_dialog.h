// List folder dialog 137 ("画像ﾘｽﾄﾃﾞｨﾚｸﾄﾘｰの指定"): the user walks to a
// folder, picks a format and chooses pictures of that folder; OK writes
// them to FLIST.INF for the list window.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;

namespace app {

class FolderWalker;

class CListFolderDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CListFolderDialog(QWidget* parent);

    FolderWalker* Walker() const { return walker_; }
    QComboBox* FormatBox() const { return format_; }
    QListWidget* Files() const { return files_; }
    QLabel* CountLabel() const { return count_; }

    void accept() override;  // OK: ImageDir and FLIST.INF

  private:
    void RefillFiles();

    FolderWalker* walker_ = nullptr;
    QComboBox* format_ = nullptr;
    QListWidget* files_ = nullptr;
    QLabel* count_ = nullptr;
};

}  // namespace app
