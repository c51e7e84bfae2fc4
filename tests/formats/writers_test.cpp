// What the GIF, Targa, JPEG, PNG and WebP writers share: a write that fails part-way
// leaves the file that was there untouched and no temporary behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace {

using testenv::FileSizeLimit;

class WriterTest : public testenv::MirellTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override {
        image::ClearImage(small_);
        image::ClearImage(big_);
        MirellTest::TearDown();
    }
    image::ImageRecord small_, big_;
};

TEST_P(WriterTest, FailedWriteKeepsTheOldFile) {
    const std::string path = TempPath(std::string("picture") + GetParam());
    testenv::MakeImage(small_, 8, 8, fmttest::PhotoPixel);
    testenv::MakeImage(big_, 400, 300,
                       [](int x, int y) { return MakeRgb(x * 31, y * 17, (x ^ y) * 7); });
    ASSERT_TRUE(formats::SaveImage(path, small_, false, 90));
    const std::string good = fmttest::Bytes(path);
    {
        FileSizeLimit limit(good.size() + 100);
        EXPECT_FALSE(formats::SaveImage(path, big_, true, 95));
    }
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"転送先のドライブはいっぱいです。\n保存は失敗しました。"});
    EXPECT_EQ(messages.messages.back().caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    EXPECT_TRUE(fmttest::Bytes(path) == good);
    EXPECT_EQ(platform::ListDirectory(TempDir()).size(), 3u);  // config, work, the picture

    // The next write to the same place succeeds again.
    messages.Clear();
    EXPECT_TRUE(formats::SaveImage(path, big_, true, 95));
    EXPECT_TRUE(messages.messages.empty());
    image::ImageRecord back;
    ASSERT_TRUE(formats::LoadImage(path, back, false));
    EXPECT_EQ(back.width, 400);
    image::ClearImage(back);
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterTest,
                         ::testing::Values(".gif", ".tga", ".jpg", ".png", ".webp"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace
