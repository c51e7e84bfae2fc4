/*
 * Feeds the Targa reader small files built byte by byte in memory, along with fixture files from
 * other encoders, and checks the pixels, palette size and messages that come back. A test fills in
 * a header, joins it to hand-written pixel bytes, has the result written to a temporary file and
 * loaded through the general loader, then compares the record with worked-out colours. The failure
 * tests take the same path with one thing wrong at a time and expect a single message, an empty
 * record and no memory kept. The last test runs the other way, saving a picture and checking its
 * bytes, its rereading and, where the tools are installed, what ImageMagick and netpbm make of it.
 */
#include "formats/targa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using fmttest::Fixture;
using fmttest::Picture;

// Low byte first, the order of Targa's 16-bit fields: 257 becomes the bytes 01 01 and 37 becomes
// 25 00 in hex.
std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// The defaults describe a valid file on their own: uncompressed true colour, 2 × 1 pixels of 24
// bits, no id and no map. A test therefore sets only the fields it is about. The writer test also
// compares a saved file's header with these defaults, so changing one changes what the writer is
// held to.
struct Header {
    int idLength = 0, mapType = 0, type = 2, mapFirst = 0, mapLength = 0, mapBits = 0;
    // Bit 0x20 of the descriptor says the first stored row is the top one; with it clear the rows
    // run from the bottom up.
    int width = 2, height = 1, pixelBits = 24, desc = 0x20;
};

// Lays the fields out in file order as exactly 18 bytes, the two zero words being the picture's
// origin. Nothing checks that rest agrees with the header, which is what lets the failure cases
// promise more data than they hold.
std::string Build(const Header& h, const std::string& rest) {
    std::string s;
    s.push_back(char(h.idLength));
    s.push_back(char(h.mapType));
    s.push_back(char(h.type));
    s += U16(h.mapFirst) + U16(h.mapLength);
    s.push_back(char(h.mapBits));
    s += U16(0) + U16(0) + U16(h.width) + U16(h.height);
    s.push_back(char(h.pixelBits));
    s.push_back(char(h.desc));
    return s + rest;
}

