// TIFF reader against fixtures written by libtiff's tools and ImageMagick
// (tests/data/tiff/make_fixtures.sh), each checked pixel for pixel against
// ImageMagick's own decode, and against hand-made files for the classes and
// faults no tool writes.
#include <dirent.h>

#include <cstdlib>
#include <functional>

#include "formats/dispatch.h"
#include "formats/tiff/tiff.h"
#include "platform/memory.h"
#include "tests/formats/tiff_test_util.h"
#include "tests/support/test_env.h"

using namespace tifftest;

namespace {

// Captions of the two message boxes, compared as exact bytes. In the fault table below, the first
// goes with faults in the header, directory, tags and strip layout, the second with faults of
// memory, file size and strip decoding. MissingFileShowsBothBoxes expects one of each, in that
// order.
constexpr const char* kTiffBox = "TIFF IMAGE DLL";
constexpr const char* kIOBox = "画像ﾌｧｲﾙI/Oｴﾗｰ";

std::string Fixture(const std::string& name) {
    return std::string(MIRELL_TEST_DATA_DIR) + "/tiff/" + name;
}

// Picture pixels as r, g, b bytes from the top, for comparison with a PNM.
Bytes RecordRgb(const image::ImageRecord& rec) {
    Bytes out;
    // The lock is held for the whole copy and released when the guard leaves scope, so the pointer
    // must not be kept beyond this function; the bytes handed back are an independent copy.
    platform::MemLockGuard<> p(rec.pixels);
    for (int y = 0; y < rec.height; ++y) {
        const std::uint8_t* row = image::RowPtr(p.get(), rec, y);
        // Stopping at width rather than bufWidth keeps the spare columns out, so the result has
        // exactly 3 * width * height bytes and can be compared with a PNM of the same size. The
        // record stores blue first, hence the index order 2, 1, 0 in the insert below.
        for (int x = 0; x < rec.width; ++x)
            out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return out;
}

// Everything outside the picture stays black.
bool SpareIsZero(const image::ImageRecord& rec) {
    platform::MemLockGuard<> p(rec.pixels);
    for (int y = 0; y < rec.bufHeight; ++y)
        for (int x = 0; x < rec.bufWidth; ++x) {
            // What remains after this skip is the spare columns to the right of the picture and
            // the spare rows below it.
            if (x < rec.width && y < rec.height) continue;
            // Rows lie bottom first, so row y starts 3 * bufWidth * (y + 1) bytes before the
            // buffer's end. With a 4 x 4 buffer of 48 bytes, row 0 starts at 36 and row 3 at 0.
            // The arithmetic is widened to 64 bits before multiplying, so that a large buffer
            // can't overflow an int.
            std::int64_t at =
                std::int64_t(rec.bufSize) - std::int64_t(3) * rec.bufWidth * (y + 1) + 3 * x;
            if (p.get()[at] || p.get()[at + 1] || p.get()[at + 2]) return false;
        }
    return true;
}

// One shown message, reduced to what the tests pin down. The equality lets EXPECT_EQ compare whole
// vectors, and the stream operator below lets GoogleTest print them in a failure or through
// PrintToString.
struct Shown {
    std::string caption, text;
    bool operator==(const Shown& o) const { return caption == o.caption && text == o.text; }
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << s.caption << ": " << s.text;
}

// Common ground of the reader tests: it turns the messages collected by the base class into
// comparable pairs, and reads files built in memory by way of a temporary file, since the reader
// takes a path.
class TiffReader : public testenv::MirellTest {
  protected:
    std::vector<Shown> Shown_() const {
        // The order of showing is kept, so comparing the result with a list checks the number and
        // order of the messages as well as their text. Messages pile up until messages.Clear() is
        // called; a test that reads several files must clear between them.
        std::vector<Shown> v;
        for (const auto& m : messages.messages) v.push_back({m.caption, m.text});
        return v;
    }
    // Writes bytes to a temporary .tif and reads it.
    bool ReadBytes(const Bytes& b, image::ImageRecord& rec, const std::string& name = "t.tif") {
        std::string p = TempPath(name);
        WriteBytes(p, b);
        return formats::ReadTiff(p, rec, true) == formats::FileResult::Ok;
    }
    // Expects failure with exactly these messages ("<file>" standing for the
    // file's path) and an empty record.
    void ExpectRefused(const Bytes& b, std::vector<Shown> want) {
        for (Shown& s : want)
            if (s.text.rfind("<file>", 0) == 0) s.text = TempPath("t.tif") + s.text.substr(6);
        image::ImageRecord rec;
        // Counted before the read, so that a block still held after a refusal shows up as a
        // difference below. A failed read has to release whatever it had allocated up to the
        // fault.
        long live = platform::MemLiveBlocks();
        EXPECT_FALSE(ReadBytes(b, rec));
        EXPECT_TRUE(rec.Empty());
        EXPECT_EQ(rec.width, 0);
        EXPECT_EQ(platform::MemLiveBlocks(), live);
        // The whole list is compared: an additional, missing or reordered message fails the test,
        // not just a wrong text. Callers running several cases must therefore clear the messages
        // before each one.
        EXPECT_EQ(Shown_(), want);
    }
};

// --- Fixtures against ImageMagick ------------------------------------------

struct FixtureCase {
    const char* tif;
    const char* ppm;  // reference decode
    bool gamma;       // RGB classes go through the γ table
};

// The flag is true for the RGB and RGBA rows and false for grey, palette and bilevel ones; a wrong
// flag shows as a pixel mismatch wherever the table changes a value. The row with the 128-byte
// prefix borrows the reference of rgb8-le-none, as the prefix must not alter the picture. CMYK
// files have a test of their own, which works from a formula.
const FixtureCase kFixtures[] = {
    {"rgb8-le-none.tif", "rgb8-le-none.ppm", true},
    {"rgb8-be-none.tif", "rgb8-be-none.ppm", true},
    {"rgb8-le-packbits.tif", "rgb8-le-packbits.ppm", true},
    {"rgb8-be-lzw.tif", "rgb8-be-lzw.ppm", true},
    {"rgb8-le-lzw-predictor.tif", "rgb8-le-lzw-predictor.ppm", true},
    {"rgb8-be-lzw-predictor-6strips.tif", "rgb8-be-lzw-predictor-6strips.ppm", true},
    {"rgb8-2strips-inline-short-counts.tif", "rgb8-2strips-inline-short-counts.ppm", true},
    {"rgb8-128-byte-prefix.tif", "rgb8-le-none.ppm", true},
    {"rgba8-extra-sample.tif", "rgba8-extra-sample.ppm", true},
    {"rgba8-extra-sample-lzw.tif", "rgba8-extra-sample-lzw.ppm", true},
    {"grey8-be-minisblack.tif", "grey8-be-minisblack.ppm", false},
    {"grey8-lzw-predictor.tif", "grey8-lzw-predictor.ppm", false},
    {"grey8-miniswhite.tif", "grey8-miniswhite.ppm", false},
    {"grey4-odd-width.tif", "grey4-odd-width.ppm", false},
    {"grey4-miniswhite-packbits.tif", "grey4-miniswhite-packbits.ppm", false},
    {"palette8.tif", "palette8.ppm", false},
    {"palette8-be-packbits.tif", "palette8-be-packbits.ppm", false},
    {"palette4-lzw.tif", "palette4-lzw.ppm", false},
    {"bilevel-miniswhite.tif", "bilevel-miniswhite.ppm", false},
    {"bilevel-minisblack.tif", "bilevel-minisblack.ppm", false},
    {"bilevel-g3-1d.tif", "bilevel-g3-1d.ppm", false},
    {"bilevel-g3-1d-fill-5strips.tif", "bilevel-g3-1d-fill-5strips.ppm", false},
    {"bilevel-fax2tiff-g3-lsb.tif", "bilevel-fax2tiff-g3-lsb.ppm", false},
    {"bilevel-ccitt-mh.tif", "bilevel-ccitt-mh.ppm", false},
};

// Joins the helpers of TiffReader with GoogleTest's parameter interface, so that each table row
// becomes a test with its own name and a fresh fixture.
class TiffFixture : public TiffReader, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(TiffFixture, MatchesImageMagickPixelForPixel) {
    const FixtureCase& c = GetParam();
    Pnm ref;
    ASSERT_TRUE(ReadPnm(Fixture(c.ppm), ref)) << c.ppm;
    // The table is applied to the reference instead of being undone on the picture, since a
    // mapping that sends two inputs to one output could not be reversed. Sample values index it
    // directly, so it needs an entry for each byte value from 0 to 255.
    if (c.gamma) {
        std::vector<int> g = Gamma();
        for (auto& v : ref.rgb) v = std::uint8_t(g[v]);
    }
    image::ImageRecord rec;
    // Goes through the general loader, not ReadTiff, so the choice of the reader by the dispatcher
    // is exercised too. The later tests mostly call ReadTiff directly.
    ASSERT_TRUE(formats::LoadImage(Fixture(c.tif), rec, true)) << testing::PrintToString(Shown_());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(rec.width, ref.width);
    EXPECT_EQ(rec.height, ref.height);
    // Buffer sides are the picture's sides rounded up to a multiple of four: a width of 37 gives
    // 40, leaving three spare columns that SpareIsZero looks at below.
    EXPECT_EQ(rec.bufWidth, image::RoundUp4(ref.width));
    EXPECT_EQ(rec.bufHeight, image::RoundUp4(ref.height));
    EXPECT_EQ(rec.srcPaletteSize, 0);
    // The backup exists because the last argument of the load was true.
    // LittleAndBigEndianReadIdentically passes false and expects none.
    EXPECT_NE(rec.backup, nullptr);
    Bytes got = RecordRgb(rec);
    ASSERT_EQ(got.size(), ref.rgb.size());
    // Finding the first mismatch by hand gives one short failure instead of a dump of both
    // pictures; the size itself stands for "no mismatch". The streamed operands are evaluated only
    // if the check fails, so got[firstBad] isn't read at the end position. An index of 100 is
    // reported as pixel 33, channel 1, which is green.
    std::size_t firstBad = got.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != ref.rgb[i]) {
            firstBad = i;
            break;
        }
    EXPECT_EQ(firstBad, got.size())
        << "pixel " << firstBad / 3 << " channel " << firstBad % 3 << ": " << int(got[firstBad])
        << " vs " << int(ref.rgb[firstBad]);
    EXPECT_TRUE(SpareIsZero(rec));
    image::ClearImage(rec);
}

// Test names may hold letters, digits and underscores, so ".tif" is cut off and other characters
// are replaced: "rgb8-le-none.tif" becomes "rgb8_le_none". Two rows whose names differ just in
// punctuation would collide, and GoogleTest demands unique names. The cast avoids passing a
// negative char to isalnum, which is undefined.
INSTANTIATE_TEST_SUITE_P(Tools, TiffFixture, ::testing::ValuesIn(kFixtures), [](const auto& info) {
    std::string n = info.param.tif;
    n = n.substr(0, n.size() - 4);
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(TiffReader, LittleAndBigEndianReadIdentically) {
    image::ImageRecord a, b;
    ASSERT_EQ(formats::ReadTiff(Fixture("rgb8-le-none.tif"), a, false), formats::FileResult::Ok);
    ASSERT_EQ(formats::ReadTiff(Fixture("rgb8-be-lzw.tif"), b, false), formats::FileResult::Ok);
    EXPECT_EQ(RecordRgb(a), RecordRgb(b));
    EXPECT_EQ(a.backup, nullptr);
    image::ClearImage(a);
    image::ClearImage(b);
}

TEST_F(TiffReader, CmykIsInkPlusAThirdOfBlackFromWhite) {
    // Raw reference samples, four bytes per pixel in the order cyan, magenta, yellow, black. The
    // size check in the loop guards the indexing that follows.
    Bytes cmyk = tifftest::ReadBytes(Fixture("cmyk8.cmyk"));
    for (const char* name : {"cmyk8.tif", "cmyk8-lzw-predictor.tif"}) {
        SCOPED_TRACE(name);
        image::ImageRecord rec;
        ASSERT_EQ(formats::ReadTiff(Fixture(name), rec, true), formats::FileResult::Ok);
        ASSERT_EQ(cmyk.size(), std::size_t(rec.width) * rec.height * 4);
        Bytes got = RecordRgb(rec);
        for (std::size_t i = 0; i < std::size_t(rec.width) * rec.height; ++i) {
            // Integer division comes first, then the sum is capped. Ink 100 with black 200 gives
            // 66 and 166, so the channel is 89; ink 240 with the same black gives 306, capped to
            // 255, so the channel is 0. No γ table is involved in this class.
            int k = cmyk[4 * i + 3] / 3;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(got[3 * i + c], 255 - std::min(cmyk[4 * i + c] + k, 255)) << i;
        }
        image::ClearImage(rec);
    }
}

// --- Kinds the own reader refuses: read through libtiff ---------------------

// Each file's reference: the lossless source where the coding is lossless
// (rgb8-le-none.ppm is the RGB source, bilevel-miniswhite.ppm the bilevel
// one), else libtiff's tiff2rgba through ImageMagick. The libtiff path has
// no γ table: the RGB classes' round trip is the own reader's alone.
struct SecondReaderCase {
    const char* tif;
    const char* ppm;
};

// Files of differing coding share one reference when they hold the same picture, so a fault
// peculiar to one coding stands out against its neighbours. The rows with a reference of their own
// are those whose decoded pixels can't be taken from a common source.
const SecondReaderCase kSecondReader[] = {
    {"refused-g4.tif", "bilevel-miniswhite.ppm"},
    {"refused-g3-2d.tif", "bilevel-miniswhite.ppm"},
    {"refused-deflate.tif", "rgb8-le-none.ppm"},
    {"refused-planar.tif", "rgb8-le-none.ppm"},
    {"libtiff-rgb8-tiled.tif", "rgb8-le-none.ppm"},
    {"libtiff-rgb16.tif", "rgb8-le-none.ppm"},
    {"libtiff-rgb8-bigtiff.tif", "rgb8-le-none.ppm"},
    {"refused-jpeg.tif", "refused-jpeg.ppm"},
    {"refused-ycbcr.tif", "refused-ycbcr.ppm"},
    {"refused-rgba8-lzw-predictor.tif", "refused-rgba8-lzw-predictor.ppm"},
};

class TiffSecondReader : public TiffReader,
                         public ::testing::WithParamInterface<SecondReaderCase> {};

TEST_P(TiffSecondReader, ReadsWhatTheOwnReaderRefusesWithoutItsMessage) {
    tifftest::Pnm ref;
    ASSERT_TRUE(tifftest::ReadPnm(Fixture(GetParam().ppm), ref));
    image::ImageRecord rec;
    ASSERT_EQ(formats::ReadTiff(Fixture(GetParam().tif), rec, true), formats::FileResult::Ok)
        << testing::PrintToString(Shown_());
    // The own reader has refused the file before libtiff gets it, so an empty list shows that its
    // refusal was held back and then dropped after the second reader succeeded.
    EXPECT_EQ(Shown_(), std::vector<Shown>{});
    EXPECT_EQ(rec.width, ref.width);
    EXPECT_EQ(rec.height, ref.height);
    EXPECT_NE(rec.backup, nullptr);
    // Compared without the γ table, unlike the RGB rows of TiffFixture.
    EXPECT_EQ(RecordRgb(rec), ref.rgb);
    image::ClearImage(rec);
}

INSTANTIATE_TEST_SUITE_P(Tools, TiffSecondReader, ::testing::ValuesIn(kSecondReader),
                         [](const auto& info) {
                             std::string n = info.param.tif;
                             n = n.substr(0, n.size() - 4);
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// Neither reader takes 32-bit float samples: the own reader's refusal is
// what the user sees, and only it.
TEST_F(TiffReader, FileNeitherReaderTakesShowsTheOwnReadersMessage) {
    ExpectRefused(tifftest::ReadBytes(Fixture("refused-float32.tif")),
                  {{kIOBox, "この形式はサポートしていません。"}});
}

// Group 4 data cut to a quarter: libtiff decodes what is there and warns;
// the picture stays with the cut-short message.
TEST_F(TiffReader, CutFileThroughLibtiffShowsWithTheWarning) {
    image::ImageRecord rec;
    ASSERT_EQ(formats::ReadTiff(Fixture("refused-g4-data-cut.tif"), rec, true),
              formats::FileResult::Ok);
    EXPECT_EQ(rec.width, 37);
    // Exactly one message together with an Ok result: the picture is kept and the warning is all
    // the user sees, without the own reader's refusal beside it. Only a part of the text is
    // matched, so the rest of its wording is left open.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, kIOBox);
    EXPECT_NE(messages.messages[0].text.find("途中で終わって"), std::string::npos);
    image::ClearImage(rec);
}

TEST_F(TiffReader, LargeStripsFromTiffcpMatchTheUncompressedFile) {
    // Strips above 41,984 bytes go through the 40,960-byte window; noise
    // fills the LZW table up to 12-bit codes and its clear codes.
    if (!testenv::HaveTool("tiffcp")) GTEST_SKIP();
    // Without the tool the test is skipped, not failed; the same holds for the other tests that
    // need tiffcp.
    image::ImageRecord src;
    std::uint32_t seed = 5;
    testenv::MakeImage(src, 301, 203, [&](int x, int y) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise in
        // each run. The upper half of the state is used because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 214013u + 2531011u;
        int n = int(seed >> 16);
        return MakeRgb((x + (n & 15)) & 255, (y * 3 + ((n >> 4) & 7)) & 255, (n >> 7) & 255);
    });
    std::string plain = TempPath("plain.tif");
    ASSERT_EQ(formats::WriteTiff(plain, src, "Mirell"), formats::FileResult::Ok);
    image::ImageRecord want;
    // The reference is the uncompressed file as read back, not the source picture, so both sides
    // have passed the same γ table and a difference can come only from the coding or the strip
    // layout.
    ASSERT_EQ(formats::ReadTiff(plain, want, false), formats::FileResult::Ok);
    // A row is 903 bytes, so 203 rows per strip makes one strip of 183,309 bytes before coding,
    // 100 makes strips of 100, 100 and 3 rows, and 7 makes 29 small ones of 6,321 bytes. "lzw:2"
    // adds the horizontal predictor and "-B" writes big-endian.
    for (const char* opts :
         {"-c lzw -r 203", "-c lzw:2 -r 100", "-c packbits -r 203", "-B -c lzw:2 -r 7"}) {
        SCOPED_TRACE(opts);
        std::string coded = TempPath("coded.tif");
        ASSERT_EQ(testenv::Run(std::string("tiffcp ") + opts + " '" + plain + "' '" + coded + "'"),
                  0);
        image::ImageRecord got;
        ASSERT_EQ(formats::ReadTiff(coded, got, false), formats::FileResult::Ok)
            << testing::PrintToString(Shown_());
        EXPECT_EQ(RecordRgb(got), RecordRgb(want));
        image::ClearImage(got);
    }
    image::ClearImage(src);
    image::ClearImage(want);
}

TEST_F(TiffReader, LongLzwStringsFromTiffcpMatchTheUncompressedFile) {
    // Flat bands and slow ramps make strings of every length, from one byte
    // to hundreds, many of them ending at a row's or a strip's last bytes.
    if (!testenv::HaveTool("tiffcp")) GTEST_SKIP();
    image::ImageRecord src;
    testenv::MakeImage(src, 333, 190, [&](int x, int y) {
        // Blocks of 37 x 23 pixels run through five kinds: 0 is a ramp along the row, 1 changes
        // quickly, and 2 to 4 hold one colour across the block with blue stepping once in eight
        // rows. The block edges don't line up with strip edges, so long strings break off at
        // varied places.
        const int band = (x / 37 + y / 23) % 5;
        return band == 0   ? MakeRgb(x & 255, x & 255, 7)
               : band == 1 ? MakeRgb((x * y) & 255, y, x / 3)
                           : MakeRgb(40 * band, 200 - band, y / 8);
    });
    std::string plain = TempPath("plain.tif");
    ASSERT_EQ(formats::WriteTiff(plain, src, "Mirell"), formats::FileResult::Ok);
    image::ImageRecord want;
    ASSERT_EQ(formats::ReadTiff(plain, want, false), formats::FileResult::Ok);
    // With 190 rows the picture is a single strip; with 1 there are 190 strips of 999 bytes, so
    // each row starts with a new table; with 3 there are 64 strips, the last one holding a single
    // row.
    for (const char* opts : {"-c lzw -r 190", "-c lzw:2 -r 190", "-c lzw -r 1", "-c lzw:2 -r 3"}) {
        SCOPED_TRACE(opts);
        std::string coded = TempPath("coded.tif");
        ASSERT_EQ(testenv::Run(std::string("tiffcp ") + opts + " '" + plain + "' '" + coded + "'"),
                  0);
        image::ImageRecord got;
        ASSERT_EQ(formats::ReadTiff(coded, got, false), formats::FileResult::Ok)
            << testing::PrintToString(Shown_());
        EXPECT_EQ(RecordRgb(got), RecordRgb(want));
        image::ClearImage(got);
    }
    image::ClearImage(src);
    image::ClearImage(want);
}

TEST_F(TiffReader, LongFaxRunsUseEveryMakeUpCode) {
    // Runs of every length up to beyond 2560 (several make-up codes in one
    // run), coded by libtiff, against the uncompressed file.
    if (!testenv::HaveTool("tiffcp") || !testenv::HaveTool("ppm2tiff")) GTEST_SKIP();
    const int w = 5000, h = 330;
    std::string pbm = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    // Packed rows of (5000 + 7) / 8 = 625 bytes, as a raw PBM stores them: a set bit is black and
    // the highest bit is the leftmost pixel. Column 10 is therefore bit 0x20 of byte 1.
    Bytes bits(std::size_t((w + 7) / 8) * h, 0);
    std::uint32_t seed = 9;
    for (int y = 0; y < h; ++y) {
        bool black = false;
        for (int x = 0; x < w;) {
            seed = seed * 214013u + 2531011u;
            // The first 30 rows use runs of 1 to 64, the others 0 to 2999. A run of 0 draws
            // nothing but still flips the colour, so the runs on both sides of it merge: 2000, 0
            // and 1500 become one of 3500. A zero at the start of a row makes that row begin with
            // black.
            int run = y < 30 ? int((seed >> 16) % 64) + 1 : int((seed >> 16) % 3000);
            for (int i = 0; i < run && x < w; ++i, ++x)
                if (black)
                    bits[std::size_t(y) * ((w + 7) / 8) + x / 8] |= std::uint8_t(0x80 >> (x % 8));
            black = !black;
        }
    }
    Bytes file(pbm.begin(), pbm.end());
    file.insert(file.end(), bits.begin(), bits.end());
    WriteBytes(TempPath("x.pbm"), file);
    std::string plain = TempPath("plain.tif");
    ASSERT_EQ(testenv::Run("ppm2tiff '" + TempPath("x.pbm") + "' '" + plain + "'"), 0);
    image::ImageRecord want;
    ASSERT_EQ(formats::ReadTiff(plain, want, false), formats::FileResult::Ok)
        << testing::PrintToString(Shown_());
    // Three variants of the same coding: plain, with fill bits and 48 strips (47 of seven rows and
    // one of a single row), and with the bits of each byte stored lowest first.
    for (const char* opts : {"-c g3", "-c g3:fill -r 7", "-f lsb2msb -c g3"}) {
        SCOPED_TRACE(opts);
        std::string coded = TempPath("coded.tif");
        ASSERT_EQ(testenv::Run(std::string("tiffcp ") + opts + " '" + plain + "' '" + coded + "'"),
                  0);
        image::ImageRecord got;
        ASSERT_EQ(formats::ReadTiff(coded, got, false), formats::FileResult::Ok)
            << testing::PrintToString(Shown_());
        EXPECT_EQ(RecordRgb(got), RecordRgb(want));
        image::ClearImage(got);
    }
    image::ClearImage(want);
}

// --- Hand-made files: the fixed-table classes ---------------------------------

Builder Base(std::uint32_t w, std::uint32_t h, std::uint32_t bits, std::uint32_t photometric,
             bool big = false) {
    // The tags shared by the hand-made files: width, height, bits per sample, compression (1,
    // none) and photometric kind. Callers give a tag again to change it, as Short(259, {5}) does
    // for LZW. Samples per pixel and rows per strip are left out, so a file with several samples
    // has to add tag 277 and usually a longer tag 258.
    Builder b(big);
    b.Short(256, {w}).Short(257, {h}).Short(258, {bits}).Short(259, {1}).Short(262, {photometric});
    return b;
}

TEST_F(TiffReader, StripsLargerThanTheCacheDecodeIntoTheRecordsRows) {
    // Strips of more than a megabyte are decoded into the record's own rows
    // (bottom row first, 3 bytes of padding each at this width): strings
    // that cross a row's end, the predictor, and the padding left black.
    // Noise bands fill the LZW table, flat bands make long strings.
    if (!testenv::HaveTool("tiffcp")) GTEST_SKIP();
    // A row is 2,103 bytes, so 520 rows make a strip of 1,093,560 bytes, just over a megabyte. The
    // buffer is 704 columns wide, which leaves three spare pixels per row for SpareIsZero to
    // check.
    const int w = 701, h = 520;
    image::ImageRecord src;
    std::uint32_t seed = 11;
    testenv::MakeImage(src, w, h, [&](int x, int y) {
        seed = seed * 214013u + 2531011u;
        const int n = int(seed >> 16);
        // Diagonal blocks of 90 x 60 pixels: noise, a flat colour, a ramp and a near-flat colour,
        // so that both short and very long strings occur within one strip.
        switch ((x / 90 + y / 60) % 4) {
            case 0:
                return MakeRgb(n & 255, (n >> 8) & 255, (n * 7) & 255);
            case 1:
                return MakeRgb(1, 1, 1);  // the one value the γ table moves
            case 2:
                return MakeRgb(x & 255, (x + y) & 255, y & 255);
            default:
                return MakeRgb(200, 30 + (x / 40) % 3, 90);
        }
    });
    // The expectation comes from the source picture through the table and not from reading
    // plain.tif, so a fault common to the plain and the coded reads would show as well.
    const std::vector<int> gamma = Gamma();
    Bytes want = RecordRgb(src);
    for (auto& v : want) v = std::uint8_t(gamma[v]);
    std::string plain = TempPath("plain.tif");
    ASSERT_EQ(formats::WriteTiff(plain, src, "Mirell"), formats::FileResult::Ok);
    // All but the last option write the picture as one strip. With 400 rows the strips are 841,200
    // and 252,360 bytes, both below a megabyte, so the same picture is also checked with strips
    // under that size.
    for (const char* opts : {"-c none -r 520", "-c lzw -r 520", "-c lzw:2 -r 520",
                             "-B -c lzw:2 -r 520", "-c packbits -r 520", "-c lzw:2 -r 400"}) {
        SCOPED_TRACE(opts);
        std::string coded = TempPath("coded.tif");
        ASSERT_EQ(testenv::Run(std::string("tiffcp ") + opts + " '" + plain + "' '" + coded + "'"),
                  0);
        image::ImageRecord got;
        ASSERT_EQ(formats::ReadTiff(coded, got, false), formats::FileResult::Ok)
            << testing::PrintToString(Shown_());
        EXPECT_EQ(RecordRgb(got), want);
        EXPECT_TRUE(SpareIsZero(got));
        EXPECT_TRUE(messages.messages.empty());
        image::ClearImage(got);
    }
    image::ClearImage(src);
}

TEST_F(TiffReader, LargeGreyAndFourSampleStripsDecodeRowByRow) {
    // Lines that are not the record's rows go through one row of scratch.
    if (!testenv::HaveTool("tiffcp")) GTEST_SKIP();
    const std::uint32_t w = 1300, h = 900;
    // As one strip these are 1,170,000 and 4,680,000 bytes uncompressed, both over a megabyte. One
    // or four samples per pixel can't be decoded straight into the record, whose pixels take three
    // bytes.
    Bytes grey(std::size_t(w) * h), rgba(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            grey[i] = std::uint8_t((x / 7) % 3 == 0 ? (x * y) >> 3 : y / 4);
            for (std::uint32_t c = 0; c < 4; ++c)
                rgba[4 * i + c] = std::uint8_t((x / 5 + c * 40 + (y / 9) * (x % 3)) & 255);
        }
    struct Case {
        const char* name;
        std::uint32_t samples, photometric;
        const Bytes* pixels;
    };
    for (const Case& c : {Case{"grey", 1, 1, &grey}, Case{"rgba", 4, 2, &rgba}}) {
        Builder b = Base(w, h, 8, c.photometric);
        // Four samples need four bit depths in place of Base's one, and tag 338 with the value 2
        // declares the fourth as unassociated alpha.
        if (c.samples == 4) b.Short(258, {8, 8, 8, 8}).Short(338, {2});
        b.Short(277, {c.samples}).Long(278, {h}).Strip(*c.pixels);
        const std::string plain = TempPath(std::string(c.name) + ".tif");
        WriteBytes(plain, b.Build());
        // Grey is copied to the three channels unchanged. For four samples the first three go
        // through the γ table and the alpha is left out of the expectation, so it must neither
        // blend nor shift the colours.
        Bytes want(std::size_t(w) * h * 3);
        const std::vector<int> gamma = Gamma();
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
            for (int k = 0; k < 3; ++k)
                want[3 * i + std::size_t(k)] =
                    c.samples == 1 ? (*c.pixels)[i]
                                   : std::uint8_t(gamma[(*c.pixels)[4 * i + std::size_t(k)]]);
        // (The own reader leaves LZW with the predictor on four samples to
        // libtiff.)
        for (const char* opts :
             {"-c none", c.samples == 1 ? "-c lzw:2" : "-c lzw", "-c packbits"}) {
            SCOPED_TRACE(std::string(c.name) + " " + opts);
            const std::string coded = TempPath("coded.tif");
            ASSERT_EQ(testenv::Run(std::string("tiffcp -r ") + std::to_string(h) + " " + opts +
                                   " '" + plain + "' '" + coded + "'"),
                      0);
            image::ImageRecord got;
            ASSERT_EQ(formats::ReadTiff(coded, got, false), formats::FileResult::Ok)
                << testing::PrintToString(Shown_());
            EXPECT_EQ(RecordRgb(got), want);
            image::ClearImage(got);
        }
    }
}

// Rows of formats::OpenTiffRows, top first, as r, g, b bytes.
Bytes StreamedRgb(formats::RowSource& rows, int band) {
    Bytes out;
    // Rows() fills one pointer per requested row. The pixels are copied out before the next call,
    // so this helper does not depend on how long the pointers stay good.
    std::vector<const std::uint8_t*> at(static_cast<std::size_t>(band));
    for (int y = 0; y < rows.height(); y += band) {
        // The last band may be shorter: ten rows in bands of 7 are asked for as 7 and then 3. A
        // failed band yields an empty result, which can't equal a real picture, so callers see the
        // failure as a mismatch.
        const int n = std::min(band, rows.height() - y);
        if (!rows.Rows(y, n, at.data())) return {};
        for (int i = 0; i < n; ++i)
            for (int x = 0; x < rows.width(); ++x)
                out.insert(out.end(), {at[std::size_t(i)][3 * x + 2], at[std::size_t(i)][3 * x + 1],
                                       at[std::size_t(i)][3 * x]});
    }
    return out;
}

TEST_F(TiffReader, RowsReadStripByStripAreTheWholeReadsRows) {
    for (const char* name :
         {"rgb8-be-lzw-predictor-6strips.tif", "rgb8-le-packbits.tif", "palette4-lzw.tif",
          "bilevel-g3-1d-fill-5strips.tif", "grey4-odd-width.tif", "rgba8-extra-sample-lzw.tif",
          "cmyk8-lzw-predictor.tif"}) {
        // Single rows, a band size that need not fit the strip heights, and the largest band
        // allowed. The result must not depend on where a band crosses from one strip into the
        // next.
        for (int band : {1, 7, formats::RowSource::kMaxRows}) {
            SCOPED_TRACE(std::string(name) + " in bands of " + std::to_string(band));
            image::ImageRecord whole;
            ASSERT_EQ(formats::ReadTiff(Fixture(name), whole, false), formats::FileResult::Ok);
            formats::ReadRequest request;
            request.name = Fixture(name);
            image::Metadata md;
            auto rows = formats::OpenTiffRows(Fixture(name), request, &md);
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->width(), whole.width);
            EXPECT_EQ(rows->height(), whole.height);
            EXPECT_EQ(md.source.format, "TIFF");
            EXPECT_EQ(StreamedRgb(*rows, band), RecordRgb(whole));
            EXPECT_TRUE(messages.messages.empty());
            image::ClearImage(whole);
        }
    }
}

TEST_F(TiffReader, RowsAreNotOfferedForFilesToReadWhole) {
    // Files for libtiff, broken headers and turned pictures are read whole,
    // which tells what there is to tell; offering no rows says nothing.
    Builder turned = Base(4, 2, 8, 1);
    // Orientation 6 is a quarter turn, so the stored rows are not the rows of the picture to be
    // shown. The junk file below has a sound signature but places its directory at offset 200 of
    // an 8-byte file.
    turned.Short(274, {6}).Strip(Bytes(8, 9));
    WriteBytes(TempPath("turned.tif"), turned.Build());
    WriteBytes(TempPath("junk.tif"), Bytes{'I', 'I', 42, 0, 200, 0, 0, 0});
    for (const std::string& path :
         {Fixture("libtiff-rgb8-tiled.tif"), Fixture("libtiff-rgb8-bigtiff.tif"),
          Fixture("refused-g4.tif"), TempPath("turned.tif"), TempPath("junk.tif"),
          TempPath("missing.tif")}) {
        SCOPED_TRACE(path);
        formats::ReadRequest request;
        request.name = path;
        EXPECT_FALSE(formats::OpenTiffRows(path, request, nullptr));
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(TiffReader, RowsOfACutStripFailWithTheReadersMessage) {
    // Three strips of four rows, the file cut in the last one: the rows it
    // holds come, then the failure, told once, as the whole read tells it.
    Builder b = Base(10, 12, 8, 1);
    b.Short(278, {4});
    for (int s = 0; s < 3; ++s) b.Strip(Bytes(40, std::uint8_t(50 * s)));
    Bytes file = b.Build();
    // Strips are 40 bytes, so the cut leaves 20 bytes of the third one: its rows 8 and 9. That is
    // why the loop below must stop at y = 10, after two full strips and two rows of the last.
    file.resize(file.size() - 20);
    WriteBytes(TempPath("cut.tif"), file);
    formats::ReadRequest request;
    request.name = TempPath("cut.tif");
    auto rows = formats::OpenTiffRows(TempPath("cut.tif"), request, nullptr);
    ASSERT_TRUE(rows);
    const std::uint8_t* at[1];
    int y = 0;
    while (y < rows->height() && rows->Rows(y, 1, at)) {
        // Strips are filled with 0, 50 and 100, so the value tells which strip a row came from: y
        // / 4 is the strip number. Grey has equal channels, so looking at the first byte is
        // enough.
        EXPECT_EQ(at[0][0], 50 * (y / 4));
        ++y;
    }
    EXPECT_EQ(y, 10);
    EXPECT_EQ(rows->failure(), formats::FileResult::CutShort);
    EXPECT_EQ(Shown_(), (std::vector<Shown>{{kIOBox, "画像のStrip抽出に失敗しました"}}));
}

TEST_F(TiffReader, Towns16ColourTable) {
    // FillOrder 2 on a 4-bit grey file: the low nibble comes first.
    Builder b = Base(16, 1, 4, 1);
    // Read low nibble first, the bytes give 0, 1, 2 up to 15, one pixel for each table entry. Were
    // the nibbles taken the other way, neighbouring colours would be swapped. With the usual bit
    // order, four-bit samples are a plain grey ramp instead, as FourBitPredictorWrapsModuloSixteen
    // shows.
    b.Short(266, {2}).Strip({0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE});
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec)) << testing::PrintToString(Shown_());
    const ColorRef want[16] = {
        MakeRgb(0, 0, 0),       MakeRgb(0, 0, 127),   MakeRgb(127, 0, 0),   MakeRgb(127, 0, 127),
        MakeRgb(0, 127, 0),     MakeRgb(0, 127, 127), MakeRgb(127, 127, 0), MakeRgb(127, 127, 127),
        MakeRgb(175, 175, 175), MakeRgb(79, 79, 79),  MakeRgb(255, 0, 0),   MakeRgb(255, 0, 255),
        MakeRgb(0, 255, 0),     MakeRgb(0, 255, 255), MakeRgb(255, 255, 0), MakeRgb(255, 255, 255),
    };
    for (int x = 0; x < 16; ++x) EXPECT_EQ(testenv::PixelAt(rec, x, 0), want[x]) << x;
    image::ClearImage(rec);
}

TEST_F(TiffReader, Towns256ColourTable) {
    Bytes strip(256);
    for (int i = 0; i < 256; ++i) strip[i] = std::uint8_t(i);
    Builder b = Base(256, 1, 8, 1);
    // 75/1 and 150/2 are the same resolution written differently, so the two must be compared by
    // value. Together with a strip starting at byte 512 they select the colour table; the second
    // half of the test moves the strip and gets grey.
    b.Rational(282, 75, 1).Rational(283, 150, 2).StripAt(512).Strip(strip);
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec)) << testing::PrintToString(Shown_());
    for (int i = 0; i < 256; ++i) {
        // The index holds green in its top three bits, red in the next three and blue in the
        // lowest two. Index 200 has green 6, red 2 and blue 0, giving 192, 64 and 0; the low bits
        // of non-zero channels are then filled, so the colour is (95, 223, 0).
        int r = ((i / 4) % 8) * 32, g = (i / 32) * 32, bl = (i % 4) * 64;
        ColorRef want = MakeRgb(r ? r + 31 : 0, g ? g + 31 : 0, bl ? bl + 63 : 0);
        ASSERT_EQ(testenv::PixelAt(rec, i, 0), want) << i;
    }
    image::ClearImage(rec);

    // The same file with its strip elsewhere is plain grey.
    messages.Clear();
    Builder grey = Base(256, 1, 8, 1);
    grey.Rational(282, 75, 1).Rational(283, 75, 1).Strip(strip);
    ASSERT_TRUE(ReadBytes(grey.Build(), rec));
    EXPECT_EQ(testenv::PixelAt(rec, 200, 0), MakeRgb(200, 200, 200));
    image::ClearImage(rec);
}

TEST_F(TiffReader, Towns32KColourBothByteOrders) {
    for (bool big : {false, true}) {
        // Red 31 (bits 5–9), green 16 (bits 10–14), blue 1 (bits 0–4).
        std::uint16_t v = std::uint16_t(31 << 5 | 16 << 10 | 1);
        Bytes strip = big ? Bytes{std::uint8_t(v >> 8), std::uint8_t(v)}
                          : Bytes{std::uint8_t(v), std::uint8_t(v >> 8)};
        Builder b = Base(1, 1, 16, 1, big);
        // A largest sample value of 32767 marks the 16-bit sample as three packed fields of five
        // bits rather than one grey value.
        b.Short(281, {32767}).Strip(strip);
        image::ImageRecord rec;
        ASSERT_TRUE(ReadBytes(b.Build(), rec)) << big;
        // Five bits widen to eight by repeating their top bits: 31 becomes 248 | 7 = 255, 16
        // becomes 128 | 4 = 132 and 1 becomes 8. The sample is 0x43E1, so reading its bytes in the
        // wrong order would change all three channels.
        EXPECT_EQ(testenv::PixelAt(rec, 0, 0), MakeRgb(255, 16 << 3 | 16 >> 2, 1 << 3)) << big;
        image::ClearImage(rec);
    }
}

TEST_F(TiffReader, BilevelFillOrder2TakesLowBitFirst) {
    for (std::uint32_t fill : {1u, 2u}) {
        Builder b = Base(8, 1, 1, 1);
        b.Short(266, {fill}).Strip({0x01});
        image::ImageRecord rec;
        ASSERT_TRUE(ReadBytes(b.Build(), rec));
        // Min-is-black: bit 1 is white.
        int whiteAt = fill == 2 ? 0 : 7;
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(testenv::PixelAt(rec, x, 0), x == whiteAt ? MakeRgb(255, 255, 255) : 0u)
                << fill << x;
        image::ClearImage(rec);
    }
}

TEST_F(TiffReader, WithoutRowsPerStripOneStripIsTheWholePicture) {
    Builder b = Base(2, 3, 8, 1);
    b.Strip({1, 2, 3, 4, 5, 6});
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec));
    EXPECT_EQ(testenv::PixelAt(rec, 1, 2), MakeRgb(6, 6, 6));
    image::ClearImage(rec);
}

