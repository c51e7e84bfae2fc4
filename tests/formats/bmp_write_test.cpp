/*
 * Checks the plain 24-bit BMP writer, the reduced 8-bit one and the colour quantiser. Small
 * generated pictures go to a temporary file, which is then compared byte by byte, decoded by
 * ImageMagick or read back by ReadBmp. The failure tests run both writers through the same loop
 * and look at the result code, the message shown and what is left on disk. The quantiser is also
 * called directly on a locked pixel buffer, with colours chosen so that the expected palette is
 * known in advance.
 */
#include <gtest/gtest.h>

#include "formats/bmp.h"
#include "formats/io.h"
#include "formats/quantize.h"
#include "platform/files.h"
#include "tests/formats/bmp_test_util.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

using namespace bmptest;
using image::GetU16;
using image::GetU32;
using image::ImageRecord;

namespace {

using testenv::FileSizeLimit;

// The channels change by different amounts along x and y, so swapped channels, rows or columns
// show up: Colour(1, 0) is (30, 100, 190), while Colour(0, 1) is (10, 150, 199).
ColorRef Colour(int x, int y) { return MakeRgb(10 + x * 20, 100 + y * 50, 200 - x * 10 - y); }

class BmpWrite : public testenv::MirellTest {};

// rowBytes is 3 * width rounded up to a multiple of 4. pixelBytes is height * rowBytes, plus 2
// when the rows needed fill, and fileSize adds the 54 header bytes: 5 x 2 gives rows of 16, 2 * 16
// + 2 = 34 and 88 in all.
struct LayoutCase {
    int width, height;
    std::uint32_t rowBytes, pixelBytes, fileSize, sizeImage;
    std::int32_t pelsPerMeter;
};

class BmpWriteLayout : public BmpWrite, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(BmpWriteLayout, ExactBytes) {
    const LayoutCase& c = GetParam();
    ImageRecord rec;
    testenv::MakeImage(rec, c.width, c.height, Colour);
    std::string path = TempPath("out.bmp");
    ASSERT_EQ(formats::WriteBmp(path, rec), formats::FileResult::Ok);
    Bytes b = ReadBytes(path);
    // Fatal, because the fixed offsets and the begin() + 54 below need a file at least as long as
    // its headers.
    ASSERT_EQ(b.size(), c.fileSize);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(GetU32(&b[2]), c.fileSize);
    EXPECT_EQ(GetU32(&b[6]), 0u);  // both reserved words
    EXPECT_EQ(GetU32(&b[10]), 54u);
    image::BitmapInfoHeader h = image::ParseInfoHeader(&b[14]);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.width);
    EXPECT_EQ(h.biHeight, c.height);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, c.sizeImage);
    EXPECT_EQ(h.biXPelsPerMeter, c.pelsPerMeter);
    EXPECT_EQ(h.biYPelsPerMeter, c.pelsPerMeter);
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(h.biClrImportant, 0u);
    // Rows bottom first, blue/green/red, then zero fill; zeros after the end.
    Bytes want;
    for (int y = c.height - 1; y >= 0; --y) {
        for (int x = 0; x < c.width; ++x) {
            ColorRef v = Colour(x, y);
            want.insert(want.end(),
                        {std::uint8_t(GetB(v)), std::uint8_t(GetG(v)), std::uint8_t(GetR(v))});
        }
        // Width 5 has 15 colour bytes and gets 1 zero; width 4 has 12 and gets none.
        want.resize(want.size() + (c.rowBytes - 3 * c.width), 0);
    }
    // After the loop only padded pictures are still short of pixelBytes, by the two trailing
    // zeros: 5 x 2 grows from 32 to 34, while 4 x 2 stays at 24.
    want.resize(c.pixelBytes, 0);
    EXPECT_EQ(Bytes(b.begin() + 54, b.end()), want);
    image::ClearImage(rec);
}

