// Geometry: turns and mirrors pixel by pixel, quarter turns with their
// undo rules, the two-point rotation and the resize interpolation.
#include "processing/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/processing/effect_fixture.h"

using namespace processing;
using effecttest::Busy;

namespace {

// Covers the operations that move pixels or change the picture's size. Busy gives a colour from
// the coordinates, so a test can name the source position from which each target pixel should have
// come. Half turns and mirrors keep the size and go through the ordinary frame; quarter turns and
// resizes have runners of their own that also update buffer, header and region. A quarter turn
// drops undo and renews the backup, whereas a resize keeps the old picture and its geometry for
// undo. Allocation failures are injected by count to check messages and recovery.
class GeometryTest : public effecttest::EffectTest {};

TEST_F(GeometryTest, RotateAndMirrorMovePixelsInsideTheRectangleOnly) {
    struct Case {
        Operation op;
        std::function<ColorRef(int, int)> expect;  // inside the rectangle (2, 1)–(8, 5)
    } cases[] = {
        {Rotate180, [](int x, int y) { return Busy(8 - (x - 2), 5 - (y - 1)); }},
        {MirrorLeftRight, [](int x, int y) { return Busy(8 - (x - 2), y); }},
        {MirrorTopBottom, [](int x, int y) { return Busy(x, 5 - (y - 1)); }},
    };
    for (const auto& c : cases) {
        Load(11, 7);
        SetRect(2, 1, 8, 5);
        ASSERT_TRUE(Run(c.op));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x) {
                bool in = x >= 2 && x <= 8 && y >= 1 && y <= 5;
                ASSERT_EQ(At(x, y), in ? c.expect(x, y) : Busy(x, y)) << x << "," << y;
            }
        // Each of the three is its own inverse, so a second run must bring back the loaded
        // picture.
        ASSERT_TRUE(Run(c.op));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 11; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
    }
}

TEST_F(GeometryTest, QuarterTurnOfFiveByThree) {
    for (bool cw : {true, false}) {
        Load(5, 3);
        undo = true;
        ASSERT_TRUE(RunRotate90(doc, region, hooks, cw, undo));
        EXPECT_EQ(doc.image.width, 3);
        EXPECT_EQ(doc.image.height, 5);
        EXPECT_EQ(doc.image.bufWidth, 4);
        EXPECT_EQ(doc.image.bufHeight, 8);
        // 4 · 3 · 8 is the same 96 bytes as the 8 × 4 buffer before the turn, so the size alone
        // would not reveal fields left unswapped.
        EXPECT_EQ(doc.image.bufSize, 96);
        EXPECT_EQ(Header().biWidth, 4);
        EXPECT_EQ(Header().biHeight, 8);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(At(x, y), cw ? Busy(y, 2 - x) : Busy(4 - y, x))
                    << cw << " " << x << "," << y;
        // Undo is withdrawn and the backup holds the turned picture.
        EXPECT_FALSE(undo);
        EXPECT_EQ(BackupBytes(), Bytes());
        EXPECT_EQ(region.right, 2);
        EXPECT_EQ(region.bottom, 4);
    }
}