TEST_F(TiffReader, LzwCodeEqualToTheNextFreeEntry) {
    // 256 clear, 'a', 258 (= the entry being made: "aa"), 257 end: "aaa".
    Builder b = Base(3, 1, 8, 1);
    b.Short(259, {5}).Strip(PackCodes({256, 'a', 258, 257}, 9));
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec)) << testing::PrintToString(Shown_());
    for (int x = 0; x < 3; ++x) EXPECT_EQ(testenv::PixelAt(rec, x, 0), MakeRgb('a', 'a', 'a'));
    image::ClearImage(rec);
}

TEST_F(TiffReader, FourBitPredictorWrapsModuloSixteen) {
    // Differences 15, 3: the second sample is (15 + 3) mod 16 = 2.
    Builder b = Base(2, 1, 4, 1);
    b.Short(259, {5}).Short(317, {2}).Strip(PackCodes({256, 0xF3, 257}, 9));
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec)) << testing::PrintToString(Shown_());
    // Four-bit values scale by 17, so 15 becomes 255 and 2 becomes 34. Without the wrap the second
    // sample would be 18, which doesn't fit in four bits.
    EXPECT_EQ(testenv::PixelAt(rec, 0, 0), MakeRgb(255, 255, 255));
    EXPECT_EQ(testenv::PixelAt(rec, 1, 0), MakeRgb(34, 34, 34));
    image::ClearImage(rec);
}

