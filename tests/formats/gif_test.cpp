/*
 * Tests GIF decoding, GIF encoding and the colour quantiser the encoder depends on. Decoder edge
 * cases are built by hand: PackCodes turns LZW codes into bytes, SubBlocks cuts those into
 * length-prefixed blocks, BuildGif wraps them in a file, and GifTest::Read saves that file and
 * loads it through the dispatch. Written files are compared with a direct run of the quantiser
 * and, where the tools are installed, with the output of independent programs. The fixtures own
 * the image records and free them in TearDown; a test that loops clears its record between rounds.
 */
#include "formats/gif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/quantize.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using fmttest::Fixture;
using fmttest::Picture;

// LZW code stream packed the way a decoder reads it: the width follows the
// decoder's table growth (one entry per code after the first following a
// clear code).
std::string PackCodes(int codeSize, const std::vector<int>& codes) {
    // For codeSize 2 the clear code is 4, the end code 5 and the first free table entry 6, with
    // codes starting at 3 bits. The state before the first code equals the state after a clear, so
    // a stream may leave the opening clear code out.
    const int clear = 1 << codeSize, end = clear + 1;
    int width = codeSize + 1, next = clear + 2;
    bool first = true;
    std::string bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
        // Codes are packed from the lowest bit up. Codes 4, 0, 1 at 3 bits each give 4 + (1 << 6)
        // = 0x44 as the first byte, with one bit carried over. At most 7 old bits and 12 new ones
        // are held, well within 32.
        acc |= std::uint32_t(c) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
        // The reset comes after the code was packed, so the clear code itself still has the old
        // width.
        if (c == clear) {
            width = codeSize + 1;
            next = clear + 2;
            first = true;
        } else if (c != end) {
            // The first code after a clear adds no table entry; each later one adds one until
            // 4096. For codeSize 2 the second code moves next to 7 and the third to 8, which no
            // longer fits 3 bits, so the fourth code is the first with 4 bits. The width stops at
            // 12.
            if (!first && next < 4096 && ++next >= (1 << width) && width < 12) ++width;
            first = false;
        }
    }
    // The last byte is filled up with zero bits.
    if (bits > 0) bytes.push_back(char(acc & 0xFF));
    return bytes;
}

// A block's length is stored in one byte, hence the limit of 255: 600 bytes become blocks of 255,
// 255 and 90. Empty data gives just the zero-length terminator.
std::string SubBlocks(const std::string& data, bool terminate = true) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        out.push_back(char(n));
        out += data.substr(i, n);
    }
    if (terminate) out.push_back('\0');
    return out;
}

// Low byte first, as GIF stores its sizes: 300 becomes 0x2C, 0x01.
std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// Four colours: red, green, blue, white.
const ColorRef kRed = MakeRgb(255, 0, 0), kGreen = MakeRgb(0, 255, 0), kBlue = MakeRgb(0, 0, 255),
               kWhite = MakeRgb(255, 255, 255);

// The defaults describe a 4 × 2 picture. A negative imgWidth or imgHeight means the image is as
// large as the screen, so a test sets them only when the two differ.
struct GifSpec {
    std::string version = "89a";
    int width = 4, height = 2;
    int aspect = 0;
    int left = 0, top = 0, imgWidth = -1, imgHeight = -1;
    bool interlaced = false;
    int codeSize = 2;
    std::string data;  // the image's sub-blocks, terminator included
    bool trailer = true;
};

// The layout is fixed, and the truncation cases count on it: signature and screen descriptor in
// bytes 0 to 12, colour table 13 to 24, image descriptor 25 to 34, code size at 35, data from 36.
std::string BuildGif(const GifSpec& s) {
    std::string g = "GIF" + s.version + U16(s.width) + U16(s.height);
    g.push_back(char(0xF1));  // global table of 4 entries
    g.push_back('\0');
    g.push_back(char(s.aspect));
    // The length is given because the literal contains zero bytes; without it the string would end
    // after the first 0xFF.
    g += std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    g += "," + U16(s.left) + U16(s.top) + U16(s.imgWidth < 0 ? s.width : s.imgWidth) +
         U16(s.imgHeight < 0 ? s.height : s.imgHeight);
    // Bit 0x40 marks interlaced rows. The local table bit stays clear, so the image uses the
    // global colours.
    g.push_back(s.interlaced ? 0x40 : 0);
    g.push_back(char(s.codeSize));
    g += s.data;
    if (s.trailer) g += ";";
    return g;
}

