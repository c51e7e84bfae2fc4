/*
 * Tests the layer that picks a picture format from a path's extension, and the folder list and
 * document opening that go with it. Inputs are files in a temporary folder, many of them copies of
 * one fixture bitmap under different names, so that the name is what varies. Refusals are judged
 * by the return value, the collected messages and what was left untouched. The folder tests relate
 * three members of the document: folderAll holds the whole sorted folder, folderList a window of
 * up to 500 of its entries, and folderIndex a position within that window, not within the folder.
 */
#include "formats/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/bmp.h"
#include "formats/io.h"
#include "platform/files.h"
#include "tests/formats/bmp_test_util.h"
#include "tests/support/test_env.h"

using namespace bmptest;

namespace {

class Dispatch : public testenv::MirellTest {
  protected:
    // A small valid BMP under the given name in the temporary folder.
    std::string PutBmp(const std::string& name) {
        std::string path = TempPath(name);
        // The name may carry a folder of its own, as "pics/a.bmp" does, and the copy needs that
        // folder to exist.
        platform::MakeDirectories(platform::SplitPath(path).dir);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a string.
        EXPECT_TRUE(platform::CopyFile(DataPath("bmp/rgb24_w7_fill_im.bmp"), path, false));
        return path;
    }
};

struct ExtCase {
    const char* name;
    const char* format;  // "" when neither table has it
};

class DispatchTable : public Dispatch, public ::testing::WithParamInterface<ExtCase> {};

// The folder is itself called dir.jpg: were the extension searched for across the last slash,
// "noext" would come out as JPEG instead of "".
TEST_P(DispatchTable, ChoosesByLeadingCharactersWithoutCase) {
    EXPECT_EQ(formats::FormatOfPath(std::string("/some/dir.jpg/") + GetParam().name),
              GetParam().format);
}

// The last dot decides, so a.tar.bmp is BMP and a.bmp.txt is nothing. Extra letters after a known
// extension are accepted (a.bmpold), missing ones are not (a.bm, a.web). Tests are named by index
// because gtest allows no dots in a test name.
INSTANTIATE_TEST_SUITE_P(
    Names, DispatchTable,
    ::testing::Values(ExtCase{"a.bmp", "BMP"}, ExtCase{"a.BMP", "BMP"}, ExtCase{"a.bmpold", "BMP"},
                      ExtCase{"photo.JPG", "JPEG"}, ExtCase{"a.jpeg", "JPEG"},
                      ExtCase{"a.Gif", "GIF"}, ExtCase{"a.tif", "TIFF"}, ExtCase{"a.TIFF", "TIFF"},
                      ExtCase{"a.tiffx", "TIFF"}, ExtCase{"a.tga", "TGA"}, ExtCase{"a.bm", ""},
                      ExtCase{"a.pvf", ""}, ExtCase{"a.dib", ""}, ExtCase{"a.png", "PNG"},
                      ExtCase{"a.WEBP", "WEBP"}, ExtCase{"a.web", ""}, ExtCase{"a.heic", "HEIF"},
                      ExtCase{"a.heif", "HEIF"}, ExtCase{"a.AVIF", "AVIF"}, ExtCase{"a.pcx", ""},
                      ExtCase{"noext", ""}, ExtCase{"a.tar.bmp", "BMP"}, ExtCase{"a.bmp.txt", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Dispatch, LoadReadsBmpWhateverTheCaseAndTrailingLetters) {
    for (const char* name : {"x.bmp", "x.BMP", "x.Bmpold"}) {
        image::ImageRecord rec;
        ASSERT_TRUE(formats::LoadImage(PutBmp(name), rec, false)) << name;
        EXPECT_EQ(rec.width, 7);
        image::ClearImage(rec);
    }
    EXPECT_TRUE(messages.messages.empty());
}

// The files hold a valid bitmap, so a refusal can come only from the name and not from the
// content.
TEST_F(Dispatch, LoadRefusesUnknownExtensions) {
    for (const char* name : {"x.pvf", "x.dib", "x.bm", "noext"}) {
        messages.Clear();
        std::string path = PutBmp(name);
        image::ImageRecord rec;
        EXPECT_FALSE(formats::LoadImage(path, rec, true));
        EXPECT_TRUE(rec.Empty());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].caption, formats::kIOErrorCaption);
        EXPECT_EQ(messages.messages[0].text, path + "--この形式のファイルはサポートしていません。");
    }
}

TEST_F(Dispatch, FailedLoadLeavesTheRecordEmpty) {
    std::string path = TempPath("bad.bmp");
    // The BMP signature and three more bytes, far short of the format's 14-byte file header: the
    // name and the signature are right, and the read has to fail later.
    ASSERT_TRUE(WriteBytes(path, Bytes{'B', 'M', 1, 2, 3}));
    image::ImageRecord rec;
    EXPECT_FALSE(formats::LoadImage(path, rec, true));
    EXPECT_TRUE(rec.Empty());
}

// The dot in the folder name pics.d must not count as the file's extension; otherwise "pics.d/x"
// would be refused as an unknown type instead of becoming "pics.d/x.bmp".
TEST_F(Dispatch, SaveWithoutExtensionAppendsBmp) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 3, 2, [](int x, int y) { return MakeRgb(x * 50, y * 90, 7); });
    platform::MakeDirectories(TempPath("pics.d"));
    std::string written;
    ASSERT_TRUE(formats::SaveImage(TempPath("pics.d/x"), rec, false, 95, &written));
    EXPECT_EQ(written, TempPath("pics.d/x.bmp"));
    image::ImageRecord back;
    // Read with the BMP reader directly, so the check on what was written does not lean on the
    // dispatch as well.
    ASSERT_EQ(formats::ReadBmp(written, back, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(back), testenv::Pixels(rec));
    EXPECT_FALSE(platform::FileExists(TempPath("pics.d/x")));
    image::ClearImage(rec);
    image::ClearImage(back);
}

