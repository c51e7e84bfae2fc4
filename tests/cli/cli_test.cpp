#include <gtest/gtest.h>

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

class Cli : public testenv::MirellTest {
  protected:
    // Runs mirell-cli with the arguments (already quoted); keeps both outputs.
    int Cli_(const std::string& args, const std::string& prefix = "") {
        // The prefix comes before the program in the same shell command, so a ulimit set there
        // also binds the program.
        std::string cmd = prefix + "'" + std::string(MIRELL_CLI) + "' " + args + " >'" +
                          TempPath("stdout") + "' 2>'" + TempPath("stderr") + "'";
        // The command has single quotes of its own, so it is quoted once more to reach bash as one
        // argument. Naming bash fixes the unit of ulimit -f, which differs between shells.
        int rc = testenv::Run("bash -c " + Quote(cmd));
        platform::ReadWholeFile(TempPath("stdout"), out);
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    static std::string Quote(const std::string& s) {
        std::string q = "'";
        // A single quote cannot stand inside single quotes, so it closes the string, adds an
        // escaped quote and opens the string again: it's becomes 'it'\''s'.
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    // Adds quotes without escaping, so it suits paths that hold no single quote. Quote then
    // escapes these quotes when the whole command is wrapped.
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

// Under the sanitizers the shadow memory needs more address space than the
// cap below leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string Be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Chunk(const std::string& type, const std::string& data) {
    return Be32(std::uint32_t(data.size())) + type + data + Be32(Crc(type + data));
}

// A 60000 × 60000 picture (10.8 GB of pixels once read) declared by a sound
// PNG header in a file of half a megabyte (about what deflate needs for that
// many one-bit pixels): info describes it from the header alone, inside an
// address space far too small for its pixels.
TEST_F(Cli, InfoDescribesAPictureLargerThanMemoryFromItsHeader) {
    const std::string ihdr = Be32(60000) + Be32(60000) + std::string("\x01\x00\0\0\0", 5);
    const std::string idat = std::string("\x78\x01", 2) + std::string(512 * 1024, '\0');
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) +
                            Chunk("IDAT", idat) + Chunk("IEND", "");
    const std::string path = TempPath("huge.png");
    ASSERT_TRUE(platform::WriteWholeFile(path, png.data(), png.size()));
    const std::string cap = kSanitized ? "" : "ulimit -v 2097152; ";
    ASSERT_EQ(Cli_("info " + Q(path), cap), 0) << err;
    const std::string said = "file: " + path + "\nformat: PNG\nsize: 60000 x 60000\npalette: 0\n";
    EXPECT_EQ(out.substr(0, said.size()), said);
    EXPECT_TRUE(err.empty()) << err;
    // Reading the pixels is another matter: the same file does not convert.
    if (!kSanitized) {
        EXPECT_NE(Cli_("convert " + Q(path) + " " + Q(TempPath("huge.bmp")), cap), 0);
        EXPECT_FALSE(platform::FileExists(TempPath("huge.bmp")));
    }
}

// A picture read in part is still a picture, but the user hears of it.
TEST_F(Cli, CutShortFileIsToldOnStandardError) {
    const std::string cut =
        std::string(MIRELL_SOURCE_DIR) + "/tests/crashers/bmp/bmp-7x5-cut-in-third-row.bmp";
    // info reads the header alone, which is whole.
    ASSERT_EQ(Cli_("info " + Q(cut)), 0) << err;
    EXPECT_NE(out.find("size: 7 x 5\n"), std::string::npos) << out;
    EXPECT_TRUE(err.empty()) << err;
    // Converting it keeps the part read when asked to.
    const std::string kept = TempPath("kept.bmp");
    ASSERT_EQ(Cli_("convert --keep-partial " + Q(cut) + " " + Q(kept)), 0) << err;
    EXPECT_TRUE(platform::FileExists(kept));
    EXPECT_EQ(err,
              "画像ﾌｧｲﾙI/Oｴﾗｰ: "
              "ファイルが途中で終わっているか壊れています。\n読み込めた部分だけを表示します。\n");
}

TEST_F(Cli, InfoFailuresGoToStandardErrorAsWorded) {
    EXPECT_EQ(Cli_("info " + Q(TempPath("absent.bmp"))), 7);
    EXPECT_EQ(err, "画像ﾌｧｲﾙI/Oｴﾗｰ: ファイルが開けません。\n");
    EXPECT_TRUE(out.empty());
    // This file is not created either, yet the status is 3 and not 7. The extension is therefore
    // refused before a missing file is reported.
    std::string pvf = TempPath("x.pvf");
    EXPECT_EQ(Cli_("info " + Q(pvf)), 3);
    EXPECT_NE(err.find(pvf + "--この形式のファイルはサポートしていません。"), std::string::npos)
        << err;
    EXPECT_EQ(Cli_("info"), 2);
    EXPECT_EQ(Cli_("frobnicate"), 2);
}

TEST_F(Cli, ConvertWritesThroughTheDispatch) {
    std::string in = DataPath("bmp/rle8_im.bmp");
    // The output name has no extension, and the result is expected in plain.bmp, with nothing
    // under the bare name.
    ASSERT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("plain"))), 0) << err;
    EXPECT_FALSE(platform::FileExists(TempPath("plain")));
    image::ImageRecord a, b;
    ASSERT_EQ(formats::ReadBmp(in, a, false), formats::FileResult::Ok);
    ASSERT_EQ(formats::ReadBmp(TempPath("plain.bmp"), b, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(a), testenv::Pixels(b));
    // Both records are filled again further down, so they are released here first.
    image::ClearImage(a);
    image::ClearImage(b);
    EXPECT_EQ(Cli_("convert --quality 50 --interlace " + Q(in) + " " + Q(TempPath("q.bmp"))), 0)
        << err;
    EXPECT_EQ(Cli_("convert --quality=95 " + Q(in) + " " + Q(TempPath("q2.bmp"))), 0) << err;
    // 100 makes a lossless WebP, which reads back exactly.
    ASSERT_EQ(Cli_("convert --quality 100 " + Q(in) + " " + Q(TempPath("q.webp"))), 0) << err;
    ASSERT_EQ(formats::ReadBmp(in, a, false), formats::FileResult::Ok);
    ASSERT_TRUE(formats::LoadImage(TempPath("q.webp"), b, false));
    EXPECT_EQ(testenv::Pixels(a), testenv::Pixels(b));
    image::ClearImage(a);
    image::ClearImage(b);
}

