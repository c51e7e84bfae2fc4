/*
 * Runs the JPEG reader and writer against libjpeg's own tools and against damaged or hostile
 * input. A test loads a fixture or a temporary file into a record, then judges the pixels, the
 * return value and the messages that the test environment collected. The records belong to the
 * fixture class and are cleared after the test, while the message list is cleared by hand wherever
 * one test makes several reads. Byte offsets into the files are counted from the frame header
 * marker FF C0.
 */
#include "formats/jpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using fmttest::Fixture;
using fmttest::Picture;

constexpr const char* kJpegCaption = "画像ﾌｧｲﾙｴﾗｰ";

class JpegTest : public testenv::MirellTest {
  protected:
    // The records are released before the base class tears down, also when an ASSERT ended the
    // test halfway.
    void TearDown() override {
        image::ClearImage(rec_);
        image::ClearImage(src_);
        MirellTest::TearDown();
    }
    // Stores the bytes under one fixed name and reads them into rec_ with a backup. It does not
    // clear rec_ first, so a test that calls it in a loop relies on the failed read before having
    // left the record empty.
    bool ReadBytes(const std::string& bytes) {
        std::string p = TempPath("t.jpg");
        fmttest::WriteBytes(p, bytes);
        return formats::LoadImage(p, rec_, true);
    }
    image::ImageRecord rec_, src_;
};

struct FixtureCase {
    const char* jpeg;
    const char* djpeg;
};

class JpegFixtureTest : public JpegTest, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(JpegFixtureTest, MatchesDjpeg) {
    Picture ref;
    ASSERT_TRUE(fmttest::LoadPnm(Fixture(GetParam().djpeg), ref));
    ASSERT_TRUE(formats::LoadImage(Fixture(GetParam().jpeg), rec_, true));
    // 101 × 50 lands in a 104 × 52 buffer, picture in the top 50 rows.
    EXPECT_EQ(rec_.bufWidth, 104);
    // Both sides land on the next multiple of 4: 50 becomes 52, as 101 becomes 104.
    EXPECT_EQ(rec_.bufHeight, 52);
    // Holds for the grey file too: it is expected as a picture without a source palette.
    EXPECT_EQ(rec_.srcPaletteSize, 0);
    EXPECT_NE(rec_.backup, nullptr);
    fmttest::ExpectMatches(rec_, ref);
    EXPECT_TRUE(messages.messages.empty());
}

// Each file is paired with what djpeg made of it; the grey one has a PGM as reference, the colour
// ones a PPM.
INSTANTIATE_TEST_SUITE_P(
    Cjpeg, JpegFixtureTest,
    ::testing::Values(FixtureCase{"jpeg_cjpeg_101x50.jpg", "jpeg_cjpeg_101x50.djpeg.ppm"},
                      FixtureCase{"jpeg_cjpeg_grey_101x50.jpg", "jpeg_cjpeg_grey_101x50.djpeg.pgm"},
                      // Multi-scan files decode like any other.
                      FixtureCase{"jpeg_cjpeg_progressive_101x50.jpg",
                                  "jpeg_cjpeg_progressive_101x50.djpeg.ppm"},
                      FixtureCase{"jpeg_cjpeg_noninterleaved_101x50.jpg",
                                  "jpeg_cjpeg_noninterleaved_101x50.djpeg.ppm"}));

// The refusal gives exactly one message and leaves nothing in the record, so the caller has
// nothing to release.
TEST_F(JpegTest, FourComponentFilesAreRefused) {
    EXPECT_FALSE(formats::LoadImage(Fixture("jpeg_im_cmyk_101x50.jpg"), rec_, true));
    EXPECT_TRUE(rec_.Empty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "PPM output must be grayscale or RGB");
    EXPECT_EQ(messages.messages[0].caption, kJpegCaption);
}

TEST_F(JpegTest, MissingFileNamesThePath) {
    const std::string p = TempPath("absent.jpg");
    EXPECT_FALSE(formats::LoadImage(p, rec_, true));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, " Not Open File : " + p + " ");
    EXPECT_EQ(messages.messages[0].caption, kJpegCaption);
}

TEST_F(JpegTest, TablesOnlyFileIsEmpty) {
    // A start-of-image marker followed at once by end-of-image: a well-formed stream without a
    // frame or scan in it.
    EXPECT_FALSE(ReadBytes(std::string("\xFF\xD8\xFF\xD9", 4)));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Empty JPEG file"});
}

