// TIFF writer: the fixed layout byte for byte, and files that libtiff and
// ImageMagick open without a word of complaint.
#include "formats/dispatch.h"
#include "formats/tiff/tiff.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/formats/tiff_test_util.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

using namespace tifftest;

namespace {

using testenv::FileSizeLimit;

class TiffWriter : public testenv::MirellTest {};

// The three channels grow differently along x and y, so swapped channels, flipped rows or a
// shifted column show up as wrong values. In the 5 × 3 picture all stay below 256, the last pixel
// being 41, 42, 53; wider pictures hand larger numbers to MakeRgb, and the expected values go
// through the same call.
ColorRef Pattern(int x, int y) { return MakeRgb(10 * x + 1, 20 * y + 2, 7 * x + 11 * y + 3); }

Bytes FromHex(const char* hex) {
    Bytes out;
    // A value of -1 means that no high digit is waiting. Blanks are skipped, so the table can be
    // grouped freely, but digits must be lower case and an unpaired last digit is dropped.
    int hi = -1;
    for (const char* p = hex; *p; ++p) {
        int v = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : -1;
        if (v < 0) continue;
        if (hi < 0)
            hi = v;
        else {
            out.push_back(std::uint8_t(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

// The 494-byte head of a 5 × 3 picture named "Mirell".
const char* kHead5x3 =
    // header, 15 entries
    "49 49 2a 00 08 00 00 00 0f 00"
    "00 01 03 00 01 00 00 00 05 00 00 00"  // ImageWidth 5
    "01 01 03 00 01 00 00 00 03 00 00 00"  // ImageLength 3
    "02 01 03 00 03 00 00 00 c2 00 00 00"  // BitsPerSample at 194
    "03 01 03 00 01 00 00 00 01 00 00 00"  // Compression 1
    "06 01 03 00 01 00 00 00 02 00 00 00"  // Photometric RGB
    "11 01 04 00 01 00 00 00 ee 01 00 00"  // StripOffsets 494
    "15 01 03 00 01 00 00 00 03 00 00 00"  // SamplesPerPixel 3
    "16 01 03 00 01 00 00 00 03 00 00 00"  // RowsPerStrip 3
    "17 01 04 00 01 00 00 00 2d 00 00 00"  // StripByteCounts 45
    "1a 01 05 00 01 00 00 00 c8 00 00 00"  // XResolution at 200
    "1b 01 05 00 01 00 00 00 d0 00 00 00"  // YResolution at 208
    "1c 01 03 00 01 00 00 00 01 00 00 00"  // PlanarConfiguration 1
    "28 01 03 00 01 00 00 00 02 00 00 00"  // ResolutionUnit inch
    "31 01 02 00 07 00 00 00 1b 02 00 00"  // Software, 7 bytes at 494 + 45
    "49 86 01 00 16 01 00 00 d8 00 00 00"  // image resources, 278 bytes at 216
    "00 00 00 00"                          // no further directory
    "08 00 08 00 08 00"                    // 194: BitsPerSample
    "80 fc 0a 00 10 27 00 00"              // 200: 720000 / 10000
    "80 fc 0a 00 10 27 00 00"              // 208
    // 216: image resources
    "38 42 49 4d 03 ed 00 00 00 00 00 10"
    "00 48 00 00 00 01 00 02 00 48 00 00 00 01 00 02"
    "38 42 49 4d 03 f3 00 00 00 00 00 07 00 00 00 00 00 00 00 00"
    "38 42 49 4d 27 10 00 00 00 00 00 0a 00 01 00 00 00 00 00 00 00 02"
    "38 42 49 4d 03 f5 00 00 00 00 00 48"
    "00 2f 66 66 00 01 00 6c 66 66 00 06 00 00 00 00 00 00 00 2f 66 66 00 01 00 a1 99 9a"
    "00 06 00 00 00 00 00 00 00 32 00 00 00 01 00 5a 00 00 00 06 00 00 00 00 00 00 00 35"
    "00 00 00 01 00 2d 00 00 00 06 00 00 00 00 00 00"
    "38 42 49 4d 03 f8 00 00 00 00 00 70"
    "00 00 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 03 e8 00 00"
    "00 00 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 03 e8 00 00"
    "00 00 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 03 e8 00 00"
    "00 00 ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff 03 e8 00 00";

TEST_F(TiffWriter, FiveByThreeLayoutByteForByte) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 5, 3, Pattern);
    // Spare columns and rows of the buffer must never reach the file.
    {
        // The inner block ends the guard's life before the picture is saved.
        platform::MemLockGuard<> p(rec.pixels);
        // A row of this buffer takes 24 bytes, of which 5 * 3 = 15 are pixels. The loop marks the
        // tail of each row and the whole of the first 24 bytes, so a writer that copied full
        // buffer rows would put 0xEE into the strip.
        for (int i = 0; i < rec.bufSize; ++i)
            if (i < 24 || (i % 24) >= 15) p.get()[i] = 0xEE;
    }
    std::string path = TempPath("x.tif");
    ASSERT_TRUE(formats::SaveImage(path, rec, false, 95));
    EXPECT_TRUE(messages.messages.empty());
    Bytes want = FromHex(kHead5x3);
    // Checks the table itself first, so that a slip in the hex digits is not mistaken for a fault
    // of the writer.
    ASSERT_EQ(want.size(), 494u);
    // The strip holds rows from the top, in R, G, B order and without row padding: 45 bytes, the
    // 2d of StripByteCounts.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            ColorRef c = Pattern(x, y);
            want.insert(want.end(),
                        {std::uint8_t(GetR(c)), std::uint8_t(GetG(c)), std::uint8_t(GetB(c))});
        }
    // The name begins at 494 + 45 = 539, which is the 1b 02 of the Software entry, and its closing
    // zero is the seventh byte counted there.
    for (char ch : std::string("Mirell")) want.push_back(std::uint8_t(ch));
    want.push_back(0);
    EXPECT_EQ(ReadBytes(path), want);
    image::ClearImage(rec);
}

TEST_F(TiffWriter, WithoutANameTheFirstEntryIsNewSubfileType) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 5, 3, Pattern);
    std::string path = TempPath("x.tif");
    ASSERT_EQ(formats::WriteTiff(path, rec, ""), formats::FileResult::Ok);
    Bytes got = ReadBytes(path);
    // One entry takes the place of another, so the directory still has 15 entries and the head its
    // 494 bytes; only the text after the pixels is gone.
    ASSERT_EQ(got.size(), 494u + 45u);
    // The first entry follows 8 bytes of header and 2 of entry count. Here it is tag 254 as one
    // LONG of value 0.
    EXPECT_EQ(Bytes(got.begin() + 10, got.begin() + 22),
              FromHex("fe 00 04 00 01 00 00 00 00 00 00 00"));
    // The twelve entries from ImageWidth to PlanarConfiguration, 144 bytes, sit one entry later
    // than in the named file, hence 22 against 10. From 178 on, the image resources entry and the
    // values behind the directory have the same offsets in both.
    Bytes head = FromHex(kHead5x3);
    // Everything else of the directory keeps its place.
    EXPECT_EQ(Bytes(got.begin() + 22, got.begin() + 166),
              Bytes(head.begin() + 10, head.begin() + 154));
    EXPECT_EQ(Bytes(got.begin() + 178, got.begin() + 494),
              Bytes(head.begin() + 178, head.begin() + 494));
    image::ClearImage(rec);
}

TEST_F(TiffWriter, ReadsBackThroughTheRgbGamma) {
    image::ImageRecord rec, back;
    testenv::MakeImage(rec, 37, 5, Pattern);
    std::string path = TempPath("round.tiff");
    ASSERT_TRUE(formats::SaveImage(path, rec, false, 95));
    ASSERT_TRUE(formats::LoadImage(path, back, true));
    // The loader maps RGB samples through this table, so the result cannot be compared with the
    // source directly: a written 1 is expected back as 2.
    std::vector<int> g = Gamma();
    ASSERT_EQ(back.width, 37);
    ASSERT_EQ(back.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x) {
            ColorRef c = Pattern(x, y);
            ASSERT_EQ(testenv::PixelAt(back, x, y), MakeRgb(g[GetR(c)], g[GetG(c)], g[GetB(c)]));
        }
    image::ClearImage(rec);
    image::ClearImage(back);
}

TEST_F(TiffWriter, LibtiffAndImageMagickOpenItWithoutComplaint) {
    if (!testenv::HaveTool("tiffinfo") || !testenv::HaveTool("convert")) GTEST_SKIP();
    image::ImageRecord rec;
    testenv::MakeImage(rec, 37, 23, Pattern);
    std::string path = TempPath("x.tif");
    ASSERT_TRUE(formats::SaveImage(path, rec, false, 95));
    std::string err = TempPath("err.txt");
    // With -D tiffinfo also decodes the image data, not just the tags. Warnings go to stderr
    // without changing the exit status, so the error file has to be empty as well.
    EXPECT_EQ(testenv::Run("tiffinfo -D '" + path + "' >/dev/null 2>'" + err + "'"), 0);
    EXPECT_EQ(platform::FileSize(err), 0);
    EXPECT_EQ(
        testenv::Run("tiff2rgba '" + path + "' '" + TempPath("rgba.tif") + "' 2>'" + err + "'"), 0);
    EXPECT_EQ(platform::FileSize(err), 0);
    std::string ppm = TempPath("x.ppm");
    // The switch -regard-warnings turns a warning of convert into a failing status, and -depth 8
    // gives the maxval of 255 that ReadPnm insists on.
    EXPECT_EQ(testenv::Run("convert -regard-warnings '" + path + "' -depth 8 'ppm:" + ppm +
                           "' 2>'" + err + "'"),
              0);
    EXPECT_EQ(platform::FileSize(err), 0);
    Pnm ref;
    ASSERT_TRUE(ReadPnm(ppm, ref));
    ASSERT_EQ(ref.width, 37);
    ASSERT_EQ(ref.height, 23);
    // An outside decoder applies no gamma step, so here the samples must equal the pattern
    // exactly, unlike in the round trip through our own loader.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const std::uint8_t* p = &ref.rgb[3 * (std::size_t(y) * 37 + x)];
            ASSERT_EQ(MakeRgb(p[0], p[1], p[2]), Pattern(x, y)) << x << "," << y;
        }
    std::string soft = TempPath("soft.txt");
    // The status of the pipeline is not looked at: if there is no Software line, the text stays
    // without the name and the search below fails.
    testenv::Run("tiffinfo '" + path + "' 2>/dev/null | grep Software >'" + soft + "'");
    std::string line;
    platform::ReadWholeFile(soft, line);
    EXPECT_NE(line.find("Mirell"), std::string::npos) << line;
    image::ClearImage(rec);
}

