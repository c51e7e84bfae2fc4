// "階調数の変更" (dlg::kGradation): the gradation count with its up-down arrows.
#pragma once

#include <QLineEdit>

#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class GradationDialog : public PreviewDialog {
    Q_OBJECT
  public:
    explicit GradationDialog(PreviewTarget target, QWidget* parent = nullptr);
    const dialogs::GradationDialogModel& model() const { return model_; }
    void StepBy(int delta);

  private:
    void TextEdited(const QString& text);
    dialogs::GradationDialogModel model_{*target_.doc, target_.region, target_.hooks};
    QLineEdit* edit_ = nullptr;
};

}  // namespace dialogs
