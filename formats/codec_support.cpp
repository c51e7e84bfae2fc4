/*
 * Checks sizes before a decode, copies library rows into blue, green, red order during it, and
 * turns the finished picture bottom-up. RecordTooLarge and TooSmallForPicture both reckon from
 * BufferBytes, so they agree on a record's padded size. ReverseRows must run once, after the last
 * row of a top-down fill.
 */
#include "formats/codec_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "platform/message.h"

namespace formats {

void ShowCodecError(const std::string& name, const std::string& text) {
    platform::ShowMessage(name.empty() ? text : name + "\n" + text, kCodecErrorCaption,
                          platform::MsgButtons::Ok, platform::MsgIcon::Error);
}

namespace {
// Both sides are rounded up to a multiple of 4: 5 × 6 pixels take 8 · 3 · 8 = 192 bytes.
std::int64_t BufferBytes(std::int64_t width, std::int64_t height) {
    return ((width + 3) & ~std::int64_t(3)) * 3 * ((height + 3) & ~std::int64_t(3));
}
}  // namespace

bool RecordTooLarge(std::int64_t width, std::int64_t height, bool withBackup) {
    if (width <= 0 || height <= 0 || width > image::kMaxDimension || height > image::kMaxDimension)
        return true;
    const std::int64_t size = BufferBytes(width, height);
    if (size > image::kMaxBufferBytes || std::uint64_t(size) > platform::MemLimit()) return true;
    (void)withBackup;  // each block is checked on its own, as AllocateImage does
    return false;
}

bool TooSmallForPicture(std::uint64_t fileBytes, std::int64_t width, std::int64_t height,
                        std::uint64_t leastBytes) {
    // 4000 × 6000 needs 72,000,000 bytes, above the floor of 67,108,864, so the file's size
    // counts; 4000 × 5000 needs 60,000,000 and is let through.
    return BufferBytes(width, height) > kPlausibilityFloor && fileBytes < leastBytes;
}

void RgbRowToRecord(const std::uint8_t* s, std::uint8_t* d, int width) {
    for (int x = 0; x < width; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
}

void RgbaRowToRecord(const std::uint8_t* s, std::uint8_t* d, int width) {
    for (int x = 0; x < width; ++x, s += 4, d += 3) {
        const unsigned a = s[3];
        d[0] = OverWhite(s[2], a);
        d[1] = OverWhite(s[1], a);
        d[2] = OverWhite(s[0], a);
    }
}

void BgraRowToRecord(const std::uint8_t* s, std::uint8_t* d, int width) {
    for (int x = 0; x < width; ++x, s += 4, d += 3) {
        const unsigned a = s[3];
        d[0] = OverWhite(s[0], a);
        d[1] = OverWhite(s[1], a);
        d[2] = OverWhite(s[2], a);
    }
}

void ReverseRows(image::ImageRecord& rec, std::uint8_t* px) {
    const std::size_t rowBytes = image::RowBytes(rec);
    std::uint8_t* top = px + rowBytes * std::size_t(rec.bufHeight - rec.height);
    std::uint8_t* bottom = px + rowBytes * std::size_t(rec.bufHeight - 1);
    std::vector<std::uint8_t> tmp(rowBytes);
    // With height 5 in a buffer of 8 rows, rows 3 and 7 swap, then 4 and 6; the pointers meet at
    // row 5, which stays.
    while (top < bottom) {
        std::memcpy(tmp.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, tmp.data(), rowBytes);
        top += rowBytes;
        bottom -= rowBytes;
    }
}

std::uint64_t FileBytes(const std::string& path) {
    struct stat st;
    // A failed stat gives 0, which TooSmallForPicture refuses for a picture above the floor
    // whenever leastBytes is not 0.
    if (::stat(path.c_str(), &st) != 0 || st.st_size < 0) return 0;
    return std::uint64_t(st.st_size);
}

}  // namespace formats