TEST_F(Cli, ConvertUsageErrors) {
    std::string in = Q(DataPath("bmp/rle8_im.bmp")), o = Q(TempPath("o.bmp"));
    // The values 3 and 101 lie outside the accepted range, while 100 is used with success in the
    // test above. In the fourth entry --quality takes the input path as its value, which is not a
    // number.
    for (std::string args :
         {"convert " + in, "convert --quality 3 " + in + " " + o,
          "convert --quality 101 " + in + " " + o, "convert --quality " + in + " " + o,
          "convert --quality=abc " + in + " " + o, "convert --bogus " + in + " " + o}) {
        EXPECT_EQ(Cli_(args), 2) << args;
        EXPECT_NE(err.find("usage: mirell-cli convert"), std::string::npos);
    }
    // All the entries that name an output name this one, so a single check covers them.
    EXPECT_FALSE(platform::FileExists(TempPath("o.bmp")));
}

TEST_F(Cli, FailedConversionsLeaveNoPartialOutput) {
    std::string in = DataPath("bmp/pal8_w9_netpbm.bmp");
    // Unreadable input: nothing written.
    EXPECT_EQ(Cli_("convert " + Q(TempPath("absent.bmp")) + " " + Q(TempPath("o.bmp"))), 7);
    EXPECT_FALSE(platform::FileExists(TempPath("o.bmp")));
    // Unknown output extension.
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("o.xyz"))), 3);
    EXPECT_NE(err.find(TempPath("o.xyz") + "--ファイル名が不適当です。"), std::string::npos) << err;
    EXPECT_FALSE(platform::FileExists(TempPath("o.xyz")));
    // Output folder missing.
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("no/o.bmp"))), 7);
    EXPECT_EQ(err, "画像ﾌｧｲﾙI/Oｴﾗｰ: ファイルが開けません。\n");
}

