// Dialog 130 "階調数の変更": the gradation count with its up-down arrows.
#pragma once

#include <QLineEdit>

#include "app/dialogs/model/tone_models.h"
#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class GradationDialog : public PreviewDialog {
    Q_OBJECT
public:
    GradationDialog(PreviewTarget target, ToneOperations ops, QWidget* parent = nullptr);
    const GradationModel& model() const { return model_; }
    void StepBy(int delta);

protected:
    void ApplyCurrent() override;
    bool OkApplies() const override { return model_.OkApplies(); }

private:
    void TextEdited(const QString& text);
    GradationModel model_;
    ToneOperations ops_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace dialogs