TEST_F(TiffReader, AssociatedAlphaShowsTheStoredColour) {
    // Premultiplied colour is already the picture over black.
    Builder b = Base(2, 1, 8, 2);
    b.Short(258, {8, 8, 8, 8})
        .Short(277, {4})
        .Short(338, {1})
        .Strip({200, 100, 50, 128, 10, 20, 30, 255});
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec)) << testing::PrintToString(Shown_());
    std::vector<int> g = Gamma();
    // The alpha of 128 must not be divided out or applied again: the stored 200, 100, 50 pass
    // through the γ table alone.
    EXPECT_EQ(testenv::PixelAt(rec, 0, 0), MakeRgb(g[200], g[100], g[50]));
    EXPECT_EQ(testenv::PixelAt(rec, 1, 0), MakeRgb(g[10], g[20], g[30]));
    image::ClearImage(rec);
}

TEST_F(TiffReader, FourBitRgbSamplesArePacked) {
    // Three pixels of 12 bits in 4.5 bytes: (1,2,3) (4,5,6) (15,0,8).
    Builder b = Base(3, 1, 4, 2);
    b.Short(258, {4, 4, 4}).Short(277, {3}).Strip({0x12, 0x34, 0x56, 0xF0, 0x80});
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec)) << testing::PrintToString(Shown_());
    std::vector<int> g = Gamma();
    // Samples are widened to eight bits before the table is applied: 1, 2, 3 become 17, 34, 51.
    // The second pixel starts in the middle of a byte, and the last nibble of the strip is
    // padding.
    EXPECT_EQ(testenv::PixelAt(rec, 0, 0), MakeRgb(g[17], g[34], g[51]));
    EXPECT_EQ(testenv::PixelAt(rec, 1, 0), MakeRgb(g[68], g[85], g[102]));
    EXPECT_EQ(testenv::PixelAt(rec, 2, 0), MakeRgb(g[255], g[0], g[136]));
    image::ClearImage(rec);
}

