// The operation frame: the fixed sequence every picture-changing command runs
// (text commit, backup, operation, mask restore, redisplay, undo flag), and
// the polygon membership that masks use.
#pragma once

#include <functional>
#include <vector>

#include "image/document.h"
#include "processing/region.h"

namespace processing {

// What the window side lends the frame. Every member may be empty (tests,
// the command-line tool).
struct FrameHooks {
    // Step 1: commit typed text. Returns false when the user declined, which
    // ends the command with nothing changed.
    std::function<bool()> commitText;
    // Wait cursor on (true) and off (false).
    std::function<void(bool)> waitCursor;
    // Repaint the part of the view that shows the rectangle (inclusive,
    // picture pixels); `whole` asks for the whole view.
    std::function<void(int left, int top, int right, int bottom, bool whole)> invalidate;
    // The command-line tool's picture may come without a backup, for an
    // operation that never reads it and without a mask: the operation then
    // runs on the pixels alone and leaves nothing to undo.
    bool allowNoBackup = false;
};

// The operation proper: reads the backup, writes the pixel buffer inside the
// rectangle (inclusive bounds).
using Operation = std::function<void(CMirellDoc&, int left, int top, int right, int bottom)>;

// Runs steps 1–7. Returns true when the operation ran; sets undoAvailable.
// When the backup cannot be taken its message has been shown, the operation
// is skipped (it would read a missing or stale backup) and undo is withdrawn.
bool RunOperation(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks,
                  const Operation& op, bool& undoAvailable);

// Steps 5 and 6: with the mask flag, pixels of the rectangle outside the
// outline get their bytes back from the backup; then the display is
// refreshed and the rectangle repainted. Shared with undo and previews.
void MaskAndRedisplay(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks);

// Step 1 as the view words it: asks whether pending text may be stamped for
// good. True for Yes.
bool AskCommitText();
inline constexpr const char* kCommitTextQuestion =
    "入力している文字は画像に書き込まれます\n復帰はできなくなります\nよろしいですか？";

// The rectangle clipped to the picture; false when nothing is left. Every
// operation clips before it touches a row, so a stray rectangle never
// writes outside the picture.
bool ClipToPicture(const image::ImageRecord& im, int& left, int& top, int& right, int& bottom);

// Whether pixel (x, y) is inside the polygon region built from `pts` with
// the alternate (even-odd) fill rule, boundary pixels decided as the
// classic polygon regions decide them (the rule and a worked example are in
// processing/outline.h).
bool PointInOutline(const std::vector<Point>& pts, int x, int y);

// Row-major w × h mask (row 0 at the top): 255 inside the outline, 0 outside.
std::vector<std::uint8_t> BuildMask(const std::vector<Point>& pts, int width, int height);

}  // namespace processing