// "x." has a dot with nothing after it. That is refused like an unknown extension, unlike a name
// with no dot, which gets .bmp appended.
TEST_F(Dispatch, SaveRefusesUnknownExtensionsAndWritesNothing) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 2, 2, [](int, int) { return ColorRef(0x123456); });
    // HEIF and AVIF are read, never written.
    for (const char* name : {"x.pcx", "x.dib", "x.", "x.heic", "x.avif"}) {
        messages.Clear();
        std::string path = TempPath(name);
        EXPECT_FALSE(formats::SaveImage(path, rec, false, 95));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{path + "--ファイル名が不適当です。"});
        EXPECT_FALSE(platform::FileExists(path));
    }
    // Upper case is written as BMP too.
    ASSERT_TRUE(formats::SaveImage(TempPath("y.BMP"), rec, false, 95));
    EXPECT_EQ(ReadBytes(TempPath("y.BMP"))[0], 'B');
    image::ClearImage(rec);
}

// --- folder list -----------------------------------------------------------

TEST_F(Dispatch, FolderListIsSortedWithoutCaseAndIndexesTheOpenedFile) {
    platform::MakeDirectories(TempPath("f"));
    // One byte is no valid picture in these formats, so a file gets on the list by its name alone.
    // Of the nine, note.txt and g.pvf drop out, which leaves seven.
    for (const char* n :
         {"b.JPG", "A.bmp", "c.tif", "note.txt", "d.TIFF", "e.Tga", "f.gif", "g.pvf", "h.jpeg"})
        ASSERT_TRUE(WriteBytes(TempPath(std::string("f/") + n), Bytes{1})) << n;
    platform::MakeDirectories(TempPath("f/sub.jpg"));  // folders are skipped
    CMirellDoc doc;
    std::string dir = TempPath("f");
    formats::BuildFolderList(doc, dir + "/c.tif");
    EXPECT_EQ(doc.folderList, (std::vector<std::string>{
                                  dir + "/A.bmp", dir + "/b.JPG", dir + "/c.tif", dir + "/d.TIFF",
                                  dir + "/e.Tga", dir + "/f.gif", dir + "/h.jpeg"}));
    EXPECT_EQ(doc.folderIndex, 2);
    // Building the list also changes the process's current directory to the listed folder;
    // relative paths used afterwards resolve from there.
    EXPECT_EQ(platform::CurrentDirectory(), dir);

    // Case does not matter for the index either.
    formats::BuildFolderList(doc, dir + "/D.tiff");
    EXPECT_EQ(doc.folderIndex, 3);
    // A file that is not listed leaves the index at 0.
    formats::BuildFolderList(doc, dir + "/note.txt");
    EXPECT_EQ(doc.folderIndex, 0);
    EXPECT_EQ(doc.folderList.size(), 7u);
}

