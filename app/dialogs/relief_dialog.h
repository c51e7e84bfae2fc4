// Dialog 144 "ﾚﾘｰﾌﾌｨﾙﾀｰの調整": shift, direction and brightness; runs at once
// with the defaults and again on "ﾌｨﾙﾀｰ実行".
#pragma once

#include "app/dialogs/model/effect_models.h"
#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ReliefDialog : public PreviewDialog {
    Q_OBJECT
public:
    ReliefDialog(PreviewTarget target, ToneOperations ops, QWidget* parent = nullptr);
    const ReliefModel& model() const { return model_; }

protected:
    void ApplyCurrent() override;

private:
    ReliefModel model_;
    ToneOperations ops_;
};

}  // namespace dialogs
