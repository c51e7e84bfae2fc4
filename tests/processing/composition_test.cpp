// Composition: the five merge rules and their clipping, the clipboard
// block's layout and decoding, paste, the rectangle copy and copy to file.
#include "processing/composition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;
using effecttest::Busy;
using formats::FileResult;

namespace {

class CompositionTest : public effecttest::EffectTest {
  protected:
    // Puts the source into doc.merge, which is where Merge takes it from.
    void LoadSource(int w, int h, const std::function<ColorRef(int, int)>& fn) {
        testenv::MakeImage(doc.merge, w, h, fn, false);
    }
    // The CF_DIB block: the clipboard's BMP file after its file header.
    std::vector<std::uint8_t> Block(int l, int t, int r, int b) {
        // The corners are inclusive, so Block(3, 2, 12, 8) is 10 by 7 pixels. A BMP file begins
        // with a 14-byte file header and a 40-byte info header, hence the 54 below.
        std::vector<std::uint8_t> file;
        EXPECT_TRUE(BuildClipboardBitmap(doc, l, t, r, b, file));
        EXPECT_GT(file.size(), 54u);
        // EXPECT_GT does not end the function, so this return keeps the reads and the iterator
        // arithmetic below inside the vector.
        if (file.size() <= 14) return {};
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(image::GetU32(file.data() + 10), 54u);  // the rows follow the header
        return std::vector<std::uint8_t>(file.begin() + 14, file.end());
    }
};

// The colour depends on both coordinates, so a shifted or swapped placement shows. The mask wraps
// large values: at x = 10 red is 330 & 255 = 74.
ColorRef Other(int x, int y) {
    return MakeRgb((x * 13 + 200) & 255, (y * 29 + 3) & 255, (x * y) & 255);
}

TEST_F(CompositionTest, MergeRulesCombineBytes) {
    struct Case {
        int mode;
        std::function<int(int, int)> byte;
    } cases[] = {
        {kMergeCopy, [](int, int s) { return s; }},
        {kMergeOr, [](int d, int s) { return d | s; }},
        {kMergeAnd, [](int d, int s) { return d & s; }},
        {kMergeXor, [](int d, int s) { return d ^ s; }},
    };
    for (const auto& c : cases) {
        // Merge changes the document's picture in place, so each rule starts from a freshly loaded
        // picture and source.
        Load(12, 10);
        LoadSource(5, 4, Other);
        Merge(doc, 3, 2, false, 0, c.mode);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                ColorRef want = Busy(x, y);
                // The 5 by 4 source placed at (3, 2) covers columns 3 to 7 and rows 2 to 5;
                // outside them the picture must be unchanged.
                if (x >= 3 && x < 8 && y >= 2 && y < 6) {
                    ColorRef d = Busy(x, y), s = Other(x - 3, y - 2);
                    want = MakeRgb(c.byte(GetR(d), GetR(s)), c.byte(GetG(d), GetG(s)),
                                   c.byte(GetB(d), GetB(s)));
                }
                ASSERT_EQ(At(x, y), want) << c.mode << " " << x << "," << y;
            }
    }
}

TEST_F(CompositionTest, XorOfThePictureOntoItselfIsBlack) {
    Load(9, 7);
    LoadSource(9, 7, Busy);
    // Source and picture are the same pattern at offset 0, and a byte XORed with itself is 0.
    Merge(doc, 0, 0, false, 0, kMergeXor);
    for (ColorRef c : All()) ASSERT_EQ(c, 0u);
}

TEST_F(CompositionTest, TransparentMergeSkipsExactlyTheKeyColour) {
    Load(4, 1, [](int, int) { return MakeRgb(1, 2, 3); });
    // The second and fourth colours miss the white key by one level in one channel, so a
    // comparison with any tolerance would wrongly skip them.
    const ColorRef row[4] = {MakeRgb(255, 255, 255), MakeRgb(255, 255, 254), MakeRgb(0, 0, 0),
                             MakeRgb(254, 255, 255)};
    LoadSource(4, 1, [&](int x, int) { return row[x]; });
    Merge(doc, 0, 0, true, 0xFFFFFF, kMergeAnd /* ignored */);
    EXPECT_EQ(At(0, 0), MakeRgb(1, 2, 3));
    // An AND with (1, 2, 3) would give (1, 2, 2) here; getting the source colour itself shows that
    // the mode is not applied when merging with a key.
    EXPECT_EQ(At(1, 0), row[1]);
    EXPECT_EQ(At(2, 0), row[2]);
    EXPECT_EQ(At(3, 0), row[3]);
}

