// Camera orientation: the eight EXIF values on JPEG files made by cjpeg and
// exiftool, the eight TIFF Orientation tags set by tiffset, each read
// upright; the IMAGEPARA/Orientation key that turns it off; and the EXIF
// parser's answers on malformed blocks.
#include "formats/orientation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/exif.h"
#include "formats/jpeg.h"
#include "platform/memory.h"
#include "platform/profile.h"
#include "tests/formats/format_test_util.h"
#include "tests/formats/reference_pnm.h"
#include "tests/formats/tiff_test_util.h"
#include "tests/support/test_env.h"

namespace {

class OrientationTest : public testenv::MirellTest, public ::testing::WithParamInterface<int> {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    std::string File(const std::string& name) { return DataPath("orientation/" + name); }
    image::ImageRecord rec_;
};

// djpeg's decode of the stored pixels, turned by pamflip as the value says.
TEST_P(OrientationTest, JpegComesOutAsDjpegAndPamflipTurnIt) {
    const std::string n = std::to_string(GetParam());
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadReference(File("exif-" + n + ".ref.ppm"), ref));
    ASSERT_TRUE(formats::LoadImage(File("exif-" + n + ".jpg"), rec_, true));
    EXPECT_TRUE(messages.messages.empty());
    fmttest::ExpectMatches(rec_, ref);
    EXPECT_NE(rec_.backup, nullptr);
}

// All eight stand upright: the same 40 × 24 picture up to the JPEG's
// rounding (quality 100, 4:4:4), far from any wrongly turned one.
TEST_P(OrientationTest, JpegIsTheUprightPicture) {
    fmttest::Picture up;
    ASSERT_TRUE(fmttest::LoadReference(File("upright.ppm"), up));
    ASSERT_TRUE(
        formats::LoadImage(File("exif-" + std::to_string(GetParam()) + ".jpg"), rec_, false));
    ASSERT_EQ(rec_.width, 40);
    ASSERT_EQ(rec_.height, 24);
    int worst = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
            const ColorRef a = testenv::PixelAt(rec_, x, y), b = up.At(x, y);
            worst = std::max({worst, std::abs(int(GetR(a)) - int(GetR(b))),
                              std::abs(int(GetG(a)) - int(GetG(b))),
                              std::abs(int(GetB(a)) - int(GetB(b)))});
        }
    EXPECT_LE(worst, 12);
}

// Uncompressed TIFF is lossless: every one is exactly the upright picture
// (through the RGB class's γ round trip).
TEST_P(OrientationTest, TiffIsExactlyTheUprightPicture) {
    fmttest::Picture up;
    ASSERT_TRUE(fmttest::LoadReference(File("upright.ppm"), up));
    const std::vector<int> g = tifftest::Gamma();
    for (ColorRef& c : up.pixels) c = MakeRgb(g[GetR(c)], g[GetG(c)], g[GetB(c)]);
    ASSERT_TRUE(
        formats::LoadImage(File("tiff-" + std::to_string(GetParam()) + ".tif"), rec_, true));
    fmttest::ExpectMatches(rec_, up);
}

INSTANTIATE_TEST_SUITE_P(Values, OrientationTest, ::testing::Range(1, 9));

TEST_F(OrientationTest, CoveringReadAsksForTheUprightSize) {
    // 20 × 12 upright is 12 × 20 stored: half scale covers it.
    int fw = 0, fh = 0;
    ASSERT_EQ(formats::ReadJpegCovering(File("exif-6.jpg"), rec_, 20, 12, &fw, &fh),
              formats::FileResult::Ok);
    EXPECT_EQ(fw, 40);
    EXPECT_EQ(fh, 24);
    EXPECT_EQ(rec_.width, 20);
    EXPECT_EQ(rec_.height, 12);
}

// Deflate is read through libtiff, which has no γ table: exactly upright.
TEST_F(OrientationTest, TiffThroughLibtiffStandsUprightToo) {
    fmttest::Picture up;
    ASSERT_TRUE(fmttest::LoadReference(File("upright.ppm"), up));
    for (int n : {5, 6, 7}) {
        SCOPED_TRACE(n);
        image::ClearImage(rec_);
        ASSERT_TRUE(
            formats::LoadImage(File("tiff-" + std::to_string(n) + "-deflate.tif"), rec_, true));
        EXPECT_TRUE(messages.messages.empty());
        fmttest::ExpectMatches(rec_, up);
    }
}

TEST_F(OrientationTest, KeyZeroReadsTheStoredPixels) {
    platform::ProfileWriteInt("IMAGEPARA", "Orientation", 0);
    fmttest::Picture stored;
    ASSERT_TRUE(fmttest::LoadReference(File("exif-6.stored.ppm"), stored));
    ASSERT_TRUE(formats::LoadImage(File("exif-6.jpg"), rec_, true));
    fmttest::ExpectMatches(rec_, stored);
    image::ClearImage(rec_);
    ASSERT_TRUE(formats::LoadImage(File("tiff-6.tif"), rec_, true));
    EXPECT_EQ(rec_.width, 24);  // stored 24 × 40, shown as stored
    EXPECT_EQ(rec_.height, 40);
}

TEST_F(OrientationTest, EveryFailedAllocationOfTheTurnFailsCleanly) {
    // The JPEG read takes the pixel, backup and header blocks; turning it
    // takes the new pixels, their header and the new backup. Whichever
    // fails, the read fails with the memory message and leaves nothing.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        messages.Clear();
        const long live = platform::MemLiveBlocks();
        platform::MemFailAt(n);
        EXPECT_FALSE(formats::LoadImage(File("exif-6.jpg"), rec_, true));
        platform::MemFailAt(0);
        EXPECT_TRUE(rec_.Empty());
        EXPECT_EQ(platform::MemLiveBlocks(), live);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"メモリが確保できません。"});
    }
    platform::MemFailAt(7);
    EXPECT_TRUE(formats::LoadImage(File("exif-6.jpg"), rec_, true));
    platform::MemFailAt(0);
    EXPECT_EQ(rec_.width, 40);
}

