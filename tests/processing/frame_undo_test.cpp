// The operation frame, the mask step, backup and the undo sequences.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/memory.h"
#include "processing/filters.h"
#include "processing/frame.h"
#include "processing/tone.h"
#include "processing/undo.h"
#include "tests/support/test_env.h"

using namespace processing;
using testenv::PixelAt;
using testenv::Pixels;

namespace {

// Exercises the frame around an operation and the undo that follows, on pictures whose colours
// mostly are a function of the coordinates, so expected pixels can be computed again. Running an
// operation asks to commit text, takes the backup, calls the operation on the region's rectangle,
// keeps what lies outside a mask, asks for a repaint and raises the undo flag. Undo copies the
// backup into the region current at that moment; after a size change it rebuilds the old buffer
// from the saved geometry instead. Document, region and undo flag are shared by the steps of a
// test.
ColorRef Pattern(int x, int y) {
    return MakeRgb((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x * y * 3 + 40) & 255);
}

class FrameTest : public testenv::MirellTest {
  protected:
    // Takes no backup itself: that is the frame's part, and the tests check that it happens before
    // the operation.
    void Load(int w, int h, ColorRef (*fn)(int, int) = Pattern) {
        testenv::MakeImage(doc.image, w, h, fn);
        region.SetWhole(w, h);
    }
    bool Run(const Operation& op) { return RunOperation(doc, region, hooks, op, undo); }

    // What a resize does, to give undo its hardest case: nearest-neighbour
    // scale by 2 from the backup into a new pixel buffer.
    void FakeResize2x() {
        // Backup and saved geometry must both describe the old picture before the fields and
        // buffer below are replaced; undo needs the pair.
        ASSERT_TRUE(doc.TakeBackup());
        SaveGeometry(doc);
        auto& im = doc.image;
        int w = im.width * 2, h = im.height * 2;
        // Row width and row count are rounded up to multiples of 4: a 5 × 3 picture becomes 10 × 6
        // in a 12 × 8 buffer of 12 · 3 · 8 = 288 bytes.
        int bw = image::RoundUp4(w), bh = image::RoundUp4(h);
        im.pixels = platform::MemFree(im.pixels);
        im.pixels = platform::MemAlloc(std::size_t(bw) * 3 * bh);
        im.width = w;
        im.height = h;
        im.bufWidth = bw;
        im.bufHeight = bh;
        im.bufSize = bw * 3 * bh;
        image::WriteStandardHeader(im);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The old picture's colours are computed again here, so this fits only a picture
                // loaded with the default pattern.
                ColorRef c = Pattern(x / 2, y / 2);
                doc.WritePixel(x, y, GetR(c), GetG(c), GetB(c));
            }
        // Marks the backup as being of another size than the picture, which makes the next backup
        // allocate anew and the next undo rebuild the buffer.
        doc.sizeChanged = true;
        undo = true;
        region.SetWhole(w, h);
    }

    CMirellDoc doc;
    ProcessingRegion region;
    FrameHooks hooks;
    bool undo = false;
};

}  // namespace

TEST_F(FrameTest, RunsTheStepsInOrderAndOffersUndo) {
    Load(6, 5);
    std::vector<std::string> steps;
    hooks.commitText = [&] {
        steps.push_back("text");
        return true;
    };
    hooks.waitCursor = [&](bool on) { steps.push_back(on ? "wait" : "arrow"); };
    hooks.invalidate = [&](int l, int t, int r, int b, bool whole) {
        steps.push_back("invalidate " + std::to_string(l) + "," + std::to_string(t) + "," +
                        std::to_string(r) + "," + std::to_string(b) + (whole ? " whole" : ""));
    };
    region.left = 1, region.top = 2, region.right = 3, region.bottom = 4;
    auto before = Pixels(doc.image);
    ASSERT_TRUE(Run([&](CMirellDoc& d, int l, int t, int r, int b) {
        steps.push_back("op");
        // The backup already holds the picture as it was.
        EXPECT_EQ(d.ReadBackupPixel(2, 3), Pattern(2, 3));
        Invert(d, l, t, r, b);
    }));
    // There is no whole suffix: an ordinary operation repaints just its rectangle, and the cursor
    // is reset after that request.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"text", "wait", "op", "invalidate 1,2,3,4", "arrow"}));
    EXPECT_TRUE(undo);
    auto after = Pixels(doc.image);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inRect = x >= 1 && x <= 3 && y >= 2 && y <= 4;
            EXPECT_EQ(after[std::size_t(y * 6 + x)],
                      inRect ? (before[std::size_t(y * 6 + x)] ^ 0xFFFFFFu)
                             : before[std::size_t(y * 6 + x)]);
        }
}