TEST_F(JpegTest, LibraryErrorsAreShownAndTheReadFails) {
    const std::string good = fmttest::Bytes(Fixture("jpeg_cjpeg_101x50.jpg"));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not a JPEG", "GIF89a not a jpeg at all"},
        {"empty", ""},
        {"bad SOF",
         [&] {
             std::string b = good;
             // After the marker come two bytes of length and one of precision, so the height
             // stands at offsets 5 and 6, high byte first.
             std::size_t sof = b.find("\xFF\xC0");
             b[sof + 5] = 0;  // height 0
             b[sof + 6] = 0;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        // Counted afresh for each case, so that a block held after a failed read is charged to the
        // case that lost it.
        const long before = platform::MemLiveBlocks();
        EXPECT_FALSE(ReadBytes(c.bytes));
        EXPECT_TRUE(rec_.Empty());
        EXPECT_EQ(platform::MemLiveBlocks(), before);
        ASSERT_FALSE(messages.messages.empty());
        // The last message is looked at, not the count: the library may warn before it gives up.
        EXPECT_EQ(messages.messages.back().caption, kJpegCaption);
        EXPECT_FALSE(messages.messages.back().text.empty());
    }
}

TEST_F(JpegTest, TruncatedFileWarnsAndKeepsWhatWasDecoded) {
    const std::string good = fmttest::Bytes(Fixture("jpeg_cjpeg_101x50.jpg"));
    // Half a file is still a success: the end is missing, yet the picture is kept and one warning
    // says so. The text is searched, not compared, because the file's path stands before it.
    ASSERT_TRUE(ReadBytes(good.substr(0, good.size() / 2)));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, kJpegCaption);
    EXPECT_NE(messages.messages[0].text.find("Premature end of JPEG file"), std::string::npos);
}

// The library's own texts name the file they are about, before the text.
TEST_F(JpegTest, LibraryMessagesNameTheirFile) {
    const std::string good = fmttest::Bytes(Fixture("jpeg_cjpeg_101x50.jpg"));
    const std::string cut = TempPath("cut short.jpg");
    ASSERT_TRUE(platform::WriteWholeFile(cut, good.data(), good.size() / 2));
    ASSERT_TRUE(formats::LoadImage(cut, rec_, false));
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{cut + "\nPremature end of JPEG file"});
    // A file cut short is an error box, unlike the remark about coarse quantization tables.
    EXPECT_FALSE(messages.messages[0].note);
}

// At the lowest quality libjpeg warns that its tables are too coarse for
// baseline JPEG, and writes the file all the same: a remark naming the
// file (a script prints it), no error box.
TEST_F(JpegTest, CoarseTablesAtQualityFiveAreARemarkNotAnError) {
    image::ImageRecord rec;
    testenv::MakeImage(
        rec, 16, 16, [](int x, int y) { return MakeRgb(x * 16, y * 16, 0); }, false);
    const std::string out = TempPath("q5.jpg");
    ASSERT_TRUE(formats::SaveImage(out, rec, false, 5));
    image::ClearImage(rec);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].note);
    EXPECT_EQ(messages.messages[0].text,
              out + "\nCaution: quantization tables are too coarse for baseline JPEG");
    image::ImageRecord back;
    // The remark must not mean a spoilt file, so the result is read back.
    EXPECT_TRUE(formats::LoadImage(out, back, false));
    EXPECT_EQ(back.width, 16);
    image::ClearImage(back);
}

// 65000 × 65000 in a file of a few hundred bytes: refused before allocating.
TEST_F(JpegTest, HugeDimensionsInTinyFileAreRefused) {
    std::string b = fmttest::Bytes(Fixture("jpeg_cjpeg_101x50.jpg"));
    const std::size_t sof = b.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (int i : {5, 7}) {  // height and width 65000
        // 0xFDE8 is 253 × 256 + 232 = 65000, written over the height at offset 5 and the width at
        // offset 7.
        b[sof + i] = char(0xFD);
        b[sof + i + 1] = char(0xE8);
    }
    EXPECT_FALSE(ReadBytes(b));
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(
        messages.Texts(),
        std::vector<std::string>{"ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。"});
}

TEST_F(JpegTest, AllocationFailuresReportMemory) {
    const std::string p = Fixture("jpeg_cjpeg_101x50.jpg");
    // Each of the three positions is tried with both kinds of fault, and each must end in a failed
    // read, an empty record and the one memory message. Its caption is the general file I/O one,
    // not kJpegCaption.
    for (auto kind : {platform::MemFault::Fail, platform::MemFault::Short})
        for (int n = 1; n <= 3; ++n) {
            messages.Clear();
            platform::MemFailAt(n, kind);
            EXPECT_FALSE(formats::LoadImage(p, rec_, true));
            EXPECT_TRUE(rec_.Empty());
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"メモリが確保できません。"});
            EXPECT_EQ(messages.messages[0].caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
        }
}

