// "画像ﾃﾞｰﾀの拡大縮小" (dlg::kResize): horizontal and vertical factors from
// trackbars or typed pixel counts, with the aspect lock ([MAGNIFY] MagFix).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "app/dialogs/model/effect_models.h"

namespace dialogs {

class ResizeDialog : public QDialog {
    Q_OBJECT
  public:
    ResizeDialog(int width, int height, QWidget* parent = nullptr);
    const ResizeModel& model() const { return model_; }
    void done(int r) override;  // OK and Cancel both save the lock

  private:
    void Refresh(bool edits);
    void Typed(bool horizontal, const QString& text);
    ResizeModel model_;
    QSlider* xSlider_ = nullptr;
    QSlider* ySlider_ = nullptr;
    QLabel* newSize_ = nullptr;
    QLabel* xLabel_ = nullptr;
    QLabel* yLabel_ = nullptr;
    QLineEdit* xEdit_ = nullptr;
    QLineEdit* yEdit_ = nullptr;
    bool updating_ = false;
};

}  // namespace dialogs
