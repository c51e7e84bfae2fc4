// mirell-cli names a picture's colour profile and brings its colours to sRGB
// on request; exiftool and ImageMagick read the results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
    static std::string Q(const std::string& path) { return "'" + path + "'"; }
    // The one file a command wrote into `dir`.
    static std::string OnlyFile(const std::string& dir) {
        const auto files = platform::ListDirectory(dir);
        return files.size() == 1 ? platform::JoinPath(dir, files[0].name) : std::string();
    }
    // `file` as ImageMagick decodes it.
    bool Decoded(const std::string& file, fmttest::Picture& pic) {
        const std::string ppm = TempPath("decoded.ppm");
        return testenv::Run("convert " + Q(file) + " " + Q(ppm)) == 0 && fmttest::LoadPnm(ppm, pic);
    }
    // The largest difference of one channel over the pixels `at` selects.
    static int Worst(const fmttest::Picture& got, const fmttest::Picture& ref,
                     const std::vector<std::pair<int, int>>& at = {}) {
        if (got.width != ref.width || got.height != ref.height) return 256;
        int worst = 0;
        auto one = [&](int x, int y) {
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int((got.At(x, y) >> (8 * c)) & 0xFF) -
                                                 int((ref.At(x, y) >> (8 * c)) & 0xFF)));
        };
        if (at.empty())
            for (int y = 0; y < got.height; ++y)
                for (int x = 0; x < got.width; ++x) one(x, y);
        for (const auto& [x, y] : at) one(x, y);
        return worst;
    }
    std::string Description(const std::string& file) {
        const std::string desc = TempPath("desc");
        testenv::Run("exiftool -s -s -s -ICC_Profile:ProfileDescription " + Q(file) + " > " +
                     Q(desc));
        return fmttest::Bytes(desc);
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

// The commands that write many files bring the colours to sRGB on request
// as convert does; thumbnails always do; BMP, GIF and Targa, which hold no
// profile, get sRGB numbers from every command.
TEST_F(ColourCli, EveryWritingCommandBringsTheColoursToSrgb) {
    if (!testenv::HaveTool("exiftool") || !testenv::HaveTool("convert"))
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    const std::string p3 = DataPath("colour/p3-png.png");
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadPnm(DataPath("colour/p3-png.srgb.ppm"), ref));
    struct Case {
        std::string args;     // the output folder follows
        const char* profile;  // what the result says of itself; null: a format without one
    };
    const Case cases[] = {
        {"batch-convert --to-srgb --to png", "sRGB built-in\n"},
        {"batch-convert --to-srgb --strip --to png", ""},
        {"batch-convert --to bmp", nullptr},
        {"batch-convert --strip --to tga", nullptr},
        {"correct-all --to-srgb --to tif --base c", "sRGB built-in\n"},
        {"correct-all --to bmp --base c", nullptr},
        {"resize-all --to-srgb --to png --width 24 --height 16 --base r", "sRGB built-in\n"},
    };
    int k = 0;
    std::string out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string dir = TempPath("out" + std::to_string(k++));
        platform::MakeDirectories(dir);
        ASSERT_EQ(Cli(c.args + " --out " + Q(dir) + " " + Q(p3), out), 0)
            << fmttest::Bytes(TempPath("stderr"));
        const std::string result = OnlyFile(dir);
        ASSERT_FALSE(result.empty());
        fmttest::Picture got;
        ASSERT_TRUE(Decoded(result, got));
        EXPECT_LE(Worst(got, ref), 2);
        if (c.profile) EXPECT_EQ(Description(result), c.profile);
    }
    // Without --to-srgb a format that holds the profile keeps the numbers
    // and the profile.
    const std::string kept = TempPath("kept");
    platform::MakeDirectories(kept);
    ASSERT_EQ(Cli("batch-convert --to png --out " + Q(kept) + " " + Q(p3), out), 0);
    const std::string keptFile = OnlyFile(kept);
    fmttest::Picture same, source;
    ASSERT_TRUE(Decoded(keptFile, same));
    ASSERT_TRUE(Decoded(p3, source));
    EXPECT_EQ(same.pixels, source.pixels);
    EXPECT_EQ(Description(keptFile), "Display P3\n");

    // Thumbnails (JPEG, lossy): the middle of each patch.
    const std::string thumbs = TempPath("thumbs");
    platform::MakeDirectories(thumbs);
    ASSERT_EQ(Cli("thumbnails --size 24 --quality 95 --out " + Q(thumbs) + " " + Q(p3), out), 0);
    const std::string thumbFile = OnlyFile(thumbs);
    fmttest::Picture thumb;
    ASSERT_TRUE(Decoded(thumbFile, thumb));
    EXPECT_LE(Worst(thumb, ref, {{5, 4}, {18, 3}, {5, 12}}), 3);
    EXPECT_EQ(Description(thumbFile), "sRGB built-in\n");
}

TEST_F(ColourCli, ConvertThroughStandardStreamsBringsBmpToSrgbAndStrips) {
    if (!testenv::HaveTool("exiftool") || !testenv::HaveTool("convert"))
        GTEST_SKIP() << "exiftool or ImageMagick missing";
    std::string out;
    const std::string bmp = TempPath("piped.bmp");
    ASSERT_EQ(Cli("convert - " + Q(bmp) + " < " + Q(DataPath("colour/p3-png.png")), out), 0);
    fmttest::Picture got, ref;
    ASSERT_TRUE(Decoded(bmp, got));
    ASSERT_TRUE(fmttest::LoadPnm(DataPath("colour/p3-png.srgb.ppm"), ref));
    EXPECT_LE(Worst(got, ref), 2);
    // --strip holds on the way through standard output too.
    const std::string jpg = TempPath("stripped.jpg");
    ASSERT_EQ(Cli("convert --strip " + Q(DataPath("metadata/photo_o1.jpg")) + " - --to jpg", out),
              0);
    fmttest::WriteBytes(jpg, out);
    EXPECT_EQ(Description(jpg), "");
    const std::string tags = TempPath("tags");
    testenv::Run("exiftool -s -s -s -EXIF:Make " + Q(jpg) + " > " + Q(tags));
    EXPECT_EQ(fmttest::Bytes(tags), "");
}

}  // namespace