// --- Faults --------------------------------------------------------------------

TEST_F(TiffReader, MissingFileShowsBothBoxes) {
    image::ImageRecord rec;
    std::string p = TempPath("none.tif");
    EXPECT_NE(formats::ReadTiff(p, rec, true), formats::FileResult::Ok);
    EXPECT_EQ(Shown_(), (std::vector<Shown>{{kTiffBox, "ﾌｧｲﾙ " + p + " をｵｰﾌﾟﾝできません"},
                                            {kIOBox, "ファイルが開けません。"}}));
}

struct FaultCase {
    const char* name;
    std::function<Bytes()> make;
    std::vector<Shown> want;
};

Bytes Grey2x2(std::function<void(Builder&)> edit = {}) {
    Builder b = Base(2, 2, 8, 1);
    // The edit runs before the strip is added, so it can repeat one of Base's tags or add others
    // while the four pixel bytes stay the same. An empty function means no edit.
    if (edit) edit(b);
    b.Strip({1, 2, 3, 4});
    return b.Build();
}

Bytes Patch32(Bytes b, std::size_t at, std::uint32_t v) {
    // Writes lowest byte first, so it suits the little-endian files Builder makes by default. The
    // four bytes at that position must exist already.
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
    return b;
}

const std::vector<FaultCase>& Faults() {
    static const std::vector<FaultCase> cases = {
        {"Empty", [] { return Bytes{}; }, {{kTiffBox, "ﾊﾞｲﾄｵｰﾀﾞｰﾏｰｶが検出出来ません"}}},
        {"NotTiff",
         [] { return Bytes{'I', 'X', 42, 0, 8, 0, 0, 0}; },
         {{kTiffBox, "このﾌｧｲﾙはTIFFとして認識出来ません"}}},
        {"Not42",
         [] { return Bytes{'I', 'I', 43, 0, 8, 0, 0, 0}; },
         {{kTiffBox, "このﾌｧｲﾙはTIFFとして認識出来ません"}}},
        {"NoIfdOffset",
         [] {
             // A big-endian header that stops after one of the four bytes of its directory offset.
             return Bytes{'M', 'M', 0, 42, 0};
         },
         {{kTiffBox, "ﾌｧｲﾙから読み出し出来ません"}}},
        {"IfdPastTheEnd",
         [] { return Patch32(Grey2x2(), 4, 0x12345678); },
         {{kTiffBox, "1'st IFDの位置が誤っています( 12345678 )"}}},
        {"NoEntries",
         [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
         {{kTiffBox, "IFDの構造が誤っています"}}},
        {"EntriesCutShort",
         [] { return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0, 0, 1, 3, 0}; },
         {{kTiffBox, "Tag-ID が読み込めません"}}},
        {"TypeThirteen",
         [] { return Grey2x2([](Builder& b) {
                  b.Raw(700, 13, 1, {0, 0, 0, 0});
              }); },
         {{kTiffBox, "TIFF Rev6.0ではこのﾀｲﾌﾟは利用されていません"}}},
        {"InlineSshort",
         [] { return Grey2x2([](Builder& b) {
                  b.Raw(700, 8, 1, {1, 0});
              }); },
         {{kTiffBox, "TIFF Rev6.0ではこのﾀｲﾌﾟは利用されていません"}}},
        {"WidthAsAscii",
         [] { return Grey2x2([](Builder& b) {
                  b.Raw(256, 2, 2, {'2', 0});
              }); },
         {{kTiffBox, "この形式のTAGはサポートしてません"}}},
        {"NoWidth",
         [] {
             Builder b;
             b.Short(257, {2}).Short(258, {8}).Short(262, {1}).Strip({1, 2, 3, 4});
             return b.Build();
         },
         {{kTiffBox, "対象ファイルの構成に異常があります"}}},
        {"ColourMapMissing",
         [] {
             Builder b = Base(2, 1, 8, 3);
             b.Strip({0, 1});
             return b.Build();
         },
         {{kTiffBox, "ColorMapは登録されてません"}}},
        {"ColourMapTooShort",
         [] {
             Builder b = Base(2, 1, 8, 3);
             // An 8-bit palette needs 3 * 256 = 768 entries; this one has 300.
             b.Short(320, std::vector<std::uint32_t>(3 * 100, 0)).Strip({0, 1});
             return b.Build();
         },
         {{kTiffBox, "ColorMapが途中で終わっています"}}},
        {"ColourMapAbsurd",
         [] {
             Builder b = Base(2, 1, 8, 3);
             b.Raw(320, 3, 0x7FFFFFFF, {0, 0, 0, 0, 0, 0, 0, 0}).Strip({0, 1});
             return b.Build();
         },
         {{kTiffBox, "この形式のデータは表示出来ません"}}},
        {"ColourMapPastTheEnd",
         [] {
             Builder b = Base(2, 1, 4, 3);
             // The count of 48 is right for four bits, 3 * 16 entries, but they take 96 bytes and
             // eight are supplied. The fault is thus found on reading the map, not on checking its
             // length.
             b.Raw(320, 3, 48, Bytes(8, 0)).Strip({0});
             return b.Build();
         },
         {{kTiffBox, "ColorMapが読み込めません"}}},
        // Ten gigabytes, more than the test allows (below).
        {"TooLargeForMemory",
         [] {
             // Not too short: its one strip holds a whole row.
             Builder b;
             // 60000 x 60000 pixels at three bytes are 10,800,000,000 bytes, the 10.1 GB of the
             // message (counted in units of 2^30). The product passes the range of 32 bits, so the
             // size has to be worked out in a wider type.
             b.Long(256, {60000}).Long(257, {60000}).Short(258, {8}).Short(262, {1});
             b.Strip(std::vector<std::uint8_t>(60000, 7));
             return b.Build();
         },
         {{kIOBox, "<file>--画像が大きすぎてﾒﾓﾘｰに入りません\n(60000 x 60000, 10.1 GB)"}}},
        {"FewBytesDeclaringAHugePicture",
         [] {
             Builder b;
             // The same size as the case before, but with a single byte of data. The refusal names
             // the short file and not the memory, so the length check has to come before the
             // allocation.
             b.Long(256, {60000}).Long(257, {60000}).Short(258, {8}).Short(262, {1}).Strip({0});
             return b.Build();
         },
         {{kIOBox, "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。"}}},
        {"WiderThanAnyRecord",
         [] {
             Builder b;
             b.Long(256, {0xFFFFFFFF}).Short(257, {1}).Short(258, {8}).Short(262, {1}).Strip({0});
             return b.Build();
         },
         {{kIOBox, "メモリが確保できません。"}}},
        {"ZeroHeight",
         [] { return Grey2x2([](Builder& b) { b.Short(257, {0}); }); },
         {{kTiffBox, "対象ファイルの構成に異常があります"}}},
        {"TooManyStrips",
         [] {
             // One row per strip makes 70,000 strips.
             // StripsSharingTheirBytesCannotRepeatThemForever gets past this check with 60,000, so
             // the limit lies between the two.
             Builder b;
             b.Short(256, {1})
                 .Long(257, {70000})
                 .Short(258, {8})
                 .Short(262, {1})
                 .Short(278, {1})
                 .Strip({0});
             return b.Build();
         },
         {{kTiffBox, "strip数が多すぎます。このﾌｧｲﾙは変換できません"}}},
        {"FewerOffsetsThanStrips",
         [] { return Grey2x2([](Builder& b) { b.Short(278, {1}); }); },
         {{kTiffBox, "対象ファイルの構成に異常があります"}}},
        {"StripOffsetPastTheEnd",
         [] {
             Builder b = Base(2, 2, 8, 1);
             b.Long(273, {100000}).Long(279, {4});
             return b.Build();
         },
         {{kTiffBox, "fileの構造に異常があるか、内部でｴﾗｰが発生しました"}}},
        {"UncompressedStripTooShort",
         [] {
             Builder b = Base(2, 2, 8, 1);
             b.Strip({1, 2, 3});
             return b.Build();
         },
         {{kIOBox, "画像のStrip抽出に失敗しました"}}},
        {"LzwCodePastTheTable",
         [] {
             Builder b = Base(4, 1, 8, 1);
             // After the clear code and 'a' the next free entry is 258; 300 lies beyond it and
             // names no string.
             b.Short(259, {5}).Strip(PackCodes({256, 'a', 300, 257}, 9));
             return b.Build();
         },
         {{kIOBox, "画像のStrip抽出に失敗しました"}}},
        {"LzwStringCodeAfterClear",
         [] {
             Builder b = Base(4, 1, 8, 1);
             // The first code after a clear has to be a literal. Code 258 would be built from the
             // previous string, and there is none yet.
             b.Short(259, {5}).Strip(PackCodes({256, 258, 257}, 9));
             return b.Build();
         },
         {{kIOBox, "画像のStrip抽出に失敗しました"}}},
        {"LzwEndsEarly",
         [] {
             Builder b = Base(4, 1, 8, 1);
             b.Short(259, {5}).Strip(PackCodes({256, 'a', 257}, 9));
             return b.Build();
         },
         {{kIOBox, "画像のStrip抽出に失敗しました"}}},
        {"PackBitsEndsEarly",
         [] {
             Builder b = Base(4, 1, 8, 1);
             b.Short(259, {32773}).Strip({0x02, 1, 2});  // three literals promised, two given
             return b.Build();
         },
         {{kIOBox, "画像のStrip抽出に失敗しました"}}},
        {"CcittRunLongerThanTheRow",
         [] {
             Builder b = Base(8, 1, 1, 0);
             b.Short(259, {2}).Strip({0x38});  // white 10 ("00111") in a row of 8
             return b.Build();
         },
         {{kIOBox, "画像のStrip抽出に失敗しました"}}},
        {"G3RowWithoutEol",
         [] {
             Builder b = Base(8, 1, 1, 0);
             // The same byte is a good row under compression 2, where no EOL is required, as
             // CcittModifiedHuffmanRowsStartOnAByte shows; compression 3 refuses it.
             b.Short(259, {3}).Strip({0x98, 0x00});  // white 8 ("10011") with no EOL before it
             return b.Build();
         },
         {{kIOBox, "画像のStrip抽出に失敗しました"}}},
    };
    return cases;
}