TEST_F(TiffWriter, FailuresLeaveTheOldFileAlone) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 5, 3, Pattern);
    EXPECT_NE(formats::WriteTiff(TempPath("no/such/dir/x.tif"), rec, "Mirell"),
              formats::FileResult::Ok);
    // Comparing the whole list also proves that the failure was reported once and not by several
    // layers.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルが開けません。"});

    std::string path = TempPath("keep.tif");
    WriteBytes(path, {1, 2, 3});
    messages.Clear();
    // Armed only after the picture and the old file exist, so that the failing allocation is one
    // made by the writer.
    platform::MemFailAt(1);  // the pixel block
    EXPECT_NE(formats::WriteTiff(path, rec, "Mirell"), formats::FileResult::Ok);
    // Switched back before the checks, so that nothing after the write runs into the injected
    // failure.
    platform::MemFailAt(0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"メモリが確保できません。"});
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(platform::ListDirectory(TempDir()).size(),
              3u);  // config, work, keep.tif: no temporaries
    image::ClearImage(rec);
}

TEST_F(TiffWriter, AFullDiskKeepsTheOldFile) {
    image::ImageRecord big;
    testenv::MakeImage(big, 300, 200, Pattern);
    std::string path = TempPath("x.tif");
    // Written once, before the loop: each round has to leave it intact for the next one too.
    WriteBytes(path, {1, 2, 3});
    // In the fixed head, in the pixels, in the name after them.
    for (rlim_t limit : {rlim_t(100), rlim_t(494 + 5000), rlim_t(494 + 300 * 200 * 3 + 2)}) {
        SCOPED_TRACE(limit);
        messages.Clear();
        {
            // The limit must be lifted before the checks, so it lives in a block of its own around
            // the write. The three limits stop the file at byte 100 of the head, 5000 bytes into
            // the pixels, and two bytes into the seven of the name.
            FileSizeLimit l(limit);
            EXPECT_NE(formats::WriteTiff(path, big, "Mirell"), formats::FileResult::Ok);
        }
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                        "転送先のドライブはいっぱいです。\n保存は失敗しました。"});
        EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
        // Config, work and x.tif; a temporary left behind by the failed write would be a fourth.
        EXPECT_EQ(platform::ListDirectory(TempDir()).size(), 3u);
    }
    image::ClearImage(big);
}

}  // namespace
