// mirell-cli names a picture's colour profile and brings its colours to sRGB
// on request; exiftool and ImageMagick read the results.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

class ColourCli : public testenv::MirellTest {
  protected:
    // Runs mirell-cli with `args`, standard output into `out`.
    int Cli(const std::string& args, std::string& out) {
        const std::string file = TempPath("stdout");
        const int rc = testenv::Run("'" + std::string(MIRELL_CLI) + "' " + args + " >'" + file +
                                    "' 2>'" + TempPath("stderr") + "'");
        out.clear();
        platform::ReadWholeFile(file, out);
        return rc;
    }
};

TEST_F(ColourCli, InfoNamesTheProfile) {
    std::string out;
    ASSERT_EQ(Cli("info '" + DataPath("colour/adobergb-patches.jpg") + "'", out), 0);
    EXPECT_NE(out.find("profile: Compatible with Adobe RGB (1998)\n"), std::string::npos) << out;
    ASSERT_EQ(Cli("info '" + DataPath("formats/jpeg_cjpeg_101x50.jpg") + "'", out), 0);
    EXPECT_NE(out.find("profile: sRGB\n"), std::string::npos) << out;
}

TEST_F(ColourCli, ConvertToSrgbWritesTheConvertedColoursWithTheSrgbProfile) {
    if (!testenv::HaveTool("exiftool") || !testenv::HaveTool("convert"))
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    const std::string png = TempPath("web.png");
    std::string out;
    ASSERT_EQ(
        Cli("convert --to-srgb '" + DataPath("colour/adobergb-patches.jpg") + "' '" + png + "'",
            out),
        0);
    ASSERT_EQ(testenv::Run("convert '" + png + "' '" + TempPath("web.ppm") + "'"), 0);
    fmttest::Picture got, ref;
    ASSERT_TRUE(fmttest::LoadPnm(TempPath("web.ppm"), got));
    ASSERT_TRUE(fmttest::LoadPnm(DataPath("colour/adobergb-patches.srgb.ppm"), ref));
    ASSERT_EQ(got.pixels.size(), ref.pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int((got.pixels[i] >> (8 * c)) & 0xFF) -
                                             int((ref.pixels[i] >> (8 * c)) & 0xFF)));
    EXPECT_LE(worst, 2);
    // The stored file says what its numbers mean (where the writer keeps a
    // profile), never the Adobe RGB profile of the source.
    const std::string jpg = TempPath("web.jpg");
    ASSERT_EQ(
        Cli("convert --to-srgb '" + DataPath("colour/adobergb-patches.jpg") + "' '" + jpg + "'",
            out),
        0);
    ASSERT_EQ(testenv::Run("exiftool -s -s -s -ProfileDescription '" + jpg + "' > '" +
                           TempPath("desc") + "'"),
              0);
    EXPECT_EQ(fmttest::Bytes(TempPath("desc")), "sRGB built-in\n");
}

TEST_F(ColourCli, ConvertToSrgbNeverWritesOverItsInput) {
    const std::string photo = TempPath("photo.jpg");
    const std::string bytes = fmttest::Bytes(DataPath("colour/adobergb-patches.jpg"));
    fmttest::WriteBytes(photo, bytes);
    std::string out;
    EXPECT_EQ(Cli("convert --to-srgb '" + photo + "' '" + photo + "'", out), 2);
    EXPECT_EQ(fmttest::Bytes(photo), bytes);
}

}  // namespace
