// The GIF and Targa readers take their files in blocks rather than whole:
// pictures many blocks long (made by ImageMagick, checked against its own
// decoding, or netpbm's for Targa) must read exactly, and a read that fails part way through must
// end like a file that cannot be read at all, leaving nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kImageMagick = "convert - -depth 8 ppm:- <";
constexpr const char* kNetpbm = "tgatoppm 2>/dev/null";

struct StreamCase {
    const char* name;
    const char* file;     // written by ImageMagick from the noise picture
    const char* options;  // its output options
    const char* decoder;  // the independent decoder of the reference: IN OUT
};

class StreamedRead : public testenv::MirellTest, public ::testing::WithParamInterface<StreamCase> {
  protected:
    void TearDown() override {
        platform::SetFileCalls(nullptr, nullptr);
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    // The case's file, from a noise picture that no coding shrinks below
    // several read blocks, and the reference decoder's reading of it.
    bool Make(const StreamCase& c, std::string& path, std::string& ppm) {
        path = TempPath(c.file);
        ppm = TempPath(std::string(c.file) + ".ppm");
        const std::string make = "convert -size 701x451 xc: -seed 7 +noise Random " +
                                 std::string(c.options) + " '" + path + "'";
        return testenv::Run(make) == 0 &&
               testenv::Run(std::string(c.decoder) + " '" + path + "' > '" + ppm + "'") == 0;
    }
    image::ImageRecord rec_;
};

TEST_P(StreamedRead, ManyBlocksReadLikeTheReferenceDecoder) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick not installed";
    if (!testenv::HaveTool("tgatoppm")) GTEST_SKIP() << "netpbm not installed";
    std::string path, ppm;
    ASSERT_TRUE(Make(GetParam(), path, ppm));
    ASSERT_GT(platform::FileSize(path), 4 * 65536) << "the file should span several blocks";
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadPnm(ppm, ref));
    ASSERT_TRUE(formats::LoadImage(path, rec_, true));
    fmttest::ExpectMatches(rec_, ref);
    EXPECT_TRUE(messages.Texts().empty());
}

// Reads fail with EIO once this many bytes of a file have been read.
std::size_t g_readable = 0;
std::size_t g_done = 0;
long FailingRead(int fd, void* buf, std::size_t n) {
    if (g_done >= g_readable) {
        errno = EIO;
        return -1;
    }
    const std::size_t k = std::min(n, g_readable - g_done);
    const long r = ::read(fd, buf, k);
    if (r > 0) g_done += std::size_t(r);
    return r;
}

TEST_P(StreamedRead, AReadErrorAnywhereFailsAsAnUnreadableFile) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick not installed";
    std::string path, ppm;
    ASSERT_TRUE(Make(GetParam(), path, ppm));
    const std::size_t size = std::size_t(platform::FileSize(path));
    // In the header, at the first block's end, deep in the data, at the last byte.
    for (std::size_t at : {std::size_t(10), std::size_t(65536), size / 2, size - 1}) {
        SCOPED_TRACE(at);
        messages.Clear();
        const long live = platform::MemLiveBlocks();
        g_readable = at;
        g_done = 0;
        platform::SetFileCalls(FailingRead, nullptr);
        formats::FileResult result = formats::FileResult::Ok;
        EXPECT_FALSE(formats::LoadImage(path, rec_, true, &result));
        platform::SetFileCalls(nullptr, nullptr);
        EXPECT_EQ(result, formats::FileResult::CannotOpen);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルが開けません。"});
        EXPECT_TRUE(rec_.Empty());
        EXPECT_EQ(platform::MemLiveBlocks(), live);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, StreamedRead,
    ::testing::Values(
        StreamCase{"Gif", "noise.gif", "-colors 256", kImageMagick},
        StreamCase{"GifInterlaced", "noise-i.gif", "-colors 256 -interlace GIF", kImageMagick},
        StreamCase{"TargaRaw24", "noise.tga", "-compress none", kNetpbm},
        StreamCase{"TargaRle24", "noise-rle.tga", "-compress RLE", kNetpbm},
        StreamCase{"TargaRawGrey", "grey.tga", "-colorspace gray -compress none", kNetpbm}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