class GifTest : public testenv::MirellTest {
  protected:
    bool Read(const std::string& bytes, image::ImageRecord& rec) {
        std::string p = TempPath("t.gif");
        // An ASSERT that fails inside this helper returns from the helper only; the load below
        // still runs.
        fmttest::WriteBytes(p, bytes);
        image::ClearImage(rec);  // the load resets the record without freeing it
        return formats::LoadImage(p, rec, true);
    }
    // Runs even when an ASSERT ended the test early, so rec_ is freed on each way out.
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_;
};

// --- Reading files from independent encoders --------------------------------

struct FixtureCase {
    const char* gif;
    const char* reference;
};

class GifFixtureTest : public GifTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(GifFixtureTest, MatchesReferenceDecoder) {
    Picture ref;
    ASSERT_TRUE(fmttest::LoadPnm(Fixture(GetParam().reference), ref));
    ASSERT_TRUE(formats::LoadImage(Fixture(GetParam().gif), rec_, true));
    fmttest::ExpectMatches(rec_, ref);
    EXPECT_NE(rec_.backup, nullptr);
    EXPECT_EQ(rec_.srcPaletteSize, 256);
    // The streamed text is evaluated only when the check fails, that is, when there is a first
    // message to show.
    EXPECT_TRUE(messages.messages.empty()) << messages.Texts()[0];
}

INSTANTIATE_TEST_SUITE_P(Encoders, GifFixtureTest,
                         ::testing::Values(FixtureCase{"gif_im_plain.gif", "gif_im_plain.ppm"},
                                           FixtureCase{"gif_im_interlaced.gif",
                                                       "gif_im_interlaced.ppm"}));

// One letter is one pixel, turned into a colour by Letter; 'd' has no case there and becomes white
// through the default.
const char* kSixByFour[] = {"abccba", "bccddb", "cdaadc", "ddbbaa"};

ColorRef Letter(char c) {
    switch (c) {
        case 'a':
            return kRed;
        case 'b':
            return kGreen;
        case 'c':
            return kBlue;
        default:
            return kWhite;
    }
}

TEST_F(GifTest, ExtensionsAreSkipped) {
    for (const char* name : {"gif87a_6x4.gif", "gif89a_comment_gce_6x4.gif"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(formats::LoadImage(Fixture(name), rec_, true));
        EXPECT_EQ(rec_.srcPaletteSize, 16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(testenv::PixelAt(rec_, x, y), Letter(kSixByFour[y][x]));
        image::ClearImage(rec_);
    }
    EXPECT_TRUE(messages.messages.empty());
}

// Buffer sides are rounded up to multiples of 4, so 3 × 2 pixels sit in a 4 × 4 buffer. Column 3
// and rows 2 and 3 are spare and must be black.
TEST_F(GifTest, SmallPictureSitsInTopRowsOfBuffer) {
    ASSERT_TRUE(formats::LoadImage(Fixture("gif_3x2.gif"), rec_, false));
    EXPECT_EQ(rec_.bufWidth, 4);
    EXPECT_EQ(rec_.bufHeight, 4);
    EXPECT_EQ(rec_.backup, nullptr);
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 0), kRed);
    EXPECT_EQ(testenv::PixelAt(rec_, 2, 0), kBlue);
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 1), kWhite);
    EXPECT_EQ(testenv::PixelAt(rec_, 3, 0), 0u);
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 2), 0u);
    EXPECT_EQ(testenv::PixelAt(rec_, 2, 3), 0u);
}

// The second image is 4 × 5 at (3, 1) and so covers columns 3 to 6 and rows 1 to 5. The first four
// checks look at pixels outside it, which must still show the first image.
TEST_F(GifTest, LaterImagesWithLocalTablesPaintOverEarlierOnes) {
    ASSERT_TRUE(formats::LoadImage(Fixture("gif_two_images_local_map.gif"), rec_, true));
    const ColorRef a = MakeRgb(10, 20, 30), b = MakeRgb(200, 100, 50);
    const ColorRef x = MakeRgb(0, 0, 0), yy = MakeRgb(255, 255, 0), z = MakeRgb(0, 255, 255),
                   w = MakeRgb(128, 128, 128);
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 0), a);
    EXPECT_EQ(testenv::PixelAt(rec_, 1, 1), b);
    EXPECT_EQ(testenv::PixelAt(rec_, 7, 1), b);  // right of the second image
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 5), b);
    // Second image, interlaced, rows "xyzw" "yzwx" "zwxy" "wxyz" "xxyy" at (3, 1).
    const ColorRef rows[5][4] = {
        {x, yy, z, w}, {yy, z, w, x}, {z, w, x, yy}, {w, x, yy, z}, {x, x, yy, yy}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(testenv::PixelAt(rec_, 3 + c, 1 + r), rows[r][c]) << c << "," << r;
}

