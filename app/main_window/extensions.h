// Where the rest of the program plugs into the main window.
//
// Three tables, filled at start-up by the parts that provide the pieces:
//  - tools: the mouse/keyboard state machines of the view, by tool number
//    (the command number that selects them; 0 is the base layer that draws
//    the region outline and takes arrow keys under every tool);
//  - command runners: commands whose behaviour lives elsewhere (reload,
//    next/previous, printing, clipboard, wallpaper, image list, ...);
//  - dialog runners: the parameter dialogs of the operations.
// A command whose piece is not registered is shown and disabled: the menu is
// always complete, and registering a piece is what turns its commands on.
#pragma once

#include <QCursor>
#include <functional>
#include <memory>

#include "app/logic/view_geometry.h"

class QMouseEvent;
class QKeyEvent;
class QPainter;
class CMirellView;
class CMainFrame;

namespace processing {
struct OperationInfo;
}

namespace app {

class ViewTool {
  public:
    virtual ~ViewTool() = default;
    // The tool's command chose it. False refuses (the tool stays as it was).
    virtual bool Activate(CMirellView&) { return true; }
    // Another tool (or none) takes over.
    virtual void Deactivate(CMirellView&) {}
    // Mouse events with the client position already converted to picture
    // pixels (not clamped). Ignored by the view while there is no picture.
    virtual void MousePress(CMirellView&, QMouseEvent*, PicturePoint) {}
    virtual void MouseMove(CMirellView&, QMouseEvent*, PicturePoint) {}
    virtual void MouseRelease(CMirellView&, QMouseEvent*, PicturePoint) {}
    // True when the key was used.
    virtual bool KeyPress(CMirellView&, QKeyEvent*) { return false; }
    // Overlays drawn after the picture, on the viewport, unshifted by the
    // scroll position (convert with CMirellView::Mapping()).
    virtual void PaintOverlay(CMirellView&, QPainter&) {}
    // Cursor over a picture point (the view uses the arrow outside the
    // picture).
    virtual QCursor Cursor(CMirellView&, PicturePoint) { return QCursor(Qt::ArrowCursor); }
};

using ToolFactory = std::function<std::unique_ptr<ViewTool>()>;
void RegisterTool(int toolId, ToolFactory factory);
bool HasTool(int toolId);
std::unique_ptr<ViewTool> MakeTool(int toolId);

// Runs one command. The frame has already checked the enabling rule and run
// the command's pre-step.
using CommandRunner = std::function<void(CMainFrame&, CMirellView&)>;
// Extra enabling condition beyond the command's rule (may be empty).
using CommandCondition = std::function<bool(const CMainFrame&, const CMirellView&)>;
void RegisterCommand(int id, CommandRunner run, CommandCondition extra = {});
bool HasCommand(int id);
void RunRegisteredCommand(int id, CMainFrame&, CMirellView&);
bool RegisteredConditionHolds(int id, const CMainFrame&, const CMirellView&);

// Runs an operation's dialog modally; the dialog previews and applies its
// own result through the operation. True when it ended with OK (the view
// then makes undo available).
using DialogRunner =
    std::function<bool(CMainFrame&, CMirellView&, const processing::OperationInfo* op)>;
void RegisterDialog(int commandId, DialogRunner run);
bool HasDialog(int commandId);
bool RunDialog(int commandId, CMainFrame&, CMirellView&, const processing::OperationInfo* op);

// Forgets every registration (tests).
void ClearExtensions();

}  // namespace app
