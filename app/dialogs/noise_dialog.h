// "ノイズの強度設定" (dlg::kNoise): the noise strength 1 … 20.
#pragma once

#include <QDialog>

namespace dialogs {

class NoiseDialog : public QDialog {
    Q_OBJECT
  public:
    NoiseDialog(int strength, QWidget* parent = nullptr);
    int strength() const { return strength_; }

  private:
    int strength_;
};

}  // namespace dialogs
