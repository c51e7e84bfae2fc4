// "覆い焼きの設定" (dlg::kDodge): gradual change, step, density and direction,
// read from and (on OK) written to [WLAP].
#pragma once

#include <QDialog>
#include <QLineEdit>

#include "app/dialogs/model/effect_models.h"

namespace dialogs {

class DodgeDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DodgeDialog(QWidget* parent = nullptr);
    const DodgeModel& model() const { return model_; }
    void accept() override;

  private:
    void Show();
    DodgeModel model_;
    QLineEdit* step_ = nullptr;
    QLineEdit* density_ = nullptr;
};

}  // namespace dialogs
