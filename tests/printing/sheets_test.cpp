// Sheets of many pictures: the copy grid, the contact sheet's paging, grids
// and cells, vanished and unreadable files, and pictures decoded smaller
// than their files for the cells.
#include "printing/sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bmp.h"
#include "formats/covering_load.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// Red sits in the low byte of a Colour, so kRed is the same value as MakeRgb(255, 0, 0), which the
// test pictures are filled with.
constexpr Colour kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0;

class Sheets : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
    }
    // Runs after tests that never fill `pic` as well, so ClearImage has to accept a record that is
    // still as constructed.
    void TearDown() override {
        image::ClearImage(pic);
        MirellTest::TearDown();
    }
    // Writes a plain red w × h bitmap into the test's temporary folder and returns its path. The
    // record is cleared at once because callers need only the file. The write is checked with
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    std::string RedBmp(const std::string& name, int w, int h) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, w, h, [](int, int) { return MakeRgb(255, 0, 0); }, false);
        const std::string p = TempPath(name);
        EXPECT_EQ(formats::WriteBmp(p, r), formats::FileResult::Ok);
        image::ClearImage(r);
        return p;
    }
    // Qt keeps red in the higher bits of a QRgb and Colour keeps it in the low byte, so the pixel
    // is rebuilt channel by channel before it can be compared with kRed. Alpha is dropped.
    static Colour At(const QImage& img, int x, int y) {
        const QRgb p = img.pixel(x, y);
        return MakeRgb(qRed(p), qGreen(p), qBlue(p));
    }
    image::ImageRecord pic;
};

TEST(CopyGridTest, ThirtyTwoCopiesTakeNinetyPercentOfTheirCells) {
    // A portrait page split 4 × 8: cells a quarter wide and an eighth high.
    const Rect page{0, 0, 4000, 8000};
    // Each cell is 4000 / 4 by 8000 / 8, that is 1000 × 1000. The picture would fit at 1.0, and
    // nine tenths of that leaves 50 free on every side.
    const CopyGridLayout g = CopyGrid(page, 4, 8, 1000, 1000);
    ASSERT_EQ(g.pictures.size(), 32u);
    EXPECT_DOUBLE_EQ(g.scale, 0.9);  // 900 of the 1000 × 1000 cells
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 4; ++i) {
            // Copies are listed row by row: index 5 is column 1 of row 1, from (1050, 1050) to
            // (1950, 1950).
            const Rect& r = g.pictures[std::size_t(j * 4 + i)];
            EXPECT_EQ(r, (Rect{1000 * i + 50, 1000 * j + 50, 1000 * i + 950, 1000 * j + 950}));
        }
    // A wide picture in a tall cell is limited by the width and centred across.
    const CopyGridLayout w = CopyGrid(Rect{0, 0, 200, 400}, 2, 4, 100, 50);
    EXPECT_DOUBLE_EQ(w.scale, 0.9);
    // At 0.9 the picture is 90 × 45. The height left over in the 90-high box is 45, and its half
    // is truncated to 22, so the picture runs from 27 to 72.
    EXPECT_EQ(w.pictures[0], (Rect{5, 5 + int((90 - 45) / 2), 95, 5 + 22 + 45}));
    // A picture without width has no scale, so the list comes back empty.
    EXPECT_TRUE(CopyGrid(page, 4, 8, 0, 10).pictures.empty());
}