TEST_F(CompositionTest, PlacementOffsetsClipToThePicture) {
    struct Case {
        // The 15 by 14 source meets a 12 by 10 picture: at (-10, -10) it reaches columns 0 to 4
        // and rows 0 to 3, at (8, 6) the lower right corner, and at (20, 0) and (0, -30) nothing.
        int x0, y0;
    } cases[] = {{-10, -10}, {8, 6}, {-3, 5}, {20, 0}, {0, -30}};
    for (const auto& c : cases) {
        Load(12, 10);
        LoadSource(15, 14, Other);
        Merge(doc, c.x0, c.y0, false, 0, kMergeCopy);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // (i, j) is the source pixel that falls on (x, y); a pixel with no such source
                // must keep its old colour.
                int i = x - c.x0, j = y - c.y0;
                bool covered = i >= 0 && i < 15 && j >= 0 && j < 14;
                ASSERT_EQ(At(x, y), covered ? Other(i, j) : Busy(x, y)) << c.x0 << "," << c.y0;
            }
    }
}

TEST_F(CompositionTest, PlaceMergeTakesTheWholePictureForUndo) {
    Load(12, 10);
    LoadSource(4, 4, Other);
    // The settings are given in the order transparent, mode, key. The key plays no part here
    // because transparent is false.
    ASSERT_TRUE(PlaceMerge(doc, region, hooks, 2, 2, MergeSettings{false, kMergeCopy, 0}, undo));
    EXPECT_TRUE(doc.wholeImage);
    EXPECT_TRUE(undo);
    // Placing consumes the source: doc.merge is empty afterwards, so another merge needs a newly
    // loaded one.
    EXPECT_TRUE(doc.merge.Empty());
    EXPECT_EQ(At(2, 2), Other(0, 0));
    EXPECT_EQ(testenv::PixelAt(doc.image, 0, 0), Busy(0, 0));
}

TEST_F(CompositionTest, MergeSettingsLiveInImageSection) {
    // Nothing has been saved in this test yet, so these are the defaults: keyed merging, mode 0
    // and a white key.
    MergeSettings s = LoadMergeSettings();
    EXPECT_TRUE(s.transparent);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.key, 0xFFFFFFu);
    SaveMergeSettings(MergeSettings{false, 3, 0x123456});
    // The key is stored as decimal text: 0x123456 is 1193046. The odd spelling of the next entry
    // is the stored name, and changing it would lose saved settings.
    EXPECT_EQ(platform::ProfileGetString("IMAGE", "TransColor", ""), "1193046");
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "MargeOperation", -1), 3);
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "TransParent", -1), 0);
    s = LoadMergeSettings();
    EXPECT_EQ(s.key, 0x123456u);
}

TEST_F(CompositionTest, ClipboardBlockOfTenBySevenKeepsItsWidthBottomRowFirst) {
    Load(20, 12);
    const auto blk = Block(3, 2, 12, 8);
    // Rows of 30 bytes padded to 32, and the BMP writer's two closing bytes
    // after rows with fill.
    ASSERT_EQ(blk.size(), 40u + 32 * 7 + 2);
    // The block starts directly with the info header, since Block has cut off the file header.
    const image::BitmapInfoHeader h = image::ParseInfoHeader(blk.data());
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biHeight, 7);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, 0u);  // uncompressed rows may leave it to the width
    // Block row r holds picture row 8 - r: row 0 is the bottom row of the rectangle, and row 6 is
    // its top row, 2.
    for (int r = 0; r < 7; ++r) {
        for (int i = 0; i < 10; ++i) {
            const std::uint8_t* p = blk.data() + 40 + 32 * r + 3 * i;
            ASSERT_EQ(MakeRgb(p[2], p[1], p[0]), Busy(3 + i, 8 - r)) << r << "," << i;
        }
        // Ten pixels take 30 bytes, so bytes 30 and 31 of each row are fill and must be zero.
        EXPECT_EQ(blk[40 + 32 * r + 30], 0);
        EXPECT_EQ(blk[40 + 32 * r + 31], 0);
    }
    // The image's own header is left as it was.
    platform::MemLockGuard<image::BitmapInfoHeader> own(doc.image.header);
    EXPECT_EQ(own.get()->biWidth, 20);
}

