// Pictures brought to sRGB from the profile they carry, against
// ImageMagick's own conversions of the same files (-profile sRGB.icc); see
// tests/data/colour/make-fixtures.sh.
#include "formats/colour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/colour_facts.h"
#include "formats/colour_transform.h"
#include "formats/dispatch.h"
#include "formats/heif.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

class Colour : public testenv::MirellTest {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_;
};

// The largest difference of one channel between a picture and a PPM
// reference (the decode of an outside tool) of the same size.
int WorstAgainst(const fmttest::Picture& got, const std::string& reference) {
    fmttest::Picture ref;
    if (!fmttest::LoadPnm(reference, ref) || ref.width != got.width || ref.height != got.height)
        return 256;
    int worst = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int((got.pixels[i] >> (8 * c)) & 0xFF) -
                                             int((ref.pixels[i] >> (8 * c)) & 0xFF)));
    return worst;
}

// The largest difference of one channel's mean over one of the four
// 12 × 8 patches of the colour fixtures.
int WorstPatchMean(const fmttest::Picture& got, const fmttest::Picture& ref) {
    if (got.width != 24 || got.height != 16 || ref.width != 24 || ref.height != 16) return 256;
    int worst = 0;
    for (int py = 0; py < 16; py += 8)
        for (int px = 0; px < 24; px += 12)
            for (int c = 0; c < 3; ++c) {
                int a = 0, b = 0;
                for (int y = py; y < py + 8; ++y)
                    for (int x = px; x < px + 12; ++x) {
                        a += int((got.At(x, y) >> (8 * c)) & 0xFF);
                        b += int((ref.At(x, y) >> (8 * c)) & 0xFF);
                    }
                worst = std::max(worst, std::abs(a - b) / 96);
            }
    return worst;
}

// The record as a picture, red in the lowest byte as LoadPnm gives it.
fmttest::Picture AsPicture(const image::ImageRecord& rec) {
    fmttest::Picture pic;
    pic.width = rec.width;
    pic.height = rec.height;
    platform::MemLockGuard<> px(rec.pixels);
    for (int y = 0; y < rec.height; ++y) {
        const std::uint8_t* row = image::RowPtr(px.get(), rec, y);
        for (int x = 0; x < rec.width; ++x)
            pic.pixels.push_back(MakeRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return pic;
}

struct ProfileCase {
    const char* file;
    const char* description;
};

class ToSrgb : public Colour, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ToSrgb, MatchesImageMagicksConversionWithinTwoLevels) {
    const std::string file = DataPath(std::string("colour/") + GetParam().file);
    if (file.ends_with(".heic") && !formats::HeifCanDecodeHevc())
        GTEST_SKIP() << "no HEVC decoder for libheif";
    image::Metadata md;
    formats::FileResult result;
    ASSERT_TRUE(formats::LoadImage(file, rec_, false, &result, &md));
    ASSERT_FALSE(md.icc.empty()) << "the reader kept no profile";
    EXPECT_EQ(formats::ProfileDescription(md.icc), GetParam().description);
    ASSERT_EQ(formats::ConvertToSrgb(rec_, md, file), formats::ColourResult::Converted);
    EXPECT_EQ(md.icc, formats::SrgbProfile());
    EXPECT_EQ(formats::ProfileDescription(md.icc), "sRGB built-in");

    EXPECT_LE(WorstAgainst(AsPicture(rec_), file.substr(0, file.rfind('.')) + ".srgb.ppm"), 2);
    EXPECT_TRUE(messages.messages.empty());
}

// Profiles embedded by ImageMagick in each format that holds one, made by
// lcms2 (Display P3, a v4 profile of lookup tables only), and made by the
// readers from PNG's gAMA/cHRM and HEIF's nclx code points.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ToSrgb,
    ::testing::Values(
        ProfileCase{"adobergb-patches.jpg", "Compatible with Adobe RGB (1998)"},
        ProfileCase{"prophoto-patches.jpg", "ProPhoto RGB"}, ProfileCase{"grey-gamma.jpg", "Gray"},
        ProfileCase{"p3-jpeg.jpg", "Display P3"}, ProfileCase{"p3-png.png", "Display P3"},
        ProfileCase{"p3-tiff.tif", "Display P3"}, ProfileCase{"lut-v4.jpg", "LUT-based RGB v4"},
        ProfileCase{"png-gama-chrm-adobe.png", "PNG cHRM, gamma 2.20"},
        ProfileCase{"heif-icc-p3.heic", "Display P3"},
        ProfileCase{"heif-nclx-p3.heic", "Display P3"},
        ProfileCase{"heif-nclx-bt709.heic", "BT.709, BT.709 curve"}),
    [](const auto& info) {
        std::string n = info.param.file;
        for (char& c : n)
            if (c == '-' || c == '.') c = '_';
        return n;
    });

