// Backup and undo. (Filled in with the processing engine.)
#include <cstring>

#include "image/document.h"

using namespace platform;

bool CMirellDoc::TakeBackup() {
    if (!image.pixels || !image.backup) return false;
    MemLockGuard<> src(image.pixels);
    MemLockGuard<> dst(image.backup);
    std::memcpy(dst.get(), src.get(), std::size_t(image.bufSize));
    return true;
}

bool CMirellDoc::Restore(int left, int top, int right, int bottom) {
    if (!image.pixels || !image.backup) return false;
    MemLockGuard<> src(image.backup);
    MemLockGuard<> dst(image.pixels);
    for (int y = top; y <= bottom; ++y) {
        if (right < left) break;
        std::int64_t off = image::PixelOffset(image, left, y);
        std::memcpy(dst.get() + off, src.get() + off, std::size_t(right - left + 1) * 3);
    }
    return true;
}