// --- Decoder edge cases on hand-made streams ---------------------------------

// Indices of a 4 × 2 picture: 0 1 2 3 / 3 2 1 0.
const std::vector<int> kLiteralCodes = {4, 0, 1, 2, 3, 3, 2, 1, 0, 5};
// The colours these indices have in BuildGif's table: 0 red, 1 green, 2 blue, 3 white.
const ColorRef kLiteralPixels[8] = {kRed, kGreen, kBlue, kWhite, kWhite, kBlue, kGreen, kRed};

TEST_F(GifTest, FirstCodeNeedNotBeClear) {
    std::vector<int> codes(kLiteralCodes.begin() + 1, kLiteralCodes.end());
    GifSpec s;
    s.data = SubBlocks(PackCodes(2, codes));
    ASSERT_TRUE(Read(BuildGif(s), rec_));
    std::vector<ColorRef> want(kLiteralPixels, kLiteralPixels + 8);
    EXPECT_EQ(testenv::Pixels(rec_), want);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(GifTest, InterlacedRowsArePlacedByPass) {
    // Height 4: stored rows are picture rows 0, 2, 1, 3; height 2: 0, 1.
    struct Case {
        int height;
        std::vector<int> storedOrder;
    } cases[] = {{4, {0, 2, 1, 3}}, {2, {0, 1}}, {5, {0, 4, 2, 1, 3}}};
    // GIF stores rows 0, 8, ... first, then 4, 12, ..., then 2, 6, ..., then the odd ones. Height
    // 5 is the smallest with a row in the second pass, which gives 0, 4, 2, 1, 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Stored row i is filled with index i % 4.
        std::vector<int> codes = {4};
        // The picture is one pixel wide, so one literal code fills one row. With five rows, the
        // last stored one uses index 0 again.
        for (std::size_t i = 0; i < c.storedOrder.size(); ++i) codes.push_back(int(i % 4));
        codes.push_back(5);
        GifSpec s;
        s.width = 1;
        s.height = c.height;
        s.interlaced = true;
        s.data = SubBlocks(PackCodes(2, codes));
        ASSERT_TRUE(Read(BuildGif(s), rec_));
        const ColorRef colour[4] = {kRed, kGreen, kBlue, kWhite};
        for (std::size_t i = 0; i < c.storedOrder.size(); ++i)
            EXPECT_EQ(testenv::PixelAt(rec_, 0, c.storedOrder[i]), colour[i % 4]) << i;
        image::ClearImage(rec_);
    }
}

// A 4 × 2 image at column 1 of a 3 × 1 screen: only its first two pixels, indices 0 and 1, land on
// the screen. The others must not spill into the spare column or the spare rows of the buffer.
TEST_F(GifTest, ImagePartlyOutsideTheScreenIsClipped) {
    GifSpec s;
    s.width = 3;
    s.height = 1;
    s.left = 1;
    s.imgWidth = 4;
    s.imgHeight = 2;
    s.data = SubBlocks(PackCodes(2, kLiteralCodes));
    ASSERT_TRUE(Read(BuildGif(s), rec_));
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 0), 0u);
    EXPECT_EQ(testenv::PixelAt(rec_, 1, 0), kRed);
    EXPECT_EQ(testenv::PixelAt(rec_, 2, 0), kGreen);
    EXPECT_EQ(testenv::PixelAt(rec_, 3, 0), 0u);  // spare column stays black
    EXPECT_EQ(testenv::PixelAt(rec_, 1, 1), 0u);  // spare row stays black
}

// Streams that decode with a warning: the rest of the picture is index 0.
struct WarnCase {
    const char* name;
    std::vector<int> codes;
    bool terminate;  // a zero-length sub-block ends the data
    std::vector<std::string> messages;
    std::vector<ColorRef> pixels;
};

class GifWarningTest : public GifTest, public ::testing::WithParamInterface<WarnCase> {};