TEST_F(CompositionTest, ClipboardBlockOfAnyWidthKeepsEveryColumn) {
    Load(20, 12);
    struct Case {
        int left, right;
        // Bytes per row: three per pixel, rounded up to a multiple of four. Width 1 gives 3, so 4;
        // width 3 gives 9, so 12; width 19 gives 57, so 60.
        std::size_t stride;
    } cases[] = {{3, 3, 4}, {3, 4, 8}, {3, 5, 12}, {3, 6, 12}, {0, 18, 60}};
    for (const Case& c : cases) {
        const int w = c.right - c.left + 1;
        SCOPED_TRACE(w);
        const auto blk = Block(c.left, 2, c.right, 8);
        // Since a pixel takes three bytes, a row needs fill unless the width is a multiple of
        // four. Of these widths, 4 alone has none.
        const bool fill = w % 4 != 0;
        ASSERT_EQ(blk.size(), 40 + c.stride * 7 + (fill ? 2 : 0));
        const image::BitmapInfoHeader h = image::ParseInfoHeader(blk.data());
        EXPECT_EQ(h.biWidth, w);
        // Without fill the size field is set: 12 * 7 = 84 for width 4. With fill it is 0, and the
        // block has two closing bytes.
        EXPECT_EQ(h.biSizeImage, fill ? 0 : c.stride * 7);
        // The last column of the top row, read as another program reads a DIB.
        const std::uint8_t* p = blk.data() + 40 + c.stride * 6 + 3 * (w - 1);
        EXPECT_EQ(MakeRgb(p[2], p[1], p[0]), Busy(c.right, 2));
        // And back through the decoder of pasted pictures.
        image::ImageRecord rec;
        ASSERT_EQ(DecodeClipboardBitmap(blk.data(), blk.size(), rec, false), FileResult::Ok);
        EXPECT_EQ(rec.width, w);
        // The rectangle begins at picture row 2, so row 0 of the decoded picture must match that
        // row in all columns.
        for (int x = 0; x < w; ++x) ASSERT_EQ(testenv::PixelAt(rec, x, 0), Busy(c.left + x, 2));
        image::ClearImage(rec);
    }
}

// A CF_DIB block written by hand.
std::vector<std::uint8_t> Dib(int w, int h, int bpp, std::uint32_t clrUsed, std::uint32_t sizeImage,
                              const std::vector<std::uint8_t>& table,
                              const std::vector<std::uint8_t>& rows) {
    // The table and rows are appended as given, with no padding and no check against the header.
    // Callers supply the row fill themselves and can build blocks whose header promises more than
    // the data holds.
    std::vector<std::uint8_t> d(40);
    // Value initialisation leaves the fields not set below at zero, biCompression among them,
    // which marks the rows as uncompressed.
    image::BitmapInfoHeader hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = std::uint16_t(bpp);
    hd.biSizeImage = sizeImage;
    hd.biClrUsed = clrUsed;
    image::SerializeInfoHeader(hd, d.data());
    d.insert(d.end(), table.begin(), table.end());
    d.insert(d.end(), rows.begin(), rows.end());
    return d;
}

