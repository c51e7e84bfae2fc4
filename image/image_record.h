// The image record: one picture as a 24-bit bottom-up DIB in a movable block.
//
// Layout: buffer width W' = image width rounded up to a multiple of 4, so a
// row of 3·W' bytes needs no fill; buffer height H' ≥ image height; the
// picture occupies the top-left w × h corner, i.e. the last h rows in memory.
// Pixel (x, y), y from the top, lies at S − 3·W'·(y + 1) + 3·x, bytes blue,
// green, red. Spare rows and columns are black after reading a file.
//
// A record is a plain value: copying it copies handles, so exactly one copy
// may be released.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bitmap_header.h"
#include "image/display.h"
#include "platform/memory.h"

namespace image {

struct ImageRecord {
    platform::MemHandle pixels = nullptr;        // pixel buffer
    platform::MemHandle backup = nullptr;        // backup buffer, same size, or null
    std::uint8_t* pixelAddr = nullptr;           // while locked
    std::uint8_t* backupAddr = nullptr;          // while locked
    platform::MemHandle header = nullptr;        // 40-byte header + 4 × paletteSize bytes
    platform::MemHandle paletteBlock = nullptr;  // temporary while reading; null at rest
    void* palette = nullptr;                     // temporary; null at rest
    BitmapInfoHeader* headerAddr = nullptr;      // while locked
    std::int32_t bufWidth = 0;
    std::int32_t bufHeight = 0;
    std::int64_t bufSize = 0;           // bufWidth · 3 · bufHeight
    DisplaySurface* display = nullptr;  // null: the view builds one
    std::int32_t srcPaletteSize = 0;    // 0, 16 or 256
    std::int32_t originX = 0;           // where the view last placed the picture
    std::int32_t originY = 0;
    std::int32_t width = 0;   // image width
    std::int32_t height = 0;  // image height

    bool Empty() const { return pixels == nullptr; }
};

// Largest width/height any reader accepts (each side).
inline constexpr std::int32_t kMaxDimension = 65535;

constexpr std::int32_t RoundUp4(std::int32_t v) { return (v + 3) & ~3; }

// Largest buffer a record may have: the sides bound it, the memory the
// machine gives (platform::MemLimit) decides below that.
inline constexpr std::int64_t kMaxBufferBytes =
    std::int64_t(RoundUp4(kMaxDimension)) * 3 * RoundUp4(kMaxDimension);

// Bytes of a buffer of width × height pixels as the record lays it out
// (both sides rounded up to a multiple of 4); -1 for a side that is not
// positive or beyond kMaxDimension, so that no product can overflow.
inline std::int64_t BufferBytes(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return -1;
    return ((width + 3) & ~std::int64_t(3)) * 3 * ((height + 3) & ~std::int64_t(3));
}

// The 32-bit size field of a bitmap header for a buffer of `bytes`: 0 (which
// uncompressed bitmaps allow) when the size does not fit.
inline std::uint32_t SizeImageField(std::int64_t bytes) {
    return bytes >= 0 && bytes <= std::int64_t(0xFFFFFFFF) ? std::uint32_t(bytes) : 0;
}

// Byte offset of pixel (x, y) in a buffer of the given width and size.
inline std::int64_t PixelOffset(std::int32_t bufWidth, std::int64_t bufSize, std::int32_t x,
                                std::int32_t y) {
    return bufSize - std::int64_t(3) * bufWidth * (y + 1) + std::int64_t(3) * x;
}
inline std::int64_t PixelOffset(const ImageRecord& r, std::int32_t x, std::int32_t y) {
    return PixelOffset(r.bufWidth, r.bufSize, x, y);
}
// Start of picture row y (from the top) in a locked buffer.
inline std::uint8_t* RowPtr(std::uint8_t* buf, const ImageRecord& r, std::int32_t y) {
    return buf + PixelOffset(r, 0, y);
}
inline std::size_t RowBytes(const ImageRecord& r) { return std::size_t(r.bufWidth) * 3; }

// A 64-bit fingerprint of the picture's pixels (never 0): equal pictures
// give equal values, a change of any pixel almost surely another.
std::uint64_t PixelHash(const ImageRecord& r);

// Sets handles, dimensions and display to null/zero; frees nothing.
void ResetImage(ImageRecord& r);
// Frees the header, pixel and backup blocks and the display surface. Does not
// clear the fields: callers follow it with ResetImage.
void ReleaseImage(ImageRecord& r);
// Release followed by Reset.
void ClearImage(ImageRecord& r);

// Builds the display surface from the installed factory; false when a
// dimension is zero or there is no factory.
bool BuildDisplay(ImageRecord& r);
// Tells the display surface that the pixel rows changed, if both exist.
void RefreshDisplay(ImageRecord& r);
void SetDisplayFactory(DisplayFactory* f);
DisplayFactory* CurrentDisplayFactory();

// Result of AllocateImage, for the producer to turn into its own message.
enum class AllocResult { Ok, TooLarge, NoHeader, NoPixels, NoBackup };

// What every producer does to fill a record: computes the buffer size with
// checked 64-bit arithmetic (refusing sizes beyond the memory limit before
// allocating), allocates the zero-filled pixel buffer, the
// backup when asked, the header block (40 + 4 × paletteSize bytes) with the
// record's standard 24-bit header, and sets every dimension. bufHeight is
// normally RoundUp4(height). On failure everything allocated is freed and the
// record is left empty.
AllocResult AllocateImage(ImageRecord& r, std::int32_t width, std::int32_t height,
                          std::int32_t bufHeight, bool withBackup, std::int32_t paletteSize = 0);
// AllocateImage with bufHeight = RoundUp4(height).
inline AllocResult AllocateImage(ImageRecord& r, std::int32_t width, std::int32_t height,
                                 bool withBackup, std::int32_t paletteSize = 0) {
    return AllocateImage(r, width, height, RoundUp4(height), withBackup, paletteSize);
}
// Writes the standard 24-bit header for the record's current buffer size into
// its header block.
void WriteStandardHeader(ImageRecord& r);

}  // namespace image