TEST_F(TiffReader, FaultsEndWithTheirMessageAndAnEmptyRecord) {
    // The machine's own memory must not decide what a case shows.
    const std::size_t old = platform::MemLimit();
    // A limit of 1 GiB makes the 10.1 GB case fail on any machine. ExpectRefused uses non-fatal
    // checks, so a failing case still lets the loop finish and the old limit be restored.
    platform::SetMemLimit(std::size_t(1) << 30);
    for (const FaultCase& c : Faults()) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        ExpectRefused(c.make(), c.want);
    }
    platform::SetMemLimit(old);
}

// Hand-made kinds the own reader refuses ("この形式はサポートしていません。")
// and libtiff reads: the picture comes, the refusal does not.
TEST_F(TiffReader, HandMadeKindsOfTheOwnRefusalReadThroughLibtiff) {
    struct Kind {
        const char* name;
        std::function<Bytes()> make;
        int width, height;
    };
    const Kind kinds[] = {
        {"UnclassifiedTwoBit", [] { return Grey2x2([](Builder& b) { b.Short(258, {2}); }); }, 2, 2},
        {"RgbTwoExtraSamples",
         [] {
             Builder b = Base(1, 1, 8, 2);
             b.Short(277, {5}).Short(338, {2, 0}).Strip({1, 2, 3, 4, 5});
             return b.Build();
         },
         1, 1},
        {"RgbExtraSampleWithLzwPredictor",
         [] {
             Builder b = Base(1, 1, 8, 2);
             // The own reader takes four samples with LZW and takes the predictor on three, as the
             // fixtures above show; the combination of both is what goes to libtiff.
             b.Short(259, {5}).Short(277, {4}).Short(317, {2}).Short(338, {2}).Strip(
                 PackCodes({256, 1, 2, 3, 4, 257}, 9));
             return b.Build();
         },
         1, 1},
    };
    // Size and silence are checked here, not pixel values; those are compared for the files of
    // kSecondReader.
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        messages.Clear();
        image::ImageRecord rec;
        ASSERT_TRUE(ReadBytes(k.make(), rec)) << testing::PrintToString(Shown_());
        EXPECT_EQ(Shown_(), std::vector<Shown>{});
        EXPECT_EQ(rec.width, k.width);
        EXPECT_EQ(rec.height, k.height);
        image::ClearImage(rec);
    }
}