TEST_F(CompositionTest, DecodedFiveByThreeFillsTheTopLeftOfAnEightByFourBuffer) {
    std::vector<std::uint8_t> rows;
    // The red byte is a constant 200, green is the block row and blue the column, so a pixel tells
    // where it came from.
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 5; ++i)
            rows.insert(rows.end(), {std::uint8_t(i), std::uint8_t(r), 200});
        rows.insert(rows.end(), {0});  // 15 → 16 bytes
    }
    const auto d = Dib(5, 3, 24, 0, 0, {}, rows);
    image::ImageRecord rec;
    ASSERT_EQ(DecodeClipboardBitmap(d.data(), d.size(), rec, true), FileResult::Ok);
    // The buffer is rounded up to 8 by 4, while width and height keep the true size of 5 by 3.
    EXPECT_EQ(rec.bufWidth, 8);
    EXPECT_EQ(rec.bufHeight, 4);
    EXPECT_EQ(rec.width, 5);
    EXPECT_EQ(rec.height, 3);
    EXPECT_NE(rec.backup, nullptr);
    // Picture row 0 is the block's last row; the spare row leads the buffer.
    EXPECT_EQ(testenv::PixelAt(rec, 4, 0), MakeRgb(200, 2, 4));
    // This pixel comes from block row 0, the first one stored, hence green 0 at the bottom of the
    // picture.
    EXPECT_EQ(testenv::PixelAt(rec, 0, 2), MakeRgb(200, 0, 0));
    {
        platform::MemLockGuard<> p(rec.pixels);
        // The first 24 bytes are one buffer row of 8 pixels at 3 bytes. It is the spare row, and
        // it must be cleared.
        for (int i = 0; i < 24; ++i) ASSERT_EQ(p.get()[i], 0);
    }
    {
        platform::MemLockGuard<image::BitmapInfoHeader> h(rec.header);
        // The header describes the buffer and not the picture: 8 pixels * 3 bytes * 4 rows = 96.
        EXPECT_EQ(h.get()->biWidth, 8);
        EXPECT_EQ(h.get()->biHeight, 4);
        EXPECT_EQ(h.get()->biSizeImage, 96u);
        EXPECT_EQ(h.get()->biBitCount, 24);
    }
    image::ClearImage(rec);
}

TEST_F(CompositionTest, DecodesPalettedBlocks) {
    // 4-bit: two entries, high half first; 8-bit: a table of three entries.
    const std::vector<std::uint8_t> table4 = {10, 20, 30, 0, 40, 50, 60, 0};
    // The halves of 0x01 and 0x10 read as 0, 1, 1, with the last half left over; two zero bytes
    // fill the row to four.
    const auto d4 = Dib(3, 1, 4, 2, 0, table4, {0x01, 0x10, 0, 0});
    image::ImageRecord rec;
    ASSERT_EQ(DecodeClipboardBitmap(d4.data(), d4.size(), rec, false), FileResult::Ok);
    // Table entries are stored blue, green, red and a spare byte, so 10, 20, 30 becomes red 30,
    // green 20, blue 10.
    EXPECT_EQ(testenv::PixelAt(rec, 0, 0), MakeRgb(30, 20, 10));
    EXPECT_EQ(testenv::PixelAt(rec, 1, 0), MakeRgb(60, 50, 40));
    EXPECT_EQ(testenv::PixelAt(rec, 2, 0), MakeRgb(60, 50, 40));
    // The palette size follows the bit depth: 16 for 4 bits, although the block brings two
    // entries.
    EXPECT_EQ(rec.srcPaletteSize, 16);

    const std::vector<std::uint8_t> table8 = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    // Row 0 (bottom): 2, 0; row 1 (top): 1, 200 (beyond the table: black).
    const auto d8 = Dib(2, 2, 8, 3, 0, table8, {2, 0, 0, 0, 1, 200, 0, 0});
    ASSERT_EQ(DecodeClipboardBitmap(d8.data(), d8.size(), rec, false), FileResult::Ok);
    EXPECT_EQ(testenv::PixelAt(rec, 0, 1), MakeRgb(9, 8, 7));
    EXPECT_EQ(testenv::PixelAt(rec, 1, 1), MakeRgb(3, 2, 1));
    EXPECT_EQ(testenv::PixelAt(rec, 0, 0), MakeRgb(6, 5, 4));
    // Index 200 has no entry in the three-entry table and must come out black instead of reading
    // whatever follows the table.
    EXPECT_EQ(testenv::PixelAt(rec, 1, 0), 0u);
    EXPECT_EQ(rec.srcPaletteSize, 256);
    image::ClearImage(rec);
}

