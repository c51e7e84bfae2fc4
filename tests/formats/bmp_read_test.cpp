/*
 * Runs ReadBmp over stored BMP files and over byte arrays built in the tests, then compares the
 * decoded record, the messages shown and the count of live memory blocks with what is expected.
 * Hand-built input goes through a temporary file, so it takes the same path as a real picture. The
 * parameterised suites share one base fixture and differ only in how a case becomes bytes and what
 * is expected of it. Messages pile up in a recorder during a test, so a test that reads twice and
 * checks for a single message must clear it in between. A record read successfully is released
 * with ClearImage before the test ends.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "formats/bmp.h"
#include "formats/io.h"
#include "platform/memory.h"
#include "tests/formats/bmp_test_util.h"
#include "tests/support/test_env.h"

using namespace bmptest;
using formats::ReadBmp;
using image::ImageRecord;

namespace {

// The messages are compared byte for byte, half-width katakana included, so normalising the
// characters here or in the reader breaks the tests.
constexpr const char* kNotBitmap = "このﾌｧｲﾙはﾋﾞｯﾄﾏｯﾌﾟではありません。";
constexpr const char* kCompressed = "このﾌｧｲﾙは圧縮ﾌｧｲﾙです\n圧縮ﾋﾞｯﾄﾏｯﾌﾟには対応しておりません。";
constexpr const char* kNotSupported = "この形式はサポートしていません。";
constexpr const char* kBadBitCount = "画素のﾋﾞｯﾄｶｳﾝﾄの値が不正です\nﾌｧｲﾙを展開できません。";
// Also the answer to a width that is zero or negative and to a height that gives no rows, not only
// to a failed allocation.
constexpr const char* kNoMemory = "メモリが確保できません。";
constexpr const char* kTooShort = "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。";

// The buffer is bottom-up, so the rows added above the picture to round up its height come first
// in the pixel block. A 9 × 5 picture sits in a 12 × 8 buffer, and the first 3 × 12 × 3 = 108
// bytes must be zero. When the height is already a multiple of four nothing is looked at and the
// answer is true. Spare columns beside the picture are not covered.
bool SpareRowsBlack(const ImageRecord& rec) {
    platform::MemLockGuard<> p(rec.pixels);
    std::size_t n = std::size_t(rec.bufHeight - rec.height) * rec.bufWidth * 3;
    for (std::size_t i = 0; i < n; ++i)
        if (p.get()[i] != 0) return false;
    return true;
}

// Base of every suite here: turns bytes into a read through a file and checks the recorded
// messages.
class BmpRead : public testenv::MirellTest {
  protected:
    // Writes the bytes to a file and reads it.
    bool ReadBytesAsBmp(const Bytes& b, ImageRecord& rec, bool withBackup = true) {
        std::string path = TempPath("t.bmp");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function returning bool.
        EXPECT_TRUE(WriteBytes(path, b));
        // Every result other than Ok becomes false; a test that must tell CannotOpen from other
        // failures calls ReadBmp itself.
        return ReadBmp(path, rec, withBackup) == formats::FileResult::Ok;
    }
    // Demands exactly one message since the last Clear, with the I/O error caption. The ASSERT
    // guards the indexing below it, but leaves only this helper: the calling test runs on.
    void ExpectOnlyMessage(const std::string& text) {
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, formats::kIOErrorCaption);
        EXPECT_EQ(messages.messages[0].text, text);
    }
};

// --- fixtures from independent encoders ------------------------------------

struct FixtureCase {
    // Both names are relative to the bmp folder of the test data; several files may share one
    // reference and must then decode to the same pixels.
    const char* file;
    const char* reference;
    // Entries in the colour table the record keeps; 0 for the files of 16 bits and more.
    int paletteSize;
};

class BmpFixture : public BmpRead, public ::testing::WithParamInterface<FixtureCase> {};

// Checks the whole record, not just the picture: sizes rounded up to four, the palette count, the
// backup, the black spare rows and the rebuilt header.
TEST_P(BmpFixture, MatchesReferencePixelForPixel) {
    const FixtureCase& c = GetParam();
    Ppm ref;
    ASSERT_TRUE(ReadPpm(DataPath(std::string("bmp/") + c.reference), ref));
    ImageRecord rec;
    ASSERT_EQ(ReadBmp(DataPath(std::string("bmp/") + c.file), rec, true), formats::FileResult::Ok);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(rec.width, ref.width);
    ASSERT_EQ(rec.height, ref.height);
    // Width 9 gives a buffer 12 wide and width 7 one of 8, which also makes each 24-bit row a
    // multiple of four bytes with no padding of its own.
    EXPECT_EQ(rec.bufWidth, image::RoundUp4(ref.width));
    EXPECT_EQ(rec.bufHeight, image::RoundUp4(ref.height));
    EXPECT_EQ(rec.srcPaletteSize, c.paletteSize);
    EXPECT_NE(rec.backup, nullptr);
    // Counts every wrong pixel but reports only the first five one by one; the check after the
    // loop then gives the total.
    int bad = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
            if (testenv::PixelAt(rec, x, y) != ref.At(x, y) && ++bad <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                              << testenv::PixelAt(rec, x, y) << " != " << ref.At(x, y);
    EXPECT_EQ(bad, 0);
    EXPECT_TRUE(SpareRowsBlack(rec));
    // The record's own header describes the buffer, not the file.
    {
        // The inner scope ends the lock before the block is measured and the record cleared.
        platform::MemLockGuard<image::BitmapInfoHeader> h(rec.header);
        EXPECT_EQ(h.get()->biBitCount, 24);
        EXPECT_EQ(h.get()->biWidth, rec.bufWidth);
        EXPECT_EQ(h.get()->biHeight, rec.bufHeight);
    }
    // A 40-byte header and four bytes for each colour: 1064 bytes for 256 entries, 104 for 16, and
    // 40 where there is no table.
    EXPECT_EQ(platform::MemSize(rec.header), 40u + 4u * c.paletteSize);
    image::ClearImage(rec);
}

INSTANTIATE_TEST_SUITE_P(
    Encoders, BmpFixture,
    ::testing::Values(FixtureCase{"pal8_w9_netpbm.bmp", "src_pal9x5.ppm", 256},
                      FixtureCase{"pal4_w9_rows8_netpbm.bmp", "src_pal9x5.ppm", 16},
                      FixtureCase{"pal4_w5_clrused16_im.bmp", "src_pal5x3.ppm", 16},
                      FixtureCase{"os2_core12_pal8_netpbm.bmp", "src_pal9x5.ppm", 256},
                      FixtureCase{"rle8_im.bmp", "src_pal9x5.ppm", 256},
                      FixtureCase{"rgb24_w7_fill_im.bmp", "src_rgb7x5.ppm", 0},
                      FixtureCase{"rgb24_w7_nofill.bmp", "src_rgb7x5.ppm", 0},
                      FixtureCase{"rgb24_topdown.bmp", "src_rgb7x5.ppm", 0},
                      FixtureCase{"rgb24_height0_sizeimage300.bmp", "src_rgb10x10.ppm", 0},
                      FixtureCase{"os2_core12_rgb24_im.bmp", "src_rgb7x5.ppm", 0},
                      FixtureCase{"v5_header124_rgb24_im.bmp", "src_rgb7x5.ppm", 0},
                      FixtureCase{"rgb555_bitfields_im.bmp", "ref_rgb555_bitfields_im.ppm", 0},
                      FixtureCase{"rgb565_bitfields_im.bmp", "ref_rgb565_bitfields_im.ppm", 0},
                      FixtureCase{"rgb555_bitfields_nomasks_im.bmp", "ref_rgb555_bitfields_im.ppm",
                                  0},
                      FixtureCase{"rgb555_plain.bmp", "ref_rgb555_bitfields_im.ppm", 0},
                      FixtureCase{"argb32_bitfields_im.bmp", "src_rgb7x5.ppm", 0},
                      FixtureCase{"rgb32_plain_im.bmp", "src_rgb7x5.ppm", 0}),
    [](const auto& info) {
        // Test names may not hold a dot, so the extension is cut off and whatever else is not a
        // letter or digit becomes an underscore. The results must stay unique, so two files may
        // not differ in extension alone.
        std::string n = info.param.file;
        n = n.substr(0, n.find('.'));
        // The cast matters: isalnum is undefined for a negative char.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// An 8-bit row of width 5 is padded to 8 bytes, just the width of the buffer, so columns 5 to 7
// are decoded from the fill bytes like any index. They show entry 0 and need not be black, unlike
// the spare rows.
TEST_F(BmpRead, EightBitSpareColumnsTakePaletteEntryZeroFromTheFillBytes) {
    std::string path = DataPath("bmp/pal8_w5_spare_cols_netpbm.bmp");
    Bytes file = ReadBytes(path);
    ASSERT_GT(file.size(), 58u);
    // The table starts at 14 + 40 = 54 and stores blue, green, red, while a ColorRef has red in
    // its lowest byte; hence byte 56 goes lowest.
    std::uint32_t entry0 =
        std::uint32_t(file[56]) | (std::uint32_t(file[55]) << 8) | (std::uint32_t(file[54]) << 16);
    ImageRecord rec;
    ASSERT_EQ(ReadBmp(path, rec, false), formats::FileResult::Ok);
    EXPECT_EQ(rec.bufWidth, 8);
    EXPECT_EQ(rec.bufHeight, 4);
    EXPECT_EQ(rec.backup, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 5; x < 8; ++x) EXPECT_EQ(testenv::PixelAt(rec, x, y), entry0) << x << "," << y;
    EXPECT_TRUE(SpareRowsBlack(rec));
    image::ClearImage(rec);
}

TEST_F(BmpRead, FourBitWidthNineReadsNinePixelsFromEightByteRows) {
    // Two rows, nibbles 0..8 then 8..0, each row padded to 8 bytes.
    BmpSpec s;
    s.width = 9;
    s.height = 2;
    s.bits = 4;
    s.palette = TestPalette(16);
    // Nine nibbles fill four and a half bytes, so the last pixel is the high half of the fifth
    // byte. The 0xEE fill would show up as colour 14 if the row were read too far or its length
    // taken wrongly.
    s.data = {0x01, 0x23, 0x45, 0x67, 0x80, 0xEE, 0xEE, 0xEE,
              0x87, 0x65, 0x43, 0x21, 0x00, 0xEE, 0xEE, 0xEE};
    ImageRecord rec;
    ASSERT_TRUE(ReadBytesAsBmp(MakeBmp(s), rec));
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(testenv::PixelAt(rec, x, 1), TestPaletteColour(x));      // first file row: bottom
        EXPECT_EQ(testenv::PixelAt(rec, x, 0), TestPaletteColour(8 - x));  // second: top
    }
    image::ClearImage(rec);
}

// Only two colours are declared, so indices 5 and 255 have no entry; they must give black instead
// of whatever bytes follow the table.
TEST_F(BmpRead, IndicesPastTheColourTableReadBlack) {
    BmpSpec s;
    s.width = 4;
    s.height = 1;
    s.bits = 8;
    s.clrUsed = 2;
    s.palette = TestPalette(2);
    s.data = {1, 0, 5, 255};
    ImageRecord rec;
    ASSERT_TRUE(ReadBytesAsBmp(MakeBmp(s), rec));
    EXPECT_EQ(testenv::Pixels(rec),
              (std::vector<ColorRef>{TestPaletteColour(1), TestPaletteColour(0), 0, 0}));
    image::ClearImage(rec);
}

// A file cut short is still read with Ok, and a message tells of the loss.
TEST_F(BmpRead, TruncatedPixelDataLeavesTheMissingRowsBlack) {
    Bytes file = ReadBytes(DataPath("bmp/rgb24_w7_fill_im.bmp"));
    // Seven pixels take 21 bytes, padded to 24. The file is bottom-up, so the two whole rows are y
    // = 4 and y = 3; the row cut in the middle is y = 2, which is not checked.
    file.resize(54 + 24 * 2 + 10);  // two whole rows and part of a third
    Ppm ref;
    ASSERT_TRUE(ReadPpm(DataPath("bmp/src_rgb7x5.ppm"), ref));
    ImageRecord rec;
    ASSERT_TRUE(ReadBytesAsBmp(file, rec));
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{
            "ファイルが途中で終わっているか壊れています。\n読み込めた部分だけを表示します。"});
    EXPECT_EQ(messages.messages[0].caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(testenv::PixelAt(rec, x, 4), ref.At(x, 4));
        EXPECT_EQ(testenv::PixelAt(rec, x, 3), ref.At(x, 3));
        EXPECT_EQ(testenv::PixelAt(rec, x, 0), 0u);
    }
    image::ClearImage(rec);
}

struct BitFieldCase {
    const char* name;
    int bits;
    std::uint32_t r, g, b;  // masks
    // The raw value as stored in the file, before the masks are applied; a 16-bit case uses only
    // its low half.
    std::uint32_t pixel;
    ColorRef expect;
};

class BmpBitFields : public BmpRead, public ::testing::WithParamInterface<BitFieldCase> {};

// One pixel is enough: the three masks pick its channels, and each must come out as eight bits
// whatever its width.
TEST_P(BmpBitFields, WidenEachChannelToEightBits) {
    const BitFieldCase& c = GetParam();
    BmpSpec s;
    s.width = 1;
    s.height = 1;
    s.bits = c.bits;
    s.compression = 3;
    s.palette.resize(12);  // the three masks after the 40-byte header
    image::PutU32(&s.palette[0], c.r);
    image::PutU32(&s.palette[4], c.g);
    image::PutU32(&s.palette[8], c.b);
    // A row is padded to four bytes, so a 16-bit pixel is followed by two zero bytes.
    s.data.assign(4, 0);
    if (c.bits == 16)
        image::PutU16(&s.data[0], c.pixel);
    else
        image::PutU32(&s.data[0], c.pixel);
    ImageRecord rec;
    ASSERT_TRUE(ReadBytesAsBmp(MakeBmp(s), rec));
    EXPECT_EQ(testenv::PixelAt(rec, 0, 0), c.expect);
    image::ClearImage(rec);
}

// Narrow channels repeat their high bits below: in Rgb565Mid red 16 becomes 16 × 8 + 4 = 0x84,
// green 32 becomes 32 × 4 + 2 = 0x82 and blue 1 becomes 8. Wider channels keep their top eight
// bits: in Ten10Ten 512 becomes 128 and 3 becomes 0, where scaling with rounding would give 1. A
// channel with an empty mask is 0.
INSTANTIATE_TEST_SUITE_P(
    Masks, BmpBitFields,
    ::testing::Values(
        BitFieldCase{"Rgb444", 16, 0xF00, 0xF0, 0xF, 0x0F5A, MakeRgb(0xFF, 0x55, 0xAA)},
        BitFieldCase{"Rgb565White", 16, 0xF800, 0x7E0, 0x1F, 0xFFFF, MakeRgb(255, 255, 255)},
        BitFieldCase{"Rgb565Mid", 16, 0xF800, 0x7E0, 0x1F, (16u << 11) | (32u << 5) | 1u,
                     MakeRgb(0x84, 0x82, 0x08)},
        BitFieldCase{"Bgr32", 32, 0xFF, 0xFF00, 0xFF0000, 0x00123456, MakeRgb(0x56, 0x34, 0x12)},
        BitFieldCase{"Ten10Ten", 32, 0x3FF00000, 0xFFC00, 0x3FF, (1023u << 20) | (512u << 10) | 3u,
                     MakeRgb(255, 128, 0)},
        BitFieldCase{"NoGreenMask", 32, 0xFF0000, 0, 0xFF, 0xFFFFFFFF, MakeRgb(255, 0, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- run-length data --------------------------------------------------------

struct RleCase {
    const char* name;
    int bits;
    // 1 is RLE8 and 2 is RLE4. It is set apart from the bit count because the two may disagree in
    // a file, and the compression then decides how the data is decoded.
    std::uint32_t compression;
    int width, height;
    Bytes data;
    // Expected picture, row-major from the top; -1 = black, else palette index.
    std::vector<int> expect;
    // The data ends before the picture does, which the reader says.
    bool cutShort = false;
};

class BmpRle : public BmpRead, public ::testing::WithParamInterface<RleCase> {};

TEST_P(BmpRle, Decodes) {
    const RleCase& c = GetParam();
    BmpSpec s;
    s.width = c.width;
    s.height = c.height;
    s.bits = c.bits;
    s.compression = c.compression;
    // The table's size follows the bit count, not the compression, which is what leaves index 40
    // without a colour in Rle8OnFourBit.
    s.palette = TestPalette(c.bits == 4 ? 16 : 256);
    s.data = c.data;
    ImageRecord rec;
    ASSERT_TRUE(ReadBytesAsBmp(MakeBmp(s), rec));
    if (c.cutShort)
        EXPECT_EQ(
            messages.Texts(),
            std::vector<std::string>{
                "ファイルが途中で終わっているか壊れています。\n読み込めた部分だけを表示します。"});
    else
        EXPECT_TRUE(messages.messages.empty());
    std::vector<ColorRef> want;
    // Pixels the data never reaches are black, not palette entry 0.
    for (int v : c.expect) want.push_back(v < 0 ? 0 : TestPaletteColour(v));
    EXPECT_EQ(testenv::Pixels(rec), want);
    EXPECT_TRUE(SpareRowsBlack(rec));
    image::ClearImage(rec);
}

// Data runs from the bottom row up while the expected picture is listed from the top. In Rle8Delta
// the run {1, 7} sets the bottom left pixel, the delta moves from x = 1 to x = 3 one row up, and
// {1, 8} lands at the top right. Rle8RunsLeavingThePicture has no end code either, yet expects no
// message: its delta has already gone past the last row.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRle,
    ::testing::Values(
        // Three pixels of colour 5, then the end of the bitmap.
        RleCase{"Rle8RunThenEnd", 8, 1, 4, 1, {3, 5, 0, 0, 0, 1}, {5, 5, 5, -1}},
        // No end-of-bitmap code, the last row unfinished: decoding ends with
        // the data, and says the file is cut short.
        RleCase{"Rle8WithoutEndCode",
                8,
                1,
                4,
                2,
                {2, 9, 0, 0, 1, 4},
                {4, -1, -1, -1, 9, 9, -1, -1},
                true},
        // Delta: right 2, up 1, then a run.
        RleCase{"Rle8Delta",
                8,
                1,
                4,
                2,
                {1, 7, 0, 2, 2, 1, 1, 8, 0, 1},
                {-1, -1, -1, 8, 7, -1, -1, -1}},
        // Absolute run of 3 with its fill byte, then a run.
        RleCase{
            "Rle8Absolute", 8, 1, 4, 1, {0, 3, 10, 11, 12, 0xEE, 1, 13, 0, 1}, {10, 11, 12, 13}},
        // A run longer than the row stops at the buffer's edge; the next row is
        // untouched; a delta far past the top and later runs write nothing.
        RleCase{"Rle8RunsLeavingThePicture",
                8,
                1,
                3,
                2,
                {255, 6, 0, 2, 200, 200, 255, 7, 0, 0, 9, 9},
                {-1, -1, -1, 6, 6, 6}},
        // Delta beyond the right edge, then a run: dropped, no wrap.
        RleCase{"Rle8DeltaPastRightEdge",
                8,
                1,
                4,
                2,
                {0, 2, 250, 0, 5, 3, 0, 0, 1, 2, 0, 1},
                {2, -1, -1, -1, -1, -1, -1, -1}},
        // RLE4: runs alternate high and low nibble.
        RleCase{"Rle4Run", 4, 2, 5, 1, {5, 0x12, 0, 1}, {1, 2, 1, 2, 1}},
        // RLE4 absolute run of 3 nibbles: 2 bytes, already even, no fill byte;
        // then 5 nibbles: 3 bytes and one fill byte.
        RleCase{"Rle4Absolute",
                4,
                2,
                8,
                1,
                {0, 3, 0xAB, 0xC0, 0, 5, 0x12, 0x34, 0x50, 0xEE, 0, 1},
                {10, 11, 12, 1, 2, 3, 4, 5}},
        RleCase{
            "Rle4AbsoluteThenRun", 4, 2, 4, 1, {0, 3, 0xAB, 0xC0, 1, 0x3F, 0, 1}, {10, 11, 12, 3}},
        // RLE4 marking on an 8-bit file decodes as RLE4.
        RleCase{"Rle4OnEightBit", 8, 2, 4, 1, {4, 0x56, 0, 1}, {5, 6, 5, 6}},
        // RLE8 marking on a 4-bit file: indices past the 16 entries are black.
        RleCase{"Rle8OnFourBit", 4, 1, 4, 1, {2, 3, 2, 40, 0, 1}, {3, 3, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- refusals ---------------------------------------------------------------

struct RefusalCase {
    // Becomes part of the test's name, so letters and digits only, and unique within the suite.
    const char* name;
    BmpSpec spec;
    const char* message;
};

class BmpRefusal : public BmpRead, public ::testing::WithParamInterface<RefusalCase> {};

// The defaults give an uncompressed file with four bytes of pixel data, enough for the cases
// refused on their header alone. Arguments are positional, so a case that sets only the pixel
// offset must spell out those before it.
BmpSpec Spec(std::int32_t w, std::int32_t h, int bits, std::uint32_t comp = 0,
             Bytes data = {0, 0, 0, 0}, std::uint32_t sizeImage = 0, std::int64_t offBits = -1) {
    BmpSpec s;
    s.width = w;
    s.height = h;
    s.bits = bits;
    s.compression = comp;
    s.data = std::move(data);
    s.sizeImage = sizeImage;
    s.offBits = offBits;
    return s;
}

// A refusal must leave nothing behind: the record is empty and the number of live blocks is back
// where it was, so no ClearImage is needed.
TEST_P(BmpRefusal, ShowsTheMessageAndLeavesTheRecordEmpty) {
    const RefusalCase& c = GetParam();
    long live = platform::MemLiveBlocks();
    ImageRecord rec;
    EXPECT_FALSE(ReadBytesAsBmp(MakeBmp(c.spec), rec));
    EXPECT_TRUE(rec.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    ExpectOnlyMessage(c.message);
}

// The cases also fix which refusal wins. A 65535 × 65535 picture would need some 12.9 GB, but with
// four bytes of data it is called too short, not too large for memory. A row of 1 << 30 pixels
// needs 3 GB and gets the memory message. The most negative height has no positive counterpart in
// 32 bits, so it cannot be turned into a top-down row count.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRefusal,
    ::testing::Values(RefusalCase{"BitFieldsOnEightBit", Spec(2, 2, 8, 3), kCompressed},
                      RefusalCase{"BitFieldsOnTwentyFourBit", Spec(2, 2, 24, 3), kCompressed},
                      // The compression is looked at before the bit count.
                      RefusalCase{"BitFieldsOnOneBit", Spec(2, 2, 1, 3), kCompressed},
                      RefusalCase{"OneBit", Spec(2, 2, 1), kNotSupported},
                      RefusalCase{"ZeroBit", Spec(2, 2, 0), kNotSupported},
                      RefusalCase{"TwelveBit", Spec(2, 2, 12), kBadBitCount},
                      RefusalCase{"SixtyFourBit", Spec(2, 2, 64), kBadBitCount},
                      RefusalCase{"HugeDimensionsWithoutData", Spec(65535, 65535, 24),
                                  "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。"},
                      RefusalCase{"WidthBeyondAnyBuffer", Spec(1 << 30, 1, 24), kNoMemory},
                      RefusalCase{"WidthZero", Spec(0, 5, 24), kNoMemory},
                      RefusalCase{"WidthNegative", Spec(-4, 5, 8), kNoMemory},
                      RefusalCase{"HeightZeroAndNoImageSize", Spec(4, 0, 24), kNoMemory},
                      RefusalCase{"MostNegativeHeight", Spec(4, std::int32_t(0x80000000u), 24),
                                  kNoMemory},
                      // The pixels would begin after the end: cut inside the colour table.
                      RefusalCase{"PixelOffsetPastTheEnd",
                                  Spec(4, 4, 24, 0, {0, 0, 0, 0}, 0, 1 << 20), kTooShort}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpRead, NotBmRefused) {
    Bytes b = MakeBmp(Spec(2, 2, 24));
    b[0] = 'M';
    b[1] = 'B';
    ImageRecord rec;
    EXPECT_FALSE(ReadBytesAsBmp(b, rec));
    ExpectOnlyMessage(kNotBitmap);
    messages.Clear();
    // One byte cannot hold the two-letter signature; this must give the same refusal as wrong
    // letters.
    EXPECT_FALSE(ReadBytesAsBmp(Bytes{'B'}, rec));
    ExpectOnlyMessage(kNotBitmap);
}

TEST_F(BmpRead, OneBitFixtureRefused) {
    ImageRecord rec;
    EXPECT_NE(ReadBmp(DataPath("bmp/mono1_refused_im.bmp"), rec, true), formats::FileResult::Ok);
    ExpectOnlyMessage(kNotSupported);
}

TEST_F(BmpRead, MissingFileOrFolderCannotBeOpened) {
    ImageRecord rec;
    EXPECT_EQ(ReadBmp(TempPath("absent.bmp"), rec, true), formats::FileResult::CannotOpen);
    ExpectOnlyMessage(formats::kCannotOpenMessage);
    messages.Clear();
    // On some systems a folder can be opened like a file and fails only when read; the user must
    // get the same message either way.
    EXPECT_NE(ReadBmp(TempDir(), rec, true), formats::FileResult::Ok);
    ExpectOnlyMessage(formats::kCannotOpenMessage);
}

// Makes the n-th allocation of a read go wrong, for each n in turn, so that each way out of the
// reader is tried with a different number of blocks already held.
TEST_F(BmpRead, EveryFailedAllocationShowsTheMemoryMessageAndFreesAll) {
    std::string path = DataPath("bmp/pal8_w9_netpbm.bmp");
    long live = platform::MemLiveBlocks();
    int failures = 0;
    // Goes past the five allocations a read makes: with n from 6 to 8 the fault is not reached and
    // the read must succeed without a message.
    for (int n = 1; n <= 8; ++n) {
        for (auto kind : {platform::MemFault::Fail, platform::MemFault::Short}) {
            messages.Clear();
            ImageRecord rec;
            platform::MemFailAt(n, kind);
            bool ok = ReadBmp(path, rec, true) == formats::FileResult::Ok;
            // Switched off at once, so that a fault not yet used up cannot hit the checks or the
            // next read.
            platform::MemFailAt(0);
            if (ok) {
                EXPECT_TRUE(messages.messages.empty());
                image::ClearImage(rec);
            } else {
                ++failures;
                EXPECT_TRUE(rec.Empty());
                ExpectOnlyMessage(kNoMemory);
            }
            // Holds on both branches: after a failure the reader has freed its blocks itself,
            // after a success ClearImage has.
            EXPECT_EQ(platform::MemLiveBlocks(), live) << n;
        }
    }
    // Pixels, backup, header, the read block and the row buffer.
    EXPECT_EQ(failures, 10);
}

TEST_F(BmpRead, OlderHeaderSizesAreReadFromTheirOwnLength) {
    // A 64-byte OS/2 2 header: the table starts at 14 + 64.
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bits = 8;
    Bytes b = MakeBmp(s);
    // Keeps just the 14-byte file header and the 40-byte info header; growing to 78 bytes below
    // then fills the longer header's extra 24 bytes with zeros.
    b.resize(54);
    image::PutU32(&b[14], 64);
    b.resize(14 + 64, 0);
    Bytes pal = TestPalette(256);
    b.insert(b.end(), pal.begin(), pal.end());
    // The pixel offset is the size reached so far, so it must be written after the table is added
    // and before the pixels are. A reader assuming a 40-byte header would take the colours from 24
    // bytes too early.
    image::PutU32(&b[10], std::uint32_t(b.size()));
    b.insert(b.end(), {3, 200, 0, 0});
    ImageRecord rec;
    ASSERT_TRUE(ReadBytesAsBmp(b, rec));
    EXPECT_EQ(testenv::Pixels(rec),
              (std::vector<ColorRef>{TestPaletteColour(3), TestPaletteColour(200)}));
    image::ClearImage(rec);
}

}  // namespace
