// "ｺﾝﾄﾗｽﾄ／明るさの調整" (dlg::kContrast): contrast and brightness.
#pragma once

#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ContrastDialog : public PreviewDialog {
    Q_OBJECT
  public:
    explicit ContrastDialog(PreviewTarget target, QWidget* parent = nullptr);
    const dialogs::ContrastDialogModel& model() const { return model_; }

  private:
    // The base class is constructed before this member, so target_ is already filled here; its doc
    // pointer must not be null, as it is dereferenced.
    dialogs::ContrastDialogModel model_{*target_.doc, target_.region, target_.hooks};
};

}  // namespace dialogs