TEST_F(CompositionTest, HeightFromSizeWhenTheHeaderGivesNone) {
    std::vector<std::uint8_t> rows(4 * 3 * 2, 0x55);
    const auto d = Dib(4, 0, 24, 0, 24, {}, rows);
    image::ImageRecord rec;
    ASSERT_EQ(DecodeClipboardBitmap(d.data(), d.size(), rec, false), FileResult::Ok);
    // Four pixels take 12 bytes per row, so 24 bytes of rows make a height of 2.
    EXPECT_EQ(rec.height, 2);
    image::ClearImage(rec);
}

TEST_F(CompositionTest, DecoderNeverReadsPastTheBlock) {
    // The first block promises 100 rows of 300 bytes but holds 100 bytes in all. The last one is a
    // byte shorter than the 40-byte header. Blocks with bytes to spare are accepted: the 16-bit
    // rows need 32 of the 64.
    struct Case {
        std::vector<std::uint8_t> block;
        FileResult want;
    } cases[] = {
        {Dib(100, 100, 24, 0, 0, {}, std::vector<std::uint8_t>(100)), FileResult::CutShort},
        // Rows for half the picture: refused, not pasted in part.
        {Dib(4, 4, 24, 0, 0, {}, std::vector<std::uint8_t>(24)), FileResult::CutShort},
        // The block ends inside its 256-entry colour table: its pixels
        // would begin past its end, as in a BMP file cut there.
        {Dib(4, 2, 8, 0, 0, std::vector<std::uint8_t>(16), {}), FileResult::CutShort},
        {Dib(4, 2, 8, 0xFFFFFFFF, 0, {}, {}), FileResult::CutShort},
        {Dib(4, 1, 24, 0, 0xFFFFFFF0, {}, std::vector<std::uint8_t>(12)),
         FileResult::Ok},  // size field ignored
        {Dib(0, 4, 24, 0, 0, {}, {}), FileResult::Corrupt},
        {Dib(4, 0, 24, 0, 0, {}, {}), FileResult::Corrupt},
        // 5-5-5 rows, as the BMP reader takes them from a file.
        {Dib(4, 4, 16, 0, 0, {}, std::vector<std::uint8_t>(64)), FileResult::Ok},
        {Dib(4, 4, 1, 0, 0, {}, std::vector<std::uint8_t>(64)), FileResult::Unsupported},
        {std::vector<std::uint8_t>(39), FileResult::Unsupported},
    };
    for (auto& c : cases) {
        // Copy into an exact-size heap block so that ASan sees any overread.
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.block.size()]);
        std::memcpy(exact.get(), c.block.data(), c.block.size());
        image::ImageRecord rec;
        // The pointer difference prints the index of the failing case.
        EXPECT_EQ(DecodeClipboardBitmap(exact.get(), c.block.size(), rec, false), c.want)
            << &c - cases;
        // A refused block must leave the record empty, with no half-built picture for the caller
        // to clear.
        EXPECT_EQ(rec.Empty(), c.want != FileResult::Ok);
        image::ClearImage(rec);
    }
}

