// Pictures brought to sRGB from the profile they carry, against
// ImageMagick's own conversions of the same files (-profile sRGB.icc); see
// tests/data/colour/make-fixtures.sh.
#include "formats/colour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "formats/dispatch.h"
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

struct ProfileCase {
    const char* file;
    const char* description;
};

class ToSrgb : public Colour, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ToSrgb, MatchesImageMagicksConversionWithinTwoLevels) {
    const std::string file = DataPath(std::string("colour/") + GetParam().file);
    image::Metadata md;
    formats::FileResult result;
    ASSERT_TRUE(formats::LoadImage(file, rec_, false, &result, &md));
    ASSERT_FALSE(md.icc.empty()) << "the reader kept no profile";
    EXPECT_EQ(formats::ProfileDescription(md.icc), GetParam().description);
    ASSERT_EQ(formats::ConvertToSrgb(rec_, md, file), formats::ColourResult::Converted);
    EXPECT_EQ(md.icc, formats::SrgbProfile());
    EXPECT_EQ(formats::ProfileDescription(md.icc), "sRGB built-in");

    fmttest::Picture ref;
    const std::string name = file.substr(0, file.rfind('.')) + ".srgb.ppm";
    ASSERT_TRUE(fmttest::LoadPnm(name, ref)) << name;
    ASSERT_EQ(ref.width, rec_.width);
    ASSERT_EQ(ref.height, rec_.height);
    platform::MemLockGuard<> px(rec_.pixels);
    int worst = 0;
    for (int y = 0; y < rec_.height; ++y) {
        const std::uint8_t* row = image::RowPtr(px.get(), rec_, y);
        for (int x = 0; x < rec_.width; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(row[3 * x + 2 - c]) -
                                                 int((ref.At(x, y) >> (8 * c)) & 0xFF)));
    }
    EXPECT_LE(worst, 2);
    EXPECT_TRUE(messages.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Profiles, ToSrgb,
                         ::testing::Values(ProfileCase{"adobergb-patches.jpg",
                                                       "Compatible with Adobe RGB (1998)"},
                                           ProfileCase{"prophoto-patches.jpg", "ProPhoto RGB"},
                                           ProfileCase{"grey-gamma.jpg", "Gray"}),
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

}  // namespace
