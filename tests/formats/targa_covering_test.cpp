// The Targa read for pictures shown much smaller than they are: a file of
// uncompressed rows keeps every n-th row and column, exactly the whole
// read's pixels there, in every pixel kind and row order; a file cut short
// or run-length coded reads as the whole read does.
#include <gtest/gtest.h>

#include <string>

#include "formats/covering_load.h"
#include "formats/targa.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// A W × H file whose pixel bytes are a pattern of their place.
std::string Tga(int type, int bits, int W, int H, bool topDown) {
    std::string s;
    const bool mapped = type == 1;
    s.push_back(0);
    s.push_back(char(mapped ? 1 : 0));
    s.push_back(char(type));
    s += U16(0) + U16(mapped ? 256 : 0);
    s.push_back(char(mapped ? 24 : 0));
    s += U16(0) + U16(0) + U16(W) + U16(H);
    s.push_back(char(bits));
    s.push_back(char(topDown ? 0x20 : 0));
    if (mapped)
        for (int i = 0; i < 256; ++i) s += std::string{char(i), char(255 - i), char(i * 3)};
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; ++x)
            for (int b = 0; b < bits / 8; ++b) s.push_back(char(x * 7 + r * 13 + b * 50));
    return s;
}

formats::CoverFor Cover(int w, int h) {
    return [w, h](int, int, int& minW, int& minH) {
        minW = w;
        minH = h;
    };
}

class TargaCovering : public testenv::MirellTest {
  protected:
    std::string Write(const std::string& bytes) {
        const std::string p = TempPath("t.tga");
        platform::WriteWholeFile(p, bytes.data(), bytes.size());
        return p;
    }
};

TEST_F(TargaCovering, KeepsEveryNthRowAndColumnOfTheWholeRead) {
    struct Case {
        const char* name;
        int type, bits, W, H;
        bool topDown;
        int minW, minH, step;
    } cases[] = {
        {"bgr24", 2, 24, 100, 60, false, 5, 3, 5},
        {"bgr24 top-down", 2, 24, 100, 60, true, 5, 3, 5},
        {"bgr32", 2, 32, 101, 61, false, 5, 3, 5},
        {"rgb16", 2, 16, 90, 90, true, 5, 5, 4},
        {"grey", 3, 8, 120, 40, false, 10, 5, 2},
        {"mapped", 1, 8, 64, 64, false, 4, 4, 4},
        {"no room", 2, 24, 40, 30, false, 30, 20, 1},
    };
    for (const Case& c : cases) {
        const std::string path = Write(Tga(c.type, c.bits, c.W, c.H, c.topDown));
        image::ImageRecord whole, kept;
        ASSERT_EQ(formats::ReadTarga(path, whole, false), formats::FileResult::Ok) << c.name;
        int fw = 0, fh = 0;
        ASSERT_EQ(formats::ReadTargaCovering(path, kept, Cover(c.minW, c.minH), &fw, &fh),
                  formats::FileResult::Ok)
            << c.name;
        EXPECT_EQ(fw, c.W);
        EXPECT_EQ(fh, c.H);
        ASSERT_EQ(kept.width, (c.W + c.step - 1) / c.step) << c.name;
        ASSERT_EQ(kept.height, (c.H + c.step - 1) / c.step) << c.name;
        for (int y = 0; y < kept.height; ++y)
            for (int x = 0; x < kept.width; ++x)
                ASSERT_EQ(testenv::PixelAt(kept, x, y),
                          testenv::PixelAt(whole, x * c.step, y * c.step))
                    << c.name << " at " << x << "," << y;
        image::ClearImage(whole);
        image::ClearImage(kept);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TargaCovering, CutShortAndRunLengthFilesReadAsWhole) {
    // Cut within the rows that are skipped: still the whole read's failure.
    std::string cut = Tga(2, 24, 100, 60, true);
    cut.resize(cut.size() - 100);
    const std::string path = Write(cut);
    image::ImageRecord whole, kept;
    EXPECT_EQ(formats::ReadTarga(path, whole, false), formats::FileResult::CutShort);
    ASSERT_EQ(messages.messages.size(), 1u);
    const std::string said = messages.messages[0].text;
    messages.Clear();
    EXPECT_EQ(formats::ReadTargaCovering(path, kept, Cover(5, 3), nullptr, nullptr),
              formats::FileResult::CutShort);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, said);
    EXPECT_TRUE(kept.Empty());

    // One run packet of 128 grey pixels per row: read whole.
    std::string rle = Tga(11, 8, 128, 40, false).substr(0, 18);
    for (int r = 0; r < 40; ++r) rle += std::string{char(0xFF), char(r * 5)};
    const std::string rlePath = Write(rle);
    ASSERT_TRUE(formats::LoadImageCovering(rlePath, kept, Cover(4, 4)));
    EXPECT_EQ(kept.width, 128);
    EXPECT_EQ(kept.height, 40);
    image::ClearImage(kept);
}

}  // namespace
