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
    explicit ColourWheel(const processing::HlsDialogModel& model, QWidget* parent);
    QSize sizeHint() const override { return {180, 180}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    const processing::HlsDialogModel& model_;
};

class HlsDialog : public PreviewDialog {
    Q_OBJECT
  public:
    explicit HlsDialog(PreviewTarget target, QWidget* parent = nullptr);
    const processing::HlsDialogModel& model() const { return model_; }

  private:
    processing::HlsDialogModel model_{*target_.doc, target_.region, target_.hooks};
    ColourWheel* wheel_ = nullptr;
};

}  // namespace dialogs
