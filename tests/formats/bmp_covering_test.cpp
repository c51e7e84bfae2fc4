// The BMP read for pictures shown much smaller than they are: a plain
// 24-bit file keeps every n-th row and column, n the largest step that
// still covers four times the size asked for; what it keeps is exactly the whole
// read's pixels there, bottom-up or top-down, and a file cut short shows
// what it holds and says so, as the whole read does.
#include <gtest/gtest.h>

#include "formats/bmp.h"
#include "formats/covering_load.h"
#include "tests/formats/bmp_test_util.h"
#include "tests/support/test_env.h"

namespace {

using bmptest::Bytes;

// Pixel (x, y) from the top of a W × H picture: a colour of its own.
std::uint8_t Channel(int x, int y, int c) { return std::uint8_t(x * 7 + y * 13 + c * 50); }

Bytes Plain24(int W, int H, bool topDown) {
    const int rowLen = (W * 3 + 3) & ~3;
    bmptest::BmpSpec s;
    s.width = W;
    s.height = topDown ? -H : H;
    s.data.assign(std::size_t(rowLen) * H, 0);
    for (int r = 0; r < H; ++r) {
        const int y = topDown ? r : H - 1 - r;
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                s.data[std::size_t(r) * rowLen + 3 * x + c] = Channel(x, y, c);
    }
    return bmptest::MakeBmp(s);
}

formats::CoverFor Cover(int w, int h) {
    return [w, h](int, int, int& minW, int& minH) {
        minW = w;
        minH = h;
    };
}

class BmpCovering : public testenv::MirellTest {};

TEST_F(BmpCovering, KeepsEveryNthRowAndColumnOfTheWholeRead) {
    struct Case {
        int W, H;
        bool topDown;
        int minW, minH;
        int step, wantW, wantH;  // the kept picture
    } cases[] = {
        {100, 60, false, 5, 3, 5, 20, 12},     // four times 5 × 3 in every fifth pixel
        {100, 60, true, 5, 3, 5, 20, 12},      // the same from a top-down file
        {101, 61, false, 5, 3, 5, 21, 13},     // counts round up
        {97, 50, false, 20, 20, 1, 97, 50},    // 50 / 80: no step covers four times
        {200, 90, false, 10, 10, 2, 100, 45},  // the shorter side sets the step
        {40, 30, false, 30, 20, 1, 40, 30},    // nothing to spare: read whole
        {40, 30, false, 0, 0, 1, 40, 30},      // nothing asked: read whole
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("p.bmp");
        ASSERT_TRUE(bmptest::WriteBytes(path, Plain24(c.W, c.H, c.topDown)));
        image::ImageRecord whole, kept;
        ASSERT_EQ(formats::ReadBmp(path, whole, false), formats::FileResult::Ok);
        int fw = 0, fh = 0;
        ASSERT_EQ(formats::ReadBmpCovering(path, kept, Cover(c.minW, c.minH), &fw, &fh),
                  formats::FileResult::Ok);
        EXPECT_EQ(fw, c.W);
        EXPECT_EQ(fh, c.H);
        ASSERT_EQ(kept.width, c.wantW) << c.W << "x" << c.H;
        ASSERT_EQ(kept.height, c.wantH);
        const int step = c.step;
        for (int y = 0; y < kept.height; ++y)
            for (int x = 0; x < kept.width; ++x)
                ASSERT_EQ(testenv::PixelAt(kept, x, y), testenv::PixelAt(whole, x * step, y * step))
                    << x << "," << y << " of " << c.W << "x" << c.H;
        image::ClearImage(whole);
        image::ClearImage(kept);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BmpCovering, CutShortShowsWhatItHoldsAndSaysSo) {
    const std::string path = TempPath("cut.bmp");
    Bytes b = Plain24(100, 60, false);
    b.resize(b.size() * 2 / 3);  // the top third of the picture is gone
    ASSERT_TRUE(bmptest::WriteBytes(path, b));
    image::ImageRecord whole, kept;
    ASSERT_EQ(formats::ReadBmp(path, whole, false), formats::FileResult::Ok);
    const auto wholeSaid = messages.messages;
    ASSERT_EQ(wholeSaid.size(), 1u);
    messages.Clear();
    ASSERT_EQ(formats::ReadBmpCovering(path, kept, Cover(5, 3), nullptr, nullptr),
              formats::FileResult::Ok);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, wholeSaid[0].text);
    ASSERT_EQ(kept.width, 20);
    for (int y = 0; y < kept.height; ++y)
        for (int x = 0; x < kept.width; ++x)
            ASSERT_EQ(testenv::PixelAt(kept, x, y), testenv::PixelAt(whole, x * 5, y * 5))
                << x << "," << y;
    EXPECT_EQ(testenv::PixelAt(kept, 0, 0), 0u);  // the top stayed black
    image::ClearImage(whole);
    image::ClearImage(kept);
}

// Files that are not plain 24-bit rows read whole, as ReadBmp reads them.
TEST_F(BmpCovering, OtherDepthsReadWhole) {
    bmptest::BmpSpec s;
    s.width = 64;
    s.height = 32;
    s.bits = 8;
    s.palette = bmptest::TestPalette(256);
    s.data.assign(64 * 32, 0);
    for (std::size_t i = 0; i < s.data.size(); ++i) s.data[i] = std::uint8_t(i * 31);
    const std::string path = TempPath("p8.bmp");
    ASSERT_TRUE(bmptest::WriteBytes(path, bmptest::MakeBmp(s)));
    image::ImageRecord whole, kept;
    ASSERT_EQ(formats::ReadBmp(path, whole, false), formats::FileResult::Ok);
    ASSERT_TRUE(formats::LoadImageCovering(path, kept, Cover(4, 4)));
    EXPECT_EQ(kept.width, 64);
    EXPECT_EQ(testenv::Pixels(kept), testenv::Pixels(whole));
    image::ClearImage(whole);
    image::ClearImage(kept);
}

}  // namespace
