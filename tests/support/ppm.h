// A page rendered by pdftoppm or a picture written by ImageMagick as a
// binary PPM of 8 bits, for tests that look at pixels without Qt.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testenv {

struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
    int Grey(double fx, double fy) const {
        const int x = int(fx * width), y = int(fy * height);
        const std::size_t o = (std::size_t(y) * width + x) * 3;
        return (std::uint8_t(rgb[o]) + std::uint8_t(rgb[o + 1]) + std::uint8_t(rgb[o + 2])) / 3;
    }
    // One channel (0 red, 1 green, 2 blue) of the pixel at (x, y).
    int At(int x, int y, int channel) const {
        return std::uint8_t(rgb[(std::size_t(y) * width + x) * 3 + channel]);
    }
};

inline bool ReadPpm(const std::string& path, Ppm& out) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(f >> magic >> out.width >> out.height >> maxval) || magic != "P6" || maxval != 255)
        return false;
    f.get();
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    return bool(f.read(out.rgb.data(), std::streamsize(out.rgb.size())));
}

}  // namespace testenv
