// Dialog 131 "色調ﾃｰﾌﾞﾙの調整": red, green and blue offsets.
#pragma once

#include <QLabel>
#include <QSlider>

#include "app/dialogs/model/tone_models.h"
#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class ColourTableDialog : public PreviewDialog {
    Q_OBJECT
public:
    ColourTableDialog(PreviewTarget target, ToneOperations ops, QWidget* parent = nullptr);
    const ColourTableModel& model() const { return model_; }

protected:
    void ApplyCurrent() override;
    bool OkApplies() const override { return model_.OkApplies(); }

private:
    ColourTableModel model_;
    ToneOperations ops_;
};

}  // namespace dialogs