TEST_F(TiffReader, ADirectoryPointingAtItselfIsNotFollowed) {
    Bytes b = Grey2x2();
    // The directory follows the 8-byte header and starts with its entry count, low byte first.
    // Entries take 12 bytes each, so the offset of the next directory lies at 8 + 2 + 12 * n: with
    // nine entries, at 118. Writing 8 there closes the loop, and a reader following it without a
    // check would not come to an end.
    std::size_t n = b[8] | (b[9] << 8);
    b = Patch32(b, 8 + 2 + 12 * n, 8);  // next IFD: this one again
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b, rec)) << testing::PrintToString(Shown_());
    EXPECT_EQ(testenv::PixelAt(rec, 1, 1), MakeRgb(4, 4, 4));
    image::ClearImage(rec);
}

TEST_F(TiffReader, CcittModifiedHuffmanRowsStartOnAByte) {
    // Width 8: row 1 white 3 ("1000") black 5 ("0011"), row 2 white 8 ("10011").
    Builder b = Base(8, 2, 1, 0);
    b.Short(259, {2}).Strip({0x83, 0x98});
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(b.Build(), rec)) << testing::PrintToString(Shown_());
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(testenv::PixelAt(rec, x, 0), x < 3 ? MakeRgb(255, 255, 255) : 0u) << x;
        EXPECT_EQ(testenv::PixelAt(rec, x, 1), MakeRgb(255, 255, 255)) << x;
    }
    image::ClearImage(rec);
}

