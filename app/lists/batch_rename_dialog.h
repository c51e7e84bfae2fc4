// Batch rename dialog ("ﾌｧｲﾙ名の一括変更") on CFLIST.INF: the listed paths
// (display only), the base name, the digits changed with the arrows only,
// the preview of the first and last new name, and "ﾘﾈｰﾑ開始".
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "lists/batch_rename.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace app {

class CBatchRenameDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CBatchRenameDialog(QWidget* parent);
    // False (after the list's message) when CFLIST.INF was refused.
    bool Ready() const { return ready_; }
    int Digits() const { return digits_; }
    QString Preview() const;
    QLineEdit* BaseBox() const { return base_; }
    QToolButton* Up() const { return up_; }
    QToolButton* Down() const { return down_; }
    QPushButton* StartButton() const { return start_; }
    QListWidget* List() const { return list_; }
    // The outcome of the last "ﾘﾈｰﾑ開始".
    const lists::RenameOutcome& Outcome() const { return outcome_; }

  private:
    void Refresh();
    void Start();

    std::vector<std::string> entries_;
    int digits_ = 3;
    bool ready_ = false;
    lists::RenameOutcome outcome_;
    QListWidget* list_ = nullptr;
    QLineEdit* base_ = nullptr;
    QLineEdit* digitsBox_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QLabel* preview_ = nullptr;
    QPushButton* start_ = nullptr;
};

// The list window's runner: true when every listed file was renamed. When
// some kept their names, one message names them (and says that the others
// were renamed). Afterwards CFLIST.INF names every file as it is now.
bool RunBatchRename(QWidget* parent);

}  // namespace app