TEST_F(CompositionTest, CopyThenPasteGivesTheRectangleBack) {
    Load(20, 12);
    const auto blk = Block(4, 1, 15, 9);  // 12 × 9
    ASSERT_TRUE(PasteClipboardBitmap(doc, blk.data(), blk.size()));
    // A pasted picture has no file, so pathName holds a fixed label, the Japanese word for
    // clipboard.
    EXPECT_EQ(doc.pathName, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ");
    EXPECT_TRUE(doc.fromClipboard);
    EXPECT_EQ(doc.image.width, 12);
    EXPECT_EQ(doc.image.height, 9);
    EXPECT_NE(doc.image.backup, nullptr);
    // Pixel (0, 0) of the pasted picture was (4, 1) in the loaded one, the rectangle's upper left
    // corner.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(At(x, y), Busy(4 + x, 1 + y));
}

TEST_F(CompositionTest, ABadClipboardBlockKeepsTheCurrentPicture) {
    Load(20, 12);
    // The header is well formed but no rows follow it, so the failure comes at decoding and must
    // not have touched the picture by then.
    const auto bad = Dib(100, 100, 24, 0, 0, {}, {});
    EXPECT_FALSE(PasteClipboardBitmap(doc, bad.data(), bad.size()));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ｸﾘｯﾌﾟﾎﾞｰﾄﾞが利用できません"});
    EXPECT_EQ(doc.image.width, 20);
    EXPECT_EQ(At(3, 3), Busy(3, 3));
}

TEST_F(CompositionTest, ClipboardMergeSourceMustFit) {
    Load(20, 12);
    const auto wide = Block(0, 0, 19, 3);  // 20 × 4 fits
    EXPECT_EQ(LoadMergeSourceFromClipboard(doc, wide.data(), wide.size()), 1);
    EXPECT_EQ(doc.merge.width, 20);
    EXPECT_EQ(doc.merge.backup, nullptr);
    // The rows are complete at 144 bytes, so the refusal is due to the width of 24 against 20 and
    // not to a short block. From the clipboard, being too large in one direction is enough.
    std::vector<std::uint8_t> rows(24 * 3 * 2);
    const auto tooWide = Dib(24, 2, 24, 0, 0, {}, rows);
    EXPECT_EQ(LoadMergeSourceFromClipboard(doc, tooWide.data(), tooWide.size()), 0);
    // The refusal also drops the source that the call above had loaded.
    EXPECT_TRUE(doc.merge.Empty());
    EXPECT_EQ(messages.Texts().back(),
              "合成するためのクリップボードの画像の方が\n現在表示している画像よりも大きいため\n画像"
              "の合成は出来ません。");
}

TEST_F(CompositionTest, RectangleCopyIsExactlyItsOwnSize) {
    Load(20, 12);
    image::ImageRecord out;
    ASSERT_TRUE(CopyRectangle(doc, 2, 3, 12, 9, out));  // 11 × 7 in a buffer 12 wide
    EXPECT_EQ(out.width, 11);
    // A row of 11 pixels is 33 bytes, padded to 36, which is room for 12 pixels; 36 * 7 rows gives
    // the 252 below.
    EXPECT_EQ(out.bufWidth, 12);
    EXPECT_EQ(out.height, 7);
    EXPECT_EQ(out.bufHeight, 7);
    EXPECT_EQ(out.bufSize, 252);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) ASSERT_EQ(testenv::PixelAt(out, x, y), Busy(2 + x, 3 + y));
    {
        platform::MemLockGuard<image::BitmapInfoHeader> h(out.header);
        EXPECT_EQ(h.get()->biWidth, 12);
        EXPECT_EQ(h.get()->biHeight, 7);
        EXPECT_EQ(h.get()->biSizeImage, 252u);
    }
    image::ClearImage(out);

    // A memory failure is armed for the next copy. The record was cleared just before, so an empty
    // one afterwards shows that the failed call left nothing behind.
    platform::MemFailAt(2);
    EXPECT_FALSE(CopyRectangle(doc, 2, 3, 12, 9, out));
    EXPECT_TRUE(out.Empty());
}