class TargaTest : public testenv::MirellTest {
  protected:
    // Can be called several times in one test: each call overwrites the same file and frees the
    // previous picture first. It returns the loader's own result, so refused files come back as
    // false with their message left in messages.
    bool Read(const std::string& bytes) {
        std::string p = TempPath("t.tga");
        fmttest::WriteBytes(p, bytes);
        image::ClearImage(rec_);  // the load resets the record without freeing it
        return formats::LoadImage(p, rec_, true);
    }
    // Frees both records here rather than at the end of each test, because a failed ASSERT leaves
    // the test body early.
    void TearDown() override {
        image::ClearImage(rec_);
        image::ClearImage(src_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_, src_;
};

struct FixtureCase {
    const char* tga;
    const char* reference;
    // The expected srcPaletteSize: 0 for true-colour and grey files, which have no colour map.
    int paletteSize;
};

class TargaFixtureTest : public TargaTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(TargaFixtureTest, MatchesSourcePicture) {
    Picture ref;
    ASSERT_TRUE(fmttest::LoadPnm(Fixture(GetParam().reference), ref));
    ASSERT_TRUE(formats::LoadImage(Fixture(GetParam().tga), rec_, true));
    fmttest::ExpectMatches(rec_, ref);
    EXPECT_EQ(rec_.srcPaletteSize, GetParam().paletteSize);
    EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, TargaFixtureTest,
    ::testing::Values(
        FixtureCase{"tga_im_rle24_bottomup.tga", "tga_im_rle24_bottomup.netpbm.ppm", 0},
        FixtureCase{"tga_im_raw24_topdown.tga", "photo_37x23.ppm", 0},
        FixtureCase{"tga_im_raw32_bottomup.tga", "tga_im_raw32_bottomup.netpbm.ppm", 0},
        FixtureCase{"tga_netpbm_rle24.tga", "photo_37x23.ppm", 0},
        FixtureCase{"tga_netpbm_rle_cmap.tga", "photo_37x23_50c.ppm", 256},
        FixtureCase{"tga_netpbm_raw_cmap.tga", "photo_37x23_50c.ppm", 256},
        FixtureCase{"tga_netpbm_rle_grey.tga", "photo_37x23.pgm", 0},
        FixtureCase{"tga_netpbm_raw_grey.tga", "photo_37x23.pgm", 0}));

// The same picture in both row orders must give equal records. Each pixel's colour holds its own
// coordinates, so a flipped or shifted row shows up as a wrong value.
TEST_F(TargaTest, BottomUpAndTopDownReadAlike) {
    // 5 × 3, pixel (x, y) = (x, y, 7), stored in both row orders.
    std::string topDown, bottomUp;
    // Bytes go blue, green, red, so the constant 7 comes first and x last.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) topDown += std::string{char(7), char(y), char(x)};
    for (int y = 2; y >= 0; --y)
        for (int x = 0; x < 5; ++x) bottomUp += std::string{char(7), char(y), char(x)};
    Header h;
    h.width = 5;
    h.height = 3;
    ASSERT_TRUE(Read(Build(h, topDown)));
    const std::vector<ColorRef> first = testenv::Pixels(rec_);
    // The buffer is larger than the picture: 5 columns are held in 8 and 3 rows in 4.
    EXPECT_EQ(rec_.bufWidth, 8);
    EXPECT_EQ(rec_.bufHeight, 4);
    EXPECT_EQ(testenv::PixelAt(rec_, 4, 2), MakeRgb(4, 2, 7));
    h.desc = 0;
    ASSERT_TRUE(Read(Build(h, bottomUp)));
    EXPECT_EQ(testenv::Pixels(rec_), first);
    Picture ref{5, 3, first};
    fmttest::ExpectMatches(rec_, ref);  // spare row and columns black
}

TEST_F(TargaTest, SixteenBitPixels) {
    Header h;
    h.width = 4;
    h.pixelBits = 16;
    // Five bits each for red, green and blue from the top down, with the highest bit unused. The
    // last pixel, 0x7C10, has red 31 and blue 16; scaling by 255 / 31 with the fraction dropped
    // gives 255 and 131.
    const std::string px = U16(0x7FFF) + U16(0x001F) + U16(0x03E0) + U16(0x7C00 | 0x0010);
    const std::vector<ColorRef> want = {MakeRgb(255, 255, 255), MakeRgb(0, 0, 255),
                                        MakeRgb(0, 255, 0), MakeRgb(255, 0, 16 * 255 / 31)};
    ASSERT_TRUE(Read(Build(h, px)));
    EXPECT_EQ(testenv::Pixels(rec_), want);
    h.pixelBits = 15;  // taken as 16
    ASSERT_TRUE(Read(Build(h, px)));
    EXPECT_EQ(testenv::Pixels(rec_), want);
}

// A packet header's top bit marks a run, and its low seven bits hold the count less one. So 0x83
// repeats one pixel four times and 0x01 is followed by two separate pixels. With rows of three,
// the run's fourth pixel lands at the start of the second row, so the reader must carry what is
// left of a packet over the row end.
TEST_F(TargaTest, RunLengthPacketsRepeatAndCrossRowEnds) {
    Header h;
    h.type = 10;
    h.width = 3;
    h.height = 2;
    // A run of four (0x83) crossing the first row's end, then two literals.
    const std::string data =
        std::string("\x83\x01\x02\x03", 4) + std::string("\x01\x0A\x0B\x0C\x0D\x0E\x0F", 7);
    ASSERT_TRUE(Read(Build(h, data)));
    const ColorRef run = MakeRgb(3, 2, 1);
    EXPECT_EQ(testenv::Pixels(rec_), (std::vector<ColorRef>{run, run, run, run, MakeRgb(12, 11, 10),
                                                            MakeRgb(15, 14, 13)}));
}

TEST_F(TargaTest, PacketsOfOnePixel) {
    // Packet headers with count 0 hold one pixel: a run of one (0x80) and a
    // literal of one (0x00), alone, beside longer packets and at a row's end.
    const std::string A("\x01\x02\x03", 3), B("\x04\x05\x06", 3), C("\x07\x08\x09", 3),
        D("\x0A\x0B\x0C", 3);
    const ColorRef a = MakeRgb(3, 2, 1), b = MakeRgb(6, 5, 4), c = MakeRgb(9, 8, 7),
                   d = MakeRgb(12, 11, 10);
    struct Case {
        const char* what;
        int width, height;
        // Zero headers are written as std::string(1, '\0') because a plain "\0" literal would be
        // taken as an empty string and the packet header lost.
        std::string data;
        std::vector<ColorRef> pixels;
    } const cases[] = {
        {"run of one", 1, 1, "\x80" + A, {a}},
        {"literal of one", 1, 1, std::string(1, '\0') + A, {a}},
        {"runs of one side by side", 3, 1, "\x80" + A + "\x80" + B + "\x80" + C, {a, b, c}},
        {"run of one, literal of one, run of two",
         4,
         1,
         "\x80" + A + std::string(1, '\0') + B + "\x81" + C,
         {a, b, c, c}},
        {"run of one ends the first row",
         2,
         2,
         std::string(1, '\0') + A + "\x80" + B + "\x81" + D,
         {a, b, d, d}},
        {"literal of one starts the second row",
         2,
         2,
         "\x81" + C + std::string(1, '\0') + A + "\x80" + B,
         {c, c, a, b}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Header h;
        h.type = 10;
        h.width = k.width;
        h.height = k.height;
        ASSERT_TRUE(Read(Build(h, k.data)));
        EXPECT_EQ(testenv::Pixels(rec_), k.pixels);
    }
}

// Covers the run-length mapped type 9 and the uncompressed grey type 3. In the first, 0x81 repeats
// index 1 twice, and 0x01 then 0x00 are not needed as headers: the next byte, 0x00, is a literal
// packet of one pixel whose index is 9.
TEST_F(TargaTest, ColourMappedAndGrey) {
    Header h;
    h.mapType = 1;
    h.type = 9;
    h.mapLength = 2;
    h.mapBits = 24;
    h.pixelBits = 8;
    h.width = 3;
    h.idLength = 3;
    // id "abc", map blue-green-red: entry 0 = red, entry 1 = (1, 2, 3); indices
    // beyond the map are black.
    std::string body =
        "abc" + std::string("\x00\x00\xFF\x03\x02\x01", 6) + std::string("\x81\x01\x00\x09", 4);
    ASSERT_TRUE(Read(Build(h, body)));
    EXPECT_EQ(testenv::Pixels(rec_),
              (std::vector<ColorRef>{MakeRgb(1, 2, 3), MakeRgb(1, 2, 3), 0u}));
    // Not the number of entries in the file: a map of two is reported as 16.
    EXPECT_EQ(rec_.srcPaletteSize, 16);
    Header g;
    g.type = 3;
    g.pixelBits = 8;
    // One byte per pixel, copied to red, green and blue alike.
    ASSERT_TRUE(Read(Build(g, std::string("\x10\xF0", 2))));
    EXPECT_EQ(testenv::Pixels(rec_),
              (std::vector<ColorRef>{MakeRgb(16, 16, 16), MakeRgb(240, 240, 240)}));
}

struct FailCase {
    const char* name;
    std::string bytes;
    std::string message;
};

// Lets a case change a default header inside the initializer list, where statements cannot stand.
// The lambdas must capture nothing, or they would not convert to a plain function pointer.
Header With(void (*f)(Header&)) {
    Header h;
    f(h);
    return h;
}
// Exactly the 6 bytes that the default 2 × 1 picture of 24 bits needs, so a case that alters
// another field is not refused for lack of pixel data.
const std::string kTwoPixels(6, '\x40');

class TargaFailTest : public TargaTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(TargaFailTest, FailsWithMessageAndEmptyRecord) {
    // Counted before the load, so that any block a refused file leaves allocated shows as a
    // difference.
    const long before = platform::MemLiveBlocks();
    EXPECT_FALSE(Read(GetParam().bytes));
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), before);
    // Compares the whole list, so a second message fails the test as surely as a wrong one.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(messages.messages[0].caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, TargaFailTest,
    ::testing::Values(
        FailCase{"ShortHeader", std::string(17, '\0'), "File Not TARGA"},
        FailCase{"MapType2", Build(With([](Header& h) { h.mapType = 2; }), kTwoPixels),
                 "Invalid or unsupported Targa file1"},
        FailCase{"PixelSize12", Build(With([](Header& h) { h.pixelBits = 12; }), kTwoPixels),
                 "Invalid or unsupported Targa file1"},
        FailCase{"PixelSize40", Build(With([](Header& h) { h.pixelBits = 40; }), kTwoPixels),
                 "Invalid or unsupported Targa file1"},
        FailCase{"DescriptorBit7", Build(With([](Header& h) { h.desc = 0xA0; }), kTwoPixels),
                 "Invalid or unsupported Targa file1"},
        FailCase{"TrueColour8Bit", Build(With([](Header& h) { h.pixelBits = 8; }), kTwoPixels),
                 "Invalid or unsupported Targa file2"},
        FailCase{"Grey24Bit", Build(With([](Header& h) { h.type = 11; }), kTwoPixels),
                 "Invalid or unsupported Targa file3"},
        FailCase{"Type0", Build(With([](Header& h) { h.type = 0; }), kTwoPixels),
                 "Invalid or unsupported Targa file4"},
        FailCase{"Type32", Build(With([](Header& h) { h.type = 32; }), kTwoPixels),
                 "Invalid or unsupported Targa file4"},
        FailCase{"MapTooLong",
                 Build(With([](Header& h) {
                           // One more than the 256 entries an 8-bit index can reach. The map would
                           // need 771 bytes and only 6 follow, so this message also shows that the
                           // length is judged before the entries are read.
                           h.mapType = 1;
                           h.mapLength = 257;
                           h.mapBits = 24;
                       }),
                       kTwoPixels),
                 "Colormap too large"},
        FailCase{"MapFirstEntry",
                 Build(With([](Header& h) {
                           // Two entries are few enough; it is the first entry of 1 that is
                           // refused, since maps have to start at 0.
                           h.mapType = 1;
                           h.mapFirst = 1;
                           h.mapLength = 2;
                           h.mapBits = 24;
                       }),
                       kTwoPixels),
                 "Colormap too large"},
        FailCase{"MapEntries16Bit",
                 Build(With([](Header& h) {
                           h.mapType = 1;
                           h.mapLength = 2;
                           h.mapBits = 16;
                       }),
                       kTwoPixels),
                 "Unsupported Targa colormap format"},
        FailCase{"MapWithoutEntries",
                 Build(With([](Header& h) {
                           // The length stays 0 although the map type announces a map.
                           h.mapType = 1;
                           h.mapBits = 24;
                       }),
                       kTwoPixels),
                 "Invalid or unsupported Targa file5"},
        FailCase{"MappedWithoutMap",
                 Build(With([](Header& h) {
                           h.type = 1;
                           h.pixelBits = 8;
                       }),
                       kTwoPixels),
                 "Unsupported colour-mapped Targa file: it needs 8-bit indices and a colour map"},
        FailCase{"Mapped16BitIndices",
                 Build(With([](Header& h) {
                           // The body is complete, with 6 bytes of map and more than the 4 bytes
                           // of indices needed, so only the index width can be the cause.
                           h.type = 1;
                           h.mapType = 1;
                           h.mapLength = 2;
                           h.mapBits = 24;
                           h.pixelBits = 16;
                       }),
                       std::string(6, '\0') + kTwoPixels),
                 "Unsupported colour-mapped Targa file: it needs 8-bit indices and a colour map"},
        FailCase{"MapCutShort",
                 Build(With([](Header& h) {
                           // 200 entries of 3 bytes ask for 600 bytes where 6 are left.
                           h.mapType = 1;
                           h.mapLength = 200;
                           h.mapBits = 24;
                       }),
                       kTwoPixels),
                 "Premature EOF in Targa file"},
        FailCase{"IdCutShort", Build(With([](Header& h) { h.idLength = 200; }), kTwoPixels),
                 "Premature EOF in Targa file"},
        FailCase{"PixelsCutShort", Build(Header{}, kTwoPixels.substr(0, 5)),
                 "Premature EOF in Targa file"},
        FailCase{
            "RunPastTheEnd",
            Build(With([](Header& h) { h.type = 10; }), std::string("\x00\x01\x02\x03\x85", 5)),
            "Premature EOF in Targa file"},
        FailCase{"LiteralPastTheEnd",
                 Build(With([](Header& h) { h.type = 10; }), std::string("\x01\x01\x02\x03", 4)),
                 "Premature EOF in Targa file"},
        FailCase{"ZeroWidth", Build(With([](Header& h) { h.width = 0; }), kTwoPixels),
                 "Empty Targa image"},
        FailCase{"HugeWithoutData",
                 Build(With([](Header& h) {
                           // The largest size the 16-bit fields can state, about 12.9 GB of
                           // pixels. The message differs from the one for data that runs out
                           // during reading: the file's length is weighed against the picture's
                           // size.
                           h.width = 65535;
                           h.height = 65535;
                       }),
                       kTwoPixels),
                 "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。"}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes the first, second and third allocation fail in turn, in both ways the fault can strike.
// Every round must end in a refused load, so if the load comes to allocate fewer than three times,
// the upper bound has to follow.
TEST_F(TargaTest, AllocationFailuresReportMemory) {
    const std::string bytes = Build(Header{}, kTwoPixels);
    for (auto kind : {platform::MemFault::Fail, platform::MemFault::Short})
        for (int n = 1; n <= 3; ++n) {
            messages.Clear();
            platform::MemFailAt(n, kind);
            EXPECT_FALSE(Read(bytes));
            EXPECT_TRUE(rec_.Empty());
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"メモリが確保できません。"});
        }
}

TEST_F(TargaTest, WriterRoundTripsAndOtherDecodersAgree) {
    testenv::MakeImage(src_, 37, 23, fmttest::PhotoPixel);
    const std::string path = TempPath("out.tga");
    ASSERT_TRUE(formats::SaveImage(path, src_, false, 95));
    const std::string b = fmttest::Bytes(path);
    // An 18-byte header and 2553 bytes of pixels, with no padding at row ends and nothing after
    // the data.
    ASSERT_EQ(b.size(), 18u + 37 * 23 * 3);
    EXPECT_EQ(b.substr(0, 18), Build(With([](Header& h) {
                                         h.width = 37;
                                         h.height = 23;
                                     }),
                                     ""));
    ASSERT_TRUE(formats::LoadImage(path, rec_, false));
    EXPECT_EQ(testenv::Pixels(rec_), testenv::Pixels(src_));
    // A decoder that is not installed is passed over without skipping the test, as the checks
    // above do not depend on it.
    if (testenv::HaveTool("convert")) {
        const std::string ppm = TempPath("im.ppm");
        ASSERT_EQ(testenv::Run("convert " + path + " -depth 8 " + ppm), 0);
        Picture ref;
        ASSERT_TRUE(fmttest::LoadPnm(ppm, ref));
        EXPECT_EQ(ref.pixels, testenv::Pixels(src_));
    }
    if (testenv::HaveTool("tgatoppm")) {
        const std::string ppm = TempPath("netpbm.ppm");
        ASSERT_EQ(testenv::Run("tgatoppm " + path + " > " + ppm + " 2>/dev/null"), 0);
        Picture ref;
        ASSERT_TRUE(fmttest::LoadPnm(ppm, ref));
        EXPECT_EQ(ref.pixels, testenv::Pixels(src_));
    }
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
