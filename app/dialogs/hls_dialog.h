// "色相、彩度、明度調整" (dlg::kHls): hue shift, saturation and lightness
// settings, the colour wheel, and "変換開始" to convert.
#pragma once

#include <QFrame>
#include <QLabel>
#include <functional>

#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ColourWheel : public QFrame {
    Q_OBJECT
  public:
    // The inner wheel turns by the hue shift `hue` gives at each paint.
    ColourWheel(std::function<double()> hue, QWidget* parent);
    QSize sizeHint() const override { return {180, 180}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::function<double()> hue_;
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