TEST_P(GifWarningTest, DecodesWithMessage) {
    const WarnCase& c = GetParam();
    GifSpec s;
    s.data = SubBlocks(PackCodes(2, c.codes), c.terminate);
    if (!c.terminate) s.data += std::string("\0", 1);  // the block ends, no end code
    ASSERT_TRUE(Read(BuildGif(s), rec_));
    EXPECT_EQ(messages.Texts(), c.messages);
    for (const auto& m : messages.messages) EXPECT_EQ(m.caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    EXPECT_EQ(testenv::Pixels(rec_), c.pixels);
}

// In EarlyEndCode the end code comes after two of the eight pixels, and in DataBlocksExhausted the
// data stops without one. In both, the two coded pixels are kept and the other six are red, the
// colour of index 0.
INSTANTIATE_TEST_SUITE_P(Streams, GifWarningTest,
                         ::testing::Values(
                             // Code 7 when the next free slot is 6: beyond the table.
                             WarnCase{"CodeBeyondTable",
                                      {4, 1, 7, 2, 3, 3, 2, 1, 0, 5},
                                      true,
                                      {"Corrupt data in GIF file"},
                                      {kGreen, kRed, kBlue, kWhite, kWhite, kBlue, kGreen, kRed}},
                             // A code above the clear code right after a clear: index 0.
                             WarnCase{"EndRightAfterClear",
                                      {4, 6, 1, 2, 3, 3, 2, 1, 0, 5},
                                      true,
                                      {"Corrupt data in GIF file"},
                                      {kRed, kGreen, kBlue, kWhite, kWhite, kBlue, kGreen, kRed}},
                             WarnCase{"EarlyEndCode",
                                      {4, 1, 2, 5},
                                      true,
                                      {"Premature end of GIF image"},
                                      {kGreen, kBlue, kRed, kRed, kRed, kRed, kRed, kRed}},
                             WarnCase{"DataBlocksExhausted",
                                      {4, 3, 3},
                                      true,
                                      {"Ran out of GIF bits"},
                                      {kWhite, kWhite, kRed, kRed, kRed, kRed, kRed, kRed}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The aspect byte N stands for a ratio of (N + 15) / 64. 12 is therefore not square and draws a
// warning, while 49 gives exactly 1 and must pass silently, as must version 87a.
TEST_F(GifTest, HeaderWarningsDoNotStopTheRead) {
    GifSpec s;
    s.version = "88a";
    s.aspect = 12;
    s.data = SubBlocks(PackCodes(2, kLiteralCodes));
    ASSERT_TRUE(Read(BuildGif(s), rec_));
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Warning: unexpected GIF version number '88a'",
                                        "Warning: nonsquare pixels in input"}));
    s.aspect = 49;
    s.version = "87a";
    messages.Clear();
    ASSERT_TRUE(Read(BuildGif(s), rec_));
    EXPECT_TRUE(messages.messages.empty());
}

struct FailCase {
    const char* name;
    std::string bytes;
    std::string message;
};

GifSpec Good() {
    GifSpec s;
    s.data = SubBlocks(PackCodes(2, kLiteralCodes));
    return s;
}
std::string WithCodeSize(int cs) {
    GifSpec s = Good();
    s.codeSize = cs;
    return BuildGif(s);
}
// Cuts a valid file short. By BuildGif's layout, 10 ends within the screen descriptor, 16 within
// the colour table, 30 within the image descriptor, and 36 right after the code size, before any
// data.
std::string Truncated(std::size_t keep) { return BuildGif(Good()).substr(0, keep); }
std::string WithoutTrailer() {
    GifSpec s = Good();
    s.trailer = false;
    return BuildGif(s);
}
// The largest size two bytes can hold, over four thousand million pixels, with data for only
// eight. The image size follows the screen size, so both are huge.
std::string Huge() {
    GifSpec s = Good();
    s.width = 65535;
    s.height = 65535;
    return BuildGif(s);
}

class GifFailTest : public GifTest, public ::testing::WithParamInterface<FailCase> {};

// Besides the message, a failed read must hand back an empty record and leave no memory block
// behind.
TEST_P(GifFailTest, FailsWithMessageAndEmptyRecord) {
    const long before = platform::MemLiveBlocks();
    EXPECT_FALSE(Read(GetParam().bytes, rec_));
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), before);
    ASSERT_FALSE(messages.messages.empty());
    // Only the last message is compared, so a read may report something else before the one that
    // ends it.
    EXPECT_EQ(messages.messages.back().text, GetParam().message);
    EXPECT_EQ(messages.messages.back().caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, GifFailTest,
    ::testing::Values(FailCase{"NotGif", "GIX89a" + BuildGif(Good()).substr(6), "File Not GIF"},
                      FailCase{"ShortSignature", "GIF8", "File Not GIF"},
                      FailCase{"ShortScreenDescriptor", Truncated(10), "File Not GIF"},
                      FailCase{"ShortColourTable", Truncated(16), "Premature EOF in GIF file"},
                      FailCase{"ShortImageDescriptor", Truncated(30), "Premature EOF in GIF file"},
                      FailCase{"CodeSize1", WithCodeSize(1), "Bogus codesize 1\n"},
                      FailCase{"CodeSize12", WithCodeSize(12), "Bogus codesize 12\n"},
                      FailCase{"EndsInsideData", Truncated(36), "Premature EOF in GIF file"},
                      FailCase{"NoTrailer", WithoutTrailer(), "Premature EOF in GIF file"},
                      FailCase{"HugeScreenWithoutData", Huge(),
                               "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifTest, AllocationFailuresReportMemory) {
    const std::string bytes = BuildGif(Good());
    for (auto kind : {platform::MemFault::Fail, platform::MemFault::Short}) {
        for (int n = 1; n <= 3; ++n) {
            messages.Clear();
            // Makes the nth allocation go wrong. The loop relies on the read making at least
            // three; with fewer, the fault would not strike, the load would succeed and the test
            // would fail.
            platform::MemFailAt(n, kind);
            EXPECT_FALSE(Read(bytes, rec_));
            EXPECT_TRUE(rec_.Empty());
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"メモリが確保できません。"});
        }
    }
    // Zero switches the fault off, so it cannot hit whatever allocates next.
    platform::MemFailAt(0);
}

