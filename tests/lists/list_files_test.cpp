/*
 * Follows a set of chosen image paths from a folder selection, through a counted record file in
 * the work folder, into the numbered profile keys that the image list reads. The file is a 4-byte
 * count followed by 771-byte records; the tests write it, read it back and damage it on purpose.
 * Taking it over deletes it, so a test that takes over records writes them first. Other tests
 * cover the format patterns, folder browsing and the limit on the stored count. Message boxes land
 * in the fixture's `messages`, where answers can be prepared before the call.
 */
#include "lists/list_files.h"

#include <gtest/gtest.h>

#include "image/bitmap_header.h"
#include "lists/list_folder.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

using namespace lists;

namespace {

class ListFiles : public testenv::MirellTest {
  protected:
    // The result of the read is dropped, so a caller notices a failure only through the size or
    // content it checks.
    std::string Bytes(const std::string& path) {
        std::string s;
        platform::ReadWholeFile(path, s);
        return s;
    }
    // Parent folders are made first, so a test can name a nested path directly. A failing
    // ASSERT_TRUE leaves only this helper; the calling test runs on.
    void Touch(const std::string& rel) {
        std::string path = TempPath(rel);
        platform::MakeDirectories(platform::SplitPath(path).dir);
        platform::File f = platform::File::Open(path, platform::File::Mode::Write);
        ASSERT_TRUE(f) << path;
    }
};

TEST_F(ListFiles, FolderSelectionOfThreeFilesIs2317Bytes) {
    std::string dir = TempPath("pics");
    ASSERT_TRUE(WriteFolderSelection(dir, {"c.jpg", "a.bmp", "b.gif"}));
    std::string s = Bytes(platform::WorkFile("FLIST.INF"));
    // 4 + 3 × 771 = 2317: the path length has no influence on the file size.
    ASSERT_EQ(s.size(), 4u + 3u * 771u);
    EXPECT_EQ(image::GetU32(reinterpret_cast<const std::uint8_t*>(s.data())), 3u);
    // Records in the given order, NUL-terminated, zero-padded.
    std::string first = dir + "/c.jpg";
    EXPECT_EQ(s.substr(4, first.size()), first);
    // Covers the terminator and the rest of the first record, up to offset 4 + 771 = 775, where
    // the second record starts.
    EXPECT_EQ(s.substr(4 + first.size(), 771 - first.size()),
              std::string(771 - first.size(), '\0'));
    std::vector<std::string> back;
    ASSERT_TRUE(ReadCountedList(platform::WorkFile("FLIST.INF"), back));
    EXPECT_EQ(back, (std::vector<std::string>{dir + "/c.jpg", dir + "/a.bmp", dir + "/b.gif"}));
    // The "?" default appears nowhere as a folder, so an unwritten key cannot pass.
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "ImageDir", "?"), dir);
}

TEST_F(ListFiles, FolderSelectionAtTheRootHasOneSeparator) {
    // Plain joining with a separator would give "//x.bmp" here.
    ASSERT_TRUE(WriteFolderSelection("/", {"x.bmp"}));
    std::vector<std::string> back;
    ASSERT_TRUE(ReadCountedList(platform::WorkFile("FLIST.INF"), back));
    EXPECT_EQ(back, std::vector<std::string>{"/x.bmp"});
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "ImageDir", "?"), "/");
}

TEST_F(ListFiles, TakeOverCopiesTheRecordsIntoTheKeys) {
    ASSERT_TRUE(WriteCountedList(platform::WorkFile("FLIST.INF"), {"/p/1.bmp", "/p/2.jpg"}));
    // Put there beforehand so that the absence check below shows a deletion.
    Touch("work/ListImage.BMP");
    platform::ProfileWriteInt("IMAGE", "OldFiles", 7);
    // A leftover third key from a longer list: the count must come from the two records, giving 2
    // and not 3.
    platform::ProfileWriteString("IMAGE", "DropFile2", "/stale.bmp");
    EXPECT_EQ(TakeOverFList(), 2);
    EXPECT_EQ(GetListEntry(0), "/p/1.bmp");
    EXPECT_EQ(GetListEntry(1), "/p/2.jpg");
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "ListFiles", -1), 2);
    // A zero here withdraws the offer that ReusePreviousList makes for a kept catalogue.
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "OldFiles", -1), 0);
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("FLIST.INF")));
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("ListImage.BMP")));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ListFiles, TakeOverOfNothingShowsTheMessage) {
    // The first pass writes no list, the second one with a count of zero. Both must return 0, show
    // one message and leave the stored count alone.
    for (bool withFile : {false, true}) {
        messages.Clear();
        if (withFile) {
            ASSERT_TRUE(WriteCountedList(platform::WorkFile("FLIST.INF"), {}));
        }
        // A preset of 5 tells "left untouched" apart from "set to 0".
        platform::ProfileWriteInt("IMAGE", "ListFiles", 5);
        EXPECT_EQ(TakeOverFList(), 0);
        EXPECT_EQ(platform::ProfileGetInt("IMAGE", "ListFiles", -1), 5);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, platform::kAppTitle);
        EXPECT_EQ(messages.messages[0].text, kNothingSelectedMessage);
    }
}