TEST_F(Dispatch, FolderListStopsAt500) {
    std::string dir = TempPath("many");
    platform::MakeDirectories(dir);
    for (int i = 0; i < 600; ++i) {
        std::string name = "img" + std::to_string(i) +
                           (i % 3 == 0   ? ".BMP"
                            : i % 3 == 1 ? ".jpg"
                                         : ".tiff");
        // Opening for writing is enough to create the file; it stays empty.
        platform::File f = platform::File::Open(dir + "/" + name, platform::File::Mode::Write);
        ASSERT_TRUE(f);
    }
    for (int i = 0; i < 50; ++i) WriteBytes(dir + "/other" + std::to_string(i) + ".txt", Bytes{});
    CMirellDoc doc;
    formats::BuildFolderList(doc, dir + "/img1.jpg");
    ASSERT_EQ(doc.folderList.size(), 500u);
    EXPECT_TRUE(std::is_sorted(doc.folderList.begin(), doc.folderList.end(),
                               [](const std::string& a, const std::string& b) {
                                   return platform::CompareNoCase(a, b) < 0;
                               }));
    for (const auto& p : doc.folderList) EXPECT_EQ(p.find("other"), std::string::npos);
    // The index of an entry that is on the list is its position.
    std::string pick = doc.folderList[123];
    // The path was copied out of the list because this call rebuilds the list it came from.
    // Position 123 is near enough to the front for the window to start at 0, so index and position
    // agree.
    formats::BuildFolderList(doc, pick);
    EXPECT_EQ(doc.folderIndex, 123);
}

TEST_F(Dispatch, FolderListIsTheWindowAroundTheOpenedFileOfTheWholeFolder) {
    std::string dir = TempPath("card");
    platform::MakeDirectories(dir);
    const int count = 1203;
    for (int i = 0; i < count; ++i) {
        char name[32];
        // 7919 and 1203 share no factor, so each number from 0 to 1202 comes up exactly once: 0,
        // 701, 199 and so on.
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", (i * 7919) % count);  // made out of order
        ASSERT_TRUE(WriteBytes(dir + "/" + name, Bytes{}));
    }
    // Names equal but for case have one place each: their bytes decide.
    ASSERT_TRUE(WriteBytes(dir + "/img_0100.jpg", Bytes{}));
    auto at = [&](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        return dir + "/" + name;
    };
    CMirellDoc doc;
    // The start is the opened file's position less 250, kept between 0 and 1204 - 500 = 704.
    // Number 600 stands at position 601 and gives 351; number 1000 would give 751 and is held at
    // 704.
    const struct {
        int opened, start;
    } cases[] = {{0, 0},     {249, 0},    {250, 1},   {251, 2},
                 {600, 351}, {1202, 704}, {1000, 704}};  // one more name from 101 on
    for (const auto& c : cases) {
        formats::BuildFolderList(doc, at(c.opened));
        // The lower-case img_0100.jpg is the one extra entry. This needs a file system that tells
        // case apart; elsewhere the two names would be a single file.
        ASSERT_EQ(doc.folderAll.size(), std::size_t(count + 1));
        ASSERT_EQ(doc.folderList.size(), 500u) << c.opened;
        EXPECT_EQ(doc.folderStart, c.start) << c.opened;
        // The index counts from the window's start: for number 600 it is 601 - 351 = 250, for the
        // last file 1203 - 704 = 499, the final slot.
        EXPECT_EQ(doc.folderList[std::size_t(doc.folderIndex)], at(c.opened));
        EXPECT_TRUE(std::equal(doc.folderList.begin(), doc.folderList.end(),
                               doc.folderAll.begin() + doc.folderStart));
    }
    // Upper-case letters have the smaller byte values, so IMG_0100.JPG goes before img_0100.jpg.
    EXPECT_EQ(doc.folderAll[100], at(100));
    EXPECT_EQ(doc.folderAll[101], dir + "/img_0100.jpg");
    EXPECT_EQ(doc.folderAll[102], at(101));
    formats::BuildFolderList(doc, dir + "/img_0100.jpg");
    EXPECT_EQ(doc.folderStart + doc.folderIndex, 101);
    // A file that is not listed: the folder's first 500, index 0.
    formats::BuildFolderList(doc, dir + "/none.txt");
    EXPECT_EQ(doc.folderStart, 0);
    EXPECT_EQ(doc.folderIndex, 0);
    EXPECT_EQ(doc.folderList.front(), at(0));
}