TEST_F(FrameTest, DeclinedTextCommitChangesNothing) {
    Load(4, 4);
    hooks.commitText = [] { return false; };
    auto before = Pixels(doc.image);
    bool ran = false;
    EXPECT_FALSE(Run([&](CMirellDoc&, int, int, int, int) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(undo);
    EXPECT_EQ(Pixels(doc.image), before);
}

TEST_F(FrameTest, TextCommitQuestionWording) {
    messages.fallback = platform::MsgResult::No;
    EXPECT_FALSE(AskCommitText());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "入力している文字は画像に書き込まれます\n復帰はできなくなります\nよろしいですか？");
    EXPECT_EQ(messages.messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(messages.messages[0].icon, platform::MsgIcon::Question);
}

TEST_F(FrameTest, EmptyOrReversedRectangleChangesNothing) {
    Load(5, 5);
    auto before = Pixels(doc.image);
    region.left = 3, region.right = 1;
    // A reversed rectangle is not an error: the run returns true with no pixel changed.
    ASSERT_TRUE(Run(Invert));
    region.SetWhole(5, 5);
    region.top = 4, region.bottom = 0;
    ASSERT_TRUE(Run(SharpenStrong));
    EXPECT_EQ(Pixels(doc.image), before);
}

TEST_F(FrameTest, SpareColumnsOfAFiveWidePictureStayUntouched) {
    Load(5, 3);
    for (auto op : {Invert, SmoothAverage, Median, Prewitt, SoftTone}) {
        ASSERT_TRUE(Run(op));
        platform::MemLockGuard<> p(doc.image.pixels);
        for (int y = 0; y < 3; ++y) {
            const std::uint8_t* row = image::RowPtr(p.get(), doc.image, y);
            // Rows are 8 · 3 = 24 bytes wide for 5 · 3 = 15 bytes of picture; bytes 15…23 belong
            // to the spare columns.
            for (int i = 15; i < 24; ++i) ASSERT_EQ(row[i], 0) << y;
        }
        // Rows are stored bottom up, so the fourth, spare row comes first in the buffer.
        for (int i = 0; i < 24; ++i) ASSERT_EQ(p.get()[i], 0);  // spare row at the bottom
    }
}

// With a mask, every pixel of the bounding box outside the outline keeps its
// value, even for filters that read (and are read by) neighbours.
TEST_F(FrameTest, MaskKeepsPixelsOutsideTheOutline) {
    const Operation ops[] = {Invert,
                             SharpenStrong,
                             SmoothAverage,
                             Median,
                             Prewitt,
                             Laplacian,
                             LineDetect,
                             SoftTone,
                             Grey,
                             [](CMirellDoc& d, int l, int t, int r, int b) { Relief(d, l, t, r, b, 3, 7, 0.5); }};
    // The corner at (7, 6) bends inwards, so the bounding box has pixels outside the outline both
    // along its rim and in a notch on the right.
    std::vector<Point> outline = {{2, 1}, {12, 3}, {7, 6}, {11, 11}, {1, 9}};
    auto mask = BuildMask(outline, 14, 13);
    for (const auto& op : ops) {
        Load(14, 13, [](int x, int y) {
            // A third of the pixels has luminance near 249, the rest about 18 to 23, so soft tone
            // finds bright and dark centres side by side.
            return ((x + y) % 3 == 0) ? MakeRgb(250, 250, 240) : MakeRgb(10 + x, 20, 30 + y);
        });
        region.mask = true;
        region.outline = outline;
        region.left = 1, region.top = 1, region.right = 12, region.bottom = 11;
        auto before = Pixels(doc.image);
        ASSERT_TRUE(Run(op));
        auto after = Pixels(doc.image);
        int changed = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 14; ++x) {
                std::size_t i = std::size_t(y * 14 + x);
                if (!mask[i])
                    ASSERT_EQ(after[i], before[i]) << x << "," << y;
                else
                    changed += after[i] != before[i];
            }
        EXPECT_GT(changed, 0);
    }
}

TEST_F(FrameTest, BackupFailureAfterResizeShowsItsMessageAndSkipsTheOperation) {
    struct Case {
        platform::MemFault kind;
        const char* text;
    } cases[] = {
        {platform::MemFault::Fail, "新しい画像ｻｲｽﾞのﾊﾞｯｸｱｯﾌﾟﾒﾓﾘｰがｱﾛｹｰﾄできません"},
        {platform::MemFault::Short, "新しい画像ｻｲｽﾞのﾊﾞｯｸｱｯﾌﾟﾒﾓﾘｰが確保できません"},
    };
    for (const auto& c : cases) {
        Load(4, 4);
        FakeResize2x();
        messages.Clear();
        auto before = Pixels(doc.image);
        // Armed only now, since the fake resize allocates too. The next allocation is the new-size
        // backup that the frame takes before the operation.
        platform::MemFailAt(1, c.kind);
        bool ran = false;
        EXPECT_FALSE(Run([&](CMirellDoc&, int, int, int, int) { ran = true; }));
        EXPECT_FALSE(ran);
        EXPECT_FALSE(undo);  // no valid backup: undo must not be offered
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(Pixels(doc.image), before);
        // The fake resize had raised the flag; now that the failed run has withdrawn it, undo
        // refuses and leaves the picture as it is.
        EXPECT_FALSE(Undo(doc, region, hooks, undo));
        EXPECT_EQ(Pixels(doc.image), before);
    }
}

TEST_F(FrameTest, TwoUndosInARow) {
    Load(6, 6);
    auto original = Pixels(doc.image);
    ASSERT_TRUE(Run(Invert));
    EXPECT_TRUE(Undo(doc, region, hooks, undo));
    EXPECT_FALSE(undo);
    EXPECT_EQ(Pixels(doc.image), original);
    // The backup still holds the original, so a second undo that ran would wipe out this pixel.
    doc.WritePixel(0, 0, 1, 2, 3);  // a change the second undo must not touch
    auto afterFirst = Pixels(doc.image);
    EXPECT_FALSE(Undo(doc, region, hooks, undo));
    EXPECT_EQ(Pixels(doc.image), afterFirst);
}

TEST_F(FrameTest, UndoPutsBackOnlyTheRegionCurrentWhenChosen) {
    Load(30, 30);
    auto original = Pixels(doc.image);
    region.left = 0, region.top = 0, region.right = 9, region.bottom = 9;
    ASSERT_TRUE(Run(Invert));
    auto inverted = Pixels(doc.image);
    region.left = 15, region.top = 15, region.right = 24, region.bottom = 24;
    // The backup equals the picture at (15, 15)–(24, 24), where nothing was inverted, so undo
    // succeeds without visible effect.
    ASSERT_TRUE(Undo(doc, region, hooks, undo));
    EXPECT_EQ(Pixels(doc.image), inverted);  // the first region stays inverted
    EXPECT_NE(Pixels(doc.image), original);
}

TEST_F(FrameTest, UndoOfAResizeRestoresSizeHeaderAndDisplay) {
    Load(5, 3);
    auto original = Pixels(doc.image);
    FakeResize2x();
    EXPECT_EQ(doc.image.width, 10);
    bool relaid = false;
    UndoHooks uh;
    uh.sizeRestored = [&] { relaid = true; };
    ASSERT_TRUE(Undo(doc, region, hooks, undo, uh));
    EXPECT_TRUE(relaid);
    EXPECT_FALSE(doc.sizeChanged);
    EXPECT_FALSE(undo);
    EXPECT_EQ(doc.image.width, 5);
    EXPECT_EQ(doc.image.height, 3);
    EXPECT_EQ(doc.image.bufWidth, 8);
    EXPECT_EQ(doc.image.bufHeight, 4);
    // 8 · 3 · 4: the buffer is sized by the rounded width and height, as are the header's fields
    // below.
    EXPECT_EQ(doc.image.bufSize, 96);
    EXPECT_EQ(platform::MemSize(doc.image.pixels), 96u);
    {
        platform::MemLockGuard<image::BitmapInfoHeader> h(doc.image.header);
        EXPECT_EQ(h.get()->biWidth, 8);
        EXPECT_EQ(h.get()->biHeight, 4);
        EXPECT_EQ(h.get()->biSizeImage, 96u);
    }
    EXPECT_EQ(Pixels(doc.image), original);
    EXPECT_EQ(region.right, 4);
    EXPECT_EQ(region.bottom, 2);
}

TEST_F(FrameTest, ResizeThenInvertThenUndoReturnsToTheResizedPicture) {
    Load(4, 4);
    FakeResize2x();
    auto resized = Pixels(doc.image);
    ASSERT_TRUE(Run(Invert));
    // The run took a fresh backup at the new size, 8 · 3 · 8 = 192 bytes, so the size before the
    // resize can no longer be reached by undo.
    EXPECT_FALSE(doc.sizeChanged);
    EXPECT_EQ(platform::MemSize(doc.image.backup), std::size_t(doc.image.bufSize));
    ASSERT_TRUE(Undo(doc, region, hooks, undo));
    EXPECT_EQ(doc.image.width, 8);
    EXPECT_EQ(Pixels(doc.image), resized);
}

TEST_F(FrameTest, FailedUndoOfAResizeLeavesNoPixelBuffer) {
    struct Case {
        platform::MemFault kind;
        const char* text;
    } cases[] = {
        {platform::MemFault::Fail, "元の画像ｻｲｽﾞのﾒﾓﾘｰがｱﾛｹｰﾄできません"},
        {platform::MemFault::Short, "元の画像ｻｲｽﾞのﾒﾓﾘｰが確保できません"},
    };
    for (const auto& c : cases) {
        Load(4, 4);
        FakeResize2x();
        messages.Clear();
        // Counted after the fake resize, so the only difference undo may make is the enlarged
        // buffer, which it frees before it has the old size back.
        long live = platform::MemLiveBlocks();
        platform::MemFailAt(1, c.kind);
        EXPECT_FALSE(Undo(doc, region, hooks, undo));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_FALSE(doc.HasImage());
        EXPECT_FALSE(undo);
        EXPECT_EQ(platform::MemLiveBlocks(), live - 1);  // the freed pixel buffer, nothing leaked
    }
}

TEST_F(FrameTest, PutBackSavedSizeAfterAFailedResize) {
    Load(5, 3);
    auto original = Pixels(doc.image);
    ASSERT_TRUE(doc.TakeBackup());
    SaveGeometry(doc);
    // Only the width is spoilt. The sizes come back from the saved geometry and the pixels from
    // the backup, so the current fields do not matter.
    doc.image.width = 99;  // what a resize half-way through may leave
    ASSERT_TRUE(PutBackSavedSize(doc));
    EXPECT_EQ(doc.image.width, 5);
    EXPECT_EQ(Pixels(doc.image), original);

    for (auto kind : {platform::MemFault::Fail, platform::MemFault::Short}) {
        messages.Clear();
        platform::MemFailAt(1, kind);
        EXPECT_FALSE(PutBackSavedSize(doc));
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{
                      "画像を元のｻｲｽﾞにもどすﾒﾓﾘｰが確保できません\n画像を失うかもしれません"});
        EXPECT_FALSE(doc.HasImage());
        // The backup and saved geometry outlive the failure, so a second try succeeds and gives
        // the next round a picture to lose.
        ASSERT_TRUE(PutBackSavedSize(doc));
    }
}