TEST(CopyGridTest, RadioTextsAndCopiesFollowTheOrientation) {
    struct Case {
        bool portrait;
        int radio, copies;
        const char* text;
        int columns, rows;
    } cases[] = {
        {true, 1, 8, "　８画像", 2, 4},
        {true, 2, 32, "３２画像", 4, 8},
        {false, 1, 4, "　４画像", 2, 2},
        {false, 2, 16, "１６画像", 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultiImageCopies(c.portrait, c.radio), c.copies);
        // Compared byte for byte: the digits are full-width, and a single digit is padded with a
        // full-width space.
        EXPECT_STREQ(MultiImageRadioText(c.portrait, c.radio), c.text);
        int cols, rows;
        // The shape comes from the number of copies alone. The orientation has already gone into
        // that number: 8 and 32 are the portrait counts, 4 and 16 the landscape ones.
        CopyGridShape(c.copies, cols, rows);
        EXPECT_EQ(cols, c.columns);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Sheets, MultiImagePageDrawsEveryCopy) {
    testenv::MakeImage(pic, 10, 10, [](int, int) { return MakeRgb(255, 0, 0); });
    RasterDevice d(400, 800);
    ASSERT_TRUE(MultiImagePrintPage(d, 400, 800, pic, 8));
    const QImage& page = d.Pages().at(0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(At(page, 200 * i + 100, 200 * j + 100), kRed) << i << "," << j;
            EXPECT_EQ(At(page, 200 * i + 5, 200 * j + 100), kWhite);  // the 10 % margin
        }
}

TEST(ListPagingTest, TenFilesAtFourAPageAndSwitchingCounts) {
    // The functions take and return the index of a page's first file, not a page number.
    EXPECT_EQ(NextListPage(0, 4, 10), 4);
    EXPECT_EQ(NextListPage(4, 4, 10), 8);
    EXPECT_EQ(NextListPage(8, 4, 10), 8);  // the last page: nothing happens
    EXPECT_EQ(PreviousListPage(8, 4), 4);
    EXPECT_EQ(PreviousListPage(0, 4), 0);
    // From index 4 after switching to 6 a page: back to 0, not −2.
    EXPECT_EQ(PreviousListPage(4, 6), 0);
    // 4 + 6 is 10, one past the last index of ten files, so no further page begins there and the
    // index stays.
    EXPECT_EQ(NextListPage(4, 6, 10), 4);
}

TEST(ListPagingTest, GridsByCountAndOrientation) {
    struct Case {
        int perPage;
        bool portrait;
        int columns, rows;
    } cases[] = {
        {4, true, 2, 2},  {4, false, 2, 2}, {6, true, 2, 3},
        {6, false, 3, 2}, {24, true, 4, 6}, {24, false, 6, 4},
    };
    for (const Case& c : cases) {
        int cols, rows;
        ListGridShape(c.perPage, c.portrait, cols, rows);
        EXPECT_EQ(cols, c.columns) << c.perPage << c.portrait;
        EXPECT_EQ(rows, c.rows) << c.perPage << c.portrait;
    }
}

TEST_F(Sheets, LastPageOfTenHasTwoOutlinedEmptyCells) {
    // The page starting at index 8 gets files 8 and 9 in its first two slots; the other two lie
    // past the end of the list. The callback indexes the vector unchecked, so the loader must stop
    // at the count of 10 and never ask for 10 or 11.
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) files.push_back(RedBmp("f" + std::to_string(i) + ".bmp", 8, 8));
    ListPage page;
    LoadListPage(
        page, 8, 4, 10, [&](int n) { return files[std::size_t(n)]; }, 100, 100);
    EXPECT_TRUE(page.entries[0].Has());
    EXPECT_TRUE(page.entries[1].Has());
    EXPECT_FALSE(page.entries[2].Has());
    EXPECT_FALSE(page.entries[3].Has());
    EXPECT_EQ(page.entries[0].name, "f8.bmp");
    EXPECT_EQ(page.entries[0].fileSize, platform::FileSize(files[8]));

    RasterDevice d(400, 600);
    ASSERT_TRUE(ImageListPrintPage(d, 400, 600, page, false));
    const QImage& img = d.Pages().at(0);
    // Cells 200 × 300: pictures in the top two, outlines around all four.
    EXPECT_EQ(At(img, 100, 150), kRed);
    EXPECT_EQ(At(img, 300, 150), kRed);
    EXPECT_EQ(At(img, 100, 450), kWhite);
    EXPECT_EQ(At(img, 300, 450), kWhite);
    // These points lie on the page's left edge, on the line between the columns and on the line
    // between the rows. With the white centres above, they show that an empty cell is outlined but
    // not filled.
    EXPECT_EQ(At(img, 0, 450), kBlack);
    EXPECT_EQ(At(img, 200, 450), kBlack);
    EXPECT_EQ(At(img, 100, 300), kBlack);
}

