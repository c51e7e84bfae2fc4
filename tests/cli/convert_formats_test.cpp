// mirell-cli convert between BMP, GIF, Targa, JPEG, PNG and WebP: every pair runs and
// the result reads back with the picture's size; lossless pairs keep every
// pixel.
#include <gtest/gtest.h>

#include <string>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// Drives the convert command in a child process and reads input and result back with LoadImage to
// compare them. Convert returns the exit status and leaves the error text in a temporary file,
// which the test of a damaged picture reads afterwards. The tests try the formats against each
// other, turn HEIF pictures into PNG, and provoke two failures that must give a set status and
// message and leave no output file.
class ConvertFormats : public testenv::MirellTest {
  protected:
    int Convert(const std::string& in, const std::string& out, const std::string& opts = "") {
        return testenv::Run("'" + std::string(MIRELL_CLI) + "' convert " + opts + " '" + in +
                            "' '" + out + "' 2>'" + TempPath("stderr") + "'");
    }
};

TEST_F(ConvertFormats, EveryPairOfFormats) {
    const char* exts[] = {".bmp", ".gif", ".tga", ".jpg", ".png", ".webp"};
    const std::string src = DataPath("formats/jpeg_cjpeg_101x50.jpg");
    // One JPEG is first turned into each of the six formats, so the loops below start from files
    // that convert wrote itself. They make 6 x 6 = 36 conversions, a format onto itself included.
    for (const char* e : exts)
        ASSERT_EQ(Convert(src, TempPath(std::string("src") + e), "--quality 80"), 0) << e;
    for (const char* from : exts)
        for (const char* to : exts) {
            SCOPED_TRACE(std::string(from) + " -> " + to);
            const std::string in = TempPath(std::string("src") + from);
            // from + 1 skips the dot: ".gif" to ".png" writes out_gif.png, so no two pairs share a
            // file.
            const std::string out = TempPath(std::string("out_") + (from + 1) + to);
            // The option is given for all pairs, so targets without interlacing must accept it
            // too.
            ASSERT_EQ(Convert(in, out, "--interlace"), 0);
            image::ImageRecord a, b;
            ASSERT_TRUE(formats::LoadImage(in, a, false));
            ASSERT_TRUE(formats::LoadImage(out, b, false));
            EXPECT_EQ(b.width, 101);
            EXPECT_EQ(b.height, 50);
            // BMP, Targa and PNG hold 24-bit pixels exactly.
            const bool lossless = (std::string(to) == ".bmp" || std::string(to) == ".tga" ||
                                   std::string(to) == ".png");
            // The result is compared with the file it was made from, not with the first JPEG, so
            // colours lost while making the GIF source do not count. For the other targets the
            // size alone is checked.
            if (lossless) {
                EXPECT_EQ(testenv::Pixels(a), testenv::Pixels(b));
            }
            image::ClearImage(a);
            image::ClearImage(b);
        }
    EXPECT_EQ(messages.messages.size(), 0u);
}

TEST_F(ConvertFormats, HeicAndAvifConvertToPngExactly) {
    for (const char* name : {"heif/photo-heifenc.heic", "heif/photo-heifenc.avif"}) {
        SCOPED_TRACE(name);
        // Both rounds write the same name, so the second one meets an existing file and must still
        // succeed.
        const std::string out = TempPath("out.png");
        ASSERT_EQ(Convert(DataPath(name), out), 0);
        image::ImageRecord a, b;
        ASSERT_TRUE(formats::LoadImage(DataPath(name), a, false));
        ASSERT_TRUE(formats::LoadImage(out, b, false));
        EXPECT_EQ(testenv::Pixels(a), testenv::Pixels(b));
        image::ClearImage(a);
        image::ClearImage(b);
    }
}

// libheif is opened only for a HEIF file: one that cannot be loaded refuses
// HEIF files with the format message and leaves every other format working.
TEST_F(ConvertFormats, HeifWithoutAUsableLibheifIsUnsupported) {
    const std::string libs = TempPath("libs");
    ASSERT_TRUE(platform::MakeDirectories(libs));
    const std::string junk = "not a library\n";
    // The dynamic loader looks in LD_LIBRARY_PATH before the system folders, so it meets this text
    // file ahead of an installed libheif.
    ASSERT_TRUE(platform::WriteWholeFile(libs + "/libheif.so.1", junk.data(), junk.size()));
    const std::string env = "LD_LIBRARY_PATH='" + libs + "' ";
    const std::string heic = DataPath("heif/photo-heifenc.heic");
    const std::string out = TempPath("out.png");
    // An assignment in front of the command reaches that child alone; the test process keeps its
    // own library path.
    EXPECT_EQ(testenv::Run(env + "'" + MIRELL_CLI + "' convert '" + heic + "' '" + out + "' 2>'" +
                           TempPath("stderr") + "'"),
              3);
    std::string err;
    platform::ReadWholeFile(TempPath("stderr"), err);
    EXPECT_NE(err.find(heic + "--この形式のファイルはサポートしていません。"), std::string::npos)
        << err;
    EXPECT_NE(err.find("libheif cannot be loaded"), std::string::npos) << err;
    EXPECT_FALSE(platform::FileExists(out));
    // The file was absent a moment ago, so finding it afterwards shows that this run wrote it,
    // with the unusable library still in the path.
    EXPECT_EQ(testenv::Run(env + "'" + MIRELL_CLI + "' convert '" +
                           DataPath("formats/jpeg_cjpeg_101x50.jpg") + "' '" + out + "'"),
              0);
    EXPECT_TRUE(platform::FileExists(out));
}

TEST_F(ConvertFormats, BadInputFailsWithTheReadersMessage) {
    const std::string bad = TempPath("bad.gif");
    // The file ends after the six bytes of signature and version, before the screen size that a
    // GIF reader needs next.
    testenv::Run("printf 'GIF89a' > '" + bad + "'");
    EXPECT_EQ(Convert(bad, TempPath("out.tga")), 5);  // cut short
    std::string err;
    platform::ReadWholeFile(TempPath("stderr"), err);
    // The whole text is compared, so nothing may be printed besides this one line.
    EXPECT_EQ(err, "画像ﾌｧｲﾙI/Oｴﾗｰ: File Not GIF\n");
    EXPECT_FALSE(platform::FileExists(TempPath("out.tga")));
}

}  // namespace
