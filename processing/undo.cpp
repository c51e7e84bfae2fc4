/*
 * Takes back the last operation by putting the backup over the pixel buffer. Undo picks its path
 * by doc.sizeChanged: the whole picture at its saved size, or just the current region. The saved
 * sizes come from SaveGeometry, which has to run before a resize writes its new ones; Undo and
 * PutBackSavedSize both rely on them. ForgetUndo clears the same flags for a fresh picture.
 */
#include "processing/undo.h"

#include <algorithm>
#include <cstring>

#include "platform/message.h"

namespace processing {

using namespace platform;

bool Undo(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks, bool& undoAvailable,
          const UndoHooks& undoHooks) {
    if (!doc.HasImage() || !undoAvailable || !doc.image.backup) return false;
    if (hooks.waitCursor) hooks.waitCursor(true);
    bool ok;
    if (doc.sizeChanged) {
        // Bounds are inclusive, so a picture saved as 640 by 480 is restored over 0…639 and 0…479.
        ok = doc.Restore(0, 0, doc.savedWidth - 1, doc.savedHeight - 1);
        if (ok) {
            image::BuildDisplay(doc.image);
            image::RefreshDisplay(doc.image);
            region.SetWhole(doc.image.width, doc.image.height);
            doc.sizeChanged = false;
            if (undoHooks.sizeRestored) undoHooks.sizeRestored();
            if (hooks.invalidate)
                hooks.invalidate(0, 0, doc.image.width - 1, doc.image.height - 1, true);
        }
    } else {
        ok = doc.Restore(region.left, region.top, region.right, region.bottom);
        if (ok) MaskAndRedisplay(doc, region, hooks);
    }
    // Reached after a failed restore as well: the single level of undo is spent either way.
    doc.wholeImage = false;
    if (hooks.waitCursor) hooks.waitCursor(false);
    undoAvailable = false;
    return ok;
}

void ForgetUndo(CMirellDoc& doc, ProcessingRegion& region, bool& undoAvailable) {
    undoAvailable = false;
    doc.sizeChanged = false;
    doc.wholeImage = false;
    region.SetWhole(doc.image.width, doc.image.height);
}

void SaveGeometry(CMirellDoc& doc) {
    doc.savedBufWidth = doc.image.bufWidth;
    doc.savedBufHeight = doc.image.bufHeight;
    doc.savedWidth = doc.image.width;
    doc.savedHeight = doc.image.height;
    doc.savedBufSize = doc.image.bufSize;
}

bool PutBackSavedSize(CMirellDoc& doc) {
    auto& im = doc.image;
    im.pixels = MemFree(im.pixels);
    im.bufWidth = doc.savedBufWidth;
    im.bufHeight = doc.savedBufHeight;
    im.width = doc.savedWidth;
    im.height = doc.savedHeight;
    im.bufSize = doc.savedBufSize;
    // A negative bufSize counts as 0, because the unsigned cast would turn it into a huge request.
    std::size_t bytes = std::size_t(std::max<std::int64_t>(im.bufSize, 0));
    MemHandle h = MemAlloc(bytes);
    // A block smaller than requested counts as no memory, so the copy below can trust bytes as the
    // size of dst.
    if (h && MemSize(h) < bytes) h = MemFree(h);
    if (!h) {
        AppMessage("画像を元のｻｲｽﾞにもどすﾒﾓﾘｰが確保できません\n画像を失うかもしれません");
        return false;
    }
    im.pixels = h;
    if (im.backup) {
        MemLockGuard<> src(im.backup);
        MemLockGuard<> dst(im.pixels);
        std::memcpy(dst.get(), src.get(), std::min(bytes, MemSize(im.backup)));
    }
    if (im.header) {
        MemLockGuard<image::BitmapInfoHeader> hd(im.header);
        hd.get()->biWidth = im.bufWidth;
        hd.get()->biHeight = im.bufHeight;
        hd.get()->biSizeImage = image::SizeImageField(im.bufSize);
    }
    return true;
}

}  // namespace processing