TEST_F(FrameTest, MergeFlagRestoresAndRepaintsTheWholePicture) {
    Load(8, 8);
    auto original = Pixels(doc.image);
    doc.wholeImage = true;
    ASSERT_TRUE(Run(Invert));  // stands in for the merge: the whole picture changes
    Invert(doc, 0, 0, 7, 7);
    bool whole = false;
    hooks.invalidate = [&](int, int, int, int, bool w) { whole = w; };
    // A small rectangle, so a repaint of the whole picture can only come from the document's flag,
    // which undo then clears.
    region.left = 2, region.top = 2, region.right = 3, region.bottom = 3;
    ASSERT_TRUE(Undo(doc, region, hooks, undo));
    EXPECT_TRUE(whole);
    EXPECT_FALSE(doc.wholeImage);
    EXPECT_EQ(Pixels(doc.image), original);
}

TEST_F(FrameTest, PixelPrimitives) {
    Load(5, 3, [](int x, int) { return x == 4 ? MakeRgb(255, 0, 0) : MakeRgb(1, 2, 3); });
    EXPECT_EQ(doc.ReadPixel(4, 0), 0x000000FFu);
    // Rows are 24 bytes and stored bottom up in 4 rows, so row 0 starts at 3 · 24 = 72 and y = −1
    // would start at 96, the buffer's size.
    EXPECT_EQ(doc.PixelOffset(0, 0), 72);
    EXPECT_EQ(doc.PixelOffset(0, 3), 0);    // the spare row: only buffer bounds are checked
    EXPECT_EQ(doc.PixelOffset(0, 4), -1);   // below the buffer
    EXPECT_EQ(doc.PixelOffset(0, -1), -1);  // at S: past the end
    doc.WriteBackupPixel(1, 1, 9, 8, 7);
    EXPECT_EQ(doc.ReadBackupPixel(1, 1), MakeRgb(9, 8, 7));
}
