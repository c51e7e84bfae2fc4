/*
 * Converts the header field by field between a struct and 40 bytes at fixed offsets, so the result
 * does not depend on the machine's byte order. The two functions mirror each other, and a changed
 * offset must change in both.
 */
#include "image/bitmap_header.h"

namespace image {

// Needs 40 readable bytes and checks no values; that is left to the caller. Width and height are
// signed: FF FF FF FF reads as -1.
BitmapInfoHeader ParseInfoHeader(const std::uint8_t* p) {
    BitmapInfoHeader h;
    h.biSize = GetU32(p + 0);
    h.biWidth = std::int32_t(GetU32(p + 4));
    h.biHeight = std::int32_t(GetU32(p + 8));
    h.biPlanes = GetU16(p + 12);
    h.biBitCount = GetU16(p + 14);
    h.biCompression = GetU32(p + 16);
    h.biSizeImage = GetU32(p + 20);
    h.biXPelsPerMeter = std::int32_t(GetU32(p + 24));
    h.biYPelsPerMeter = std::int32_t(GetU32(p + 28));
    h.biClrUsed = GetU32(p + 32);
    h.biClrImportant = GetU32(p + 36);
    return h;
}

void SerializeInfoHeader(const BitmapInfoHeader& h, std::uint8_t* p) {
    PutU32(p + 0, h.biSize);
    PutU32(p + 4, std::uint32_t(h.biWidth));
    PutU32(p + 8, std::uint32_t(h.biHeight));
    PutU16(p + 12, h.biPlanes);
    PutU16(p + 14, h.biBitCount);
    PutU32(p + 16, h.biCompression);
    PutU32(p + 20, h.biSizeImage);
    PutU32(p + 24, std::uint32_t(h.biXPelsPerMeter));
    PutU32(p + 28, std::uint32_t(h.biYPelsPerMeter));
    PutU32(p + 32, h.biClrUsed);
    PutU32(p + 36, h.biClrImportant);
}

}  // namespace image
