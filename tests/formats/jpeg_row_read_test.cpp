// The two-step JPEG read that lets another thread show the rows as they
// arrive: the count only grows and never runs ahead of rows that are there,
// a cancel stops between bands without a word, and with a count given the
// blocks of a failed or cancelled read stay for the caller to free (another
// thread may still be reading them).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/jpeg.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using fmttest::Fixture;

class JpegRowReadTest : public testenv::MirellTest {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        image::ClearImage(plain_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_, plain_;
};

class JpegRowReadFixture : public JpegRowReadTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(JpegRowReadFixture, CountGrowsOverRowsAlreadyThereAndEndsAsAPlainRead) {
    const std::string path = Fixture(GetParam());
    ASSERT_TRUE(formats::LoadImage(path, plain_, true));
    formats::JpegRowRead read;
    ASSERT_EQ(read.Begin(path, rec_, true), formats::FileResult::Ok);
    std::atomic<int> rows{0};
    std::vector<int> seen;
    bool rowsMatch = true;
    auto look = [&](int done) {
        seen.push_back(done);
        // Every counted row is already the final one.
        platform::MemLockGuard<> a(rec_.pixels), b(plain_.pixels);
        for (int y = 0; y < done; ++y)
            rowsMatch = rowsMatch && std::memcmp(image::RowPtr(a.get(), rec_, y),
                                                 image::RowPtr(b.get(), plain_, y),
                                                 std::size_t(rec_.width) * 3) == 0;
    };
    ASSERT_EQ(read.Decode(&rows, nullptr, look), formats::FileResult::Ok);
    EXPECT_TRUE(rowsMatch);
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
    EXPECT_EQ(rows.load(), rec_.height);
    platform::MemLockGuard<> a(rec_.pixels), b(plain_.pixels);
    EXPECT_EQ(std::memcmp(a.get(), b.get(), std::size_t(rec_.bufSize)), 0);
    EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cjpeg, JpegRowReadFixture,
                         ::testing::Values("jpeg_cjpeg_101x50.jpg", "jpeg_cjpeg_grey_101x50.jpg",
                                           "jpeg_cjpeg_progressive_101x50.jpg"));

TEST_F(JpegRowReadTest, CancelStopsBetweenBandsAndLeavesTheBlocksToTheCaller) {
    const std::string path = Fixture("jpeg_cjpeg_101x50.jpg");
    const long before = platform::MemLiveBlocks();
    formats::JpegRowRead read;
    ASSERT_EQ(read.Begin(path, rec_, true), formats::FileResult::Ok);
    std::atomic<int> rows{0};
    std::atomic<bool> cancel{false};
    ASSERT_NE(read.Decode(&rows, &cancel, [&](int done) { cancel = done >= 16; }),
              formats::FileResult::Ok);
    EXPECT_TRUE(read.Cancelled());
    EXPECT_LT(rows.load(), rec_.height);
    // Still the caller's: another thread may be showing them.
    EXPECT_FALSE(rec_.Empty());
    image::ClearImage(rec_);
    EXPECT_EQ(platform::MemLiveBlocks(), before);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(JpegRowReadTest, WithoutACountAFailedDecodeClearsTheRecord) {
    // A second start among the rows: the library gives up after the last.
    const std::string good = fmttest::Bytes(Fixture("jpeg_cjpeg_101x50.jpg"));
    const std::string path = TempPath("twice.jpg");
    fmttest::WriteBytes(path, good.substr(0, good.size() / 2) + good);
    const long before = platform::MemLiveBlocks();
    {
        formats::JpegRowRead read;
        ASSERT_EQ(read.Begin(path, rec_, true), formats::FileResult::Ok);
        EXPECT_NE(read.Decode(nullptr, nullptr), formats::FileResult::Ok);
        EXPECT_FALSE(read.Cancelled());
    }
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), before);
    ASSERT_FALSE(messages.messages.empty());
}

}  // namespace
