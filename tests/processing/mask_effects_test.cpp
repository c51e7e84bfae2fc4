// Mask effects: each undoes itself, incomplete tiles stay, and the tiles
// move pixels exactly as drawn.
#include "processing/mask_effects.h"

#include <gtest/gtest.h>

#include "tests/processing/effect_fixture.h"

using namespace processing;
using effecttest::Busy;

namespace {

// Runs each mask effect on a patterned picture and compares pixels with the source position or
// channel they should come from. Tiles are counted from the rectangle's left top corner, and what
// does not fill a whole tile must keep its colour. One parameterised test repeats an effect until
// the picture returns, and the others pin down single pixels, so a wrong mapping that happens to
// undo itself is still caught.
class MaskEffectTest : public effecttest::EffectTest {};

ColorRef Inverted(ColorRef c) { return MakeRgb(255 - GetR(c), 255 - GetG(c), 255 - GetB(c)); }

struct Involution {
    const char* name;
    Operation op;
    // Two for effects that swap or flip, three for the channel rotation.
    int times;  // applications that give the picture back
};

class MaskInvolutionTest : public effecttest::EffectTest,
                           public ::testing::WithParamInterface<Involution> {};

TEST_P(MaskInvolutionTest, RepeatingRestoresThePictureExactly) {
    // Edges are inclusive. The four rectangles measure 45 by 38, 38 by 34, 33 by 32 and 17 by 16,
    // so leftovers of several sizes and offsets away from the corner are covered.
    struct Rect {
        int l, t, r, b;
    } rects[] = {{0, 0, 44, 37}, {3, 2, 40, 35}, {7, 5, 7 + 32, 5 + 31}, {1, 1, 17, 16}};
    for (const auto& rc : rects) {
        Load(45, 38);
        SetRect(rc.l, rc.t, rc.r, rc.b);
        const auto before = Bytes();
        // Each application before the last must leave the picture changed, so an effect that does
        // nothing cannot pass, nor one that returns too early.
        for (int i = 1; i < GetParam().times; ++i) {
            ASSERT_TRUE(Run(GetParam().op));
            EXPECT_NE(Bytes(), before);
        }
        ASSERT_TRUE(Run(GetParam().op));
        EXPECT_EQ(Bytes(), before) << rc.l << "," << rc.t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskInvolutionTest,
    ::testing::Values(
        Involution{"invertGlass1",
                   [](CMirellDoc& d, int l, int t, int r, int b) { InvertGlass(d, l, t, r, b, 1); },
                   2},
        Involution{"invertGlass6",
                   [](CMirellDoc& d, int l, int t, int r, int b) { InvertGlass(d, l, t, r, b, 6); },
                   2},
        Involution{
            "invertGlass16",
            [](CMirellDoc& d, int l, int t, int r, int b) { InvertGlass(d, l, t, r, b, 16); }, 2},
        Involution{"verticalGlass", VerticalGlass, 2},
        Involution{"horizontalGlass", HorizontalGlass, 2},
        Involution{"verticalLines", VerticalLines, 2},
        Involution{"horizontalLines", HorizontalLines, 2}, Involution{"xor", XorMask, 2},
        Involution{"rgbShift", RgbShift, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// No line maps to itself and applying the table twice gives the line back, so the 16 entries form
// eight swaps. This is why the line effects need two applications to restore a picture.
TEST(LinePermutation, SwapsEightDisjointPairs) {
    for (int k = 0; k < 16; ++k) {
        EXPECT_NE(kLinePerm[k], k);
        EXPECT_EQ(kLinePerm[kLinePerm[k]], k);
    }
}

TEST_F(MaskEffectTest, InvertGlassTurnsAndInvertsEachTile) {
    Load(40, 40);
    ASSERT_TRUE(
        Run([](CMirellDoc& d, int l, int t, int r, int b) { InvertGlass(d, l, t, r, b, 16); }));
    // Tile at (16, 0): (16 + i, j) gets the inverse of (31 − i, 15 − j).
    EXPECT_EQ(At(16, 0), Inverted(Busy(31, 15)));
    // Here i = 4 and j = 3, so the source is (31 - 4, 15 - 3) = (27, 12). The next check is the
    // last pixel of tile (16, 16), which takes that tile's first.
    EXPECT_EQ(At(20, 3), Inverted(Busy(27, 12)));
    EXPECT_EQ(At(31, 31), Inverted(Busy(16, 16)));
    // The 8-pixel bands on the right and at the bottom are whole-tile short.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x >= 32 || y >= 32) {
                ASSERT_EQ(At(x, y), Busy(x, y)) << x << "," << y;
            }
}

TEST_F(MaskEffectTest, GlassMirrorsStripsAndBands) {
    Load(20, 20);
    SetRect(2, 1, 19, 19);  // 18 wide: two strips; 19 high: two bands
    ASSERT_TRUE(Run(VerticalGlass));
    // The first strip covers columns 2 to 9, so its ends change places. In the second, columns 10
    // to 17, column 12 is two from the left and takes column 15, two from the right.
    EXPECT_EQ(At(2, 1), Busy(9, 1));
    EXPECT_EQ(At(12, 16), Busy(15, 16));
    EXPECT_EQ(At(18, 5), Busy(18, 5));  // incomplete third strip
    EXPECT_EQ(At(4, 17), Busy(4, 17));  // rows past 8·(19/8) stay
    Load(20, 20);
    SetRect(2, 1, 19, 19);
    ASSERT_TRUE(Run(HorizontalGlass));
    // The same mirroring by rows: the bands are rows 1 to 8 and 9 to 16, so row 1 takes row 8 and
    // row 10 takes row 15.
    EXPECT_EQ(At(2, 1), Busy(2, 8));
    EXPECT_EQ(At(17, 10), Busy(17, 15));
    EXPECT_EQ(At(18, 3), Busy(18, 3));  // columns past 8·(18/8)
    EXPECT_EQ(At(5, 17), Busy(5, 17));  // rows of the incomplete band
}

TEST_F(MaskEffectTest, LinesPermuteStripsByTheTable) {
    Load(40, 34);
    ASSERT_TRUE(Run(VerticalLines));
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(At(k, 3), Busy(kLinePerm[k], 3));
        // The table starts afresh at each group of 16 columns.
        EXPECT_EQ(At(16 + k, 3), Busy(16 + kLinePerm[k], 3));
    }
    for (int x = 32; x < 40; ++x) EXPECT_EQ(At(x, 3), Busy(x, 3));
    Load(40, 34);
    ASSERT_TRUE(Run(HorizontalLines));
    // Column 39 lies beyond the last full group of 16 columns, yet its rows are permuted: only the
    // height is cut to whole groups here.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(At(39, 16 + k), Busy(39, 16 + kLinePerm[k]));
    // A height of 34 holds two groups of 16, which leaves rows 32 and 33 as they were.
    EXPECT_EQ(At(5, 32), Busy(5, 32));
    EXPECT_EQ(At(5, 33), Busy(5, 33));
}

TEST_F(MaskEffectTest, NarrowRectanglesAreLeftAlone) {
    struct Case {
        Operation op;
        // One side is a pixel short of a whole tile, 15 for the line effects and 7 for the rest,
        // while the other side is ample. XorMask appears with either side short because both
        // matter to it.
        int w, h;
    } cases[] = {{VerticalLines, 15, 30}, {HorizontalLines, 30, 15}, {VerticalGlass, 30, 7},
                 {XorMask, 30, 7},        {RgbShift, 30, 7},         {XorMask, 7, 30},
                 {HorizontalGlass, 7, 30}};
    for (const auto& c : cases) {
        Load(40, 40);
        SetRect(3, 3, 3 + c.w - 1, 3 + c.h - 1);
        ASSERT_TRUE(Run(c.op));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
    }
}

TEST_F(MaskEffectTest, XorAndShiftRecodeChannels) {
    Load(17, 9);
    ASSERT_TRUE(Run(XorMask));
    const ColorRef c = Busy(3, 4);
    // Flipping the top bit moves a value by 128, for example 200 to 72, and a second pass moves it
    // back.
    EXPECT_EQ(At(3, 4), MakeRgb(GetR(c) ^ 128, GetG(c) ^ 128, GetB(c) ^ 128));
    // 17 by 9 is one column and one row more than whole 8-pixel tiles, so column 16 and row 8
    // stay.
    EXPECT_EQ(At(16, 4), Busy(16, 4));
    EXPECT_EQ(At(3, 8), Busy(3, 8));
    Load(17, 9);
    ASSERT_TRUE(Run(RgbShift));
    // Red takes green, green takes blue and blue takes red, so three passes complete the circle.
    EXPECT_EQ(At(3, 4), MakeRgb(GetG(c), GetB(c), GetR(c)));
}

}  // namespace
