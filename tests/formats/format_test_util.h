// Helpers shared by the format tests: reference pictures in PPM/PGM form
// (what giftopnm, djpeg and netpbm give) and comparison with a record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/document.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace fmttest {

struct Picture {
    int width = 0, height = 0;
    std::vector<ColorRef> pixels;  // row-major from the top
    ColorRef At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Binary PPM (P6) or PGM (P5) with maxval 255; grey becomes r = g = b.
inline bool LoadPnm(const std::string& path, Picture& pic) {
    std::string s;
    if (!platform::ReadWholeFile(path, s) || s.size() < 2 || s[0] != 'P') return false;
    const bool grey = s[1] == '5';
    if (!grey && s[1] != '6') return false;
    std::size_t pos = 2;
    int fields[3];
    for (int& f : fields) {
        while (pos < s.size() && (isspace(static_cast<unsigned char>(s[pos])) || s[pos] == '#')) {
            if (s[pos] == '#')
                while (pos < s.size() && s[pos] != '\n') ++pos;
            else
                ++pos;
        }
        f = 0;
        while (pos < s.size() && isdigit(static_cast<unsigned char>(s[pos])))
            f = f * 10 + (s[pos++] - '0');
    }
    ++pos;  // the single whitespace after maxval
    pic.width = fields[0];
    pic.height = fields[1];
    const std::size_t n = std::size_t(pic.width) * pic.height;
    if (fields[2] != 255 || s.size() < pos + n * (grey ? 1 : 3)) return false;
    pic.pixels.resize(n);
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data() + pos);
    for (std::size_t i = 0; i < n; ++i) {
        pic.pixels[i] =
            grey ? MakeRgb(p[i], p[i], p[i]) : MakeRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    }
    return true;
}

// The record's picture as a binary PPM.
inline bool SavePpm(const image::ImageRecord& rec, const std::string& path) {
    std::string out =
        "P6\n" + std::to_string(rec.width) + " " + std::to_string(rec.height) + "\n255\n";
    for (ColorRef c : testenv::Pixels(rec)) {
        out.push_back(char(GetR(c)));
        out.push_back(char(GetG(c)));
        out.push_back(char(GetB(c)));
    }
    platform::File f = platform::File::Open(path, platform::File::Mode::Write);
    return f && f.Write(out.data(), out.size()) == out.size();
}

// Every picture pixel equals the reference; the spare rows and columns of
// the buffer are black.
inline void ExpectMatches(const image::ImageRecord& rec, const Picture& ref) {
    ASSERT_FALSE(rec.Empty());
    ASSERT_EQ(rec.width, ref.width);
    ASSERT_EQ(rec.height, ref.height);
    EXPECT_EQ(rec.bufWidth, image::RoundUp4(ref.width));
    EXPECT_EQ(rec.bufHeight, image::RoundUp4(ref.height));
    int bad = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
            if (testenv::PixelAt(rec, x, y) != ref.At(x, y) && bad++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << testenv::PixelAt(rec, x, y) << ", expected " << ref.At(x, y);
    EXPECT_EQ(bad, 0);
    platform::MemLockGuard<> p(rec.pixels);
    const std::uint8_t* b = p.get();
    const int spareRows = rec.bufHeight - rec.height;
    for (int i = 0; i < spareRows * rec.bufWidth * 3; ++i)
        ASSERT_EQ(b[i], 0) << "spare row byte " << i;
    for (int y = 0; y < rec.height; ++y)
        for (int x = rec.width; x < rec.bufWidth; ++x)
            ASSERT_EQ(testenv::PixelAt(rec, x, y), 0u) << "spare column " << x << " row " << y;
}

inline std::string Bytes(const std::string& path) {
    std::string s;
    platform::ReadWholeFile(path, s);
    return s;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    platform::File f = platform::File::Open(path, platform::File::Mode::Write);
    ASSERT_TRUE(f);
    ASSERT_EQ(f.Write(bytes.data(), bytes.size()), bytes.size());
}

inline std::string Fixture(const std::string& name) {
    return std::string(MIRELL_TEST_DATA_DIR) + "/formats/" + name;
}

// A picture with smooth areas and sharp edges, like a small photo.
inline ColorRef PhotoPixel(int x, int y) {
    int r = (x * 255) / 97, g = (y * 255) / 61, b = ((x + y) * 3) & 0xFF;
    if ((x / 16 + y / 16) % 3 == 0) b = 255 - b;
    return MakeRgb(r, g, b);
}

}  // namespace fmttest
