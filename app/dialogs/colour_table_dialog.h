// "色調ﾃｰﾌﾞﾙの調整" (dlg::kColourTable): red, green and blue offsets.
#pragma once

#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ColourTableDialog : public PreviewDialog {
    Q_OBJECT
  public:
    explicit ColourTableDialog(PreviewTarget target, QWidget* parent = nullptr);
    const dialogs::ColourTableDialogModel& model() const { return model_; }

  private:
    dialogs::ColourTableDialogModel model_{*target_.doc, target_.region, target_.hooks};
};

}  // namespace dialogs