TEST_F(Colour, APictureWithoutProfileIsSrgbAndLeftAlone) {
    testenv::MakeImage(rec_, 5, 4, [](int x, int y) { return MakeRgb(40 * x, 50 * y, 7); });
    image::Metadata md;
    EXPECT_EQ(formats::ConvertToSrgb(rec_, md, "new"), formats::ColourResult::AlreadySrgb);
    EXPECT_TRUE(md.icc.empty());
    EXPECT_EQ(formats::ProfileDescription(md.icc), "sRGB");
}

TEST_F(Colour, ABrokenProfileLeavesThePixelsWithOneMessageNamingTheFile) {
    testenv::MakeImage(rec_, 5, 4, [](int x, int y) { return MakeRgb(40 * x, 50 * y, 7); });
    const std::string before = fmttest::Bytes(DataPath("colour/adobergb-patches.jpg"));
    image::Metadata md;
    for (const std::string& junk :
         {std::string("not a profile at all"), std::string(128, '\0'),
          // A real profile cut in the middle of its tag table.
          std::string(reinterpret_cast<const char*>(formats::SrgbProfile().data()), 200)}) {
        md.icc.assign(junk.begin(), junk.end());
        messages.Clear();
        platform::MemLockGuard<> px(rec_.pixels);
        const std::string pixels(reinterpret_cast<const char*>(px.get()),
                                 std::size_t(rec_.bufSize));
        EXPECT_EQ(formats::ConvertToSrgb(rec_, md, "photo.jpg"), formats::ColourResult::BadProfile);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(px.get()), std::size_t(rec_.bufSize)),
                  pixels);
        EXPECT_TRUE(md.icc.empty());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  "photo.jpg--色ﾌﾟﾛﾌｧｲﾙが読めません。sRGBとして扱います。");
        EXPECT_EQ(formats::ProfileDescription(md.icc), "sRGB");
    }
}

TEST_F(Colour, FilesWhoseColourFactsSaySrgbKeepTheirNumbersWithoutProfile) {
    // An sRGB chunk outranks the Adobe RGB gAMA/cHRM beside it; gAMA 1/2.2
    // alone is what sRGB files have long said.
    for (const char* name : {"png-srgb-over-gama-chrm.png", "png-gamma-2.2-only.png"}) {
        SCOPED_TRACE(name);
        image::Metadata md;
        ASSERT_TRUE(
            formats::LoadImage(DataPath(std::string("colour/") + name), rec_, false, nullptr, &md));
        EXPECT_TRUE(md.icc.empty());
        EXPECT_EQ(AsPicture(rec_).At(0, 0), MakeRgb(60, 160, 60));
        image::ClearImage(rec_);
    }
}

TEST_F(Colour, NclxCodePointsThatNameASpaceGetItsProfile) {
    struct Case {
        unsigned primaries, transfer;
        const char* description;  // "": no profile
    };
    const Case cases[] = {
        {1, 13, ""},  // sRGB itself
        {2, 2, ""},   // nothing said: sRGB
        {1, 2, ""},
        {2, 13, ""},
        {12, 13, "Display P3"},  // the phones' space
        {12, 2, "Display P3"},
        {9, 14, "BT.2020, BT.709 curve"},
        {1, 8, "BT.709, linear"},
        {11, 13, "DCI-P3"},
        {12, 16, ""},  // PQ: not for 8-bit pictures
        {9, 18, ""},   // HLG
        {3, 13, ""},   // reserved code points
        {10, 13, ""},  // CIE XYZ has no RGB triangle
        {65535, 13, ""},
        {12, 65535, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.primaries) + "/" + std::to_string(c.transfer));
        const std::vector<std::uint8_t> icc = formats::NclxColourProfile(c.primaries, c.transfer);
        if (*c.description == '\0') {
            EXPECT_TRUE(icc.empty());
        } else {
            EXPECT_EQ(formats::ProfileDescription(icc), c.description);
            EXPECT_FALSE(formats::ProfileIsSrgb(icc));
        }
    }
}