TEST_F(ListFiles, LyingCountsReadOnlyWhatTheFileHolds) {
    std::string path = TempPath("lie.INF");
    ASSERT_TRUE(WriteCountedList(path, {"/a", "/b"}));
    std::string s = Bytes(path);
    // The full file has 4 + 2 × 771 = 1546 bytes and 1536 remain, so the first record is whole and
    // the second has 761 of its 771 bytes. A count of 1000000 therefore yields one entry, as does
    // 1, while 0x80000000, negative as a signed 32-bit number, yields none.
    for (std::uint32_t count : {1000000u, 0x80000000u, 1u}) {
        image::PutU32(reinterpret_cast<std::uint8_t*>(s.data()), count);
        platform::File f = platform::File::Open(path, platform::File::Mode::Write);
        f.Write(s.data(), s.size() - 10);  // the last record is cut short too
        f.Close();
        std::vector<std::string> back;
        ASSERT_TRUE(ReadCountedList(path, back));
        EXPECT_EQ(back.size(), count == 0x80000000u ? 0u : 1u) << count;
    }
    std::vector<std::string> none;
    // A damaged list still reads as true with fewer entries; an absent file is false.
    EXPECT_FALSE(ReadCountedList(TempPath("absent.INF"), none));
}

TEST_F(ListFiles, ConversionListLeavesOutMissingEntries) {
    // A true flag marks the entry at the same index as missing. Index 2 is dropped and the rest
    // close up, so the count is 4 and no blank record remains.
    ASSERT_TRUE(
        WriteConversionList({"/0", "/1", "/2", "/3", "/4"}, {false, false, true, false, false}));
    std::string path = platform::WorkFile("CFLIST.INF");
    EXPECT_EQ(Bytes(path).size(), 4u + 4u * 771u);
    std::vector<std::string> back;
    ASSERT_TRUE(ReadCountedList(path, back));
    EXPECT_EQ(back, (std::vector<std::string>{"/0", "/1", "/3", "/4"}));
}

TEST_F(ListFiles, ReuseIsOfferedOnlyWhenACatalogueIsKept) {
    // With Yes as the fallback answer, a false result can only mean that no question was asked.
    messages.fallback = platform::MsgResult::Yes;
    EXPECT_FALSE(ReusePreviousList());
    EXPECT_TRUE(messages.messages.empty());

    platform::ProfileWriteInt("IMAGE", "OldFiles", 9);
    // A prepared answer is used up before the fallback applies: the first question gets No, the
    // second Yes.
    messages.answers = {platform::MsgResult::No};
    EXPECT_FALSE(ReusePreviousList());
    // Reading back the -1 default shows that refusing writes no count; accepting copies the 9 over
    // from `OldFiles`.
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "ListFiles", -1), -1);
    EXPECT_TRUE(ReusePreviousList());
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "ListFiles", -1), 9);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].text, kReuseQuestion);
    EXPECT_EQ(messages.messages[1].buttons, platform::MsgButtons::YesNo);
}

TEST_F(ListFiles, FormatBoxPatterns) {
    const auto& f = ListFormats();
    // Positions matter as much as contents, because ListFolderImages takes an index into this
    // table.
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[0].label, "全てのﾌｫｰﾏｯﾄ");
    EXPECT_EQ(f[0].patterns.size(), 22u);
    EXPECT_EQ(f[1].patterns[1], "*.dib");
    // The old entries keep their places; the newer formats follow "Mirell".
    EXPECT_EQ(f[6].label, "Mirell");
    EXPECT_TRUE(f[6].patterns.empty());
    EXPECT_EQ(f[7].label, "PNG");
    EXPECT_EQ(f[8].label, "WEBP");
    EXPECT_EQ(f[9].patterns, (std::vector<std::string>{"*.heic", "*.heif"}));
    EXPECT_EQ(f[10].patterns, (std::vector<std::string>{"*.avif"}));
    EXPECT_EQ(f[11].label, "RAW");
    EXPECT_EQ(f[11].patterns, (std::vector<std::string>{"*.dng", "*.cr2", "*.cr3", "*.nef", "*.arw",
                                                        "*.raf", "*.orf", "*.rw2", "*.pef"}));
    EXPECT_EQ(ImageCountLabel(12), "画像ﾘｽﾄ [12]");
}