TEST_F(GifTest, MissingFileCannotBeOpened) {
    EXPECT_FALSE(formats::LoadImage(TempPath("none.gif"), rec_, true));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルが開けません。"});
}

// --- Writing ------------------------------------------------------------------

class GifWriteTest : public GifTest {
  protected:
    // What the quantiser makes of the record, as pixels of the picture.
    std::vector<ColorRef> Quantised(const image::ImageRecord& rec) {
        std::vector<std::uint8_t> idx(std::size_t(rec.bufWidth) * rec.bufHeight);
        formats::Palette256 pal;
        platform::MemLockGuard<> p(rec.pixels);
        // The whole buffer is quantised, spare rows and columns included. Error passes from pixel
        // to pixel, so leaving the spare ones out could change the colours of the picture itself.
        formats::QuantizeRows(p.get(), rec.bufWidth, 0, rec.bufHeight, idx.data(), pal);
        std::vector<ColorRef> out;
        for (int y = 0; y < rec.height; ++y)
            for (int x = 0; x < rec.width; ++x) {
                // Memory rows run from the bottom up, with the spare rows first. For height 203
                // the buffer has 204 rows: picture row 0 is memory row 203, and picture row 202 is
                // memory row 1.
                int i = idx[std::size_t(rec.bufHeight - 1 - y) * rec.bufWidth + x];
                out.push_back(MakeRgb(pal.r[i], pal.g[i], pal.b[i]));
            }
        return out;
    }
    image::ImageRecord src_;
    void TearDown() override {
        image::ClearImage(src_);
        GifTest::TearDown();
    }
};

