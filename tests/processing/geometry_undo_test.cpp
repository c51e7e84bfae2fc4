// Undo after the size-changing and special operations.
#include <gtest/gtest.h>

#include "processing/artistic.h"
#include "processing/geometry.h"
#include "processing/undo.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;
using effecttest::Busy;

namespace {

// Drives resize, quarter turns and other operations on a small loaded picture, then compares size
// record, pixel bytes and flags with what was saved before. The fixture's doc, region, hooks and
// undo pass through each call, so every step starts from the state the last one left. A resize can
// be undone until another operation takes a new backup, while a quarter turn leaves nothing to
// undo. Later fixtures make the backup allocation fail and put a fake display behind the image to
// see it rebuilt.
class GeometryUndoTest : public effecttest::EffectTest {};

TEST_F(GeometryUndoTest, UndoOfADoubleResizeGivesTheOldRecordBack) {
    Load(5, 3);
    const auto before = Bytes();
    ASSERT_TRUE(RunResize(doc, region, hooks, 2.0, 2.0, undo));
    ASSERT_EQ(doc.image.width, 10);
    bool sizeRestored = false;
    ASSERT_TRUE(Undo(doc, region, hooks, undo, UndoHooks{[&] { sizeRestored = true; }}));
    EXPECT_TRUE(sizeRestored);
    EXPECT_EQ(doc.image.width, 5);
    EXPECT_EQ(doc.image.height, 3);
    // The buffer is larger than the picture: 5 by 3 is held as 8 by 4, and at three bytes a pixel
    // that makes 8 * 4 * 3 = 96 bytes. Undo has to bring back these padded figures in both the
    // image record and the bitmap header.
    EXPECT_EQ(doc.image.bufWidth, 8);
    EXPECT_EQ(doc.image.bufHeight, 4);
    EXPECT_EQ(doc.image.bufSize, 96);
    EXPECT_EQ(Header().biWidth, 8);
    EXPECT_EQ(Header().biHeight, 4);
    EXPECT_EQ(Header().biSizeImage, 96u);
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(doc.sizeChanged);
    EXPECT_FALSE(undo);
    // Region edges are inclusive, so a width of 5 ends at column 4. A region left at the resized
    // width would reach past the restored picture.
    EXPECT_EQ(region.right, 4);
}

TEST_F(GeometryUndoTest, AnOperationAfterAResizeGivesUpTheOldSize) {
    Load(6, 6);
    ASSERT_TRUE(RunResize(doc, region, hooks, 2.0, 1.0, undo));
    const auto resized = Bytes();
    // The mirror makes its own backup from the 12-pixel-wide picture, replacing the 6-pixel-wide
    // one, so the undo below goes back one step and not two.
    ASSERT_TRUE(Run(MirrorLeftRight));
    EXPECT_FALSE(doc.sizeChanged);
    ASSERT_TRUE(Undo(doc, region, hooks, undo));
    EXPECT_EQ(doc.image.width, 12);
    EXPECT_EQ(Bytes(), resized);
}

TEST_F(GeometryUndoTest, QuarterTurnCannotBeUndone) {
    Load(5, 3);
    ASSERT_TRUE(Run(MirrorTopBottom));
    // Undo is available at this point, which proves that the turn itself withdraws it. The
    // mirror's backup must not be restored over a picture of another shape.
    ASSERT_TRUE(undo);
    ASSERT_TRUE(RunRotate90(doc, region, hooks, true, undo));
    const auto turned = Bytes();
    EXPECT_FALSE(Undo(doc, region, hooks, undo));
    EXPECT_EQ(Bytes(), turned);
}

TEST_F(GeometryUndoTest, UndoAfterAQuarterTurnAndAnotherOperation) {
    Load(5, 3);
    ASSERT_TRUE(RunRotate90(doc, region, hooks, false, undo));
    const auto turned = Bytes();
    ASSERT_TRUE(Run(Rotate180));
    ASSERT_TRUE(Undo(doc, region, hooks, undo));
    EXPECT_EQ(Bytes(), turned);
}

TEST_F(GeometryUndoTest, PaintingFourAndTwoPointRotationAreUndoneExactly) {
    // Operation takes the document and four edges, so functions with further arguments are wrapped
    // in lambdas that fix them.
    struct Case {
        Operation op;
    } cases[] = {
        {PaintingPattern4},
        {[](CMirellDoc& d, int l, int t, int r, int b) {
            RotateTwoPoint(d, 3, 3, 20, 12, l, t, r, b);
        }},
        {[](CMirellDoc& d, int l, int t, int r, int b) { WhiteFrame(d, l, t, r, b, false, {}); }},
    };
    for (const auto& c : cases) {
        Load(30, 20);
        const auto before = Bytes();
        ASSERT_TRUE(Run(c.op));
        // Without this check an operation that changed nothing would pass the undo comparison.
        EXPECT_NE(Bytes(), before);
        ASSERT_TRUE(Undo(doc, region, hooks, undo));
        EXPECT_EQ(Bytes(), before);
    }
}

}  // namespace

