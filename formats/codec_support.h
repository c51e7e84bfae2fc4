// Pieces shared by the readers and writers that sit on an outside library
// (PNG, WebP, HEIF, TIFF through libtiff): the library's message box,
// compositing over paper, the size checks made before a record is
// allocated, and row copies between library rows and the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/image_record.h"

namespace formats {

// The box in which the libraries' own texts appear (as libjpeg's do), the
// file's name on the first line: "<name>\n<text>" (the text alone when
// there is no name).
inline constexpr const char* kCodecErrorCaption = "画像ﾌｧｲﾙｴﾗｰ";
void ShowCodecError(const std::string& name, const std::string& text);

// Shown once when a file ends (or breaks) after part of its picture was
// decoded; the part read stays in the record.
inline constexpr const char* kCutShortMessage =
    "ファイルが途中で終わっているか壊れています。\n読み込めた部分だけを表示します。";

// Below this buffer size no file is refused for being too small for its
// picture: the memory is small enough to simply try.
inline constexpr std::int64_t kPlausibilityFloor = std::int64_t(64) << 20;

// True when a record of width × height would be refused by AllocateImage
// for its size (either side beyond kMaxDimension, the buffer beyond the
// signed 32-bit size or the memory limit), so that a reader can refuse
// before the library allocates anything of its own.
bool RecordTooLarge(std::int64_t width, std::int64_t height, bool withBackup);

// True when the record's buffer would exceed kPlausibilityFloor while the
// file holds fewer than `leastBytes` bytes, the least any encoder could have
// packed the declared picture into.
bool TooSmallForPicture(std::uint64_t fileBytes, std::int64_t width, std::int64_t height,
                        std::uint64_t leastBytes);

// c·a + paper·(255 − a), over 255, rounded to nearest; exact for all
// 8-bit inputs.
inline std::uint8_t OverWhite(unsigned c, unsigned a) {
    const unsigned x = c * a + 255u * (255u - a) + 128u;
    return std::uint8_t((x + (x >> 8)) >> 8);
}

// One top-down library row into a record row (blue, green, red), `width`
// pixels. RGBA rows are composited over white.
void RgbRowToRecord(const std::uint8_t* rgb, std::uint8_t* out, int width);
void RgbaRowToRecord(const std::uint8_t* rgba, std::uint8_t* out, int width);
void BgraRowToRecord(const std::uint8_t* bgra, std::uint8_t* out, int width);

// Puts rows [0, h) of a buffer filled top-down (row 0 at the lowest
// address) into the record's bottom-up order: the picture's h rows are the
// last h rows of the buffer, and their order is reversed in place.
void ReverseRows(image::ImageRecord& rec, std::uint8_t* px);

// Size of an open file's contents, for the plausibility checks.
std::uint64_t FileBytes(const std::string& path);

}  // namespace formats