// Only width 4 needs no fill, and there the header differs too: biSizeImage holds the real 24
// bytes and the resolution is 0, where the padded sizes have 0 and 2834.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpWriteLayout,
                         ::testing::Values(LayoutCase{5, 2, 16, 34, 88, 0, 2834},
                                           LayoutCase{4, 2, 12, 24, 78, 24, 0},
                                           LayoutCase{3, 3, 12, 38, 92, 0, 2834},
                                           LayoutCase{1, 1, 4, 6, 60, 0, 2834}));

// An outside decoder judges the file here, so a mistake shared by our writer and reader cannot
// hide. Width 7 has 21 colour bytes and 3 of fill in each row, followed by the two extra bytes at
// the end.
TEST_F(BmpWrite, ImageMagickReadsWhatWeWrite) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick not installed";
    ImageRecord rec;
    testenv::MakeImage(rec, 7, 5, Colour);
    std::string bmp = TempPath("seven.bmp"), ppm = TempPath("seven.ppm");
    ASSERT_EQ(formats::WriteBmp(bmp, rec), formats::FileResult::Ok);
    ASSERT_EQ(testenv::Run("convert '" + bmp + "' -depth 8 '" + ppm + "'"), 0);
    Ppm ref;
    ASSERT_TRUE(ReadPpm(ppm, ref));
    ASSERT_EQ(ref.width, 7);
    ASSERT_EQ(ref.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(ref.At(x, y), Colour(x, y));
    image::ClearImage(rec);
}

TEST_F(BmpWrite, RoundTripsThroughTheReader) {
    // Widths around the reader's block size (rows of 16 KiB go straight to
    // the buffer) and a height that takes the writer several chunks.
    struct Size {
        int w, h;
    };
    // 5461 pixels make 16383 bytes plus 1 of fill, exactly 16 KiB; 5462 make 16388 with the fill,
    // just above it.
    for (Size sz : {Size{4, 3}, Size{6, 3}, Size{13, 3}, Size{5461, 3}, Size{5462, 2},
                    Size{6000, 2}, Size{1001, 700}}) {
        ImageRecord rec, back;
        testenv::MakeImage(rec, sz.w, sz.h,
                           [](int x, int y) { return MakeRgb(x * 7 + y, x ^ y, y * 3); });
        std::string path = TempPath("rt.bmp");
        ASSERT_EQ(formats::WriteBmp(path, rec), formats::FileResult::Ok);
        // For three-byte pixels the fill equals the width modulo 4, since 3w + w is a multiple of
        // 4: width 6 has 18 bytes and 2 of fill, width 13 has 39 and 1.
        int fill = sz.w % 4;
        EXPECT_EQ(platform::FileSize(path),
                  54 + std::int64_t(sz.h) * (3 * sz.w + fill) + (fill ? 2 : 0));
        ASSERT_EQ(formats::ReadBmp(path, back, false), formats::FileResult::Ok);
        EXPECT_TRUE(testenv::Pixels(back) == testenv::Pixels(rec)) << sz.w << "x" << sz.h;
        image::ClearImage(rec);
        image::ClearImage(back);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(BmpWrite, UnwritableFolderCannotBeOpened) {
    ImageRecord rec;
    testenv::MakeImage(rec, 2, 2, Colour);
    using PathWriter = formats::FileResult (*)(const std::string&, const ImageRecord&);
    // The casts give both writers one pointer type, which the braced list needs, and name the
    // signature that takes a path should a writer be overloaded.
    for (PathWriter write : {PathWriter(formats::WriteBmp), PathWriter(formats::WriteReducedBmp)}) {
        // The list of messages is compared whole, so the first writer's message must be gone
        // before the second one runs.
        messages.Clear();
        EXPECT_EQ(write(TempPath("missing/out.bmp"), rec), formats::FileResult::CannotOpen);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{formats::kCannotOpenMessage});
        EXPECT_EQ(messages.messages[0].caption, formats::kIOErrorCaption);
    }
    image::ClearImage(rec);
}

TEST_F(BmpWrite, FullDiskShowsTheMessageAndKeepsTheOldFile) {
    ImageRecord rec;
    testenv::MakeImage(rec, 40, 30, Colour);
    using PathWriter = formats::FileResult (*)(const std::string&, const ImageRecord&);
    for (PathWriter write : {PathWriter(formats::WriteBmp), PathWriter(formats::WriteReducedBmp)}) {
        // Each limit is below both file sizes, 54 + 30 * 120 = 3654 and 1078 + 40 * 30 = 2278. 20
        // stops inside the headers; 300 falls in the pixels of the plain file but in the colour
        // table of the reduced one; 2000 falls in the pixel data of both.
        for (rlim_t limit : {rlim_t(20), rlim_t(300), rlim_t(2000)}) {
            messages.Clear();
            std::string path = TempPath("keep.bmp");
            ASSERT_TRUE(WriteBytes(path, Bytes(5000, 0xAB)));  // the earlier good file
            formats::FileResult result;
            {
                // The limit covers the write alone. It has to be gone before the next round, which
                // puts down a 5000-byte file again.
                FileSizeLimit full(limit);
                result = write(path, rec);
            }
            EXPECT_EQ(result, formats::FileResult::DiskFull) << limit;
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{formats::kDiskFullMessage});
            EXPECT_EQ(ReadBytes(path), Bytes(5000, 0xAB));
            // No temporary file is left behind.
            auto entries = platform::ListDirectory(TempDir());
            // The dot in front matters: keep.bmp itself is in the folder and must not match.
            for (const auto& e : entries) EXPECT_EQ(e.name.find(".keep.bmp"), std::string::npos);
        }
    }
    image::ClearImage(rec);
}

