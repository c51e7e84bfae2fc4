// Helpers for the BMP tests: hand-built files and P6 reference pictures.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap_header.h"
#include "platform/files.h"

namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

// Nothing here is checked for consistency: MakeBmp copies the fields as they stand, so a test can
// describe a header that disagrees with its data. The defaults give a 1 × 1 24-bit header with no
// pixel bytes.
struct BmpSpec {
    std::int32_t width = 1;
    std::int32_t height = 1;
    int bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t sizeImage = 0;
    Bytes palette;              // 4 bytes per entry, blue, green, red, 0
    Bytes data;                 // pixel data after the table
    std::int64_t offBits = -1;  // -1: right after the table
};

inline Bytes MakeBmp(const BmpSpec& s) {
    Bytes f(54);
    // offBits changes only the offset field at byte 10; the data still follows the table directly.
    // With 4 palette entries and no override the offset is 54 + 16 = 70.
    std::uint32_t off =
        s.offBits >= 0 ? std::uint32_t(s.offBits) : std::uint32_t(54 + s.palette.size());
    f[0] = 'B';
    f[1] = 'M';
    image::PutU32(&f[2], std::uint32_t(54 + s.palette.size() + s.data.size()));
    image::PutU32(&f[10], off);
    image::BitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = s.width;
    h.biHeight = s.height;
    h.biPlanes = 1;
    h.biBitCount = std::uint16_t(s.bits);
    h.biCompression = s.compression;
    h.biSizeImage = s.sizeImage;
    h.biClrUsed = s.clrUsed;
    image::SerializeInfoHeader(h, &f[14]);
    f.insert(f.end(), s.palette.begin(), s.palette.end());
    f.insert(f.end(), s.data.begin(), s.data.end());
    return f;
}

// A palette of n entries where entry i is red i, green 255 − i, blue 7·i.
inline Bytes TestPalette(int n) {
    Bytes p;
    for (int i = 0; i < n; ++i) {
        // The cast keeps the low 8 bits, so blue wraps: entry 37 has 7 · 37 = 259, stored as 3.
        p.push_back(std::uint8_t(7 * i));
        p.push_back(std::uint8_t(255 - i));
        p.push_back(std::uint8_t(i));
        p.push_back(0);
    }
    return p;
}
inline std::uint32_t TestPaletteColour(int i) {  // 0x00BBGGRR
    // The masks repeat the wrap of TestPalette, so entry 37 gives 0x0003DA25.
    return std::uint32_t(i & 0xFF) | (std::uint32_t((255 - i) & 0xFF) << 8) |
           (std::uint32_t((7 * i) & 0xFF) << 16);
}

inline bool WriteBytes(const std::string& path, const Bytes& b) {
    platform::File f = platform::File::Open(path, platform::File::Mode::Write);
    return f && f.Write(b.data(), b.size()) == b.size();
}

inline Bytes ReadBytes(const std::string& path) {
    std::string s;
    platform::ReadWholeFile(path, s);
    return Bytes(s.begin(), s.end());
}

struct Ppm {
    int width = 0, height = 0;
    Bytes rgb;  // rows from the top, red, green, blue
    std::uint32_t At(int x, int y) const {
        // No bounds check: x and y must lie inside the picture. In a picture 7 wide, (2, 1) starts
        // at byte (7 + 2) · 3 = 27.
        const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    }
};

// P6 with maxval 255, no comments.
inline bool ReadPpm(const std::string& path, Ppm& out) {
    std::string s;
    if (!platform::ReadWholeFile(path, s) || s.compare(0, 2, "P6") != 0) return false;
    std::size_t pos = 2;
    // Leaves pos on the first character after the digits, and gives 0 where no digit follows.
    auto number = [&]() {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
        int v = 0;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
            v = v * 10 + (s[pos++] - '0');
        return v;
    };
    out.width = number();
    out.height = number();
    if (number() != 255) return false;
    // Exactly one white space byte ends the header. Skipping more would eat pixel bytes that
    // happen to look like white space.
    ++pos;
    std::size_t n = std::size_t(out.width) * out.height * 3;
    // A short file is refused, but out.width and out.height have been set by then. Bytes past the
    // last pixel are ignored.
    if (s.size() < pos + n) return false;
    out.rgb.assign(s.begin() + std::ptrdiff_t(pos), s.begin() + std::ptrdiff_t(pos + n));
    return true;
}

}  // namespace bmptest