// Each kind of unreadable file ends the program with its own status, as
// the README lists them.
TEST_F(Cli, EachKindOfFileFailureHasItsOwnStatus) {
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        // The header alone is sound and the picture only fails when read:
        // info, which reads no further, describes it.
        bool headerSound = false;
    };
    const std::string gifScreen = std::string("GIF89a\xFF\xFF\xFF\xFF\0\0\0", 13);
    const Case cases[] = {
        {"picture.gif", "GIF89a" + std::string("\x03\x00", 2), 5},               // cut short
        {"picture.tga", std::string("\0\0\x05", 3) + std::string(15, '\0'), 3},  // type 5
        {"picture.jpg", "GIF89a", 3},                                            // not a JPEG
        // Headers of a 2 × 2 picture of 64 bits a pixel.
        {"picture.bmp",
         "BM" + std::string(12, '\0') +
             std::string("\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x40\0", 16) + std::string(24, '\0'),
         4},
        // 65535 × 65535 in a file that could hold it (1.6 MB of LZW codes
        // could): the 12.8 GB buffer is more than the machine allows (the
        // limit a shared machine sets, below).
        {"huge.gif", gifScreen + std::string(1600000, '\0'), 6, true},
        // The same screen in 13 bytes: refused before allocating.
        {"huge-in-13-bytes.gif", gifScreen, 5},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath(c.name);
        ASSERT_TRUE(platform::WriteWholeFile(path, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(Cli_("info " + Q(path)), c.headerSound ? 0 : c.status) << c.name << ": " << err;
        EXPECT_EQ(err.empty(), c.headerSound) << c.name;
        EXPECT_EQ(Cli_("convert " + Q(path) + " " + Q(TempPath("out.bmp")),
                       "MIRELL_MEMORY_LIMIT_MB=2048 "),
                  c.status)
            << c.name;
        EXPECT_FALSE(platform::FileExists(TempPath("out.bmp"))) << c.name;
    }
}

TEST_F(Cli, FullDiskKeepsTheEarlierOutput) {
    // A big picture and a 1 KiB file-size limit: the write comes back short.
    image::ImageRecord rec;
    // Multiplying by 4 keeps the colours within a byte, as 63 x 4 = 252. At even one byte a pixel,
    // 64 x 64 takes 4096 bytes, and bash counts ulimit -f 2 as 2048, so the copy cannot be written
    // in full.
    testenv::MakeImage(rec, 64, 64, [](int x, int y) { return MakeRgb(x * 4, y * 4, 99); });
    std::string in = TempPath("big.bmp");
    ASSERT_EQ(formats::WriteBmp(in, rec), formats::FileResult::Ok);
    image::ClearImage(rec);
    std::string target = TempPath("out.bmp");
    // The target starts as a whole picture, and its bytes are kept to show that a failed save
    // leaves it as it was.
    ASSERT_TRUE(platform::CopyFile(DataPath("bmp/rle8_im.bmp"), target, false));
    std::string before;
    platform::ReadWholeFile(target, before);
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(target), "ulimit -f 2; "), 8);
    EXPECT_EQ(err, "画像ﾌｧｲﾙI/Oｴﾗｰ: 転送先のドライブはいっぱいです。\n保存は失敗しました。\n");
    std::string after;
    platform::ReadWholeFile(target, after);
    EXPECT_EQ(after, before);
    // And a new output is not left behind half-written.
    EXPECT_EQ(Cli_("convert " + Q(in) + " " + Q(TempPath("new.bmp")), "ulimit -f 2; "), 8);
    EXPECT_FALSE(platform::FileExists(TempPath("new.bmp")));
    // No name that starts with a dot may remain, as it would be a temporary file left by one of
    // the failed saves.
    for (const auto& e : platform::ListDirectory(TempDir())) EXPECT_NE(e.name[0], '.') << e.name;
}

}  // namespace
