// The HEIF reader against heif-convert on heif-enc's files (HEVC with and
// without alpha, AV1).
#include "formats/heif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/formats/reference_pnm.h"
#include "tests/support/test_env.h"

namespace {

// Loads HEIC and AVIF files through formats::LoadImage, the entry that picks a reader, and
// compares the filled record with a reference picture or checks that the load is refused. Each
// test body fills the one record of its fixture, and TearDown releases it before the base class
// cleans up, so a test that stops early at an ASSERT still frees its blocks.
class HeifTest : public testenv::MirellTest {
  protected:
    void TearDown() override {
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }
    image::ImageRecord rec_;
};

struct HeifCase {
    const char* file;
    const char* ref;
};

class HeifFixture : public HeifTest, public ::testing::WithParamInterface<HeifCase> {};

TEST_P(HeifFixture, MatchesHeifConvert) {
    fmttest::Picture ref;
    ASSERT_TRUE(fmttest::LoadReference(DataPath(std::string("heif/") + GetParam().ref), ref));
    ASSERT_TRUE(formats::LoadImage(DataPath(std::string("heif/") + GetParam().file), rec_, true))
        << testing::PrintToString(messages.Texts());
    // A good load must also be silent: a warning fails the test even when the pixels match.
    EXPECT_TRUE(messages.messages.empty());
    fmttest::ExpectMatches(rec_, ref);
}

INSTANTIATE_TEST_SUITE_P(
    HeifEnc, HeifFixture,
    ::testing::Values(HeifCase{"photo-heifenc.heic", "photo-heifenc-heic.ref.pnm"},
                      HeifCase{"alpha-heifenc.heic", "alpha-heifenc-heic.ref.pnm"},
                      HeifCase{"photo-heifenc.avif", "photo-heifenc-avif.ref.pnm"}),
    [](const auto& info) {
        // Test names may not hold '-' or '.', so photo-heifenc.avif becomes photo_heifenc_avif.
        // Keeping the extension separates it from the .heic of the same photo.
        std::string n = info.param.file;
        for (char& c : n)
            if (c == '-' || c == '.') c = '_';
        return n;
    });

TEST_F(HeifTest, TheInstalledLibraryDecodesBothCodecs) {
    // The fixtures above were decodable on the build machine; a library
    // without one of them must say so through the unsupported message.
    EXPECT_TRUE(formats::HeifCanDecodeHevc());
    EXPECT_TRUE(formats::HeifCanDecodeAv1());
}

TEST_F(HeifTest, HugeDeclaredSizeIsRefusedBeforeDecoding) {
    const long live = platform::MemLiveBlocks();
    EXPECT_FALSE(formats::LoadImage(DataPath("heif/bomb-ispe-100000x100000.heic"), rec_, true));
    EXPECT_TRUE(rec_.Empty());
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    // Comparing the whole list also proves that the refusal is reported once.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"メモリが確保できません。"});
}

}  // namespace