namespace {

class GeometryBackupTest : public effecttest::EffectTest {};

TEST_F(GeometryBackupTest, AFailedBackupAfterAResizeStopsTheNextSizeChange) {
    // After a resize the backup is made again at the new size; when that
    // fails, neither turn nor resize may run on the stale backup.
    for (int which = 0; which < 2; ++which) {
        Load(8, 8);
        ASSERT_TRUE(RunResize(doc, region, hooks, 2.0, 2.0, undo));
        const auto resized = Bytes();
        messages.Clear();
        // Makes the next allocation fail, which is the new backup at 16 by 16. Messages were
        // cleared first so that the list below holds this failure alone.
        platform::MemFailAt(1);
        bool ran = which == 0 ? RunRotate90(doc, region, hooks, true, undo)
                              : RunResize(doc, region, hooks, 0.5, 0.5, undo);
        // Switched off before the checks, so that the next round's Load can allocate again.
        platform::MemFailAt(0);
        EXPECT_FALSE(ran);
        EXPECT_FALSE(undo);
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"新しい画像ｻｲｽﾞのﾊﾞｯｸｱｯﾌﾟﾒﾓﾘｰがｱﾛｹｰﾄできません"});
        EXPECT_EQ(doc.image.width, 16);
        EXPECT_EQ(Bytes(), resized);
    }
}

}  // namespace

namespace {

// A display that remembers its size and what it was last shown.
struct FakeSurface : image::DisplaySurface {
    int w, h, refreshes = 0;
    std::int32_t shownWidth = 0;
    FakeSurface(int bw, int bh) : w(bw), h(bh) {}
    void Refresh(const std::uint8_t*, const image::BitmapInfoHeader& hd) override {
        ++refreshes;
        shownWidth = hd.biWidth;
    }
};
struct FakeFactory : image::DisplayFactory {
    // Hands out a raw pointer that the image keeps in its display field; the fixture never deletes
    // it itself.
    image::DisplaySurface* Create(int bw, int bh) override { return new FakeSurface(bw, bh); }
};

class DisplayRebuildTest : public effecttest::EffectTest {
  protected:
    void SetUp() override {
        effecttest::EffectTest::SetUp();
        image::SetDisplayFactory(&factory);
    }
    void TearDown() override {
        // The image goes first, while the factory is still installed. The global pointer is then
        // reset because the factory is a member and dies with the fixture.
        image::ClearImage(doc.image);
        image::SetDisplayFactory(nullptr);
        effecttest::EffectTest::TearDown();
    }
    // The cast holds because this fixture's factory makes only FakeSurface objects. A missing
    // display stays null, hence the null checks before use.
    FakeSurface* Surface() { return static_cast<FakeSurface*>(doc.image.display); }
    FakeFactory factory;
};

TEST_F(DisplayRebuildTest, SizeChangesBuildTheDisplayAgainAtTheNewBufferSize) {
    Load(5, 3);
    ASSERT_TRUE(image::BuildDisplay(doc.image));
    ASSERT_TRUE(RunRotate90(doc, region, hooks, true, undo));
    ASSERT_NE(Surface(), nullptr);
    // Turning 5 by 3 gives 3 by 5, which is padded to a 4 by 8 buffer. The display follows the
    // buffer and not the picture.
    EXPECT_EQ(Surface()->w, 4);
    EXPECT_EQ(Surface()->h, 8);
    // A new surface starts its count at zero, so this shows that it was also painted after being
    // built.
    EXPECT_GE(Surface()->refreshes, 1);
    EXPECT_EQ(Surface()->shownWidth, 4);

    ASSERT_TRUE(RunResize(doc, region, hooks, 3.0, 1.0, undo));
    ASSERT_NE(Surface(), nullptr);
    // Three times the width of 3 is 9, padded to 12; the height of 5 keeps its 8 buffer rows.
    EXPECT_EQ(Surface()->w, 12);
    EXPECT_EQ(Surface()->h, 8);
    EXPECT_EQ(Surface()->shownWidth, 12);

    bool full = false;
    hooks.invalidate = [&](int, int, int, int, bool whole) { full = whole; };
    ASSERT_TRUE(RunRotate90(doc, region, hooks, false, undo));
    EXPECT_TRUE(full);
}

}  // namespace
