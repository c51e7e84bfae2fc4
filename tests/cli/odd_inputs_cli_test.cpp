// Inputs and outputs a script can hand convert that are no plain photo: each
// ends with the exit status that names what is wrong (7 cannot open, 5 cut
// short) and the message that says it, and no output appears.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// Hands convert a truncated BMP, an oversized TIFF declaration, folders posing as pictures, an
// overlong output name and a name that looks like an option. ImageMagick and small byte writers
// prepare these in the temporary folder, then one table pairs each command line with its exit
// status and a piece of its message. Convert runs inside that folder, so the table can use bare
// relative names, and it refreshes err on each call.
class OddInputsCli : public testenv::MirellTest {
  protected:
    int Convert(const std::string& args) {
        const int rc =
            testenv::Run("cd '" + TempDir() + "' && '" + std::string(MIRELL_CLI) + "' convert " +
                         args + " >'" + TempPath("stdout") + "' 2>'" + TempPath("stderr") + "'");
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    // A failed ASSERT leaves only this helper; the test that called it continues.
    void Put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::WriteWholeFile(TempPath(name), bytes.data(), bytes.size()));
    }
    std::string err;
};

// Low byte first, as the II byte order demands: 60000 is 0xEA60 and is written as 60 EA.
void U16(std::string& s, std::uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void U32(std::string& s, std::uint32_t v) {
    U16(s, v & 0xFFFF);
    U16(s, v >> 16);
}

// 198 bytes declaring an uncompressed 60000 × 60000 RGB picture in one strip.
std::string HugeTiff() {
    std::string t = "II*";
    t += '\0';
    U32(t, 8);
    // Rows are tag, type (3 is a 16-bit, 4 a 32-bit number) and value, in ascending tag order as
    // TIFF requires. The picture would need 60000 × 60000 × 3 = 10.8 billion bytes, more than a
    // 32-bit strip length can express.
    const std::uint32_t tags[][3] = {{256, 4, 60000}, {257, 4, 60000}, {258, 3, 8},
                                     {259, 3, 1},     {262, 3, 2},     {273, 4, 8},
                                     {277, 3, 3},     {278, 4, 60000}, {279, 4, 0xFFFFFFF0u}};
    U16(t, 9);
    for (const auto& tag : tags) {
        U16(t, tag[0]);
        U16(t, tag[1]);
        U32(t, 1);
        U32(t, tag[2]);
    }
    U32(t, 0);
    // Header and directory take 8 + 2 + 9 × 12 + 4 = 122 bytes; zeros fill up the rest.
    t.resize(198, '\0');
    return t;
}

TEST_F(OddInputsCli, EachEndsWithItsOwnStatusAndMessage) {
    if (testenv::Run("command -v convert >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick";
    ASSERT_EQ(
        testenv::Run("cd '" + TempDir() +
                     "' && convert -size 40x30 gradient: -type palette -depth 8 BMP3:p8.bmp "
                     "&& convert -size 8x8 xc:red ./-x.jpg && mkdir d.jpg d.png d.tif d.xyz d"),
        0);
    std::string palette;
    ASSERT_TRUE(platform::ReadWholeFile(TempPath("p8.bmp"), palette));
    Put("palette-cut.bmp", palette.substr(0, 54 + 100));  // inside the 1024-byte colour table
    Put("huge.tif", HugeTiff());

    const std::string tooShort = "ﾌｧｲﾙが画像の大きさに対して短すぎます";
    const std::string cannotOpen = "ファイルが開けません。";
    // The first output name has 260 characters, over the usual limit of 255 for a file name. In
    // the last row "--" ends the options, so -x.jpg is taken as a file; its empty text is found in
    // any output.
    struct Case {
        std::string args;
        int exit;
        std::string said;  // a piece of standard error
    } cases[] = {
        {"p8.bmp " + std::string(256, 'n') + ".bmp", 7, cannotOpen},
        {"palette-cut.bmp out.bmp", 5, tooShort},
        {"huge.tif out.bmp", 5, tooShort},
        {"d.jpg out.bmp", 7, "d.jpg"},
        {"d.png out.bmp", 7, cannotOpen},
        {"d.tif out.bmp", 7, cannotOpen},
        {"d.xyz out.bmp", 7, cannotOpen},
        {"d out.bmp", 7, cannotOpen},
        {"-- -x.jpg out.bmp", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Removes what an earlier case may have left, so that the existence check below speaks of
        // this case alone.
        platform::DeleteFile(TempPath("out.bmp"));
        EXPECT_EQ(Convert(c.args), c.exit) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(platform::FileExists(TempPath("out.bmp")), c.exit == 0);
    }
}

}  // namespace
