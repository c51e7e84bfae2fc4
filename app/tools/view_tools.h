// The region tools on the view: the view's tools::RegionTools machine,
// fed with the view's mouse and key events, drawing its figures over the
// picture in exclusive-or mode (only on the screen: the picture's pixels
// are never touched), and the commands that work on the region.
#pragma once

#include <QCursor>
#include <QImage>
#include <QObject>
#include <functional>
#include <string>

#include "app/tools/region_tools.h"
#include "image/document.h"
#include "processing/registry.h"

class CMirellView;
class QPainter;

namespace app {

// The window side of a view's tools: the host of the view's own
// tools::RegionTools (CMirellView::regionTools), which it works on directly.
class ToolsBridge : public QObject, public tools::ToolHost {
    Q_OBJECT
  public:
    explicit ToolsBridge(CMirellView& view);
    // The bridge of a view, made (and attached to the view's machine) on
    // first use.
    static ToolsBridge& Of(CMirellView& view);

    // The view's machine, with this bridge as its host.
    tools::RegionTools& Machine();
    // After a tool event or command: the frame re-evaluates its commands.
    void StateChanged();
    void PaintOverlays(QPainter& p);

    // tools::ToolHost
    tools::ViewGeometry Geometry() const override;
    void Repaint() override;
    void SetCursor(tools::Cursor c) override;
    void ScrollTo(int x, int y) override;
    void ZoomIn(tools::Point p) override;
    void ZoomOut(tools::Point p) override;
    void ShowRegionStatus() override;
    void SetUndoAvailable(bool on) override;
    void ActualSize() override;
    void RunTwoPointRotation(int x1, int y1, int x2, int y2) override;
    void RunWhiteBalance(int x, int y) override;
    void ApplyMerge(const tools::PlacementState& p) override;
    void CancelMerge() override;
    bool EditText(tools::TextState& t) override;
    tools::Point MeasureText(const tools::TextState& t) override;
    void StampText(const tools::TextState& t) override;
    void TakeBackup() override;

  private:
    CMirellView& view_;
    // The transparent paste preview, masked once per source and key colour.
    QImage masked_;
    const void* maskedFor_ = nullptr;  // the rows the masked copy was made from
    ColorRef maskedKey_ = 0;
};

// Commits a composition at its placement (installed with the merge
// commands; does nothing until then).
std::function<void(CMirellView&, const tools::PlacementState&)>& MergePlacement();

// The cursor images of the tools, drawn by us.
QCursor ToolCursor(tools::Cursor c);

// Registers every region tool, the base layer (region outline, arrow keys)
// and the region commands (keyboard size, store, restore).
void RegisterRegionTools();

// Runs `run` over the view's region with the view's hooks, shows a refusal
// and repaints; false without a picture or when nothing was changed.
bool RunOnView(CMirellView& v, const std::function<bool(processing::OpContext&)>& run);

// Runs an operation with typed values over the view's region.
template <class A>
bool RunOperationOnView(CMirellView& v, const processing::TypedOperation<A>& op, const A& args) {
    return RunOnView(v, [&](processing::OpContext& c) { return op.Run(c, args); });
}

}  // namespace app