TEST_F(BmpWrite, ReducedWriterExactBytesForABlackPicture) {
    ImageRecord rec;
    testenv::MakeImage(rec, 2, 2, [](int, int) { return ColorRef(0); });
    std::string path = TempPath("wall.bmp");
    ASSERT_EQ(formats::WriteReducedBmp(path, rec), formats::FileResult::Ok);
    Bytes b = ReadBytes(path);
    // Buffer width 4 × image height 2 index bytes after a 256-entry table.
    ASSERT_EQ(b.size(), 1078u + 8u);
    EXPECT_EQ(GetU32(&b[2]), 1086u);
    EXPECT_EQ(GetU32(&b[10]), 1078u);
    image::BitmapInfoHeader h = image::ParseInfoHeader(&b[14]);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 4);  // the buffer width
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, 0u);
    EXPECT_EQ(h.biXPelsPerMeter, 0);
    EXPECT_EQ(h.biClrUsed, 0u);
    // Black sits in the first cell of steps 20/15/25: levels 20 − 10, 15 − 7,
    // 25 − 12.
    EXPECT_EQ(b[54], 13);
    EXPECT_EQ(b[55], 8);
    EXPECT_EQ(b[56], 10);
    EXPECT_EQ(b[57], 0);
    // One cell serves the whole picture, so the other 255 entries, 1020 bytes, stay zero.
    for (std::size_t i = 58; i < 1078; ++i) ASSERT_EQ(b[i], 0) << i;
    for (std::size_t i = 1078; i < b.size(); ++i) EXPECT_EQ(b[i], 0);
    image::ClearImage(rec);
}

TEST_F(BmpWrite, ReducedWriterOutputReadsBackAsItsPalette) {
    ImageRecord rec, back;
    testenv::MakeImage(rec, 6, 3, Colour);
    std::string path = TempPath("wall.bmp");
    ASSERT_EQ(formats::WriteReducedBmp(path, rec), formats::FileResult::Ok);
    ASSERT_EQ(formats::ReadBmp(path, back, false), formats::FileResult::Ok);
    // The reduced file stores the padded buffer width, so 6 columns come back as 8. Only the
    // original 6 are compared below.
    EXPECT_EQ(back.width, 8);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.srcPaletteSize, 256);
    // Every channel is within one grid step of the original.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            ColorRef a = testenv::PixelAt(rec, x, y), q = testenv::PixelAt(back, x, y);
            EXPECT_LE(std::abs(GetR(a) - GetR(q)), 20);
            EXPECT_LE(std::abs(GetG(a) - GetG(q)), 15);
            EXPECT_LE(std::abs(GetB(a) - GetB(q)), 25);
        }
    image::ClearImage(rec);
    image::ClearImage(back);
}

