// Batch conversion dialog ("画像のﾌｫｰﾏｯﾄ一括変換指定") on CFLIST.INF: the
// target folder walked from the roots, the target format with its JPEG
// quality or GIF interlace choice, and which listed pictures to convert.
// OK converts them one by one under the progress window.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "lists/batch_convert.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSlider;

namespace app {

class FolderWalker;

class CBatchConvertDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CBatchConvertDialog(QWidget* parent);
    bool Ready() const { return ready_; }

    FolderWalker* Walker() const { return walker_; }
    QComboBox* FormatBox() const { return format_; }
    QSlider* Quality() const { return quality_; }
    QLabel* QualityLabel() const { return qualityLabel_; }
    QCheckBox* Interlace() const { return interlace_; }
    QListWidget* List() const { return list_; }
    QLabel* StatusLabel() const { return status_; }
    const lists::BatchSummary& Summary() const { return summary_; }

    void accept() override;  // OK: the conversion

  private:
    void FormatChanged(int index);

    std::vector<std::string> entries_;
    bool ready_ = false;
    lists::BatchSummary summary_;
    FolderWalker* walker_ = nullptr;
    QComboBox* format_ = nullptr;
    QSlider* quality_ = nullptr;
    QLabel* qualityLabel_ = nullptr;
    QCheckBox* interlace_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* status_ = nullptr;
};

bool RunBatchConvert(QWidget* parent);

}  // namespace app