TEST_F(GifWriteTest, RoundTripsThroughOurReaderAndGiftopnm) {
    // 300 × 200 of fine detail: the code table fills and is cleared many times.
    testenv::MakeImage(src_, 301, 203, [](int x, int y) {
        return MakeRgb((x * 7 + y * 13) & 0xFF, (x * x + y) & 0xFF, (x ^ y) & 0xFF);
    });
    // Computed once, since interlacing changes only the order in which rows are stored, not their
    // colours.
    const std::vector<ColorRef> want = Quantised(src_);
    for (bool interlace : {false, true}) {
        SCOPED_TRACE(interlace);
        const std::string path = TempPath(interlace ? "i.gif" : "p.gif");
        ASSERT_TRUE(formats::SaveImage(path, src_, interlace, 95));
        ASSERT_TRUE(formats::LoadImage(path, rec_, false));
        EXPECT_EQ(testenv::Pixels(rec_), want);
        const std::string bytes = fmttest::Bytes(path);
        EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
        // 0xF7 announces a global colour table, and its low three bits, 7, give the size as 2 to
        // the power 8, or 256 entries.
        EXPECT_EQ(std::uint8_t(bytes[10]), 0xF7);
        // The image descriptor follows the 13 header bytes and the 768 table bytes, and its flags
        // are 9 bytes further on. 0x40 is the interlace bit.
        EXPECT_EQ(std::uint8_t(bytes[13 + 768 + 9]), interlace ? 0x40 : 0);
        EXPECT_EQ(bytes.back(), ';');
        // The checks with outside tools are left out where a tool is not installed; the comparison
        // with our own reader always runs.
        if (testenv::HaveTool("giftopnm")) {
            const std::string ppm = TempPath("ref.ppm");
            ASSERT_EQ(testenv::Run("giftopnm " + path + " > " + ppm + " 2>/dev/null"), 0);
            Picture ref;
            ASSERT_TRUE(fmttest::LoadPnm(ppm, ref));
            EXPECT_EQ(ref.pixels, want);
        }
        if (testenv::HaveTool("giftext")) {
            const std::string kind = interlace ? "Interlaced" : "Non Interlaced";
            EXPECT_EQ(testenv::Run("giftext " + path + " | grep -q 'Image is " + kind + "'"), 0);
        }
        if (testenv::HaveTool("identify")) {
            EXPECT_EQ(testenv::Run("identify " + path + " | grep -q 'GIF 301x203'"), 0);
        }
        image::ClearImage(rec_);
    }
    EXPECT_TRUE(messages.messages.empty());
}

// The first image's LZW data: its minimum code size, then the bytes of its
// sub-blocks joined (encoders may cut them differently).
std::string LzwStream(const std::string& gif) {
    // Reading past the end gives 0, which the loops below take as a terminator, so a short file
    // ends them.
    auto u8 = [&](std::size_t i) { return i < gif.size() ? std::uint8_t(gif[i]) : 0; };
    std::size_t at = 13;
    // The low three bits n mean 2 to the power n + 1 entries of 3 bytes: for 0xF7 that is 3 << 8 =
    // 768.
    if (u8(10) & 0x80) at += 3u << ((u8(10) & 7) + 1);
    while (at < gif.size() && u8(at) == '!') {  // extensions
        // Skips the '!' and the label, then block after block up to the zero length, and at last
        // that zero byte.
        at += 2;
        while (u8(at)) at += u8(at) + 1;
        ++at;
    }
    if (u8(at) != ',') return {};
    const std::uint8_t flags = u8(at + 9);
    at += 10;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1);
    // The code size goes first, so a difference there shows up as a difference at byte 0.
    std::string out(1, char(u8(at++)));
    while (at < gif.size() && u8(at)) {
        out += gif.substr(at + 1, u8(at));
        at += u8(at) + 1;
    }
    return out;
}

