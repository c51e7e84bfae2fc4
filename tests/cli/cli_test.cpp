#include <gtest/gtest.h>

#include "formats/bmp.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

class Cli : public testenv::MirellTest {
  protected:
    // Runs mirell-cli with the arguments (already quoted); keeps both outputs.
    int Cli_(const std::string& args, const std::string& prefix = "") {
        std::string cmd = prefix + "'" + std::string(MIRELL_CLI) + "' " + args + " >'" +
                          TempPath("stdout") + "' 2>'" + TempPath("stderr") + "'";
        int rc = testenv::Run("bash -c " + Quote(cmd));
        platform::ReadWholeFile(TempPath("stdout"), out);
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    static std::string Quote(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    std::string Q(const std::string& path) { return "'" + path + "'"; }
    std::string out, err;
};

TEST_F(Cli, InfoPrintsFormatSizeAndSourcePalette) {
    ASSERT_EQ(Cli_("info " + Q(DataPath("bmp/pal8_w9_netpbm.bmp"))), 0) << err;
    EXPECT_NE(out.find("format: BMP\n"), std::string::npos) << out;
    EXPECT_NE(out.find("size: 9 x 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("palette: 256\n"), std::string::npos) << out;
    EXPECT_TRUE(err.empty());
    ASSERT_EQ(Cli_("info " + Q(DataPath("bmp/rgb24_w7_fill_im.bmp"))), 0);
    EXPECT_NE(out.find("palette: 0\n"), std::string::npos) << out;
}

TEST_F(Cli, InfoFailuresGoToStandardErrorAsWorded) {
    EXPECT_EQ(Cli_("info " + Q(TempPath("absent.bmp"))), 1);
    EXPECT_EQ(err, "画像ﾌｧｲﾙI/Oｴﾗｰ: ファイルが開けません。\n");
    EXPECT_TRUE(out.empty());
    std::string pvf = TempPath("x.pvf");
    EXPECT_EQ(Cli_("info " + Q(pvf)), 1);
    EXPECT_NE(err.find(pvf + "--この形式のファイルはサポートしていません。"), std::string::npos)
        << err;
    EXPECT_EQ(Cli_("info"), 2);
    EXPECT_EQ(Cli_("frobnicate"), 2);
}

TEST_F(Cli, ConvertWritesThroughTheDispatch) {
    std::string in = DataPath("bmp/rle8_im.bmp");
    ASSERT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("plain"))), 0) << err;
    EXPECT_FALSE(platform::FileExists(TempPath("plain")));
    image::ImageRecord a, b;
    ASSERT_TRUE(formats::ReadBmp(in, a, false));
    ASSERT_TRUE(formats::ReadBmp(TempPath("plain.bmp"), b, false));
    EXPECT_EQ(testenv::Pixels(a), testenv::Pixels(b));
    image::ClearImage(a);
    image::ClearImage(b);
    EXPECT_EQ(Cli_("convert --quality 50 --interlace " + Q(in) + " " + Q(TempPath("q.bmp"))), 0)
        << err;
    EXPECT_EQ(Cli_("convert --quality=95 " + Q(in) + " " + Q(TempPath("q2.bmp"))), 0) << err;
}

TEST_F(Cli, ConvertUsageErrors) {
    std::string in = Q(DataPath("bmp/rle8_im.bmp")), o = Q(TempPath("o.bmp"));
    for (std::string args :
         {"convert " + in, "convert --quality 3 " + in + " " + o,
          "convert --quality " + in + " " + o, "convert --quality=abc " + in + " " + o,
          "convert --bogus " + in + " " + o}) {
        EXPECT_EQ(Cli_(args), 2) << args;
        EXPECT_NE(err.find("usage: mirell-cli convert"), std::string::npos);
    }
    EXPECT_FALSE(platform::FileExists(TempPath("o.bmp")));
}

TEST_F(Cli, FailedConversionsLeaveNoPartialOutput) {
    std::string in = DataPath("bmp/pal8_w9_netpbm.bmp");
    // Unreadable input: nothing written.
    EXPECT_EQ(Cli_("convert " + Q(TempPath("absent.bmp")) + " " + Q(TempPath("o.bmp"))), 1);
    EXPECT_FALSE(platform::FileExists(TempPath("o.bmp")));
    // Unknown output extension.
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("o.pcx"))), 1);
    EXPECT_NE(err.find(TempPath("o.pcx") + "--ファイル名が不適当です。"), std::string::npos) << err;
    EXPECT_FALSE(platform::FileExists(TempPath("o.pcx")));
    // Output folder missing.
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("no/o.bmp"))), 1);
    EXPECT_EQ(err, "画像ﾌｧｲﾙI/Oｴﾗｰ: ファイルが開けません。\n");
}

TEST_F(Cli, FullDiskKeepsTheEarlierOutput) {
    // A big picture and a 1 KiB file-size limit: the write comes back short.
    image::ImageRecord rec;
    testenv::MakeImage(rec, 64, 64, [](int x, int y) { return MakeRgb(x * 4, y * 4, 99); });
    std::string in = TempPath("big.bmp");
    ASSERT_TRUE(formats::WriteBmp(in, rec));
    image::ClearImage(rec);
    std::string target = TempPath("out.bmp");
    ASSERT_TRUE(platform::CopyFile(DataPath("bmp/rle8_im.bmp"), target, false));
    std::string before;
    platform::ReadWholeFile(target, before);
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(target), "ulimit -f 2; "), 1);
    EXPECT_EQ(err, "画像ﾌｧｲﾙI/Oｴﾗｰ: 転送先のドライブはいっぱいです。\n保存は失敗しました。\n");
    std::string after;
    platform::ReadWholeFile(target, after);
    EXPECT_EQ(after, before);
    // And a new output is not left behind half-written.
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("new.bmp")), "ulimit -f 2; "), 1);
    EXPECT_FALSE(platform::FileExists(TempPath("new.bmp")));
    for (const auto& e : platform::ListDirectory(TempDir())) EXPECT_NE(e.name[0], '.') << e.name;
}

}  // namespace