// --- adaptive grid quantisation ---------------------------------------------

// The colour of grid cell n at steps 20/15/25, exactly on its level, so the
// carried error stays 0 and cell n is hit as it is.
ColorRef GridColour(int n) {
    // Splits n into red, green and blue cells as n = r + 12 * (g + 17 * b), so different n give
    // different colours. Cell 0 is (10, 8, 13); cell 253 has r 1, g 4, b 1 and is (30, 68, 38).
    int r = n % 12, g = (n / 12) % 17, b = n / (12 * 17);
    return MakeRgb(20 * (r + 1) - 10, 15 * (g + 1) - 7, 25 * (b + 1) - 12);
}

// Levels lie half a step below the multiples of s, with s / 2 rounded down: step 15 gives 8, 23,
// 38. The value 255 - s / 2 is accepted as well, for a last cell cut off by the end of the range.
bool LevelOfStep(int v, int s) { return (v + s / 2) % s == 0 || v == 255 - s / 2; }

struct QuantizeCase {
    int cells;
    int sR, sG, sB;  // steps the final palette must be on
};

class Quantize : public BmpWrite, public ::testing::WithParamInterface<QuantizeCase> {};

TEST_P(Quantize, RestartsWithCoarserStepsOnlyPast254Colours) {
    const QuantizeCase& c = GetParam();
    ImageRecord rec;
    // The 256 pixels reach every cell at least once: with 254 cells the last two pixels repeat
    // cells 0 and 1.
    testenv::MakeImage(rec, 16, 16,
                       [&](int x, int y) { return GridColour((x + 16 * y) % c.cells); });
    std::vector<std::uint8_t> idx(16 * 16);
    formats::Palette256 pal;
    {
        platform::MemLockGuard<> px(rec.pixels);
        formats::QuantizeRows(px.get(), rec.bufWidth, 0, 16, idx.data(), pal);
    }
    EXPECT_LE(pal.count, 254);
    if (c.cells <= 254) {
        EXPECT_EQ(pal.count, c.cells);
    }
    for (int i = 0; i < pal.count; ++i) {
        EXPECT_TRUE(LevelOfStep(pal.r[i], c.sR)) << i << ": " << int(pal.r[i]);
        EXPECT_TRUE(LevelOfStep(pal.g[i], c.sG)) << i << ": " << int(pal.g[i]);
        EXPECT_TRUE(LevelOfStep(pal.b[i], c.sB)) << i << ": " << int(pal.b[i]);
    }
    for (int i = pal.count; i < 256; ++i) EXPECT_EQ(pal.r[i] | pal.g[i] | pal.b[i], 0);
    for (std::uint8_t v : idx) EXPECT_LT(v, pal.count);
    if (c.cells <= 254) {
        // Without error to carry, every pixel gets exactly its own colour.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The indices follow the buffer, bottom row first, so picture row 0 is at 15 * 16
                // = 240.
                int i = idx[std::size_t(15 - y) * 16 + x];
                EXPECT_EQ(MakeRgb(pal.r[i], pal.g[i], pal.b[i]),
                          GridColour((x + 16 * y) % c.cells));
            }
    }
    image::ClearImage(rec);
}

// One colour more is enough to move the steps from 20/15/25 to 24/18/30.
INSTANTIATE_TEST_SUITE_P(Cells, Quantize,
                         ::testing::Values(QuantizeCase{254, 20, 15, 25},
                                           QuantizeCase{255, 24, 18, 30}));

}  // namespace