TEST_F(GifWriteTest, CodeStreamMatchesGiflibsForTheSameIndices) {
    // giflib's encoder (through gifbuild) is the reference: given the palette
    // and the indices our file holds, its LZW codes must be ours byte for byte
    // (code widths growing at the same points, clear codes when the table is
    // full, the end code and the last partial byte).
    if (!testenv::HaveTool("gifbuild")) GTEST_SKIP() << "gifbuild (giflib-tools) missing";
    struct Case {
        const char* what;
        int w, h;
        std::function<ColorRef(int, int)> colour;
        bool interlace;
    } const cases[] = {
        {"one pixel", 1, 1, [](int, int) { return MakeRgb(9, 8, 7); }, false},
        {"flat, long runs", 97, 13, [](int, int) { return MakeRgb(200, 10, 10); }, false},
        {"two colours in stripes", 31, 7, [](int x, int) { return MakeRgb(x % 3 ? 255 : 0, 0, 0); },
         false},
        {"fine detail: the table fills and clears", 301, 203,
         [](int x, int y) {
             return MakeRgb((x * 7 + y * 13) & 0xFF, (x * x + y) & 0xFF, (x ^ y) & 0xFF);
         },
         false},
        {"interlaced", 45, 29, [](int x, int y) { return MakeRgb(x * 5, y * 8, (x + y) * 3); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testenv::MakeImage(src_, c.w, c.h, c.colour);
        const std::string ours = TempPath("ours.gif"), text = TempPath("ours.txt"),
                          ref = TempPath("ref.gif");
        ASSERT_EQ(formats::WriteGif(ours, src_, c.interlace), formats::FileResult::Ok);
        ASSERT_EQ(testenv::Run("gifbuild -d " + ours + " > " + text), 0);
        ASSERT_EQ(testenv::Run("gifbuild " + text + " > " + ref), 0);
        const std::string a = LzwStream(fmttest::Bytes(ours)), b = LzwStream(fmttest::Bytes(ref));
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(std::uint8_t(a[0]), 8);
        EXPECT_EQ(a.size(), b.size());
        // Compared through a bool so that a failure prints the position of the first difference
        // instead of two long binary strings. The four-iterator form of mismatch copes with
        // streams of unequal length.
        EXPECT_TRUE(a == b) << "first difference at byte "
                            << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                   a.begin();
        image::ClearImage(src_);
    }
}

// The first quantiser steps are 20, 15 and 25. 190 + 10 = 200, 38 + 7 = 45 and 88 + 12 = 100 are
// multiples of them, so the colour is reproduced exactly.
TEST_F(GifWriteTest, OneColourUsesOneEntryPlusSpareBlack) {
    // A colour on the quantiser's levels, so no error is left to dither.
    testenv::MakeImage(src_, 5, 3, [](int, int) { return MakeRgb(190, 38, 88); });
    const std::string path = TempPath("one.gif");
    ASSERT_EQ(formats::WriteGif(path, src_, false), formats::FileResult::Ok);
    const std::string b = fmttest::Bytes(path);
    // The palette starts at byte 13, with three bytes for each entry.
    auto entry = [&](int i) {
        return MakeRgb(std::uint8_t(b[13 + 3 * i]), std::uint8_t(b[14 + 3 * i]),
                       std::uint8_t(b[15 + 3 * i]));
    };
    // The spare columns (black) come first in the serpentine walk of the
    // bottom memory row, so black levels are entry 0 and the colour entry 1.
    EXPECT_NE(entry(0), entry(1));
    for (int i = 2; i < 256; ++i) EXPECT_EQ(entry(i), 0u) << i;
    ASSERT_EQ(formats::ReadGif(path, rec_, false), formats::FileResult::Ok);
    EXPECT_EQ(entry(1), MakeRgb(190, 38, 88));
    for (ColorRef c : testenv::Pixels(rec_)) EXPECT_EQ(c, entry(1));
}

TEST_F(GifWriteTest, InterlacedFiveByThreeEmitsRowsZeroTwoOne) {
    const ColorRef rows[3] = {MakeRgb(250, 0, 0), MakeRgb(0, 250, 0), MakeRgb(0, 0, 250)};
    testenv::MakeImage(src_, 5, 3, [&](int, int y) { return rows[y]; });
    const std::string path = TempPath("five.gif");
    ASSERT_EQ(formats::WriteGif(path, src_, true), formats::FileResult::Ok);
    ASSERT_EQ(formats::ReadGif(path, rec_, false), formats::FileResult::Ok);
    const std::vector<ColorRef> interlacedRead = testenv::Pixels(rec_);
    // The same bytes read as if not interlaced show the stored order.
    std::string b = fmttest::Bytes(path);
    // Clears the descriptor's flags, and the interlace bit with them; pixel data and palette stay
    // as written.
    b[13 + 768 + 9] = 0;
    fmttest::WriteBytes(path, b);
    ASSERT_EQ(formats::ReadGif(path, rec_, false), formats::FileResult::Ok);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(testenv::PixelAt(rec_, x, 0), interlacedRead[std::size_t(x)]);
        // Stored row 1 is picture row 2, whose pixels start at 2 * 5 in the row-major list; stored
        // row 2 is picture row 1.
        EXPECT_EQ(testenv::PixelAt(rec_, x, 1), interlacedRead[std::size_t(2 * 5 + x)]);
        EXPECT_EQ(testenv::PixelAt(rec_, x, 2), interlacedRead[std::size_t(1 * 5 + x)]);
    }
}

TEST_F(GifWriteTest, ManyColoursStillWithin254Entries) {
    testenv::MakeImage(src_, 64, 64,
                       [](int x, int y) { return MakeRgb(x * 4, y * 4, (x * y) & 0xFF); });
    const std::string path = TempPath("many.gif");
    ASSERT_EQ(formats::WriteGif(path, src_, false), formats::FileResult::Ok);
    const std::string b = fmttest::Bytes(path);
    // Entries 254 and 255 are never created.
    EXPECT_EQ(b.substr(13 + 3 * 254, 6), std::string(6, '\0'));
    ASSERT_EQ(formats::ReadGif(path, rec_, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(rec_), Quantised(src_));
}

TEST_F(GifWriteTest, UnwritableFolderReportsCannotOpen) {
    testenv::MakeImage(src_, 4, 4, [](int, int) { return 0u; });
    EXPECT_NE(formats::WriteGif(TempPath("no/such/dir/x.gif"), src_, false),
              formats::FileResult::Ok);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルが開けません。"});
}

}  // namespace

namespace {

// Levels a quantiser pass with step s makes: m − ⌊s/2⌋ for a multiple m of
// s up to 255, or 255 − ⌊s/2⌋.
bool OnLevels(int v, int s) {
    // For s = 20 the levels are 10, 30, ... 230, and 245 at the top. The next regular one, 250,
    // belongs to the multiple 260, which is over 255, so the second condition rejects it.
    return v == 255 - s / 2 || ((v + s / 2) % s == 0 && v + s / 2 <= 255);
}

TEST(QuantizerTest, RestartsWithCoarserStepsWhenColoursRunOut) {
    struct Case {
        int w, h;
        int sR, sG, sB;  // steps of the pass that fits
        ColorRef (*fn)(int, int);
    } cases[] = {
        // A few colours fit at the first steps 20/15/25.
        {16, 8, 20, 15, 25, [](int x, int) { return MakeRgb(x * 16, 255 - x * 16, 128); }},
        // A full colour cube needs more than 254 cells: coarser steps.
        {64, 64, 0, 0, 0, [](int x, int y) { return MakeRgb(x * 4, y * 4, (x * y) & 0xFF); }},
    };
    // A zero sR marks the case whose final pass is not known in advance; it is searched for among
    // the coarser ones.
    for (const auto& c : cases) {
        image::ImageRecord rec;
        testenv::MakeImage(
            rec, c.w, c.h, [&](int x, int y) { return c.fn(x, y); }, false);
        std::vector<std::uint8_t> idx(std::size_t(rec.bufWidth) * rec.bufHeight);
        formats::Palette256 pal;
        {
            // The block ends the lock before the record is cleared further down.
            platform::MemLockGuard<> p(rec.pixels);
            formats::QuantizeRows(p.get(), rec.bufWidth, 0, rec.bufHeight, idx.data(), pal);
        }
        ASSERT_GT(pal.count, 0);
        ASSERT_LE(pal.count, 254);
        // The OR of the three channels is zero only if each of them is, so unused entries must be
        // black.
        for (int i = pal.count; i < 256; ++i) EXPECT_EQ(pal.r[i] | pal.g[i] | pal.b[i], 0);
        if (c.sR) {
            for (int i = 0; i < pal.count; ++i) {
                EXPECT_TRUE(OnLevels(pal.r[i], c.sR)) << int(pal.r[i]);
                EXPECT_TRUE(OnLevels(pal.g[i], c.sG)) << int(pal.g[i]);
                EXPECT_TRUE(OnLevels(pal.b[i], c.sB)) << int(pal.b[i]);
            }
        } else {
            // Not on the first pass's red levels, but on some later pass's.
            bool first = true, later = false;
            // Steps grow by 4, 3 and 5 a round: 24/18/30 for k = 1, up to 56/42/70 for k = 9. One
            // and the same k has to suit all entries in all three channels.
            for (int k = 1; k < 10 && !later; ++k) {
                bool all = true;
                for (int i = 0; i < pal.count; ++i)
                    all = all && OnLevels(pal.r[i], 20 + 4 * k) && OnLevels(pal.g[i], 15 + 3 * k) &&
                          OnLevels(pal.b[i], 25 + 5 * k);
                later = all;
            }
            // A single red value off the levels of step 20 is enough to show that the first pass
            // was given up.
            for (int i = 0; i < pal.count; ++i) first = first && OnLevels(pal.r[i], 20);
            EXPECT_FALSE(first);
            EXPECT_TRUE(later);
        }
        // The index list covers the spare pixels too, and none may point at an entry that was not
        // created.
        for (std::uint8_t i : idx) ASSERT_LT(i, pal.count);
        image::ClearImage(rec);
    }
}

}  // namespace