TEST_F(TiffReader, StripByteCountPastTheEndIsCutAtTheEnd) {
    // A count beyond the file is cut at its end; whole strips still read.
    Builder b = Base(2, 2, 8, 1);
    b.Long(279, {1000}).Strip({10, 20, 30, 40});
    Bytes x = b.Build();
    image::ImageRecord rec;
    ASSERT_TRUE(ReadBytes(x, rec)) << testing::PrintToString(Shown_());
    // This pixel is the strip's fourth and last byte, so it shows that cutting the count lost none
    // of the data.
    EXPECT_EQ(testenv::PixelAt(rec, 1, 1), MakeRgb(40, 40, 40));
    image::ClearImage(rec);
}

TEST_F(TiffReader, StripsSharingTheirBytesCannotRepeatThemForever) {
    // 60,000 one-row strips all pointing at the same 100 KB of PackBits
    // no-op bytes: read honestly that is 6 GB of decoding.
    const std::uint32_t rows = 60000, at = 1 << 20;
    Bytes strip(100000, 0x80);
    // A literal run of one byte ends the strip, so each strip does decode to a full row of one
    // pixel after its 100,000 no-ops. No single strip is faulty; what has to be refused is the
    // total, 60,000 times 100,002 bytes.
    strip.insert(strip.end(), {0x00, 0x05});
    Builder b = Base(1, rows, 8, 1);
    b.Short(259, {32773}).Short(278, {1});
    b.Long(273, std::vector<std::uint32_t>(rows, at))
        .Long(279, std::vector<std::uint32_t>(rows, std::uint32_t(strip.size())));
    b.StripAt(at).Strip(strip);
    ExpectRefused(b.Build(), {{kIOBox, "画像のStrip抽出に失敗しました"}});
}

