// Dialog 132 "ｺﾝﾄﾗｽﾄ／明るさの調整": contrast and brightness.
#pragma once

#include "app/dialogs/model/tone_models.h"
#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ContrastDialog : public PreviewDialog {
    Q_OBJECT
public:
    ContrastDialog(PreviewTarget target, ToneOperations ops, QWidget* parent = nullptr);
    const ContrastModel& model() const { return model_; }

protected:
    void ApplyCurrent() override;
    bool OkApplies() const override { return model_.OkApplies(); }

private:
    ContrastModel model_;
    ToneOperations ops_;
};

}  // namespace dialogs
