// "ﾚﾘｰﾌﾌｨﾙﾀｰの調整" (dlg::kRelief): shift, direction and brightness; runs at once
// with the defaults and again on "ﾌｨﾙﾀｰ実行".
#pragma once

#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ReliefDialog : public PreviewDialog {
    Q_OBJECT
  public:
    explicit ReliefDialog(PreviewTarget target, QWidget* parent = nullptr);
    const dialogs::ReliefDialogModel& model() const { return model_; }

  private:
    dialogs::ReliefDialogModel model_{*target_.doc, target_.region, target_.hooks};
};

}  // namespace dialogs
