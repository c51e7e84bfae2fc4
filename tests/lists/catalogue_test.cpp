/*
 * Tests the catalogue, the picture that shows an image list as a grid of thumbnails, together with
 * the file operations offered on its entries. The layout tests need no files: they check cell
 * arithmetic, hit testing and drawing on small buffers of packed RGB bytes. The fixture tests work
 * on real files in the test's temporary folder, and where a function asks the user something, the
 * reply is put into `messages.answers` before the call. Moving a file feeds into the conversion
 * list: a moved entry is flagged as missing and then left out of CFLIST.INF.
 */
#include "lists/catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

using namespace lists;

namespace {

class Catalogue : public testenv::MirellTest {
  protected:
    // The result of the read is ignored, so a file that can't be read shows up only when the
    // caller compares the bytes.
    std::string Bytes(const std::string& path) {
        std::string s;
        platform::ReadWholeFile(path, s);
        return s;
    }
    // Creates the parent folder first, so names such as "src/p0.bmp" work without preparation. The
    // default body is one byte, enough to move or delete but not to decode as a picture.
    std::string Make(const std::string& name, const std::string& body = "x") {
        const std::string p = TempPath(name);
        platform::MakeDirectories(platform::SplitPath(p).dir);
        platform::File f = platform::File::Open(p, platform::File::Mode::Write);
        f.Write(body.data(), body.size());
        return p;
    }
};

// The grid has four columns. An area of 399 gives cells of 100, so the grid is 400 wide, one pixel
// more than the area. Nine entries need three rows, hence 300. Entry 8 is in row 8 / 4 = 2, column
// 0, and entry 5 in row 1, column 1.
TEST(CatalogueLayout, CellsOfNineEntriesIn399PixelArea) {
    const CatalogueLayout l = MakeLayout(399, 9);
    EXPECT_EQ(l.d, 100);
    EXPECT_EQ(l.Width(), 400);
    EXPECT_EQ(l.Height(), 300);
    EXPECT_EQ(l.Cell(8), (Rect{0, 200, 100, 100}));
    EXPECT_EQ(l.Cell(5), (Rect{100, 100, 100, 100}));
}

// The picture is fitted to the whole cell first and a margin of 10 then comes off every side.
// 300x150 in a cell of 100 becomes 100x50 with its top at 25, and after the margins 80x30 at (10,
// 35). When nothing remains, or a side is zero, the result is the empty rectangle.
TEST(CatalogueLayout, ThumbnailKeepsProportions) {
    struct Case {
        int W, H, d;
        Rect want;
    } cases[] = {
        {300, 150, 100, {10, 35, 80, 30}},
        {150, 300, 100, {35, 10, 30, 80}},
        {100, 100, 100, {10, 10, 80, 80}},
        {1, 1000, 100, {}},  // thinner than the margins: nothing to draw
        {0, 10, 100, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailRect(c.W, c.H, c.d), c.want) << c.W << "x" << c.H;
}

TEST(CatalogueLayout, ClicksAndSelection) {
    const CatalogueLayout l = MakeLayout(399, 9);
    // The second argument is the first visible row. (150, 120) is column 1, row 1, so entry 1 * 4
    // + 1 = 5; the next call has one row scrolled away, and visible row 1 becomes row 2, entry 8.
    EXPECT_EQ(EntryAtPoint(l, 0, 150, 120), 5);
    EXPECT_EQ(EntryAtPoint(l, 1, 5, 105), 8);
    EXPECT_EQ(EntryAtPoint(l, 0, 150, 250), -1);                  // past the ninth entry
    // With 40 entries there is an entry 16 in that row, yet the click is refused because only four
    // rows are on show.
    EXPECT_EQ(EntryAtPoint(MakeLayout(399, 40), 0, 5, 405), -1);  // fifth visible row
    // Entry 9 is in row 9 / 4 = 2, reached as scroll row 1 plus display row 1. Entry 2 is in the
    // top row and needs no scrolling.
    const Selection s = SelectionFor(9);
    EXPECT_EQ(s.scrollRow, 1);
    EXPECT_EQ(s.displayRow, 1);
    EXPECT_EQ(SelectionFor(2).scrollRow, 0);
    EXPECT_EQ(SelectionFor(2).displayRow, 0);
    EXPECT_EQ(ListText(7, "/a/b/Photo.JPG"), "007 Photo.JPG");
}

TEST(CatalogueLayout, ScaledPictureAveragesItsSource) {
    image::ImageRecord src;
    testenv::MakeImage(src, 4, 2, [](int x, int) { return x < 2 ? 0x0000FFu : 0xFF0000u; });
    std::vector<std::uint8_t> px(2 * 1 * 3);
    // The stride is 2 * 3 = 6 bytes: these views have no padding between rows.
    RgbView v{px.data(), 6, 2, 1};
    DrawScaled(v, {0, 0, 2, 1}, src);
    image::ClearImage(src);
    // Each output pixel gets one half of the picture, whichever byte order
    // MakeImage uses the halves differ and each is a pure colour.
    EXPECT_NE(std::vector<std::uint8_t>(px.begin(), px.begin() + 3),
              std::vector<std::uint8_t>(px.begin() + 3, px.end()));
    // Each output pixel covers a 2x2 block of one colour, so its average must stay at 0 or 255. A
    // sample reaching over the middle would give a value in between.
    for (auto b : px) EXPECT_TRUE(b == 0 || b == 255) << int(b);
}

TEST_F(Catalogue, ListImageBmpLayoutIs24BitBottomUp) {
    // 4 × 2: top row red, bottom row blue, one green pixel at (3, 0).
    std::vector<std::uint8_t> px(4 * 2 * 3);
    RgbView v{px.data(), 12, 4, 2};
    // Red and blue fill whole rows, so the green pixel has to be drawn last or the red row would
    // cover it.
    FillRect(v, {0, 0, 4, 1}, 255, 0, 0);
    FillRect(v, {0, 1, 4, 1}, 0, 0, 255);
    FillRect(v, {3, 0, 1, 1}, 0, 255, 0);
    ASSERT_TRUE(WriteCatalogue(v, CataloguePath()));
    // The name is spelled out here although the file was written through `CataloguePath()`, which
    // pins the catalogue to ListImage.BMP in the work folder.
    const std::string b = Bytes(platform::WorkFile("ListImage.BMP"));
    // File header, info header and two rows of 4 * 3 = 12 bytes. Twelve is already a multiple of
    // four, so the rows need no padding.
    ASSERT_EQ(b.size(), 14u + 40u + 2u * 12u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(std::uint8_t(b[28]), 24);  // bits per pixel
    const std::string first = b.substr(54, 12), second = b.substr(66, 12);
    // File rows bottom-up, blue-green-red.
    EXPECT_EQ(first, std::string("\xFF\0\0\xFF\0\0\xFF\0\0\xFF\0\0", 12));
    EXPECT_EQ(second, std::string("\0\0\xFF\0\0\xFF\0\0\xFF\0\xFF\0", 12));

    // Reading back must undo both the row order and the byte order, giving the same packed
    // top-down RGB buffer.
    std::vector<std::uint8_t> back;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadCatalogue(CataloguePath(), back, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, px);
}

TEST_F(Catalogue, FrameAndCrossColours) {
    // The grey of 192 is neither of the frame's colours, so an untouched pixel can be told from a
    // drawn one. Left and top edges come out light (250), right and bottom edges dark (100).
    std::vector<std::uint8_t> px(100 * 100 * 3, 192);
    RgbView v{px.data(), 300, 100, 100};
    DrawCellFrame(v, {0, 0, 100, 100});
    EXPECT_EQ(v.Pixel(2, 50)[0], 250);
    EXPECT_EQ(v.Pixel(50, 3)[1], 250);
    EXPECT_EQ(v.Pixel(97, 50)[0], 100);
    EXPECT_EQ(v.Pixel(50, 96)[2], 100);
    EXPECT_EQ(v.Pixel(1, 50)[0], 192);  // inset by 2
    // Drawn over the framed cell; the two strokes meet at the centre, so that pixel is sure to be
    // covered.
    DrawMissingCross(v, {0, 0, 100, 100});
    EXPECT_EQ(v.Pixel(50, 50)[0], 255);
    EXPECT_EQ(v.Pixel(50, 50)[1], 0);
}

// A stored catalogue is shown only when it is the picture of a list of that
// many entries: four columns of square cells, a row per four entries.
TEST(CatalogueFit, SizeMustMatchTheListItClaimsToShow) {
    // The cell side is width / 4 = 100 and the rows are 9 / 4 rounded up = 3, so the height must
    // be 300.
    EXPECT_TRUE(CatalogueFitsList(400, 300, 9));    // 3 rows of 100
    EXPECT_TRUE(CatalogueFitsList(400, 300, 12));   // the last row full
    EXPECT_FALSE(CatalogueFitsList(400, 300, 13));  // a fourth row missing
    EXPECT_FALSE(CatalogueFitsList(400, 200, 9));   // made for 8 entries
    EXPECT_FALSE(CatalogueFitsList(398, 300, 9));   // not four square columns
    EXPECT_FALSE(CatalogueFitsList(400, 300, 0));
    // Zero rows of zero-sized cells would satisfy the arithmetic, so an empty list has to be
    // refused separately.
    EXPECT_FALSE(CatalogueFitsList(0, 0, 0));
}

TEST_F(Catalogue, MovedEntryIsLeftOutOfConversionList) {
    std::vector<std::string> entries;
    for (int i = 0; i < 5; ++i) entries.push_back(Make("src/p" + std::to_string(i) + ".bmp"));
    const std::string dest = TempPath("dest");
    platform::MakeDirectories(dest);
    ASSERT_TRUE(MoveListedFile(entries[2], dest));
    EXPECT_TRUE(platform::FileExists(dest + "/p2.bmp"));
    // The flags must be taken after the move, since they tell which paths no longer lead to a
    // file. They run parallel to `entries`, and the conversion list skips the flagged one while
    // keeping the order of the rest.
    const auto missing = MissingFlags(entries);
    EXPECT_EQ(missing, (std::vector<bool>{false, false, true, false, false}));
    ASSERT_TRUE(WriteConversionList(entries, missing));
    std::vector<std::string> back;
    ASSERT_TRUE(ReadCountedList(platform::WorkFile("CFLIST.INF"), back));
    EXPECT_EQ(back, (std::vector<std::string>{entries[0], entries[1], entries[3], entries[4]}));
}

TEST_F(Catalogue, TransferAsksBeforeReplacingAndNeverEatsItsSource) {
    const std::string a = Make("src/a.bmp", "new");
    const std::string old = Make("dest/a.bmp", "old");
    // Cancelling must leave both files as they were and report failure; the copy below gets Ok and
    // replaces the old file.
    messages.answers = {platform::MsgResult::Cancel};
    EXPECT_FALSE(TransferFile(a, TempPath("dest")));
    EXPECT_EQ(Bytes(old), "old");
    messages.answers = {platform::MsgResult::Ok};
    EXPECT_TRUE(CopyListedFile(a, TempPath("dest")));
    EXPECT_EQ(Bytes(old), "new");
    // The copy takes over the source's modification time as well as its bytes.
    EXPECT_EQ(platform::FileModTime(old), platform::FileModTime(a));
    // Moving into its own folder must keep the file.
    EXPECT_FALSE(MoveListedFile(a, TempPath("src")));
    EXPECT_EQ(Bytes(a), "new");
    // Stops the test here if there is no message, because `back()` on an empty vector is
    // undefined.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text, "指定のﾌｧｲﾙを移動できませんでした");
}

TEST_F(Catalogue, DeleteAsksFirst) {
    const std::string a = Make("a.bmp");
    messages.answers = {platform::MsgResult::No};
    EXPECT_FALSE(DeleteListedFile(a));
    EXPECT_TRUE(platform::FileExists(a));
    messages.answers = {platform::MsgResult::Yes};
    EXPECT_TRUE(DeleteListedFile(a));
    EXPECT_FALSE(platform::FileExists(a));
    // Into the desktop's trash, from where it can be put back.
    EXPECT_TRUE(platform::FileExists(TempPath("data/Trash/files/a.bmp")));
    EXPECT_TRUE(platform::FileExists(TempPath("data/Trash/info/a.bmp.trashinfo")));
    // Where there is no trash, deleted for good.
    ASSERT_TRUE(platform::WriteWholeFile(TempPath("blocker"), "x", 1));
    // "blocker" is a regular file, so no folder can be created beneath it and the trash has
    // nowhere to go. Deletion must still succeed after the Yes.
    setenv("XDG_DATA_HOME", TempPath("blocker/data").c_str(), 1);
    const std::string b = Make("b.bmp");
    messages.answers = {platform::MsgResult::Yes};
    EXPECT_TRUE(DeleteListedFile(b));
    EXPECT_FALSE(platform::FileExists(b));
    EXPECT_FALSE(platform::FileExists(TempPath("data/Trash/files/b.bmp")));
}

}  // namespace
