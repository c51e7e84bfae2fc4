// Base of the retouching dialogs: takes the backup when it opens, previews
// from it, restores the rectangle on Cancel, and on OK with the preview off
// applies once more when the values are a change.
#pragma once

#include <QCheckBox>
#include <QDialog>

#include "app/dialogs/model/operations.h"
#include "app/dialogs/model/preview_session.h"

namespace dialogs {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(PreviewTarget target, QWidget* parent);
    // False when the backup could not be taken (the dialog must not run).
    bool started() const { return started_; }
    PreviewSession& session() { return session_; }

    void accept() override;
    void reject() override;

protected:
    // The "ﾌﾟﾚﾋﾞｭｰ" box, ticked; ticking it previews once.
    QCheckBox* MakePreviewBox();
    bool PreviewOn() const { return previewBox_ && previewBox_->isChecked(); }
    // A value changed: preview when the box is ticked.
    void Changed();
    // Applies the current values from the backup.
    virtual void ApplyCurrent() = 0;
    // With the preview off, OK applies when this holds.
    virtual bool OkApplies() const { return true; }

private:
    PreviewSession session_;
    QCheckBox* previewBox_ = nullptr;
    bool started_ = false;
};

}  // namespace dialogs
