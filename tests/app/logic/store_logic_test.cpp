// The store and open dialogs' filter lines and the store check, as the
// format table gives them: the expected texts are written out here, not
// taken from the table.
#include "app/logic/store_logic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image/document.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

TEST(StoreLogic, OpenDialogLines) {
    const std::vector<std::string> expected = {
        "全種画像ﾌｫｰﾏｯﾄ (*.bmp *.tif *.tiff *.jpg *.jpeg *.gif *.tga *.pvf *.png *.webp *.heic "
        "*.heif *.avif *.dng *.cr2 *.cr3 *.nef *.arw *.raf *.orf *.rw2 *.pef)",
        "ﾋﾞｯﾄﾏｯﾌﾟﾌｫｰﾏｯﾄ(*.bmp)",
        "TIFFﾌｫｰﾏｯﾄ(*.tif)",
        "TIFFﾌｫｰﾏｯﾄ(*.tiff)",
        "JPEGﾌｫｰﾏｯﾄ(*.jpg)",
        "JPEGﾌｫｰﾏｯﾄ(*.jpeg)",
        "GIFﾌｫｰﾏｯﾄ(*.gif)",
        "TARGAﾌｫｰﾏｯﾄ(*.tga)",
        "PNGﾌｫｰﾏｯﾄ(*.png)",
        "WebPﾌｫｰﾏｯﾄ(*.webp)",
        "HEIFﾌｫｰﾏｯﾄ(*.heic)",
        "HEIFﾌｫｰﾏｯﾄ(*.heif)",
        "AVIFﾌｫｰﾏｯﾄ(*.avif)",
        "RAWﾌｫｰﾏｯﾄ(*.dng)",
        "RAWﾌｫｰﾏｯﾄ(*.cr2)",
        "RAWﾌｫｰﾏｯﾄ(*.cr3)",
        "RAWﾌｫｰﾏｯﾄ(*.nef)",
        "RAWﾌｫｰﾏｯﾄ(*.arw)",
        "RAWﾌｫｰﾏｯﾄ(*.raf)",
        "RAWﾌｫｰﾏｯﾄ(*.orf)",
        "RAWﾌｫｰﾏｯﾄ(*.rw2)",
        "RAWﾌｫｰﾏｯﾄ(*.pef)"};
    EXPECT_EQ(app::OpenFilterTexts(), expected);
}

TEST(StoreLogic, StoreDialogLines) {
    const std::vector<std::string> expected = {
        "ﾋﾞｯﾄﾏｯﾌﾟﾌｫｰﾏｯﾄ(*.bmp)", "TIFFﾌｫｰﾏｯﾄ(*.tif)", "JPEGﾌｫｰﾏｯﾄ(*.jpg)", "GIFﾌｫｰﾏｯﾄ(*.gif)",
        "TARGAﾌｫｰﾏｯﾄ(*.tga)",    "PNGﾌｫｰﾏｯﾄ(*.png)",  "WebPﾌｫｰﾏｯﾄ(*.webp)"};
    EXPECT_EQ(app::StoreFilterTexts(), expected);
}

struct PatternCase {
    const char* pattern;  // "*" + extension, as ImageSaveExt holds it
    int filter;           // preselected line, 0 for the dialog's default
    bool accepted;        // passes the store check
};

class StorePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(StorePattern, PreselectsAndChecksCaseAndAll) {
    EXPECT_EQ(app::StoreFilterIndex(GetParam().pattern), GetParam().filter);
    EXPECT_EQ(app::StorePatternAccepted(GetParam().pattern), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, StorePattern,
    ::testing::Values(PatternCase{"*.bmp", 1, true}, PatternCase{"*.tif", 2, true},
                      PatternCase{"*.tiff", 2, true}, PatternCase{"*.jpg", 3, true},
                      PatternCase{"*.gif", 4, true}, PatternCase{"*.tga", 5, true},
                      PatternCase{"*.jpeg", 0, false}, PatternCase{"*.JPG", 0, false},
                      PatternCase{"*.Bmp", 0, false}, PatternCase{"*.bm", 0, false},
                      PatternCase{"*.pvf", 0, false}, PatternCase{"*.dib", 0, false},
                      PatternCase{"*", 0, false}, PatternCase{" ", 0, false},
                      PatternCase{"*.bmpold", 1, true}, PatternCase{"*.png", 6, true},
                      PatternCase{"*.webp", 7, true}, PatternCase{"*.PNG", 0, false},
                      // Only the whole ".webp" is a WebP name; HEIF and AVIF have no writer.
                      PatternCase{"*.web", 0, false}, PatternCase{"*.heic", 0, false},
                      PatternCase{"*.avif", 0, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A link the user picked in the store dialog leads to a photo: it is
// written through, the link kept. A link that leads nowhere is refused, and
// no file appears where it points.
class StoreThroughLinks : public testenv::MirellTest {};

TEST_F(StoreThroughLinks, ToAFileWrittenThroughToNothingRefused) {
    CMirellDoc doc;
    testenv::MakeImage(doc.image, 6, 4, [](int x, int y) { return ColorRef(x * 40 + y); });
    const std::string photo = TempPath("photo.bmp"), toPhoto = TempPath("to-photo.bmp");
    ASSERT_TRUE(platform::WriteWholeFile(photo, "old", 3));
    ASSERT_EQ(::symlink(photo.c_str(), toPhoto.c_str()), 0);
    EXPECT_EQ(app::StoreAfterDialog(doc, toPhoto, 80, false), app::StoreResult::Written);
    EXPECT_TRUE(platform::IsSymlink(toPhoto));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(photo, bytes));
    EXPECT_EQ(bytes.substr(0, 2), "BM");

    const std::string nowhere = TempPath("elsewhere/gone.bmp");
    ASSERT_TRUE(platform::MakeDirectories(TempPath("elsewhere")));
    for (const char* name : {"dangling.bmp", "loop.bmp"}) {
        SCOPED_TRACE(name);
        const std::string link = TempPath(name);
        ASSERT_EQ(::symlink(std::string(name) == "loop.bmp" ? link.c_str() : nowhere.c_str(),
                            link.c_str()),
                  0);
        messages.Clear();
        EXPECT_EQ(app::StoreAfterDialog(doc, link, 80, false), app::StoreResult::Refused);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{link + "\n" + app::kDanglingLinkText});
        EXPECT_FALSE(platform::FileExists(nowhere));
        EXPECT_TRUE(platform::IsSymlink(link));
    }
}

}  // namespace