TEST_F(GeometryTest, FourQuarterTurnsGiveThePictureBack) {
    for (bool cw : {true, false}) {
        Load(7, 5);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(RunRotate90(doc, region, hooks, cw, undo));
        EXPECT_EQ(doc.image.width, 7);
        EXPECT_EQ(doc.image.height, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
    }
    // Clockwise then counter-clockwise is the identity too.
    Load(6, 9);
    ASSERT_TRUE(RunRotate90(doc, region, hooks, true, undo));
    ASSERT_TRUE(RunRotate90(doc, region, hooks, false, undo));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
}

TEST_F(GeometryTest, QuarterTurnAsksToCommitTextFirst) {
    Load(5, 3);
    hooks.commitText = [] { return false; };
    EXPECT_FALSE(RunRotate90(doc, region, hooks, true, undo));
    EXPECT_EQ(doc.image.width, 5);
}

TEST(AngleRoutine, MeasuresBetweenTheRowAndTheLine) {
    // U along the row to the right of (10, 10); V to the second point.
    EXPECT_NEAR(AngleBetween(100, 10, 10, 10, 20, 20), 45.0, 1e-6);
    // The angle goes past 90 when the second point lies to the left: (−10, +10) from the first
    // gives 135, not 45.
    EXPECT_NEAR(AngleBetween(100, 10, 10, 10, 0, 20), 135.0, 1e-6);
    EXPECT_NEAR(AngleBetween(100, 10, 10, 10, 10, 20), 90.0, 1e-6);
    EXPECT_NEAR(AngleBetween(100, 10, 10, 10, 10 + std::sqrt(3.0), 11), 30.0, 1e-4);
    EXPECT_NEAR(AngleBetween(100, 10, 10, 10, 20, 10), 0.0, 1e-9);
}

TEST_F(GeometryTest, TwoPointRotationWithALevelLineChangesNothingButCounts) {
    Load(20, 20);
    ASSERT_TRUE(Run([](CMirellDoc& d, int l, int t, int r, int b) {
        // The line is level, so the angle is 0 and each pixel maps to itself; the undo flag rises
        // all the same.
        RotateTwoPoint(d, 2, 5, 15, 5, l, t, r, b);
    }));
    EXPECT_TRUE(undo);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
}

TEST_F(GeometryTest, TwoPointRotationByFortyFiveLeavesWhiteCorners) {
    Load(40, 40, [](int, int) { return MakeRgb(10, 20, 30); });
    SetRect(5, 5, 34, 34);
    // Line falling to the right by 45 degrees, given bottom end first.
    ASSERT_TRUE(Run([](CMirellDoc& d, int l, int t, int r, int b) {
        RotateTwoPoint(d, 20, 20, 10, 10, l, t, r, b);
    }));
    const ColorRef white = MakeRgb(255, 255, 255);
    // A corner of this 30-pixel square lies about 20.5 from the middle but a side only 14.5, so a
    // turn by 45 degrees takes a corner's source outside the rectangle.
    EXPECT_EQ(At(5, 5), white);
    EXPECT_EQ(At(34, 5), white);
    EXPECT_EQ(At(5, 34), white);
    EXPECT_EQ(At(34, 34), white);
    EXPECT_EQ(At(20, 20), MakeRgb(10, 20, 30));
    EXPECT_EQ(At(4, 4), MakeRgb(10, 20, 30));  // outside the rectangle
}

TEST_F(GeometryTest, ResizeDoubleOfTenByTen) {
    Load(10, 10);
    ASSERT_TRUE(RunResize(doc, region, hooks, 2.0, 2.0, undo));
    EXPECT_TRUE(doc.sizeChanged);
    EXPECT_TRUE(undo);
    EXPECT_EQ(doc.image.width, 20);
    EXPECT_EQ(doc.image.height, 20);
    EXPECT_EQ(doc.image.bufWidth, 20);
    EXPECT_EQ(doc.image.bufHeight, 20);
    EXPECT_EQ(doc.image.bufSize, 1200);
    EXPECT_EQ(Header().biWidth, 20);
    EXPECT_EQ(Header().biHeight, 20);
    EXPECT_EQ(Header().biSizeImage, 1200u);
    EXPECT_EQ(doc.savedWidth, 10);
    EXPECT_EQ(doc.savedHeight, 10);
    // The old 10 × 10 picture sat in a 12 × 12 buffer, 12 · 3 · 12 = 432 bytes; undo needs these
    // numbers once the fields hold the new size.
    EXPECT_EQ(doc.savedBufWidth, 12);
    EXPECT_EQ(doc.savedBufHeight, 12);
    EXPECT_EQ(doc.savedBufSize, 432);
    EXPECT_EQ(region.right, 19);
    EXPECT_EQ(At(2, 2), Busy(1, 1));
    // The difference is cut towards zero, not the sum: from 10 to 7 the middle is 10 + int(−1.5) =
    // 9, where cutting 8.5 would give 8.
    auto mid = [](int a, int b) { return a + int((b - a) / 2.0); };
    const ColorRef a = Busy(0, 0), b = Busy(1, 0);
    EXPECT_EQ(At(1, 0),
              MakeRgb(mid(GetR(a), GetR(b)), mid(GetG(a), GetG(b)), mid(GetB(a), GetB(b))));
    // The last source pixel lands on 2 · 9 = 18 and there is no further sample to interpolate to,
    // so column and row 19 stay black.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(At(19, i), 0u);
        EXPECT_EQ(At(i, 19), 0u);
    }
}

TEST_F(GeometryTest, ResizeHalfKeepsEvenPixelsAndRows) {
    Load(11, 9);
    ASSERT_TRUE(RunResize(doc, region, hooks, 0.5, 0.5, undo));
    EXPECT_EQ(doc.image.width, 5);
    EXPECT_EQ(doc.image.height, 4);
    // 11 · 0.5 and 9 · 0.5 are cut to 5 and 4. Source columns 2x and 2x + 1 share target x, and
    // the even one is kept.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(At(x, y), Busy(2 * x, 2 * y));
}

TEST_F(GeometryTest, ResizeByOneIsNeverRun) {
    Load(5, 3);
    EXPECT_FALSE(RunResize(doc, region, hooks, 1.0, 1.0, undo));
    EXPECT_FALSE(undo);
    EXPECT_FALSE(doc.sizeChanged);
}

TEST_F(GeometryTest, ResizeThreeTimesLeavesTheLastTwoColumnsBlack) {
    Load(4, 4);
    ASSERT_TRUE(RunResize(doc, region, hooks, 3.0, 1.5, undo));
    EXPECT_EQ(doc.image.width, 12);
    EXPECT_EQ(doc.image.height, 6);
    EXPECT_EQ(At(9, 0), Busy(3, 0));
    EXPECT_EQ(At(10, 0), 0u);
    EXPECT_EQ(At(11, 0), 0u);
    EXPECT_EQ(At(0, 5), 0u);  // after trunc(1.5 · 3) = 4
}