TEST_F(Sheets, VanishedAndUnreadableFilesGiveEmptyCells) {
    const std::string good = RedBmp("good.bmp", 8, 8);
    const std::string gone = RedBmp("gone.bmp", 8, 8);
    const std::string bad = TempPath("bad.bmp");
    // The file opens with a bitmap's two signature letters, but ten bytes are too few for its
    // headers, so it exists and still cannot be decoded.
    ASSERT_TRUE(platform::WriteWholeFile(bad, "BMnonsense", 10));
    const std::vector<std::string> files{good, gone, bad, TempPath("never.jpg")};
    ListPage page;
    LoadListPage(
        page, 0, 4, 4, [&](int n) { return files[std::size_t(n)]; }, 50, 50);
    EXPECT_TRUE(page.entries[1].Has());
    // Deleted between paging and printing: what was loaded still prints.
    platform::DeleteFile(gone);
    EXPECT_FALSE(page.entries[2].Has());
    EXPECT_FALSE(page.entries[3].Has());
    RasterDevice d(400, 400);
    ASSERT_TRUE(ImageListPrintPage(d, 400, 400, page, true));
    // Reloading the same page after the file vanished leaves that cell empty.
    LoadListPage(
        page, 0, 4, 4, [&](int n) { return files[std::size_t(n)]; }, 50, 50);
    // The page is reused, so slot 1 still held the picture from the first load; a reload has to
    // empty a slot whose file is gone, not leave the old picture in it.
    EXPECT_TRUE(page.entries[0].Has());
    EXPECT_FALSE(page.entries[1].Has());
}

TEST_F(Sheets, ReadersMessagesComeInListOrderWhateverTheThreads) {
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) {
        files.push_back(TempPath("bad" + std::to_string(i) + ".gif"));
        const std::string junk = "GIF89a" + std::string(std::size_t(i), 'x');
        ASSERT_TRUE(platform::WriteWholeFile(files.back(), junk.data(), junk.size()));
    }
    // Loads the twelve broken files with the given number of threads and returns the messages
    // raised. The page is new on each call because a ListPage remembers which files it has
    // reported, and a reused one would stay silent the second time.
    auto said = [&](int threads) {
        messages.messages.clear();
        ListPage page;
        LoadListPage(
            page, 0, 24, 12, [&](int n) { return files[std::size_t(n)]; }, 10, 10, threads);
        for (const ListSlot& s : page.entries) EXPECT_FALSE(s.Has());
        return messages.Texts();
    };
    // The single-threaded run sets the order the other runs are held to.
    const std::vector<std::string> one = said(1);
    EXPECT_GE(one.size(), 12u);
    EXPECT_EQ(said(8), one);
    EXPECT_EQ(said(0), one);
}

// A broken picture is one box that names it, the first time only: paging
// back and forth or refreshing the preview does not raise it again.
TEST_F(Sheets, ABrokenFileIsToldOnceByNameWhileThePageLives) {
    const std::string good = RedBmp("good.bmp", 8, 8);
    const std::string bad = TempPath("IMG_0042.gif");
    ASSERT_TRUE(platform::WriteWholeFile(bad, "GIF89a\x10", 7));
    // The broken file is listed twice, so one load already has to report it only once.
    const std::vector<std::string> files{good, bad, good, bad};
    ListPage page;
    auto load = [&] {
        LoadListPage(
            page, 0, 4, 4, [&](int n) { return files[std::size_t(n)]; }, 50, 50, 2);
    };
    load();
    ASSERT_EQ(messages.Texts().size(), 1u);
    // rfind from position 0 tests for a prefix: the message starts with the bare file name on its
    // own line, without the folder, and the next check wants some text after it.
    EXPECT_EQ(messages.Texts()[0].rfind("IMG_0042.gif\n", 0), 0u) << messages.Texts()[0];
    EXPECT_GT(messages.Texts()[0].size(), std::string("IMG_0042.gif\n").size());
    load();
    load();
    EXPECT_EQ(messages.Texts().size(), 1u);
    EXPECT_TRUE(page.entries[0].Has());
    EXPECT_FALSE(page.entries[1].Has());
    ListPage another;  // a new session tells again
    LoadListPage(
        another, 0, 4, 4, [&](int n) { return files[std::size_t(n)]; }, 50, 50);
    EXPECT_EQ(messages.Texts().size(), 2u);
}