TEST_F(Colour, PngGammaIsTheFilesEncodingExponent) {
    // gAMA holds the exponent the file was encoded with: 1.0 is linear
    // light, 0.5 a square root; half-level grey 128 is linear 0.502 (sRGB
    // 188) and 0.252 (sRGB 137).
    struct Case {
        std::uint32_t gama;
        std::uint8_t srgb;
    };
    for (const Case c : {Case{100000, 188}, Case{50000, 137}}) {
        SCOPED_TRACE(c.gama);
        image::Metadata md;
        md.icc = formats::PngColourProfile(c.gama, nullptr);
        ASSERT_FALSE(md.icc.empty());
        testenv::MakeImage(rec_, 2, 2, [](int, int) { return MakeRgb(128, 128, 128); });
        ASSERT_EQ(formats::ConvertToSrgb(rec_, md, "grey.png"), formats::ColourResult::Converted);
        const ColorRef got = AsPicture(rec_).At(1, 1);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(int((got >> (8 * ch)) & 0xFF), c.srgb, 1);
        image::ClearImage(rec_);
    }
}

TEST_F(Colour, PngColourFactsNoPictureHasGiveNoProfile) {
    const formats::RgbPrimaries srgb{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    const formats::RgbPrimaries onePoint{{0.3, 0.3}, {0.3, 0.3}, {0.3, 0.3}, {0.3, 0.3}};
    const formats::RgbPrimaries zeroY{{0.3127, 0}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    const formats::RgbPrimaries huge{{42949.0, 1.0}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    EXPECT_TRUE(formats::PngColourProfile(0, nullptr).empty());
    EXPECT_TRUE(formats::PngColourProfile(45455, &srgb).empty());
    EXPECT_TRUE(formats::PngColourProfile(1, nullptr).empty());
    EXPECT_TRUE(formats::PngColourProfile(0xFFFFFFFFu, nullptr).empty());
    for (const formats::RgbPrimaries* bad : {&onePoint, &zeroY, &huge})
        EXPECT_TRUE(formats::PngColourProfile(45470, bad).empty());
}

// Each reader's profile, ICC or made from its colour facts, in each writer
// that holds one, read back by exiftool.
TEST_F(Colour, EveryWriterThatHoldsAProfileWritesTheReadersBack) {
    if (!testenv::HaveTool("exiftool")) GTEST_SKIP() << "exiftool missing";
    struct Source {
        const char* file;
        const char* description;
    };
    for (const Source src :
         {Source{"png-gama-chrm-adobe.png", "PNG cHRM, gamma 2.20"},
          Source{"heif-nclx-p3.heic", "Display P3"}, Source{"lut-v4.jpg", "LUT-based RGB v4"},
          Source{"p3-tiff.tif", "Display P3"}}) {
        if (std::string(src.file).ends_with(".heic") && !formats::HeifCanDecodeHevc()) continue;
        image::Metadata md;
        ASSERT_TRUE(formats::LoadImage(DataPath(std::string("colour/") + src.file), rec_, false,
                                       nullptr, &md));
        for (const char* ext : {"jpg", "png", "tif", "webp"}) {
            SCOPED_TRACE(std::string(src.file) + " -> " + ext);
            const std::string out = TempPath(std::string("stored.") + ext);
            ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md));
            const std::string desc = TempPath("desc");
            testenv::Run("exiftool -s -s -s -ICC_Profile:ProfileDescription '" + out + "' > '" +
                         desc + "'");
            EXPECT_EQ(fmttest::Bytes(desc), std::string(src.description) + "\n");
        }
        image::ClearImage(rec_);
    }
}

// BMP, GIF and Targa have no place for a profile: what they store is sRGB,
// and the open picture keeps its own numbers.
TEST_F(Colour, FormatsWithoutProfileStoreTheColoursAsSrgb) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    image::Metadata md;
    const std::string source = DataPath("colour/p3-png.png");
    ASSERT_TRUE(formats::LoadImage(source, rec_, false, nullptr, &md));
    const fmttest::Picture before = AsPicture(rec_);
    for (const char* ext : {"bmp", "gif", "tga"}) {
        SCOPED_TRACE(ext);
        const std::string out = TempPath(std::string("stored.") + ext);
        ASSERT_TRUE(formats::SaveImage(out, rec_, false, 90, nullptr, nullptr, &md));
        ASSERT_EQ(testenv::Run("convert '" + out + "' '" + TempPath("back.ppm") + "'"), 0);
        fmttest::Picture back, ref;
        ASSERT_TRUE(fmttest::LoadPnm(TempPath("back.ppm"), back));
        ASSERT_TRUE(fmttest::LoadPnm(DataPath("colour/p3-png.srgb.ppm"), ref));
        if (std::string(ext) == "gif") {
            // The quantiser is not exact even for three colours: the
            // reference is ImageMagick's sRGB numbers through the same
            // writer, patch by patch.
            image::ImageRecord srgb;
            testenv::MakeImage(srgb, ref.width, ref.height,
                               [&](int x, int y) { return ref.At(x, y); });
            ASSERT_TRUE(formats::SaveImage(TempPath("ref.gif"), srgb, false, 90));
            image::ClearImage(srgb);
            ASSERT_EQ(
                testenv::Run("convert '" + TempPath("ref.gif") + "' '" + TempPath("ref.ppm") + "'"),
                0);
            ASSERT_TRUE(fmttest::LoadPnm(TempPath("ref.ppm"), ref));
            EXPECT_LE(WorstPatchMean(back, ref), 2);
        } else {
            EXPECT_LE(WorstAgainst(back, DataPath("colour/p3-png.srgb.ppm")), 2);
        }
        EXPECT_EQ(AsPicture(rec_).pixels, before.pixels) << "the store changed the picture";
    }
    EXPECT_TRUE(messages.messages.empty());

    // An sRGB picture (here: one that says so by its sRGB profile) is
    // stored byte for byte as one without profile.
    md.icc = formats::SrgbProfile();
    ASSERT_TRUE(formats::SaveImage(TempPath("a.bmp"), rec_, false, 90, nullptr, nullptr, &md));
    ASSERT_TRUE(formats::SaveImage(TempPath("b.bmp"), rec_, false, 90));
    EXPECT_EQ(fmttest::Bytes(TempPath("a.bmp")), fmttest::Bytes(TempPath("b.bmp")));
}