TEST_F(ListFiles, FolderImagesFollowThePatternsInTurn) {
    for (const char* n :
         {"b.jpg", "a.TIFF", "c.dib", "d.bmp", "e.JPEG", "f.txt", "g.tif", "h.gif", "i.tga"})
        Touch(std::string("dlg/") + n);
    // A folder whose name matches "*.bmp" must not be listed as an image.
    platform::MakeDirectories(TempPath("dlg/sub.bmp"));
    std::string dir = TempPath("dlg");
    // Results are grouped by pattern, not sorted by name: g.tif precedes a.TIFF because "*.tif"
    // comes before "*.tiff". Matching ignores case, and f.txt fits no pattern.
    EXPECT_EQ(ListFolderImages(dir, 0),
              (std::vector<std::string>{"d.bmp", "c.dib", "b.jpg", "e.JPEG", "g.tif", "a.TIFF",
                                        "h.gif", "i.tga"}));
    EXPECT_EQ(ListFolderImages(dir, 1), (std::vector<std::string>{"d.bmp", "c.dib"}));
    EXPECT_EQ(ListFolderImages(dir, 3), (std::vector<std::string>{"g.tif", "a.TIFF"}));
    // Entry 6 has no patterns, so it matches nothing; entry 7 is empty only until a PNG file
    // exists.
    EXPECT_TRUE(ListFolderImages(dir, 6).empty());
    EXPECT_TRUE(ListFolderImages(dir, 7).empty());
    Touch("dlg/j.PNG");
    Touch("dlg/k.heic");
    EXPECT_EQ(ListFolderImages(dir, 7), (std::vector<std::string>{"j.PNG"}));
    EXPECT_EQ(ListFolderImages(dir, 9), (std::vector<std::string>{"k.heic"}));
    EXPECT_TRUE(ListFolderImages(dir, 11).empty());
}

TEST_F(ListFiles, FolderNavigation) {
    platform::MakeDirectories(TempPath("nav/B"));
    platform::MakeDirectories(TempPath("nav/a"));
    Touch("nav/file.bmp");
    std::string dir = TempPath("nav");
    // The parent entry leads, and names sort without regard to case: by byte value "B" would
    // precede "a". Plain files are left out.
    EXPECT_EQ(ListSubfolders(dir), (std::vector<std::string>{"[..]", "a", "B"}));
    for (const auto& n : ListSubfolders("/")) EXPECT_NE(n, "[..]");
    EXPECT_EQ(EnterSubfolder(dir, "a"), dir + "/a");
    EXPECT_EQ(EnterSubfolder(dir, "[..]"), TempDir());
    // Going up from a top-level folder must give "/" and not an empty path.
    EXPECT_EQ(EnterSubfolder("/top", "[..]"), "/");
}

TEST_F(ListFiles, InitialFolderIsImageDirOrTheCurrentOne) {
    // Fixes the current folder, which is the fallback when `ImageDir` is unset or names a folder
    // that no longer exists.
    ASSERT_TRUE(platform::SetCurrentDirectory(TempDir()));
    EXPECT_EQ(InitialListFolder(), TempDir());
    platform::ProfileWriteString("DIRECTORY", "ImageDir", TempPath("work"));
    EXPECT_EQ(InitialListFolder(), TempPath("work"));
    platform::ProfileWriteString("DIRECTORY", "ImageDir", TempPath("vanished"));
    EXPECT_EQ(InitialListFolder(), TempDir());
}

// `ListFiles` as a careless edit or another program leaves it: the count the
// list window uses never goes past the keys Mirell.INI holds.
struct CountCase {
    const char* name;
    // Kept as text so that a case can hold values that are no number at all.
    const char* listFiles;  // nullptr: key absent
    int keys;               // DropFile0 … DropFile(keys − 1) present
    int expect;
};

class ListedCount : public testenv::MirellTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ListedCount, ClampedToTheKeysHeld) {
    const CountCase& c = GetParam();
    // Skipping the write for nullptr tests the default, which differs from a stored value that is
    // unreadable.
    if (c.listFiles) platform::ProfileWriteString(kImageSection, "ListFiles", c.listFiles);
    for (int i = 0; i < c.keys; ++i) SetListEntry(i, "/p/" + std::to_string(i) + ".bmp");
    EXPECT_EQ(ListedFileCount(), c.expect);
}

// The result is held between 0 and the number of keys: 2000000000 with 4 keys gives 4, and the
// negative value gives 0. Unreadable text counts as 0, while an absent setting counts as 1, which
// drops to 0 when there are no keys.
INSTANTIATE_TEST_SUITE_P(Settings, ListedCount,
                         ::testing::Values(CountCase{"AsWritten", "3", 5, 3},
                                           CountCase{"MoreThanHeld", "2000000000", 4, 4},
                                           CountCase{"IntMin", "-2147483648", 4, 0},
                                           CountCase{"Garbage", "x7", 4, 0},
                                           CountCase{"AbsentDefaultsToOne", nullptr, 2, 1},
                                           CountCase{"AbsentWithoutKeys", nullptr, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