TEST_F(CompositionTest, CopyToFileChecksTheExtension) {
    struct Case {
        const char* ext;
        // Case does not matter, but the spelling does: .jpg passes and .jpeg does not, and a mere
        // beginning such as .bm is refused.
        bool ok;
    } cases[] = {{".bmp", true}, {".BMP", true},   {".tiff", true},  {".tif", true},
                 {".jpg", true}, {".jpeg", false}, {".gif", true},   {".tga", true},
                 {".png", true}, {".webp", true},  {".heic", false}, {".pcx", false},
                 {"", false},    {".bm", false}};
    for (const auto& c : cases) EXPECT_EQ(CopyExtensionAccepted(c.ext), c.ok) << c.ext;

    Load(20, 12);
    EXPECT_FALSE(CopyToFile(doc, 0, 0, 19, 11, TempPath("copy.jpeg")));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "画像ﾌｧｲﾙを示す拡張子が適切ではありません\n画像のｺﾋﾟｰをｷｬﾝｾﾙします"});
    // A refused copy must not be remembered: the profile still gives back the fallback passed
    // here.
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "ImageSaveExt", "none"), "none");

    // Texts is compared as a whole list, so the earlier message has to go first.
    messages.Clear();
    // The extension is accepted this time, but the rectangle starts at column 30 of a picture 20
    // wide, so there is nothing to copy and another message appears.
    EXPECT_FALSE(CopyToFile(doc, 30, 0, 40, 11, TempPath("outside.bmp")));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"ﾌｧｲﾙ出力の為のﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが作成できません"});
}

TEST_F(CompositionTest, CopyToFileRemembersTheFolderAndWritesTheCopy) {
    Load(20, 12);
    const std::string path = TempPath("part.bmp");
    ASSERT_TRUE(CopyToFile(doc, 1, 1, 9, 6, path));
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "ImageSaveDir", ""), TempDir());
    // The extension is stored as a wildcard pattern, not as the bare ".bmp".
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "ImageSaveExt", ""), "*.bmp");
    image::ImageRecord back;
    ASSERT_TRUE(formats::LoadImage(path, back, false));
    EXPECT_EQ(back.width, 9);
    EXPECT_EQ(back.height, 6);
    // The corners (1, 1) and (9, 6) are inclusive, giving 9 by 6 pixels, so the copy's last row 5
    // is picture row 6.
    for (int x = 0; x < 9; ++x) EXPECT_EQ(testenv::PixelAt(back, x, 5), Busy(1 + x, 6));
    image::ClearImage(back);
}

TEST_F(CompositionTest, CopyToFileKeepsTheWidthInEveryFormat) {
    // A copy 1001 pixels wide needs a buffer of 1004. A writer that took the buffer's width for
    // the picture's would show up as 1004 when the file is read back.
    Load(1003, 5);
    for (const char* ext : {".bmp", ".tif", ".gif", ".tga", ".jpg"}) {
        SCOPED_TRACE(ext);
        const std::string path = TempPath(std::string("wide") + ext);
        ASSERT_TRUE(CopyToFile(doc, 1, 0, 1001, 4, path));  // 1001 wide
        image::ImageRecord back;
        ASSERT_TRUE(formats::LoadImage(path, back, false));
        EXPECT_EQ(back.width, 1001);
        EXPECT_EQ(back.height, 5);
        // JPEG is lossy and GIF holds at most 256 colours per palette, so for these two the size
        // alone is compared.
        if (std::string(ext) != ".jpg" && std::string(ext) != ".gif")
            EXPECT_EQ(testenv::PixelAt(back, 1000, 4), Busy(1001, 4));
        image::ClearImage(back);
    }
}

}  // namespace

