// Backup and the restore that undo and the dialogs' cancel use.
#include <algorithm>
#include <cstring>

#include "image/document.h"
#include "platform/message.h"

using namespace platform;

bool CMirellDoc::TakeBackup() {
    if (!image.pixels || image.bufSize <= 0) return false;
    if (sizeChanged) {
        // The picture before the resize is given up: the backup now follows
        // the new size.
        image.backup = MemFree(image.backup);
        image.backup = MemAllocChecked(std::size_t(image.bufSize),
                                       "新しい画像ｻｲｽﾞのﾊﾞｯｸｱｯﾌﾟﾒﾓﾘｰがｱﾛｹｰﾄできません",
                                       "新しい画像ｻｲｽﾞのﾊﾞｯｸｱｯﾌﾟﾒﾓﾘｰが確保できません");
        if (!image.backup) return false;
        // The flag clears only once the new block exists. After a failed allocation it stays set
        // with no backup, so Restore stops at its first check instead of resizing the record.
        sizeChanged = false;
    }
    // With no resize pending nothing is allocated here: a missing backup, or one smaller than the
    // pixel buffer, is refused before the copy could overrun it.
    if (!image.backup || MemSize(image.backup) < std::size_t(image.bufSize)) return false;
    MemLockGuard<> src(image.pixels);
    MemLockGuard<> dst(image.backup);
    std::memcpy(dst.get(), src.get(), std::size_t(image.bufSize));
    return true;
}

bool CMirellDoc::Restore(int left, int top, int right, int bottom) {
    if (!image.backup) return false;
    if (sizeChanged) {
        // Undo of a resize: the backup holds the picture at its old size.
        if (savedBufSize <= 0 || MemSize(image.backup) < std::size_t(savedBufSize)) return false;
        // The old block goes before the new one is requested, so both are never held at once; if
        // the request fails, HasImage turns false. The display surface may keep the address of the
        // freed rows, so it goes too.
        image.pixels = MemFree(image.pixels);
        delete image.display;
        image.display = nullptr;
        image.pixels = MemAllocChecked(std::size_t(std::max<std::int64_t>(savedBufSize, 0)),
                                       "元の画像ｻｲｽﾞのﾒﾓﾘｰがｱﾛｹｰﾄできません",
                                       "元の画像ｻｲｽﾞのﾒﾓﾘｰが確保できません");
        if (!image.pixels) return false;
        image.bufWidth = savedBufWidth;
        image.bufHeight = savedBufHeight;
        image.width = savedWidth;
        image.height = savedHeight;
        image.bufSize = savedBufSize;
        if (image.header) {
            MemLockGuard<image::BitmapInfoHeader> h(image.header);
            h.get()->biWidth = image.bufWidth;
            h.get()->biHeight = image.bufHeight;
            h.get()->biSizeImage = image::SizeImageField(image.bufSize);
        }
    }
    if (!image.pixels) return false;
    std::size_t bytes = std::min({std::size_t(std::max<std::int64_t>(image.bufSize, 0)),
                                  MemSize(image.pixels), MemSize(image.backup)});
    MemLockGuard<> src(image.backup);
    MemLockGuard<> dst(image.pixels);
    if (wholeImage ||
        (left == 0 && top == 0 && right == image.width - 1 && bottom == image.height - 1)) {
        std::memcpy(dst.get(), src.get(), bytes);
        return true;
    }
    // Only the picture's own pixels: a stray rectangle is clipped to them.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width - 1);
    bottom = std::min(bottom, image.height - 1);
    // A rectangle wholly outside the picture leaves nothing to copy and counts as success; an
    // empty vertical range simply skips the loop.
    if (left > right) return true;
    for (int y = top; y <= bottom; ++y) {
        // Both blocks share one layout, so one offset serves both. A picture 5 wide in an 8 x 4
        // buffer has 96 bytes, and pixel (1, 0) starts at 96 - 24 + 3 = 75.
        std::int64_t off = image::PixelOffset(image, left, y);
        std::memcpy(dst.get() + off, src.get() + off, std::size_t(right - left + 1) * 3);
    }
    return true;
}
