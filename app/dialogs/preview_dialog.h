// Base of the tone dialogs: the dialog model (model/tone_models.h) holds
// the rules — backup on opening, previews from the
// backup, the OK test, the restore on Cancel; the window only forwards its
// controls and shows the labels.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QSlider>
#include <functional>

#include "app/dialogs/model/tone_models.h"
#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"

namespace dialogs {

// What a dialog works on: the document, the processing region and the
// view's wait-cursor and repaint hooks.
struct PreviewTarget {
    CMirellDoc* doc = nullptr;
    processing::ProcessingRegion region;
    processing::FrameHooks hooks;
};

class PreviewDialog : public QDialog {
    Q_OBJECT
  public:
    // False when the backup could not be taken (the dialog must not run).
    bool started() const { return started_; }
    // True once OK was pressed: undo becomes available.
    bool undoAvailable() const { return undo_; }

    void accept() override;
    void reject() override;

  protected:
    PreviewDialog(PreviewTarget target, QWidget* parent);
    // Called by the derived constructor with its model.
    void Start(dialogs::ToneDialogModel* model, bool opened);
    // The "ﾌﾟﾚﾋﾞｭｰ" box, ticked; ticking it previews once.
    QCheckBox* MakePreviewBox();
    // A trackbar whose changes go to `set(value, tracking)`: tracking while
    // the user drags the thumb (the model then skips the preview); the
    // release sends the value once more without tracking.
    QSlider* MakeModelTrackbar(int min, int max, int value, int tickInterval,
                               std::function<void(int, bool)> set);

    PreviewTarget target_;

  private:
    dialogs::ToneDialogModel* model_ = nullptr;
    bool started_ = false;
    bool undo_ = false;
};

}  // namespace dialogs
