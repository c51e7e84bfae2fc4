// The image information window's lines, from a photo read through the
// dispatch (fixtures by exiftool, see tests/data/metadata/make-fixtures.sh).
#include "app/logic/image_info.h"

#include <gtest/gtest.h>

#include "formats/dispatch.h"
#include "formats/metadata/metadata_store.h"
#include "tests/support/test_env.h"

namespace {

class ImageInfo : public testenv::MirellTest {};

TEST_F(ImageInfo, LinesOfAPhotoAndOfAPictureThatCarriesNothing) {
    formats::InitMetadataLibrary();
    CMirellDoc doc;
    ASSERT_TRUE(formats::OpenDocument(doc, DataPath("metadata/photo_o6.jpg")));
    const auto rows = app::ImageInfoRows(doc);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"大きさ", "48 × 64"},
        {"撮影日時", "2024/05/06 07:08:09"},
        {"ｶﾒﾗ", "Canon EOS R6"},
        {"ﾚﾝｽﾞ", "RF24-105mm F4 L IS USM"},
        {"露出", "1/250 s, f/5.6, ISO 200, 50 mm"},
        {"GPS", "35.681236 N, 139.767125 E"},
        {"ｶﾗｰﾌﾟﾛﾌｧｲﾙ", "Compatible with Adobe RGB (1998)"},
        {"解像度", "300 × 300 dpi"},
        {"ﾚｰﾃｨﾝｸﾞ", "4"}};
    ASSERT_EQ(rows.size(), want.size() + 1);
    EXPECT_EQ(rows[0].first, "ﾌｧｲﾙ");
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rows[i + 1], want[i]);

    // A failed open keeps the old picture's record; another file brings its own.
    EXPECT_FALSE(formats::OpenDocument(doc, TempPath("absent.jpg")));
    EXPECT_EQ(app::ImageInfoRows(doc).size(), want.size() + 1);
    ASSERT_TRUE(formats::OpenDocument(doc, DataPath("metadata/quality_90.jpg")));
    EXPECT_EQ(app::ImageInfoRows(doc).size(), 2u);
}

}  // namespace