// --- Memory --------------------------------------------------------------------

// Lists the STRIPIMG files left in a folder.
int StripTempFiles(const std::string& dir) {
    int n = 0;
    // A folder that can't be opened counts as 0, so the result means something only if the folder
    // exists; the test below creates it first.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind("STRIPIMG", 0) == 0) ++n;
        closedir(d);
    }
    return n;
}

TEST_F(TiffReader, EveryAllocationFailureIsReportedOrFallsBack) {
    std::string tmp = TempPath("tmp");
    ASSERT_EQ(testenv::Run("mkdir -p '" + tmp + "'"), 0);
    // Sends the reader's temporary strip files to a folder of this test's own, so that files left
    // behind can be counted without interference from elsewhere.
    setenv("TIFF_TEMP", tmp.c_str(), 1);
    for (const char* name :
         {"rgb8-be-lzw-predictor-6strips.tif", "palette8.tif", "bilevel-g3-1d.tif"}) {
        image::ImageRecord ref;
        ASSERT_EQ(formats::ReadTiff(Fixture(name), ref, true), formats::FileResult::Ok);
        Bytes want = RecordRgb(ref);
        image::ClearImage(ref);
        bool fellBack = false;
        // Each pass makes the n-th allocation go wrong, in two ways. Once n exceeds the number a
        // read makes, nothing fails and the read must succeed silently, which the checks below
        // allow.
        for (int n = 1; n <= 16; ++n) {
            for (platform::MemFault kind : {platform::MemFault::Fail, platform::MemFault::Short}) {
                SCOPED_TRACE(std::string(name) + " allocation " + std::to_string(n));
                messages.Clear();
                long live = platform::MemLiveBlocks();
                image::ImageRecord rec;
                platform::MemFailAt(n, kind);
                bool ok = formats::ReadTiff(Fixture(name), rec, true) == formats::FileResult::Ok;
                // Disarmed at once, so that a fault not yet triggered can't hit an allocation
                // outside the read under test.
                platform::MemFailAt(0);
                auto texts = messages.Texts();
                // This text marks the way round through a strip file on disk. A read that took it
                // may still succeed, but then it must be the only message and the pixels must
                // equal the undisturbed read.
                bool tookFallback =
                    std::find(texts.begin(), texts.end(), "LineMemoryEmpty 3") != texts.end();
                if (ok) {
                    EXPECT_EQ(RecordRgb(rec), want);
                    EXPECT_TRUE(texts.empty() || (tookFallback && texts.size() == 1));
                    fellBack |= tookFallback;
                } else {
                    EXPECT_TRUE(rec.Empty());
                    EXPECT_FALSE(texts.empty());
                }
                image::ClearImage(rec);
                // Compared after the record is cleared, so success and failure are held to the
                // same rule: nothing the read allocated may remain.
                EXPECT_EQ(platform::MemLiveBlocks(), live);
                EXPECT_EQ(StripTempFiles(tmp), 0);
            }
        }
        // Guards the test itself: if no allocation led to the fallback for this file, the checks
        // on it above would have passed without testing anything.
        EXPECT_TRUE(fellBack) << name;
    }
    unsetenv("TIFF_TEMP");
}

}  // namespace

namespace {

TEST_F(TiffReader, NoRoomForTheStripFileEndsWithTheFallbackMessages) {
    // The folder does not exist, so the strip file can't be created and the fallback has nowhere
    // to go.
    setenv("TIFF_TEMP", TempPath("missing/folder").c_str(), 1);
    const std::string name = Fixture("rgb8-be-lzw-predictor-6strips.tif");
    bool seen = false;
    for (int n = 1; n <= 16 && !seen; ++n) {
        messages.Clear();
        image::ImageRecord rec;
        platform::MemFailAt(n);
        bool ok = formats::ReadTiff(name, rec, true) == formats::FileResult::Ok;
        platform::MemFailAt(0);
        auto texts = messages.Texts();
        // Skips the positions where some other allocation failed or none did; the loop ends at the
        // first one that leads into the fallback. The expected list then shows its steps in order,
        // down to the final message.
        if (texts.empty() || texts[0] != "LineMemoryEmpty 3") continue;
        seen = true;
        EXPECT_FALSE(ok);
        EXPECT_TRUE(rec.Empty());
        EXPECT_EQ(texts, (std::vector<std::string>{"LineMemoryEmpty 3", "LineMemoryEmpty 2",
                                                   "必要量のﾒﾓﾘが用意できません "}));
    }
    // Without this check the test would pass if no failing allocation ever reached the fallback.
    EXPECT_TRUE(seen);
    unsetenv("TIFF_TEMP");
}

}  // namespace
