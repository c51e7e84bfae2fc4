// Dialog 176 "色相、彩度、明度調整": hue shift, saturation and lightness
// settings, the colour wheel, and "変換開始" to convert.
#pragma once

#include <QFrame>
#include <QLabel>

#include "app/dialogs/model/tone_models.h"
#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ColourWheel : public QFrame {
    Q_OBJECT
public:
    explicit ColourWheel(const HlsModel& model, QWidget* parent);
    QSize sizeHint() const override { return {180, 180}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const HlsModel& model_;
};

class HlsDialog : public PreviewDialog {
    Q_OBJECT
public:
    HlsDialog(PreviewTarget target, ToneOperations ops, QWidget* parent = nullptr);
    const HlsModel& model() const { return model_; }
    void Convert() { ApplyCurrent(); }

protected:
    void ApplyCurrent() override;

private:
    HlsModel model_;
    ToneOperations ops_;
    ColourWheel* wheel_ = nullptr;
};

}  // namespace dialogs
