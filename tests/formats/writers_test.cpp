// What the writers share: a write that fails part-way leaves the file that
// was there untouched and no temporary behind (GIF, Targa, JPEG, PNG, WebP),
// and a picture past a format's size fields is refused before writing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "formats/row_source.h"
#include "formats/tiff/tiff.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_env.h"

namespace {

using testenv::FileSizeLimit;

// The parameter is a file extension with its dot. The tests append it to a name, and the path is
// all that tells SaveImage which format to write.
class WriterTest : public testenv::MirellTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override {
        // TearDown also runs after an ASSERT has left the test body early, so the images are
        // released here. SaveTarget never fills big_, so ClearImage has to accept a record that
        // was never filled.
        image::ClearImage(small_);
        image::ClearImage(big_);
        MirellTest::TearDown();
    }
    image::ImageRecord small_, big_;
};

TEST_P(WriterTest, FailedWriteKeepsTheOldFile) {
    const std::string path = TempPath(std::string("picture") + GetParam());
    testenv::MakeImage(small_, 8, 8, fmttest::PhotoPixel);
    // At three bytes a pixel this is 360,000 bytes against 192 for the 8 x 8 picture, and the
    // colours change from pixel to pixel, which leaves a compressor little to merge.
    testenv::MakeImage(big_, 400, 300,
                       [](int x, int y) { return MakeRgb(x * 31, y * 17, (x ^ y) * 7); });
    ASSERT_TRUE(formats::SaveImage(path, small_, false, 90));
    const std::string good = fmttest::Bytes(path);
    {
        // The old size plus 100 bytes lets the write begin and then fail part-way. The block ends
        // the limit before the second save, which needs the room.
        FileSizeLimit limit(good.size() + 100);
        EXPECT_FALSE(formats::SaveImage(path, big_, true, 95));
    }
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"転送先のドライブはいっぱいです。\n保存は失敗しました。"});
    EXPECT_EQ(messages.messages.back().caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
    EXPECT_TRUE(fmttest::Bytes(path) == good);
    EXPECT_EQ(platform::ListDirectory(TempDir()).size(), 3u);  // config, work, the picture

    // The next write to the same place succeeds again.
    messages.Clear();
    EXPECT_TRUE(formats::SaveImage(path, big_, true, 95));
    EXPECT_TRUE(messages.messages.empty());
    image::ImageRecord back;
    ASSERT_TRUE(formats::LoadImage(path, back, false));
    // The old picture was 8 wide, so 400 shows that the new one took its place.
    EXPECT_EQ(back.width, 400);
    image::ClearImage(back);
}

// What the user set on the file a save replaces stays set.
class SaveTarget : public WriterTest {
  protected:
    void SetUp() override {
        WriterTest::SetUp();
        testenv::MakeImage(small_, 8, 8, fmttest::PhotoPixel);
    }
    std::string Name(const std::string& stem) const { return TempPath(stem + GetParam()); }
    // A file that is not a picture, so a replacement is plain to see.
    static void Plant(const std::string& path, const std::string& bytes) {
        // A fatal failure here returns from Plant alone; the calling test is marked failed but
        // runs on.
        ASSERT_TRUE(platform::WriteWholeFile(path, bytes.data(), bytes.size()));
    }
    static mode_t Mode(const std::string& path) {
        // Zeroed first, so a failed lstat yields mode 0, which matches none of the expected modes.
        // lstat describes a link itself, which the S_ISLNK check relies on.
        struct stat st {};
        ::lstat(path.c_str(), &st);
        return st.st_mode;
    }
    void ExpectRefused(const std::string& path) {
        EXPECT_FALSE(formats::SaveImage(path, small_, false, 90));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ファイルが開けません。"});
    }
};

TEST_P(SaveTarget, ReplacedFileKeepsItsPermissionBits) {
    const std::string path = Name("group-only-0640");
    Plant(path, "old");
    // Set by chmod because the umask does not filter it, so the file has exactly 0640 before the
    // save.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(formats::SaveImage(path, small_, false, 90));
    EXPECT_EQ(Mode(path) & 07777, 0640u);
    EXPECT_NE(fmttest::Bytes(path), "old");
}

