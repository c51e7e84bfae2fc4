// The WebP reader against dwebp on cwebp's files (lossy, lossless, both
// with alpha, composited over white by pngtopnm -mix), the writer's two
// modes read back by dwebp, and the refusals of lying and cut files.
#include "formats/webp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/formats/reference_pnm.h"
#include "tests/support/test_env.h"

namespace {

// Shared fixture for the tests below: rec_ holds the image a test loads or generates, and back_
// holds a second decode that can be compared with it.
class WebpTest : public testenv::MirellTest {
  protected:
    // Runs even when a fatal assertion ends a test early, so both records are released here rather
    // than at the end of each test body.
    void TearDown() override {
        image::ClearImage(rec_);
        image::ClearImage(back_);
        MirellTest::TearDown();
    }
    // The file read back by dwebp (through PNG, composited by pngtopnm).
    bool Dwebp(const std::string& webp, fmttest::Picture& out) {
        const std::string png = TempPath("d.png"), pnm = TempPath("d.pnm");
        // The steps short-circuit: a failed dwebp or pngtopnm run makes this return false without
        // loading a PNM.
        return testenv::Run("dwebp -quiet '" + webp + "' -o '" + png + "'") == 0 &&
               testenv::Run("pngtopnm -mix -background=white '" + png + "' > '" + pnm + "'") == 0 &&
               fmttest::LoadReference(pnm, out);
    }
    // A WebP file opens with a 12-byte RIFF header ("RIFF", a size, "WEBP"), so bytes 12 to 15 are
    // the first chunk's tag, which tells lossless from lossy.
    std::string Chunk(const std::string& path) { return fmttest::Bytes(path).substr(12, 4); }
    image::ImageRecord rec_, back_;
};

class WebpFixture : public WebpTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WebpFixture, MatchesDwebp) {
    const std::string base = std::string("webp/") + GetParam();
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadReference(DataPath(base + ".ref.pnm"), ref));
    ASSERT_TRUE(formats::LoadImage(DataPath(base + ".webp"), rec_, true));
    // The streamed text is evaluated only when the check fails, so the [0] is not reached with an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.Texts()[0];
    fmttest::ExpectMatches(rec_, ref);
}

INSTANTIATE_TEST_SUITE_P(Cwebp, WebpFixture,
                         ::testing::Values("lossy-cwebp", "lossless-cwebp", "alpha-lossy-cwebp",
                                           "alpha-lossless-cwebp"),
                         [](const auto& info) {
                             // GoogleTest does not accept '-' in a parameter name, so
                             // "lossy-cwebp" becomes "lossy_cwebp".
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

TEST_F(WebpTest, QualityHundredIsLosslessAndExact) {
    if (!testenv::HaveTool("dwebp") || !testenv::HaveTool("pngtopnm")) GTEST_SKIP();
    testenv::MakeImage(rec_, 101, 50, fmttest::PhotoPixel);
    const std::string path = TempPath("out.webp");
    ASSERT_TRUE(formats::SaveImage(path, rec_, false, 100));
    // VP8L is the lossless bitstream, which is what makes the exact pixel comparison below
    // possible.
    EXPECT_EQ(Chunk(path), "VP8L");
    fmttest::Picture back;
    ASSERT_TRUE(Dwebp(path, back));
    EXPECT_EQ(back.pixels, testenv::Pixels(rec_));
}

TEST_F(WebpTest, LowerQualityIsLossyAndCloseAndSmallerAtLowerQuality) {
    if (!testenv::HaveTool("dwebp") || !testenv::HaveTool("pngtopnm")) GTEST_SKIP();
    testenv::MakeImage(rec_, 101, 50, fmttest::PhotoPixel);
    const std::string hi = TempPath("hi.webp"), lo = TempPath("lo.webp");
    ASSERT_TRUE(formats::SaveImage(hi, rec_, false, 95));
    ASSERT_TRUE(formats::SaveImage(lo, rec_, false, 5));
    // The trailing space belongs to the four-character tag of the lossy bitstream.
    EXPECT_EQ(Chunk(hi), "VP8 ");
    EXPECT_LT(fmttest::Bytes(lo).size(), fmttest::Bytes(hi).size());
    fmttest::Picture back;
    ASSERT_TRUE(Dwebp(hi, back));
    // The size must be settled first, since the loop below indexes back.pixels by the length of
    // want.
    ASSERT_EQ(back.width, 101);
    ASSERT_EQ(back.height, 50);
    const auto want = testenv::Pixels(rec_);
    long err = 0;
    // Channels are widened to int before subtracting, so a darker result gives a negative
    // difference instead of wrapping.
    for (std::size_t i = 0; i < want.size(); ++i)
        err += std::abs(int(GetR(want[i])) - int(GetR(back.pixels[i]))) +
               std::abs(int(GetG(want[i])) - int(GetG(back.pixels[i]))) +
               std::abs(int(GetB(want[i])) - int(GetB(back.pixels[i])));
    // 101 x 50 pixels with three channels make 15150 samples, so the summed error has to stay
    // below 90900.
    EXPECT_LT(double(err) / (3.0 * want.size()), 6.0);  // mean error per sample
    // Our reader gives what dwebp gives.
    ASSERT_EQ(formats::ReadWebp(hi, back_, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(back_), back.pixels);
}

TEST_F(WebpTest, HugeCanvasIsRefusedBeforeAllocating) {
    // Taken before the load, so that the equal count afterwards shows the refusal left no block
    // allocated.
    const long live = platform::MemLiveBlocks();
    const std::string bomb = DataPath("webp/bomb-vp8x-100000x100000.webp");
    EXPECT_FALSE(formats::LoadImage(bomb, rec_, true));
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    // Comparing the whole list also proves that exactly one message was shown, with the file's
    // path in front and the claimed size at its end.
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{bomb + "--画像が大きすぎてﾒﾓﾘｰに入りません\n(100000 x 100000)"});
}

TEST_F(WebpTest, CutFileShowsTheRowsItHoldsWithAWarning) {
    fmttest::Picture ref;
    ASSERT_TRUE(
        fmttest::LoadReference(DataPath("webp/lossy-120x80-cut-at-60-percent.ref.pnm"), ref));
    // A cut file still counts as loaded; the damage is reported only through the message checked
    // below.
    ASSERT_TRUE(
        formats::LoadImage(DataPath("webp/lossy-120x80-cut-at-60-percent.webp"), rec_, true));
    ASSERT_EQ(rec_.width, 120);
    const auto texts = messages.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("途中で終わって"), std::string::npos) << texts.back();
    // The first macroblock row came through whole, the last row is black.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < ref.width; ++x)
            ASSERT_EQ(testenv::PixelAt(rec_, x, y), ref.At(x, y)) << x << ", " << y;
    // Macroblocks are 16 pixels high, so the 80 rows form five macroblock rows; y = 79 lies in the
    // fifth, past the point where the data ends.
    EXPECT_EQ(testenv::PixelAt(rec_, 60, 79), 0u);
}

}  // namespace