TEST_F(JpegTest, WriterMatchesCjpegByteForByte) {
    // Same library, same defaults (JFIF, 4:2:0, standard tables, no restart
    // markers): our layer must produce exactly cjpeg's file.
    if (!testenv::HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg missing";
    testenv::MakeImage(src_, 101, 50, fmttest::PhotoPixel);
    const std::string ppm = TempPath("src.ppm");
    ASSERT_TRUE(fmttest::SavePpm(src_, ppm));
    // The two ends of the accepted quality range and two values between them.
    for (int q : {5, 50, 75, 95}) {
        SCOPED_TRACE(q);
        const std::string ours = TempPath("ours.jpg"), theirs = TempPath("cjpeg.jpg");
        ASSERT_TRUE(formats::SaveImage(ours, src_, false, q));
        ASSERT_EQ(testenv::Run("cjpeg -quality " + std::to_string(q) + " -sample 2x2 " + ppm +
                               " > " + theirs + " 2>/dev/null"),
                  0);
        // Compared as a truth value, so a mismatch does not print two binary files into the log.
        EXPECT_TRUE(fmttest::Bytes(ours) == fmttest::Bytes(theirs));
    }
}

TEST_F(JpegTest, QualityIsClampedToFiveAndNinetyFive) {
    testenv::MakeImage(src_, 40, 30, fmttest::PhotoPixel);
    // Gives the whole file written at quality q; equal bytes then mean that the same quality was
    // really used.
    auto write = [&](int q) {
        const std::string p = TempPath("q" + std::to_string(q) + ".jpg");
        EXPECT_EQ(formats::WriteJpeg(p, src_, q), formats::FileResult::Ok);
        return fmttest::Bytes(p);
    };
    const std::string q5 = write(5), q95 = write(95);
    EXPECT_EQ(write(0), q5);
    EXPECT_EQ(write(3), q5);
    EXPECT_EQ(write(-20), q5);
    EXPECT_EQ(write(100), q95);
    // The neighbours 6 and 94 must differ from the ends, otherwise a writer with a narrower range
    // would pass.
    EXPECT_NE(write(6), q5);
    EXPECT_NE(write(94), q95);
}

TEST_F(JpegTest, WritesOnlyThePictureWithLuminanceSampledTwoByTwo) {
    testenv::MakeImage(src_, 101, 50, fmttest::PhotoPixel);  // buffer 104 × 52
    const std::string p = TempPath("w.jpg");
    ASSERT_EQ(formats::WriteJpeg(p, src_, 90), formats::FileResult::Ok);
    const std::string b = fmttest::Bytes(p);
    std::size_t sof = b.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise turn negative
    // before the shift.
    EXPECT_EQ((std::uint8_t(b[sof + 5]) << 8) | std::uint8_t(b[sof + 6]), 50);
    EXPECT_EQ((std::uint8_t(b[sof + 7]) << 8) | std::uint8_t(b[sof + 8]), 101);
    // Three components of three bytes each follow: identifier, sampling factors, table number. The
    // sampling bytes are thus at 11, 14 and 17, with the horizontal factor in the high four bits;
    // 0x22 against 0x11 twice is 4:2:0.
    ASSERT_EQ(b[sof + 9], 3);
    EXPECT_EQ(std::uint8_t(b[sof + 11]), 0x22);
    EXPECT_EQ(std::uint8_t(b[sof + 14]), 0x11);
    EXPECT_EQ(std::uint8_t(b[sof + 17]), 0x11);
    EXPECT_NE(b.find("JFIF"), std::string::npos);
    EXPECT_EQ(b.find("\xFF\xDD"), std::string::npos);  // no restart interval

    // djpeg and our reader agree on our file, and it is close to the source.
    ASSERT_TRUE(formats::LoadImage(p, rec_, false));
    // Without djpeg just this comparison is left out; the distance from the source is still
    // checked.
    if (testenv::HaveTool("djpeg")) {
        const std::string ppm = TempPath("d.ppm");
        ASSERT_EQ(testenv::Run("djpeg -pnm " + p + " > " + ppm), 0);
        Picture ref;
        ASSERT_TRUE(fmttest::LoadPnm(ppm, ref));
        fmttest::ExpectMatches(rec_, ref);
    }
    long err = 0;
    const auto a = testenv::Pixels(rec_), s = testenv::Pixels(src_);
    for (std::size_t i = 0; i < a.size(); ++i)
        err += std::abs(GetR(a[i]) - GetR(s[i])) + std::abs(GetG(a[i]) - GetG(s[i])) +
               std::abs(GetB(a[i]) - GetB(s[i]));
    // The sum runs over three channels, so dividing by three times the pixel count gives the mean
    // difference per channel, in steps of 0 to 255.
    EXPECT_LT(double(err) / (3.0 * a.size()), 6.0);
}

TEST_F(JpegTest, GreyFileHasEqualChannels) {
    ASSERT_TRUE(formats::LoadImage(Fixture("jpeg_cjpeg_grey_101x50.jpg"), rec_, false));
    for (ColorRef c : testenv::Pixels(rec_)) {
        ASSERT_EQ(GetR(c), GetG(c));
        ASSERT_EQ(GetG(c), GetB(c));
    }
}

}  // namespace