TEST_F(Colour, ProfilesThatMeanSrgb) {
    std::string other;
    ASSERT_TRUE(platform::ReadWholeFile("/usr/share/color/icc/sRGB.icc", other));
    EXPECT_TRUE(formats::ProfileIsSrgb({}));
    EXPECT_TRUE(formats::ProfileIsSrgb(formats::SrgbProfile()));
    EXPECT_TRUE(formats::ProfileIsSrgb(std::vector<std::uint8_t>(other.begin(), other.end())));
    std::string p3;
    ASSERT_TRUE(platform::ReadWholeFile(DataPath("colour/display-p3.icc"), p3));
    EXPECT_FALSE(formats::ProfileIsSrgb(std::vector<std::uint8_t>(p3.begin(), p3.end())));
    EXPECT_FALSE(formats::ProfileIsSrgb(std::vector<std::uint8_t>(100, 7)));
}

// Profiles that once broke the profile path under the fuzzers go through
// every use a read and a store make of them.
TEST_F(Colour, CrashingProfilesAreRefusedByEveryProfilePath) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const char* fuzzer : {"icc_profile", "colour_facts"}) {
        const fs::path dir = fs::path(MIRELL_SOURCE_DIR) / "tests" / "crashers" / fuzzer;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string bytes = fmttest::Bytes(entry.path().string());
            SCOPED_TRACE(entry.path().filename().string());
            image::Metadata md;
            md.icc.assign(bytes.begin(), bytes.end());
            testenv::MakeImage(rec_, 3, 2, [](int x, int) { return MakeRgb(90 * x, 20, 200); });
            (void)formats::ProfileDescription(md.icc);
            image::ImageRecord copy;
            (void)formats::SrgbCopyForStore(rec_, md, "BMP", "bad.jpg", copy);
            image::ClearImage(copy);
            formats::ColoursForStore(rec_, md, "bad.jpg", "GIF", true);
            image::ClearImage(rec_);
            // The screen's uses: the picture's (refused, so shown as
            // stored), the monitor's and the printer's for the soft proof
            // (a hostile table for one direction may leave the other usable).
            const std::vector<std::uint8_t> icc(bytes.begin(), bytes.end());
            EXPECT_EQ(formats::MakeColourTransform({&icc}).status,
                      formats::TransformStatus::BadSource);
            formats::TransformRequest proof;
            proof.proof = &icc;
            for (const formats::TransformRequest& q :
                 {formats::TransformRequest{nullptr, &icc}, proof})
                if (const auto t = formats::MakeColourTransform(q).transform) {
                    std::uint8_t px[3 * 4] = {0, 1, 2, 250, 251, 252, 128, 0, 255, 9, 9, 9};
                    t->Apply(px, 3, px, 3, 4);
                }
            ++files;
        }
    }
    EXPECT_GE(files, 9);
}

}  // namespace