TEST_F(Sheets, NamesAndSizesArePrintedOnlyWithTheFlag) {
    const std::string f = RedBmp("named.bmp", 30, 20);
    ListPage page;
    LoadListPage(
        page, 0, 4, 1, [&](int) { return f; }, 100, 100);
    // Counts dark pixels in a strip around the middle of the first 400 × 400 cell, near its top,
    // where the caption goes. The picture's red would count as dark too (its qGray is 87), so the
    // strip must stay above the picture; the zero expected without names confirms that it does.
    auto darkInTopBand = [&](bool names) {
        RasterDevice d(800, 800);
        EXPECT_TRUE(ImageListPrintPage(d, 800, 800, page, names));
        const QImage& img = d.Pages().at(0);
        int dark = 0;
        for (int y = 2; y < 14; ++y)
            for (int x = 150; x < 250; ++x) dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkInTopBand(true), 0);
    EXPECT_EQ(darkInTopBand(false), 0);
}

TEST_F(Sheets, ListSettingsKeys) {
    // Nothing is saved yet, so these are the defaults: four a page, with names.
    EXPECT_EQ(LoadListPerPage(), 4);
    EXPECT_TRUE(LoadListFileNameFlag());
    SaveListPrintSettings(24, false);
    EXPECT_EQ(LoadListPerPage(), 24);
    EXPECT_FALSE(LoadListFileNameFlag());
    // Written straight to the profile, past SaveListPrintSettings, to plant a count that has no
    // grid; loading falls back to 4.
    platform::ProfileWriteInt("IMAGELIST", "PrintImageCount", 5);
    EXPECT_EQ(LoadListPerPage(), 4);
}

TEST_F(Sheets, JpegCellsDecodeAtTheSmallestCoveringScale) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    const std::string jpg = TempPath("big.jpg");
    ASSERT_EQ(testenv::Run("convert -size 1600x1200 gradient:red-blue -quality 90 '" + jpg + "'"),
              0);
    // Both sides must be covered. For 300 × 100, an eighth gives 200 × 150, too narrow, so a
    // quarter is taken; for 900 × 100, a half is 800 wide and the full size is needed, though the
    // height would do. Minimums of 0 mean full size, not the smallest scale.
    struct Case {
        int minW, minH, wantW, wantH;
    } cases[] = {
        {100, 100, 200, 150},    // 1/8 covers
        {300, 100, 400, 300},    // 1/4
        {500, 500, 800, 600},    // 1/2
        {900, 100, 1600, 1200},  // none smaller covers
        {0, 0, 1600, 1200},
    };
    for (const Case& c : cases) {
        image::ImageRecord r;
        int fw = 0, fh = 0;
        // `fw` and `fh` receive the file's own size, whatever scale the picture was decoded at.
        ASSERT_TRUE(formats::LoadImageCovering(jpg, r, c.minW, c.minH, &fw, &fh));
        EXPECT_EQ(r.width, c.wantW) << c.minW;
        EXPECT_EQ(r.height, c.wantH) << c.minW;
        EXPECT_EQ(fw, 1600);
        EXPECT_EQ(fh, 1200);
        EXPECT_EQ(r.backup, nullptr);
        image::ClearImage(r);
    }
    // The contact sheet keeps the file's size for its caption.
    ListPage page;
    LoadListPage(
        page, 0, 24, 1, [&](int) { return jpg; }, 150, 150);
    // An eighth is 200 × 150, and a height exactly equal to the cell's 150 still counts as
    // covering it.
    EXPECT_EQ(page.entries[0].picture.width, 200);
    EXPECT_EQ(page.entries[0].width, 1600);
    EXPECT_EQ(page.entries[0].height, 1200);
}

}  // namespace
