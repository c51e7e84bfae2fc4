// The one level of undo, and the two helpers the size-changing operations
// share with it.
#pragma once

#include <functional>

#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"

namespace processing {

// What undo needs of the view beyond the frame's hooks: after a resize is
// undone the display is built again for the old size, and the view resets
// the zoom to 1.0 and lays the window out again.
struct UndoHooks {
    std::function<void()> sizeRestored;
};

// "一つ前の画像に戻す". Puts back the current rectangle (or, after a resize,
// the whole picture at its old size) from the backup, then clears the
// whole-image flag and undoAvailable. Returns false when there was nothing
// to undo or restoring failed (its message shown); after a failed undo of a
// resize the document holds no pixel buffer (doc.HasImage() is false).
bool Undo(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks, bool& undoAvailable,
          const UndoHooks& undoHooks = {});

// A newly loaded picture shown for the first time: no undo, no resize to
// undo, no merge, the region the whole picture.
void ForgetUndo(CMirellDoc& doc, ProcessingRegion& region, bool& undoAvailable);

// The resize stores the geometry it is about to replace.
void SaveGeometry(CMirellDoc& doc);

// A resize that failed after freeing the pixel buffer puts the picture back
// at its saved size from the backup. False (with the message
// "画像を元のｻｲｽﾞにもどすﾒﾓﾘｰが確保できません\n画像を失うかもしれません")
// when that memory cannot be had.
bool PutBackSavedSize(CMirellDoc& doc);

}  // namespace processing
