// A photo whose file ends before its picture does: the viewer shows the part
// it read, but the commands that make files from photos make none from it
// (exit 5 for one file, 1 for a batch) unless --keep-partial asks for the
// part. The cut files are ImageMagick's, cut at 60 % (the PNG stored
// without compression, so that its cut rows still decode).
#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

class CutShortCli : public clitest::CliTest {};

TEST_F(CutShortCli, NoResultFromAPartialPictureUnlessAsked) {
    if (testenv::Run("command -v convert >/dev/null") != 0) GTEST_SKIP() << "needs ImageMagick";
    for (const char* ext : {"jpg", "png", "webp", "bmp"}) {
        SCOPED_TRACE(ext);
        const std::string src = TempPath(std::string("src-") + ext);
        const std::string out = TempPath(std::string("out-") + ext);
        platform::MakeDirectories(src);
        platform::MakeDirectories(out);
        const std::string whole = src + "/whole." + ext, cut = src + "/cut." + ext;
        ASSERT_EQ(testenv::Run("convert -size 96x64 -seed 7 plasma: -depth 8 "
                               "-define png:compression-level=0 '" +
                               whole + "'"),
                  0);
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(whole, bytes));
        ASSERT_TRUE(platform::WriteWholeFile(cut, bytes.data(), bytes.size() * 6 / 10));
        platform::DeleteFile(whole);
        const std::string q = "'" + cut + "'";

        EXPECT_EQ(Cli("convert " + q + " '" + out + "/c.bmp'"), 5) << err;
        EXPECT_NE(err.find(cut + ": cut short, no result written"), std::string::npos) << err;
        EXPECT_EQ(Cli("apply invert " + q + " '" + out + "/a.bmp'"), 5) << err;
        // A turn to JPEG, which moves a JPEG's coefficients without decoding.
        EXPECT_EQ(Cli("apply rotate-90-cw " + q + " '" + out + "/r.jpg'"), 5) << err;
        EXPECT_EQ(Cli("batch-convert --to bmp --out '" + out + "' " + q), 1) << err;
        EXPECT_EQ(Cli("thumbnails --size 16 --out '" + out + "' " + q), 1) << err;
        EXPECT_EQ(
            Cli("resize-all --width 16 --height 16 --to bmp --base r --out '" + out + "' " + q), 1)
            << err;
        EXPECT_NE(err.find(cut + ": cut short, no result written"), std::string::npos) << err;
        EXPECT_TRUE(platform::ListDirectory(out).empty());

        EXPECT_EQ(Cli("convert --keep-partial " + q + " '" + out + "/c.bmp'"), 0) << err;
        EXPECT_EQ(Cli("batch-convert --keep-partial --to bmp --out '" + out + "' " + q), 0) << err;
        EXPECT_TRUE(platform::FileExists(out + "/c.bmp"));
        EXPECT_TRUE(platform::FileExists(out + "/cut.bmp"));
        std::string now;
        ASSERT_TRUE(platform::ReadWholeFile(cut, now));
        EXPECT_EQ(now, bytes.substr(0, bytes.size() * 6 / 10));
    }
}

}  // namespace