namespace {

class ForeignDibTest : public effecttest::EffectTest {};

TEST_F(ForeignDibTest, BlocksFromAnotherEncoderDecodeAsItReadsThem) {
    // Each name stands for a pair of data files: the block itself and a text listing its expected
    // pixels.
    for (const char* name : {"im_d24", "im_d4", "im_d8", "im_rle8"}) {
        std::string dib, txt;
        ASSERT_TRUE(
            platform::ReadWholeFile(DataPath(std::string("clipboard/") + name + ".dib"), dib));
        ASSERT_TRUE(
            platform::ReadWholeFile(DataPath(std::string("clipboard/") + name + ".txt"), txt));
        // The same block behind a file header decodes the same: what a
        // desktop clipboard carries as image/bmp.
        std::string file = "BM" + std::string(12, '\0') + dib;
        // The bare "BM" plus 12 zero bytes forms a 14-byte file header; the total size goes in at
        // byte 2 and the start of the pixels at byte 10.
        image::PutU32(reinterpret_cast<std::uint8_t*>(file.data()) + 2, std::uint32_t(file.size()));
        const image::BitmapInfoHeader h =
            image::ParseInfoHeader(reinterpret_cast<const std::uint8_t*>(dib.data()));
        // A colour count of 0 means the full table for the depth. For 8 bits that is 256 entries
        // of 4 bytes, so the pixels begin at 14 + 40 + 1024 = 1078.
        const std::uint32_t table =
            h.biBitCount <= 8 ? 4 * (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
        image::PutU32(reinterpret_cast<std::uint8_t*>(file.data()) + 10, 14 + 40 + table);
        for (const std::string* bytes : {&dib, &file}) {
            SCOPED_TRACE(std::string(name) + (bytes == &file ? " as a file" : ""));
            image::ImageRecord rec;
            ASSERT_EQ(DecodeClipboardBitmap(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                            bytes->size(), rec, false),
                      FileResult::Ok);
            int checked = 0;
            std::istringstream lines(txt);
            std::string pos, hex;
            // Each pass takes two words, a position such as "3,1:" and a colour, and whatever else
            // stands on the line would have to fit that pattern.
            while (lines >> pos >> hex) {
                int x = 0, y = 0;
                ASSERT_EQ(std::sscanf(pos.c_str(), "%d,%d:", &x, &y), 2);
                // The first character of the colour word is skipped and the next six are read as
                // hex digits, red in the highest byte.
                unsigned rgb = std::stoul(hex.substr(1, 6), nullptr, 16);
                ASSERT_EQ(testenv::PixelAt(rec, x, y),
                          MakeRgb(int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255)))
                    << x << "," << y;
                ++checked;
            }
            // The loop ends quietly when the text runs out, so this count is what makes an empty
            // or shortened list fail.
            EXPECT_EQ(checked, rec.width * rec.height);
            image::ClearImage(rec);
        }
    }
}

}  // namespace

namespace {

class MergeFileTest : public effecttest::EffectTest {
  protected:
    // The size is part of the file name, so sources of different sizes do not overwrite each
    // other. The caller gets the path to load.
    std::string Write(int w, int h) {
        image::ImageRecord rec;
        testenv::MakeImage(rec, w, h, Other, false);
        std::string path = TempPath("src" + std::to_string(w) + "x" + std::to_string(h) + ".bmp");
        EXPECT_TRUE(formats::SaveImage(path, rec, false, 95));
        image::ClearImage(rec);
        return path;
    }
};

TEST_F(MergeFileTest, SourceIsRefusedOnlyWhenLargerBothWays) {
    Load(20, 12);
    struct Case {
        // The expected return value: 1 for a loaded source, 0 for a refused one. 30x5 and 5x30
        // exceed the 20x12 picture in one direction and pass; 21x13 exceeds it in both.
        int w, h, result;
    } cases[] = {{20, 12, 1}, {30, 5, 1}, {5, 30, 1}, {21, 13, 0}};
    for (const auto& c : cases) {
        messages.Clear();
        EXPECT_EQ(LoadMergeSourceFromFile(doc, Write(c.w, c.h)), c.result) << c.w << "x" << c.h;
        if (c.result) {
            EXPECT_EQ(doc.merge.width, c.w);
            EXPECT_EQ(doc.merge.backup, nullptr);
            EXPECT_TRUE(messages.Texts().empty());
        } else {
            // The source accepted in the case before is gone as well, so a refusal leaves nothing
            // to merge.
            EXPECT_TRUE(doc.merge.Empty());
            EXPECT_EQ(
                messages.Texts(),
                std::vector<std::string>{
                    "合成画像が現在の画像よりも縦横の大きさが両方共大きいため合成できません"});
        }
    }
    // A wider source is clipped by the merge.
    ASSERT_EQ(LoadMergeSourceFromFile(doc, Write(30, 5)), 1);
    Merge(doc, 0, 0, false, 0, kMergeCopy);
    // Column 19 is the picture's last; source columns 20 to 29 fall outside and are dropped. Row 5
    // below lies under the five-row source and keeps its old colour.
    EXPECT_EQ(At(19, 4), Other(19, 4));
    EXPECT_EQ(At(0, 5), Busy(0, 5));
}

}  // namespace