TEST_P(SaveTarget, SymlinkIsWrittenThroughAndStays) {
    const std::string real = Name("link-target");
    const std::string link = Name("symlink-to-picture");
    Plant(real, "old");
    // The link holds a bare file name, which resolves against the link's own folder and not the
    // working directory.
    ASSERT_EQ(::symlink(platform::SplitPath(real).name().c_str(), link.c_str()), 0);
    ASSERT_TRUE(formats::SaveImage(link, small_, false, 90));
    EXPECT_TRUE(S_ISLNK(Mode(link)));
    EXPECT_NE(fmttest::Bytes(real), "old");
    image::ImageRecord back;
    ASSERT_TRUE(formats::LoadImage(link, back, false));
    EXPECT_EQ(back.width, 8);
    image::ClearImage(back);
    EXPECT_EQ(platform::ListDirectory(TempDir()).size(), 4u);  // config, work, file, link
}

TEST_P(SaveTarget, ReadOnlyFileInWritableFolderIsRefused) {
    const std::string path = Name("read-only-0444");
    Plant(path, "old");
    // Replacing a file by rename needs write permission on the folder, not on the file, so the
    // save must look at the file's own mode to refuse.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ExpectRefused(path);
    EXPECT_EQ(fmttest::Bytes(path), "old");
    EXPECT_EQ(Mode(path) & 07777, 0444u);
}

TEST_P(SaveTarget, FolderIsRefusedAsUnopenable) {
    const std::string path = Name("folder-named-like-a-picture");
    ASSERT_TRUE(platform::MakeDirectories(path));
    ExpectRefused(path);
    EXPECT_TRUE(platform::IsDirectory(path));
    EXPECT_EQ(platform::ListDirectory(TempDir()).size(), 3u);  // config, work, the folder
}

TEST_P(SaveTarget, NameOf255BytesSaves) {
    const std::string ext = GetParam();
    // The extension counts towards the 255 bytes: ".webp" leaves 250 times 'n'. A temporary named
    // by adding to this name would exceed the usual limit for one path component.
    const std::string path = TempPath(std::string(255 - ext.size(), 'n') + ext);
    ASSERT_TRUE(formats::SaveImage(path, small_, false, 90));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(platform::FileExists(path));
}

// The +1 skips the dot, which GoogleTest does not allow in a test name.
INSTANTIATE_TEST_SUITE_P(Formats, SaveTarget,
                         ::testing::Values(".bmp", ".gif", ".tga", ".jpg", ".tif", ".png", ".webp"),
                         [](const auto& info) { return std::string(info.param + 1); });

INSTANTIATE_TEST_SUITE_P(Formats, WriterTest,
                         ::testing::Values(".gif", ".tga", ".jpg", ".png", ".webp"),
                         [](const auto& info) { return std::string(info.param + 1); });

}  // namespace

namespace {

// The 32-bit size and offset fields of BMP and TIFF cannot describe a file
// past 4 GB: such a store is refused before a byte is written, instead of
// leaving a file whose header lies about its size.
class PastFourGigabytes : public testenv::MirellTest {};

class NoRowsEver final : public formats::RowSource {
  public:
    NoRowsEver(int w, int h) : RowSource(w, h) {}
    bool Rows(int, int, const std::uint8_t**) override {
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST_F(PastFourGigabytes, BmpAndTiffRefuseBeforeWriting) {
    const std::string bmp = TempPath("huge.bmp");
    NoRowsEver rows(40000, 40000);
    EXPECT_EQ(formats::WriteBmpRows(bmp, rows), formats::FileResult::CannotOpen);
    EXPECT_EQ(rows.asked, 0);
    EXPECT_FALSE(platform::FileExists(bmp));

    // A record that claims the size; the writer must not read its pixels.
    image::ImageRecord rec;
    ASSERT_EQ(image::AllocateImage(rec, 4, 4, false), image::AllocResult::Ok);
    rec.width = rec.height = 40000;
    const std::string tif = TempPath("huge.tif");
    EXPECT_EQ(formats::WriteTiff(tif, rec, "Mirell"), formats::FileResult::CannotOpen);
    rec.width = rec.height = 4;
    image::ClearImage(rec);
    EXPECT_FALSE(platform::FileExists(tif));

    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  bmp + "--画像が大きすぎてこの形式では保存できません。\n(BMP: 4 GB)",
                  tif + "--画像が大きすぎてこの形式では保存できません。\n(TIFF: 4 GB)"}));
    // The largest BMP that fits is still written (here only its refusal
    // of the missing rows is seen).
    NoRowsEver fits(37000, 38000);
    EXPECT_NE(formats::WriteBmpRows(TempPath("fits.bmp"), fits), formats::FileResult::Ok);
    EXPECT_EQ(fits.asked, 1);
}

}  // namespace