TEST_F(Dispatch, OpenDocumentLoadsWithBackupAndBuildsTheFolderList) {
    std::string a = PutBmp("pics/a.bmp");
    PutBmp("pics/b.bmp");
    CMirellDoc doc;
    // Set beforehand so that the check below proves that opening a file resets it.
    doc.fromClipboard = true;
    ASSERT_TRUE(formats::OpenDocument(doc, a));
    EXPECT_EQ(doc.image.width, 7);
    EXPECT_NE(doc.image.backup, nullptr);
    EXPECT_EQ(doc.image.display, nullptr);
    EXPECT_EQ(doc.lastLoadedPath, a);
    EXPECT_FALSE(doc.fromClipboard);
    EXPECT_EQ(doc.folderList.size(), 2u);
    EXPECT_EQ(doc.folderIndex, 0);

    // Opening the next one releases the first picture's blocks.
    long live = platform::MemLiveBlocks();
    ASSERT_TRUE(formats::OpenDocument(doc, TempPath("pics/b.bmp")));
    // Both files are copies of the same bitmap, so the block count stays the same only if the
    // first picture was released.
    EXPECT_EQ(platform::MemLiveBlocks(), live);
    EXPECT_EQ(doc.folderIndex, 1);

    // A relative path is taken against the current folder and kept absolute.
    ASSERT_TRUE(platform::SetCurrentDirectory(TempDir()));
    ASSERT_TRUE(formats::OpenDocument(doc, "pics/a.bmp"));
    EXPECT_EQ(doc.lastLoadedPath, a);

    // A failed open shows the reader's message and keeps the picture, its
    // edits, its path and its folder list; nothing leaks.
    std::string bad = TempPath("pics/c.bmp");
    ASSERT_TRUE(WriteBytes(bad, Bytes{'X', 'Y'}));
    doc.WritePixel(0, 0, 1, 2, 3);  // an unsaved edit
    // Counted after the edit, so that blocks the edit itself may take are not mistaken for a leak.
    live = platform::MemLiveBlocks();
    // Three ways to fail: wrong content, no file, and an extension the dispatch does not know.
    for (const std::string& failing : {bad, TempPath("pics/missing.bmp"), TempPath("pics/a.pvf")}) {
        SCOPED_TRACE(failing);
        messages.Clear();
        EXPECT_FALSE(formats::OpenDocument(doc, failing));
        EXPECT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(doc.image.width, 7);
        EXPECT_EQ(doc.ReadPixel(0, 0), MakeRgb(1, 2, 3));
        EXPECT_NE(doc.image.backup, nullptr);
        EXPECT_EQ(doc.lastLoadedPath, a);
        EXPECT_EQ(doc.pathName, a);
        // c.bmp now lies in the folder too, so a list rebuilt by the failed open would have three
        // entries.
        EXPECT_EQ(doc.folderList.size(), 2u);
        EXPECT_EQ(doc.folderIndex, 0);
        EXPECT_EQ(platform::MemLiveBlocks(), live);
    }
    messages.Clear();
    EXPECT_FALSE(formats::OpenDocument(doc, bad));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"このﾌｧｲﾙはﾋﾞｯﾄﾏｯﾌﾟではありません。"});
}

}  // namespace
