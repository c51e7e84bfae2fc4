// The PNG reader against netpbm's pngtopnm on files from ImageMagick,
// netpbm and pngcrush (every colour type and depth, tRNS, Adam7), the
// writer read back by pngtopnm, and the refusals of lying files.
#include "formats/png.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/formats/reference_pnm.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kNoMemory = "メモリが確保できません。";

class PngTest : public testenv::MirellTest {
  protected:
    // Clearing here frees rec_ even when a test stops early at a failed ASSERT.
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_;
};

class PngFixture : public PngTest, public ::testing::WithParamInterface<const char*> {};

// The parameter is a stem: "rgb8-im" gives rgb8-im.png and rgb8-im.ref.pnm. The reference is
// loaded first, so a missing or malformed one stops the test before the reader runs.
TEST_P(PngFixture, MatchesPngtopnm) {
    const std::string base = std::string("png/") + GetParam();
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadReference(DataPath(base + ".ref.pnm"), ref));
    ASSERT_TRUE(formats::LoadImage(DataPath(base + ".png"), rec_, true));
    // The message expression is evaluated only when the check fails, and then there is at least
    // one text, so index 0 exists.
    EXPECT_TRUE(messages.messages.empty()) << messages.Texts()[0];
    fmttest::ExpectMatches(rec_, ref);
    EXPECT_NE(rec_.backup, nullptr);
}

// Names say the trap: colour type and depth, tRNS, Adam7, the encoder.
INSTANTIATE_TEST_SUITE_P(Encoders, PngFixture,
                         ::testing::Values("rgb8-im", "rgb8-adam7-im", "rgba8-im", "rgba8-adam7-im",
                                           "rgb16-im", "rgba16-im", "grey1-im", "grey2-im",
                                           "grey4-im", "grey8-im", "grey16-im", "grey16-deep-im",
                                           "greyalpha8-im", "grey8-trns-netpbm", "palette-trns-im",
                                           "palette-trns-pngcrush", "palette-trns-adam7-im"),
                         [](const auto& info) {
                             // gtest takes letters, digits and underscores in a test name, so
                             // "rgb8-adam7-im" becomes "rgb8_adam7_im".
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST_F(PngTest, WrittenFileReadsBackThroughPngtopnm) {
    if (!testenv::HaveTool("pngtopnm")) GTEST_SKIP() << "netpbm missing";
    // An odd width gives rows of 101 × 3 = 303 bytes, not a multiple of four, so padding bytes
    // leaking into the file's rows would shift the picture.
    testenv::MakeImage(rec_, 101, 50, fmttest::PhotoPixel);
    const std::string png = TempPath("out.png"), ppm = TempPath("out.ppm");
    ASSERT_TRUE(formats::SaveImage(png, rec_, false, 90));
    ASSERT_EQ(testenv::Run("pngtopnm '" + png + "' > '" + ppm + "'"), 0);
    fmttest::Picture back;
    ASSERT_TRUE(fmttest::LoadReference(ppm, back));
    // Both sizes are checked before the pixels, because a flat vector of 5050 pixels has the same
    // length for a 50 × 101 picture.
    ASSERT_EQ(back.width, 101);
    ASSERT_EQ(back.height, 50);
    EXPECT_EQ(back.pixels, testenv::Pixels(rec_));
    // 8-bit RGB, not interlaced: byte 24 depth, 25 colour type, 28 interlace.
    const std::string bytes = fmttest::Bytes(png);
    // Keeps the indexes below inside the file. The offsets follow from the format: 8 bytes of
    // signature, 4 of chunk length, 4 of chunk type and 8 of width and height come before byte 24.
    ASSERT_GT(bytes.size(), 29u);
    EXPECT_EQ(int(bytes[24]), 8);
    EXPECT_EQ(int(bytes[25]), 2);
    EXPECT_EQ(int(bytes[28]), 0);
}

TEST_F(PngTest, RoundTripThroughOurOwnReaderIsExact) {
    // The largest values are 36 × 7 = 252 and 22 × 11 = 242, so red and green do not wrap, and
    // each channel has its own formula, so swapped channels show up.
    testenv::MakeImage(rec_, 37, 23, [](int x, int y) { return MakeRgb(x * 7, y * 11, x ^ y); });
    const std::string png = TempPath("rt.png");
    ASSERT_EQ(formats::WritePng(png, rec_), formats::FileResult::Ok);
    image::ImageRecord back;
    ASSERT_EQ(formats::ReadPng(png, back, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(back), testenv::Pixels(rec_));
    image::ClearImage(back);
}

struct Refusal {
    const char* file;
    const char* text;
};

class PngRefusal : public PngTest, public ::testing::WithParamInterface<Refusal> {};

// Refused before any pixel block exists: no record, nothing left allocated.
TEST_P(PngRefusal, ShowsTheMessageAndAllocatesNothing) {
    const long live = platform::MemLiveBlocks();
    EXPECT_FALSE(formats::LoadImage(DataPath(std::string("png/") + GetParam().file), rec_, true));
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{GetParam().text});
}

// The grey picture needs 10000 rows of 1250 + 1 bytes, about 12.5 MB, while deflate expands at
// most about 1032 times, so 69 bytes give some 71 KB.
INSTANTIATE_TEST_SUITE_P(Bombs, PngRefusal,
                         ::testing::Values(Refusal{"bomb-100000x100000.png", kNoMemory},
                                           // Deflate cannot pack 10000 rows into 69 bytes.
                                           Refusal{"bomb-10000x10000-grey1.png",
                                                   "ﾌｧｲﾙが画像の大きさに対して短すぎます\n"
                                                   "ﾌｧｲﾙを展開できません。"}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(PngTest, CutFileShowsTheRowsItHoldsWithAWarning) {
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadReference(DataPath("png/rgb8-120x80-cut-in-half.ref.pnm"), ref));
    ASSERT_TRUE(formats::LoadImage(DataPath("png/rgb8-120x80-cut-in-half.png"), rec_, true));
    ASSERT_EQ(rec_.width, 120);
    ASSERT_EQ(rec_.height, 80);
    const auto texts = messages.Texts();
    // Guards texts.back() below. The warning is looked for in the last message and by a fragment,
    // so earlier messages do not fail the test.
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("途中で終わって"), std::string::npos) << texts.back();
    // The first rows came through whole, the last is still black.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(testenv::PixelAt(rec_, x, y), ref.At(x, y)) << x << ", " << y;
    EXPECT_EQ(testenv::PixelAt(rec_, 60, 79), 0u);
}

}  // namespace
