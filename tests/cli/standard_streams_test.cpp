// mirell-cli reads standard input and writes standard output as Unix tools
// do: "info -", "convert - OUT", "convert IN - --to FORMAT". What goes down
// the pipe is checked by independent decoders (netpbm).
#include <gtest/gtest.h>

#include <string>

#include "formats/bmp.h"
#include "platform/files.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

class StandardStreams : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        image::ImageRecord rec;
        testenv::MakeImage(rec, 13, 7, [](int x, int y) { return MakeRgb(x * 19, y * 33, 200); });
        in_ = TempPath("in.bmp");
        ASSERT_EQ(formats::WriteBmp(in_, rec), formats::FileResult::Ok);
        expected_ = testenv::Pixels(rec);
        image::ClearImage(rec);
    }
    // Runs a shell line with mirell-cli as $CLI; keeps standard error.
    int Shell(const std::string& line) {
        const std::string cmd =
            "CLI='" + std::string(MIRELL_CLI) + "'; " + line + " 2>'" + TempPath("stderr") + "'";
        const int rc = testenv::Run("bash -c " + Quote("set -o pipefail; " + cmd));
        err.clear();
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    std::vector<ColorRef> PnmPixels(const std::string& path) {
        fmttest::Picture pic;
        EXPECT_TRUE(fmttest::LoadPnm(path, pic)) << path;
        EXPECT_EQ(pic.width, 13);
        EXPECT_EQ(pic.height, 7);
        return pic.pixels;
    }
    std::string in_, err;
    std::vector<ColorRef> expected_;
};

TEST_F(StandardStreams, ConvertReadsStandardInput) {
    if (!testenv::HaveTool("pngtopnm")) GTEST_SKIP() << "netpbm missing";
    const std::string out = TempPath("out.png");
    ASSERT_EQ(Shell("\"$CLI\" convert - '" + out + "' < '" + in_ + "'"), 0) << err;
    ASSERT_EQ(Shell("pngtopnm '" + out + "' > '" + TempPath("out.ppm") + "'"), 0) << err;
    EXPECT_EQ(PnmPixels(TempPath("out.ppm")), expected_);
}

TEST_F(StandardStreams, ConvertWritesStandardOutputInTheFormatAsked) {
    struct Case {
        const char* to;
        const char* decoder;
    } cases[] = {{"png", "pngtopnm"}, {"bmp", "bmptopnm"}, {"tif", "tifftopnm"}};
    for (const Case& c : cases) {
        if (!testenv::HaveTool(c.decoder)) GTEST_SKIP() << c.decoder << " missing";
        const std::string ppm = TempPath(std::string("out-") + c.to + ".ppm");
        ASSERT_EQ(Shell("\"$CLI\" convert '" + in_ + "' - --to " + c.to + " | " + c.decoder +
                        " > '" + ppm + "'"),
                  0)
            << c.to << ": " << err;
        EXPECT_EQ(PnmPixels(ppm), expected_) << c.to;
    }
    // Nothing named "-" appears beside it.
    EXPECT_FALSE(platform::FileExists("-"));
    EXPECT_FALSE(platform::FileExists("-.bmp"));
}

TEST_F(StandardStreams, ThroughAPipeBothWays) {
    const std::string out = TempPath("back.bmp");
    ASSERT_EQ(Shell("\"$CLI\" convert '" + in_ + "' - --to png | \"$CLI\" convert - '" + out + "'"),
              0)
        << err;
    image::ImageRecord back;
    ASSERT_EQ(formats::ReadBmp(out, back, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(back), expected_);
    image::ClearImage(back);
}

TEST_F(StandardStreams, InfoReadsStandardInput) {
    const std::string out = TempPath("info.txt");
    ASSERT_EQ(Shell("\"$CLI\" info - < '" + in_ + "' > '" + out + "'"), 0) << err;
    std::string text;
    platform::ReadWholeFile(out, text);
    // The writer's header says 2834 pixels per metre for rows with fill.
    EXPECT_EQ(text,
              "file: -\nformat: BMP\nsize: 13 x 7\npalette: 0\nprofile: sRGB\n"
              "resolution: 28.34 x 28.34 dots/cm\n");
}

TEST_F(StandardStreams, RefusalsSayWhy) {
    // Standard output without a format: a usage error, nothing written.
    EXPECT_EQ(Shell("\"$CLI\" convert '" + in_ + "' - > '" + TempPath("o") + "'"), 2);
    EXPECT_NE(err.find("standard output needs --to FORMAT"), std::string::npos) << err;
    EXPECT_EQ(platform::FileSize(TempPath("o")), 0);
    EXPECT_EQ(Shell("\"$CLI\" convert '" + in_ + "' - --to heic > /dev/null"), 2);
    // Bytes of no known format on standard input.
    EXPECT_EQ(Shell("echo hello | \"$CLI\" info -"), 3);
    EXPECT_NE(err.find("---この形式のファイルはサポートしていません。"), std::string::npos) << err;
    // An empty input is no picture either, and a failed conversion sends
    // nothing down the pipe.
    EXPECT_EQ(Shell("\"$CLI\" convert - - --to png < /dev/null > '" + TempPath("o2") + "'"), 3);
    EXPECT_EQ(platform::FileSize(TempPath("o2")), 0);
}

}  // namespace