// A picture of tens of megabytes that cannot be turned upright is named
// with its upright size, like one its reader could not hold: the blocks of
// the turn are the new pixels (4th) and the new backup (6th).
TEST_F(OrientationTest, AHugePictureThatCannotBeTurnedIsNamedWithItsSize) {
    if (!testenv::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    testenv::MakeImage(
        rec_, 5000, 4800, [](int, int) { return MakeRgb(30, 60, 90); }, false);
    const std::string jpg = TempPath("big-6.jpg");
    ASSERT_EQ(formats::WriteJpeg(jpg, rec_, 50), formats::FileResult::Ok);
    image::ClearImage(rec_);
    ASSERT_EQ(testenv::Run("exiftool -q -n -Orientation=6 -overwrite_original '" + jpg + "'"), 0);
    for (int n : {4, 6}) {
        SCOPED_TRACE(n);
        messages.Clear();
        const long live = platform::MemLiveBlocks();
        platform::MemFailAt(n);
        EXPECT_FALSE(formats::LoadImage(jpg, rec_, true));
        platform::MemFailAt(0);
        EXPECT_TRUE(rec_.Empty());
        EXPECT_EQ(platform::MemLiveBlocks(), live);
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      jpg + "--画像が大きすぎてﾒﾓﾘｰに入りません\n(4800 x 5000, 69 MB)"});
    }
}

// ---- The EXIF parser ------------------------------------------------------

std::string U16(bool big, unsigned v) {
    return big ? std::string{char(v >> 8), char(v)} : std::string{char(v), char(v >> 8)};
}
std::string U32(bool big, std::uint32_t v) {
    return big ? U16(true, v >> 16) + U16(true, v & 0xFFFF)
               : U16(false, v & 0xFFFF) + U16(false, v >> 16);
}
struct Entry {
    unsigned tag, type;
    std::uint32_t count, value;
};
// "Exif\0\0", a TIFF header and IFD0 at `ifd` with the entries.
std::string Block(bool big, const std::vector<Entry>& entries, std::uint32_t ifd = 8,
                  int countOverride = -1) {
    std::string t = big ? "MM" : "II";
    t += U16(big, 42) + U32(big, ifd);
    t.resize(std::max<std::size_t>(t.size(), ifd), '\0');
    t += U16(big, countOverride >= 0 ? unsigned(countOverride) : unsigned(entries.size()));
    for (const Entry& e : entries) {
        t += U16(big, e.tag) + U16(big, e.type) + U32(big, e.count);
        t += e.type == 3 ? U16(big, e.value) + U16(big, 0) : U32(big, e.value);
    }
    t += U32(big, 0);
    return std::string("Exif\0\0", 6) + t;
}

struct ExifCase {
    const char* name;
    std::string app1;
    int want;
};

std::vector<ExifCase> ExifCases() {
    const Entry make{0x010F, 2, 4, 0};  // an entry before the orientation
    return {
        {"LittleEndian", Block(false, {make, {0x0112, 3, 1, 6}}), 6},
        {"BigEndian", Block(true, {make, {0x0112, 3, 1, 8}}), 8},
        {"IfdAfterAGap", Block(false, {{0x0112, 3, 1, 3}}, 40), 3},
        {"NoOrientation", Block(false, {make}), 0},
        {"ValueZero", Block(false, {{0x0112, 3, 1, 0}}), 0},
        {"ValueNine", Block(false, {{0x0112, 3, 1, 9}}), 0},
        {"TypeLong", Block(false, {{0x0112, 4, 1, 6}}), 0},
        {"TwoValues", Block(false, {{0x0112, 3, 2, 6}}), 0},
        {"CountPastTheBlock", Block(false, {{0x0112, 3, 1, 6}}, 8, 500), 6},
        {"CountPastTheBlockWithoutTheTag", Block(false, {make}, 8, 500), 0},
        {"CountBeyondAnyCamera", Block(false, {{0x0112, 3, 1, 6}}, 8, 60000), 0},
        {"IfdOffsetPastTheEnd",
         Block(false, {{0x0112, 3, 1, 6}}, 8).substr(0, 10) + std::string("\xFF\xFF\xFF\xFF", 4),
         0},
        {"IfdOffsetNearFourGiB",
         std::string("Exif\0\0II*\0\xF8\xFF\xFF\xFF", 14) + std::string(20, '\0'), 0},
        {"EntryCutShort", Block(false, {{0x0112, 3, 1, 6}}).substr(0, 6 + 8 + 2 + 9), 0},
        {"NotExif", "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 0},
        {"BadByteOrder", "Exif\0\0IM*\0\x08\0\0\0", 0},
        {"BadMagic", Block(false, {{0x0112, 3, 1, 6}}).replace(8, 1, "\x2b"), 0},
        {"Empty", "", 0},
        {"HeaderOnly", "Exif\0\0", 0},
    };
}

TEST(ExifOrientation, MalformedBlocksGiveNoOrientation) {
    for (const ExifCase& c : ExifCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formats::ExifOrientationFromApp1(
                      reinterpret_cast<const std::uint8_t*>(c.app1.data()), c.app1.size()),
                  c.want);
    }
}

}  // namespace
