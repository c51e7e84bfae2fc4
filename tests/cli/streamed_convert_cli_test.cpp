// convert and batch-convert pass a JPEG's or PNG's rows straight into the
// writer: under a memory limit far below the picture (MIRELL_MEMORY_LIMIT_MB)
// they still convert it, to the very file they write without the limit,
// while a conversion that must hold the picture (a camera's turn) is refused
// with the too-large message naming the file. The sources are cjpeg's and
// ImageMagick's.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

class StreamedConvertCli : public clitest::CliTest {};

std::string Bytes(const std::string& path) {
    std::string s;
    platform::ReadWholeFile(path, s);
    return s;
}

TEST_F(StreamedConvertCli, APictureFarPastTheMemoryLimitConvertsToTheSameFile) {
    for (const char* tool : {"convert", "cjpeg", "exiftool"})
        if (!testenv::HaveTool(tool)) GTEST_SKIP() << tool << " not installed";
    // 2000 × 1500: 9 MB of pixels, against a limit of 2 MB.
    const std::string ppm = TempPath("pic.ppm"), jpg = TempPath("pic.jpg"),
                      png = TempPath("picp.png"), turned = TempPath("turned.jpg");
    ASSERT_EQ(testenv::Run("convert -seed 3 -size 2000x1500 plasma:fractal -depth 8 '" + ppm + "'"),
              0);
    ASSERT_EQ(testenv::Run("cjpeg -quality 90 -outfile '" + jpg + "' '" + ppm + "'"), 0);
    ASSERT_EQ(testenv::Run("convert '" + ppm + "' '" + png + "'"), 0);
    ASSERT_EQ(testenv::Run("cp '" + jpg + "' '" + turned +
                           "' && exiftool -q -overwrite_original "
                           "-EXIF:Orientation#=6 '" +
                           turned + "'"),
              0);
    const std::string limited = "MIRELL_MEMORY_LIMIT_MB=2 ";
    for (const std::string& in : {jpg, png}) {
        for (const char* ext : {"bmp", "tif", "png", "jpg", "tga"}) {
            SCOPED_TRACE(in + " to " + ext);
            const std::string free = TempPath(std::string("free.") + ext);
            const std::string tight = TempPath(std::string("tight.") + ext);
            platform::DeleteFile(free);
            platform::DeleteFile(tight);
            ASSERT_EQ(Cli("convert '" + in + "' '" + free + "'"), 0) << err;
            const int rc = testenv::Run(limited + "'" + std::string(MIRELL_CLI) + "' convert '" +
                                        in + "' '" + tight + "' 2>'" + TempPath("stderr") + "'");
            EXPECT_EQ(rc, 0) << Bytes(TempPath("stderr"));
            EXPECT_TRUE(Bytes(tight) == Bytes(free)) << "the files differ";
        }
    }
    const std::string out = TempPath("out");
    platform::MakeDirectories(out);
    EXPECT_EQ(testenv::Run(limited + "'" + std::string(MIRELL_CLI) +
                           "' batch-convert --jobs 2 --to tif --out '" + out + "' '" + jpg + "' '" +
                           png + "' 2>'" + TempPath("stderr") + "'"),
              0)
        << Bytes(TempPath("stderr"));
    EXPECT_TRUE(platform::FileExists(out + "/pic.tif"));
    EXPECT_TRUE(platform::FileExists(out + "/picp.tif"));

    // Turned upright, the picture is held whole: too large under the limit.
    EXPECT_NE(testenv::Run(limited + "'" + std::string(MIRELL_CLI) + "' convert '" + turned +
                           "' '" + TempPath("turned.bmp") + "' 2>'" + TempPath("stderr") + "'"),
              0);
    EXPECT_NE(Bytes(TempPath("stderr")).find(turned + "--画像が大きすぎてﾒﾓﾘｰに入りません"),
              std::string::npos)
        << Bytes(TempPath("stderr"));
    EXPECT_FALSE(platform::FileExists(TempPath("turned.bmp")));
}

}  // namespace
