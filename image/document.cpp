/*
 * Gives access to single pixels of the document's picture and its backup, and frees both image
 * records at the end. Pixels lie as blue, green, red, and each access locks its block only for the
 * call.
 */
#include "image/document.h"

using namespace platform;

CMirellDoc::~CMirellDoc() {
    image::ClearImage(image);
    image::ClearImage(merge);
}

std::int64_t CMirellDoc::PixelOffset(int x, int y) const {
    std::int64_t off = image::PixelOffset(image, x, y);
    // Tests against the whole buffer, not against the row that x belongs to.
    if (off < 0 || off >= image.bufSize) return -1;
    return off;
}

void CMirellDoc::WritePixel(int x, int y, int red, int green, int blue) {
    MemLockGuard<> p(image.pixels);
    std::uint8_t* q = p.get() + image::PixelOffset(image, x, y);
    q[0] = std::uint8_t(blue);
    q[1] = std::uint8_t(green);
    q[2] = std::uint8_t(red);
}

ColorRef CMirellDoc::ReadPixel(int x, int y) const {
    MemLockGuard<> p(image.pixels);
    const std::uint8_t* q = p.get() + image::PixelOffset(image, x, y);
    return MakeRgb(q[2], q[1], q[0]);
}

ColorRef CMirellDoc::ReadBackupPixel(int x, int y) const {
    MemLockGuard<> p(image.backup);
    // The offset comes from the current picture's dimensions, so it fits the backup only while
    // both have the same size.
    const std::uint8_t* q = p.get() + image::PixelOffset(image, x, y);
    return MakeRgb(q[2], q[1], q[0]);
}

void CMirellDoc::WriteBackupPixel(int x, int y, int red, int green, int blue) {
    MemLockGuard<> p(image.backup);
    std::uint8_t* q = p.get() + image::PixelOffset(image, x, y);
    q[0] = std::uint8_t(blue);
    q[1] = std::uint8_t(green);
    q[2] = std::uint8_t(red);
}
