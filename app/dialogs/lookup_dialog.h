// "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整" (dlg::kLookup): three curve panels (red, green, blue) with
// control points, the RGB lock and the two line types.
#pragma once

#include <QLabel>
#include <QWidget>

#include "app/dialogs/model/curves.h"
#include "app/dialogs/preview_dialog.h"

namespace dialogs {

class LookupDialog;

// The geometry starts at 0,0 and spans the whole widget, so mouse positions in widget coordinates
// go into it without an offset.
class CurvePanel : public QWidget {
    Q_OBJECT
  public:
    CurvePanel(LookupDialog* owner, int channel, QWidget* parent);
    dialogs::CurveGeometry Geometry() const { return {0, 0, width(), height()}; }
    QSize sizeHint() const override { return {200, 200}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    LookupDialog* owner_;
    int channel_;
};

class LookupDialog : public PreviewDialog {
    Q_OBJECT
  public:
    explicit LookupDialog(PreviewTarget target, QWidget* parent = nullptr);
    const dialogs::CurveEditor& editor() const { return model_.editor; }
    // No range check: ch must be 0, 1 or 2, the same numbering the curve editor uses for its
    // channels.
    CurvePanel* panel(int ch) const { return panels_[ch]; }

    // From the panels.
    void Hover(int ch, int input, int output);
    void Press(int ch, int input, int output);
    // Takes neither channel nor input, because the editor remembers both from the press and a drag
    // changes a point's output alone.
    void DragTo(int output);
    void Release();

  private:
    // Reads target_ from the base class, which C++ constructs before this member. target_.doc is
    // dereferenced here, so it must not be null.
    dialogs::LookupDialogModel model_{*target_.doc, target_.region, target_.hooks};
    CurvePanel* panels_[3] = {};
    QLabel* labels_[3] = {};
};

}  // namespace dialogs
