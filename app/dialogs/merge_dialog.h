// The merge dialog "画像合成の指定": combination rule, key colour picked from
// the fitted preview of the source, saved to [IMAGE] on OK.
#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "app/dialogs/model/merge_model.h"
#include "image/image_record.h"

namespace dialogs {

class MergeDialog;

class MergePreview : public QWidget {
    Q_OBJECT
  public:
    MergePreview(MergeDialog* owner, QWidget* parent);
    QSize sizeHint() const override { return {220, 180}; }
    PreviewFit Fit() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

  private:
    MergeDialog* owner_;
};

class MergeDialog : public QDialog {
    Q_OBJECT
  public:
    MergeDialog(const image::ImageRecord& source, QWidget* parent = nullptr);
    const MergeModel& model() const { return model_; }
    const QImage& sourceImage() const { return source_; }
    // A click at a preview point (frame pixels).
    void PickAt(int fx, int fy);
    void accept() override;

  private:
    void ShowKey();
    const image::ImageRecord& record_;
    QImage source_;
    MergeModel model_;
    QLabel* red_ = nullptr;
    QLabel* green_ = nullptr;
    QLabel* blue_ = nullptr;
    QLabel* sample_ = nullptr;
};

}  // namespace dialogs