TEST_F(GeometryTest, ResizeFailuresPutTheOldPictureBack) {
    struct Case {
        int nth;
        platform::MemFault kind;
        const char* message;
    } cases[] = {
        {1, platform::MemFault::Fail, "新しい画像ｻｲｽﾞへ変換する作業ﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません"},
        {1, platform::MemFault::Short, "新しい画像ｻｲｽﾞへ変換する作業ﾒﾓﾘｰが確保されませんでした"},
        {2, platform::MemFault::Fail, "新しい画像ｻｲｽﾞへ変換する作業ﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません"},
        {3, platform::MemFault::Fail, "新しい画像ｻｲｽﾞのﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません"},
        {3, platform::MemFault::Short, "新しい画像ｻｲｽﾞのﾒﾓﾘｰが確保されませんでした"},
    };
    for (const auto& c : cases) {
        Load(10, 6);
        const auto before = Bytes();
        ASSERT_TRUE(doc.TakeBackup());
        messages.Clear();
        platform::MemFailAt(c.nth, c.kind);
        EXPECT_EQ(Resize(doc, 2.0, 2.0), 0);
        platform::MemFailAt(0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        ASSERT_TRUE(doc.HasImage());
        EXPECT_EQ(doc.image.width, 10);
        EXPECT_EQ(doc.image.bufSize, 288);
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(GeometryTest, ResizeToNothingIsRefusedBeforeAnythingIsGivenUp) {
    Load(10, 6);
    ASSERT_TRUE(doc.TakeBackup());
    // 10 · 0.05 is less than one pixel, and the refusal comes before the old picture or the size
    // flag is touched.
    EXPECT_EQ(Resize(doc, 0.05, 1.0), 0);
    EXPECT_TRUE(doc.HasImage());
    EXPECT_EQ(doc.image.width, 10);
    EXPECT_FALSE(doc.sizeChanged);
}

// Wide gaps between target rows (the wallpaper enlarges small pictures far
// beyond the dialog's 5): prev + trunc(t · (cur − prev) / n) can end one
// level short of cur (n = 49, a step of 16 ends at 15). A row so left is
// written again with its exact samples when the next gap interpolates from
// it, and stays short when it is the last.
TEST_F(GeometryTest, ResampleGapRowsEndShortUnlessTheNextGapStartsThere) {
    image::ImageRecord src, out;
    const int level[3] = {10, 26, 55};  // steps of 16 (gap 49) and 29 (gap 50)
    testenv::MakeImage(src, 1, 3,
                       [&](int, int y) { return MakeRgb(level[y], level[y], level[y]); });
    // Source rows 1 and 2 land on trunc(49.5) = 49 and trunc(99.0) = 99, so the gaps are 49 and 50
    // rows, and in both the last step falls just below the full difference in floating point.
    ASSERT_EQ(ResampleInto(1.0, 49.5, src, out), 1);  // target rows 0, 49, 99
    auto red = [&](int y) { return GetR(testenv::PixelAt(out, 0, y)); };
    EXPECT_EQ(red(0), 10);
    EXPECT_EQ(red(48), 10 + int(48 * (16.0 / 49)));
    EXPECT_EQ(red(49), 26);  // not 25: the gap to row 99 starts from it
    EXPECT_EQ(red(50), 26 + int(1 * (29.0 / 50)));
    EXPECT_EQ(red(99), 54);  // the last row keeps the interpolation's end
    EXPECT_EQ(red(100), 0);  // no source row reaches further
    image::ClearImage(src);
    image::ClearImage(out);
}

TEST_F(GeometryTest, ResampleIntoANewRecordKeepsTheSource) {
    Load(10, 10);
    const auto before = Bytes();
    image::ImageRecord out;
    ASSERT_EQ(ResampleInto(0.5, 0.7, doc.image, out), 1);
    EXPECT_EQ(out.width, 5);
    EXPECT_EQ(out.height, 7);
    EXPECT_EQ(out.bufWidth, 8);
    EXPECT_EQ(out.bufHeight, 7);  // not rounded
    // Only the row width is rounded, unlike a resize of the document, which also rounds the
    // height.
    EXPECT_EQ(out.bufSize, 8 * 3 * 7);
    EXPECT_EQ(out.backup, nullptr);
    EXPECT_EQ(testenv::PixelAt(out, 2, 0), Busy(4, 0));
    EXPECT_EQ(Bytes(), before);
    image::ClearImage(out);

    messages.Clear();
    // By the fourth allocation the earlier ones have succeeded, yet the record must still come
    // back empty.
    platform::MemFailAt(4);
    EXPECT_EQ(ResampleInto(2.0, 2.0, doc.image, out), 0);
    platform::MemFailAt(0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"画像情報のﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません"});
    EXPECT_TRUE(out.Empty());
}

TEST_F(GeometryTest, MagFixDefaultsToLocked) {
    // Read before anything is saved, so this sees the default; after the save the stored value
    // wins.
    EXPECT_TRUE(LoadMagFix());
    SaveMagFix(false);
    EXPECT_FALSE(LoadMagFix());
}

}  // namespace
