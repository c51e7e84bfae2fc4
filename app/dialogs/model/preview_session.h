// What every retouching dialog does to the picture: take the backup when it
// opens, re-run its operation from the backup over the processing rectangle
// for each preview (then mask and redisplay), and put the rectangle back from
// the backup on Cancel. The operation itself is lent by the caller, so the
// dialogs stay independent of the engine's entry points.
#pragma once

#include <functional>

#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"

namespace dialogs {

// The operation proper: reads the backup, writes the pixel buffer inside the
// rectangle (inclusive bounds).
using RectOperation = std::function<void(CMirellDoc&, int left, int top, int right, int bottom)>;

struct PreviewTarget {
    CMirellDoc* doc = nullptr;
    processing::ProcessingRegion region;
    processing::FrameHooks hooks;  // wait cursor and repaint
};

class PreviewSession {
public:
    explicit PreviewSession(PreviewTarget t) : t_(std::move(t)) {}

    // Takes the backup; false (its message shown) when that fails.
    bool Begin();
    // Runs `op` from the backup under the wait cursor, then mask and redisplay.
    void Apply(const RectOperation& op);
    // Restores the rectangle from the backup and redisplays.
    void Cancel();
    // How many times the picture was changed (tests and the undo rule).
    int applied() const { return applied_; }
    const PreviewTarget& target() const { return t_; }
    CMirellDoc* doc() const { return t_.doc; }

private:
    PreviewTarget t_;
    int applied_ = 0;
};

}  // namespace dialogs
