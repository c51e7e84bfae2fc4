// "色相、彩度、明度調整" (dlg::kHls): hue shift, saturation and lightness
// settings, the colour wheel, and "変換開始" to convert.
#pragma once

#include <QFrame>
#include <QLabel>

#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ColourWheel : public QFrame {
    Q_OBJECT
  public:
    explicit ColourWheel(const dialogs::HlsDialogModel& model, QWidget* parent);
    QSize sizeHint() const override { return {180, 180}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    const dialogs::HlsDialogModel& model_;
};

class HlsDialog : public PreviewDialog {
    Q_OBJECT
  public:
    explicit HlsDialog(PreviewTarget target, QWidget* parent = nullptr);
    const dialogs::HlsDialogModel& model() const { return model_; }

  private:
    dialogs::HlsDialogModel model_{*target_.doc, target_.region, target_.hooks};
    ColourWheel* wheel_ = nullptr;
};

}  // namespace dialogs
