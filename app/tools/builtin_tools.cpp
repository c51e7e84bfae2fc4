/*
 * Supplies the magnify tool, which zooms the view at the clicked picture point, and registers a
 * factory for it under its command number.
 */
#include "app/tools/builtin_tools.h"

#include <QMouseEvent>

#include "app/main_window/extensions.h"
#include "app/main_window/icons.h"
#include "app/main_window/view.h"
#include "resources/commands.h"

namespace app {

namespace {

// Left click zooms in, right click zooms out, at the clicked picture point.
class MagnifyTool : public ViewTool {
  public:
    void MousePress(CMirellView& v, QMouseEvent* e, PicturePoint p) override {
        // Clicks beside the picture are ignored.
        if (!v.InsidePicture(p)) return;
        if (e->button() == Qt::LeftButton)
            v.ZoomInAt(p);
        else if (e->button() == Qt::RightButton)
            v.ZoomOutAt(p);
    }
    QCursor Cursor(CMirellView&, PicturePoint) override { return MagnifyCursor(); }
};

}  // namespace

void RegisterBuiltinTools() {
    // A tool already registered under this command stays in place.
    if (!HasTool(cmd::kMagnifyTool))
        RegisterTool(cmd::kMagnifyTool, [] { return std::make_unique<MagnifyTool>(); });
}

}  // namespace app
