// Artistic effects: fixed seeds, hand-checked pixels, and the rules each
// effect keeps (rectangle limits, masks, undo).
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "processing/artistic.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;
using effecttest::Busy;

namespace {

// These tests run the artistic effects on small generated pictures and compare pixels with values
// worked out by hand, with pinned checksums or with a second run. The painting effects and the
// bubbles draw from a generator seeded by the clock, so their tests fix the clock first, while
// noise continues from the generator's current state. Most go through the fixture's Run or the
// effects' own Run functions; the allocation failure tests call the operations directly.
// Rectangles are inclusive on all four sides, and SetRect has to follow Load, which selects the
// whole picture.
class ArtisticTest : public effecttest::EffectTest {};

// Equal channels let a ring's brightness be read as one number.
constexpr ColorRef kGrey = MakeRgb(100, 100, 100);

TEST_F(ArtisticTest, PaintingOneStampsBrushCentreRowsFromTheGridPoints) {
    // Seed 12345 draws brush 13 for grid point (0, 0) and brush 15 for
    // (3, 0). On a one-row rectangle only the brushes' centre rows land:
    // brush 13 "00111" covers x 0…2, brush 15 "0111100" covers x 1…4. Row 0
    // is the picture border, so the sharpening leaves it.
    Load(8, 4);
    SetRect(0, 0, 5, 0);
    FixClock(12345);
    // The colours are read before the run, because the stamps overwrite these pixels.
    const ColorRef a = At(0, 0), b = At(3, 0), keep5 = At(5, 0), keep6 = At(6, 0);
    ASSERT_TRUE(Run(PaintingPattern1));
    EXPECT_EQ(At(0, 0), a);
    // The two stamps overlap at x 1 and 2. Colour b there shows that the later grid point paints
    // over the earlier one, so the visiting order is part of the result.
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(At(x, 0), b) << x;
    EXPECT_EQ(At(5, 0), keep5);
    EXPECT_EQ(At(6, 0), keep6);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, 1), Busy(x, 1));
}

// Stamping grey on grey changes nothing and the sharpening must return a flat area as it was, so
// the brushes drawn do not matter here.
TEST_F(ArtisticTest, PaintingOneOnAUniformPictureChangesNothing) {
    Load(30, 20, [](int, int) { return kGrey; });
    FixClock(99);
    ASSERT_TRUE(Run(PaintingPattern1));
    for (ColorRef c : All()) ASSERT_EQ(c, kGrey);
}

// The same seed gives the same bytes, a different seed different ones; the
// rectangle and, with a mask, the outline bound every change.
struct RandomCase {
    // This becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    Operation op;
};

class SeededEffectTest : public effecttest::EffectTest,
                         public ::testing::WithParamInterface<RandomCase> {};

TEST_P(SeededEffectTest, SameSeedSameBytesAndNothingOutsideTheOutline) {
    // Every run starts from a fresh picture, since a second pass over the first result would
    // differ even with the same seed. The mask and the rectangle are set after Load, which resets
    // the region.
    auto run = [this](std::time_t seed) {
        Load(40, 30);
        SetRect(5, 4, 33, 25);
        region.mask = true;
        region.outline = {{8, 5}, {30, 9}, {20, 24}};
        FixClock(seed);
        return Run(GetParam().op);
    };
    ASSERT_TRUE(run(4242));
    const auto first = Bytes();
    const std::uint32_t sum = Checksum();

    ASSERT_TRUE(run(4242));
    // The whole buffer is compared, spare bytes included, which is stricter than the checksum.
    EXPECT_EQ(Bytes(), first);

    bool changedInside = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // A pixel may change only if it lies in the inclusive rectangle and in the outline.
            // The triangle's corners are all within the rectangle, so here the outline is the
            // tighter limit.
            bool inside =
                x >= 5 && x <= 33 && y >= 4 && y <= 25 && PointInOutline(region.outline, x, y);
            if (!inside) {
                ASSERT_EQ(At(x, y), Busy(x, y)) << x << "," << y;
            } else if (At(x, y) != Busy(x, y)) {
                changedInside = true;
            }
        }
    // Without this check an effect that did nothing would satisfy the two checks above.
    EXPECT_TRUE(changedInside);

    ASSERT_TRUE(run(4243));
    EXPECT_NE(Checksum(), sum);
}

INSTANTIATE_TEST_SUITE_P(Effects, SeededEffectTest,
                         ::testing::Values(RandomCase{"painting1", PaintingPattern1},
                                           RandomCase{"painting2", PaintingPattern2},
                                           RandomCase{"painting3", PaintingPattern3},
                                           RandomCase{"bubbles", Bubbles}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pinned outputs of the seeded effects on a small picture: any change in
// the visiting order or in the draws shows here.
TEST_F(ArtisticTest, SeededEffectsKeepTheirPinnedOutput) {
    // The sums cover the three colour channels from the top row down and leave out the spare
    // bytes, so they depend on the visible picture alone.
    struct Pin {
        Operation op;
        std::uint32_t sum;
    } pins[] = {
        {PaintingPattern1, 3378085380u},
        {PaintingPattern2, 1503898873u},
        {PaintingPattern3, 4152573387u},
        {Bubbles, 4044805399u},
    };
    for (const auto& p : pins) {
        // No rectangle is set, so each effect runs over the whole 24 × 16 picture.
        Load(24, 16);
        FixClock(20261220);
        ASSERT_TRUE(Run(p.op));
        EXPECT_EQ(Checksum(), p.sum);
    }
}

TEST_F(ArtisticTest, PaintingTwoBlackensAOnePixelRectangle) {
    // The only disc is clipped to its first cell, which is 0: the work image
    // stays black and the sharpening writes 5·0 − 0.
    Load(11, 11, [](int, int) { return kGrey; });
    SetRect(5, 5, 5, 5);
    FixClock(1);
    ASSERT_TRUE(Run(PaintingPattern2));
    EXPECT_EQ(At(5, 5), 0u);
    // The neighbour lies outside the rectangle and must not pick up the black.
    EXPECT_EQ(At(4, 5), kGrey);
}

TEST_F(ArtisticTest, PaintingTwoKeepsPictureBorderPixels) {
    Load(16, 12);
    FixClock(7);
    ASSERT_TRUE(Run(PaintingPattern2));
    // The rectangle is the whole picture, yet its outermost rows and columns stay, because the
    // sharpening that writes the result leaves out the picture's border.
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(At(x, 0), Busy(x, 0));
        EXPECT_EQ(At(x, 11), Busy(x, 11));
    }
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(At(0, y), Busy(0, y));
        EXPECT_EQ(At(15, y), Busy(15, y));
    }
}

TEST_F(ArtisticTest, PaintingThreeLeavesAOnePixelRectangle) {
    Load(9, 9);
    // Painting two blackens a rectangle of this size; painting three must leave even the single
    // pixel as it was.
    SetRect(4, 4, 4, 4);
    FixClock(3);
    ASSERT_TRUE(Run(PaintingPattern3));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
}

TEST_F(ArtisticTest, BubblesOnWhiteAreHalfGreyInsideDiscsAndWhiteOutside) {
    // Every disc's cell (1, 1) is set and cell (0, 0) is not, whatever the
    // size: the first square, anchored at (0, 0), decides both pixels.
    Load(20, 20, [](int, int) { return MakeRgb(255, 255, 255); });
    FixClock(555);
    ASSERT_TRUE(Run(Bubbles));
    EXPECT_EQ(At(1, 1), MakeRgb(127, 127, 127));
    EXPECT_EQ(At(0, 0), MakeRgb(255, 255, 255));
    // 255 halves to 127 in whole numbers. Where discs overlap the result must still be 127, not
    // 63, so a pixel is halved once at most.
    for (ColorRef c : All())
        ASSERT_TRUE(c == MakeRgb(255, 255, 255) || c == MakeRgb(127, 127, 127));
}

TEST_F(ArtisticTest, PaintingFourRemovesASpeckAndUndoFindsTheOldPicture) {
    // One white pixel on black is the smallest speck, and the chain has to take it out completely.
    Load(11, 11, [](int x, int y) { return x == 5 && y == 5 ? MakeRgb(255, 255, 255) : 0u; });
    ASSERT_TRUE(Run(PaintingPattern4));
    EXPECT_EQ(At(5, 5), 0u);
    // The backup was scratch space during the chain and is back as it was.
    platform::MemLockGuard<> bk(doc.image.backup);
    // The offset leads to the pixel's first byte. The speck is white, so the order of the channels
    // in memory does not matter to the check.
    const std::uint8_t* p = bk.get() + image::PixelOffset(doc.image, 5, 5);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 255);
}

TEST_F(ArtisticTest, NoiseAddsOneDrawPerPixelAndNeverWraps) {
    // From state 1 the draws are 41, 18467, 6334; strength 20 divides by 150:
    // 0, 123 and 42. A channel whose sum would pass 255 keeps its value.
    Load(4, 1, [](int, int) { return MakeRgb(100, 250, 132); });
    // Only x 0 to 2 are in the rectangle, so three draws are used and x = 3 shows the untouched
    // colour.
    SetRect(0, 0, 2, 0);
    SeedRandom(1);
    ASSERT_TRUE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Noise(d, l, t, r, b, 20); }));
    EXPECT_EQ(At(0, 0), MakeRgb(100, 250, 132));
    // One draw serves all three channels: 100 + 123 = 223, 250 + 123 is too large and leaves 250,
    // and 132 + 123 lands exactly on 255, which is still allowed.
    EXPECT_EQ(At(1, 0), MakeRgb(223, 250, 255));
    EXPECT_EQ(At(2, 0), MakeRgb(142, 250, 174));
    EXPECT_EQ(At(3, 0), MakeRgb(100, 250, 132));
}

TEST_F(ArtisticTest, NoiseGoesOnFromTheCurrentState) {
    Load(6, 6);
    SeedRandom(777);
    DrawRandom();
    // The state can be handed back to SeedRandom, so the second run below starts from the same
    // point and repeats the same draws.
    const std::uint32_t before = RandomState();
    FixClock(1);  // noise must ignore the clock
    ASSERT_TRUE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Noise(d, l, t, r, b, 5); }));
    const auto out = Bytes();
    Load(6, 6);
    SeedRandom(before);
    ASSERT_TRUE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Noise(d, l, t, r, b, 5); }));
    EXPECT_EQ(Bytes(), out);
}

TEST_F(ArtisticTest, MosaicFillsCompleteBlocksWithTheirMean) {
    Load(24, 24);
    SetRect(2, 1, 21, 20);  // 20 × 20: four 8 × 8 blocks, the rest untouched
    ASSERT_TRUE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Mosaic(d, l, t, r, b, 8); }));
    unsigned sum[3] = {};
    // The sums come from the generator function, because the picture itself has already been
    // overwritten.
    for (int y = 1; y < 9; ++y)
        for (int x = 2; x < 10; ++x) {
            ColorRef c = Busy(x, y);
            sum[0] += GetR(c);
            sum[1] += GetG(c);
            sum[2] += GetB(c);
        }
    // The mean of the 64 pixels is cut to a whole number in each channel, not rounded.
    const ColorRef mean = MakeRgb(int(sum[0] / 64), int(sum[1] / 64), int(sum[2] / 64));
    for (int y = 1; y < 9; ++y)
        for (int x = 2; x < 10; ++x) ASSERT_EQ(At(x, y), mean);
    // The second block spans x 10 to 17 and y 1 to 8, so its opposite corners match, while y = 9
    // belongs to the block below.
    EXPECT_EQ(At(10, 1), At(17, 8));
    EXPECT_NE(At(10, 1), At(10, 9));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // 20 / 8 leaves two whole blocks each way, which end at x 17 and y 16. The last four
            // columns and rows of the rectangle are too narrow for a block and keep their pixels.
            bool inBlocks = x >= 2 && x < 18 && y >= 1 && y < 17;
            if (!inBlocks) {
                ASSERT_EQ(At(x, y), Busy(x, y)) << x << "," << y;
            }
        }
}

TEST_F(ArtisticTest, MosaicOfOneIsTheIdentity) {
    Load(10, 7);
    // A block of one pixel is its own mean.
    ASSERT_TRUE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Mosaic(d, l, t, r, b, 1); }));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
}

TEST_F(ArtisticTest, WhiteFrameWithoutRegionWhitensTheCornersOnly) {
    // The three channels start at different values, so pure white in the corners shows that each
    // one gets to 255.
    Load(640, 480, [](int, int) { return MakeRgb(60, 90, 30); });
    ASSERT_TRUE(RunWhiteFrame(doc, region, hooks, undo));
    const ColorRef white = MakeRgb(255, 255, 255);
    EXPECT_EQ(At(0, 0), white);
    EXPECT_EQ(At(639, 0), white);
    EXPECT_EQ(At(0, 479), white);
    EXPECT_EQ(At(639, 479), white);
    EXPECT_EQ(At(320, 240), MakeRgb(60, 90, 30));
    EXPECT_TRUE(undo);
}

// Square outline (5, 5)–(10, 10): inside are x, y = 5 … 9.
const std::vector<Point> kSquare = {{5, 5}, {10, 5}, {10, 10}, {5, 10}};

TEST_F(ArtisticTest, WhiteFrameAroundAnOutlineGrowsOneRingPerStep) {
    Load(20, 20, [](int, int) { return kGrey; });
    // The inclusive rectangle 5 to 9 matches the pixels that count as inside kSquare.
    SetRect(5, 5, 9, 9);
    region.mask = true;
    region.outline = kSquare;
    ASSERT_TRUE(RunWhiteFrame(doc, region, hooks, undo));
    EXPECT_EQ(At(7, 7), kGrey);
    // The first ring adds 3 and each further ring 7 more: 103, 110, 117. The diagonal neighbour
    // (4, 4) gets the same value as a straight one, so a ring includes its corners.
    EXPECT_EQ(At(4, 4), MakeRgb(103, 103, 103));
    EXPECT_EQ(At(10, 7), MakeRgb(103, 103, 103));
    EXPECT_EQ(At(3, 7), MakeRgb(110, 110, 110));
    EXPECT_EQ(At(2, 7), MakeRgb(117, 117, 117));
    // The region became the whole picture without mask.
    EXPECT_FALSE(region.mask);
    EXPECT_EQ(region.right, 19);
    EXPECT_EQ(region.bottom, 19);
}

TEST_F(ArtisticTest, DodgeSettingsChooseDirectionAndRings) {
    // The settings are listed as gradual, lighten, density and step; the colours are those
    // expected 1, 2, 3 and 5 pixels outside the outline.
    struct Case {
        DodgeSettings s;
        ColorRef ring1, ring2, ring3, ring5;
    } cases[] = {
        {{false, false, 50, 5},
         MakeRgb(50, 50, 50),
         MakeRgb(50, 50, 50),
         MakeRgb(50, 50, 50),
         MakeRgb(50, 50, 50)},
        {{false, true, 0, 5}, kGrey, kGrey, kGrey, kGrey},
        {{true, true, 0, 5}, MakeRgb(105, 105, 105), kGrey, kGrey, kGrey},
        {{true, true, 12, 5},
         MakeRgb(105, 105, 105),
         MakeRgb(110, 110, 110),
         MakeRgb(112, 112, 112),
         MakeRgb(112, 112, 112)},
        {{true, false, 255, 20},
         MakeRgb(80, 80, 80),
         MakeRgb(60, 60, 60),
         MakeRgb(40, 40, 40),
         MakeRgb(0, 0, 0)},
    };
    // Without gradual, the full density applies at once in every ring. With it, the change grows
    // by one step per ring up to the density: step 5 and density 12 give 105, 110, 112 and then
    // stay at 112. The first ring moves a full step even at density 0. Darkening by 20 reaches 0
    // at the fifth ring, 100 − 5 × 20.
    for (const auto& c : cases) {
        Load(20, 20, [](int, int) { return kGrey; });
        SetRect(5, 5, 9, 9);
        region.mask = true;
        region.outline = kSquare;
        ASSERT_TRUE(RunDodge(doc, region, hooks, c.s, undo));
        EXPECT_EQ(At(7, 7), kGrey);
        // The inside begins at x = 5, so x = 4 is ring 1 and x = 0 is ring 5.
        EXPECT_EQ(At(4, 7), c.ring1);
        EXPECT_EQ(At(3, 7), c.ring2);
        EXPECT_EQ(At(2, 7), c.ring3);
        EXPECT_EQ(At(0, 7), c.ring5);
    }
}

TEST_F(ArtisticTest, DodgeWithoutOutlineUsesTheInscribedEllipse) {
    Load(41, 41, [](int, int) { return kGrey; });
    SetRect(10, 10, 30, 30);
    ASSERT_TRUE(RunDodge(doc, region, hooks, DodgeSettings{false, true, 40, 5}, undo));
    EXPECT_EQ(At(20, 20), kGrey);
    // The box is centred on (20, 20) with a radius of 10, and (11, 11) is 9 away on both axes: 81
    // + 81 = 162 is more than 100.
    EXPECT_EQ(At(11, 11), MakeRgb(140, 140, 140));  // corner of the box, outside the ellipse
    // The rectangle shapes the ellipse but does not limit the change, which reaches the picture's
    // corner.
    EXPECT_EQ(At(0, 0), MakeRgb(140, 140, 140));
}

TEST_F(ArtisticTest, DodgeSettingsLiveInWlap) {
    // Nothing has been saved yet, so these are the defaults: gradual darkening with density 0 and
    // step 5.
    DodgeSettings d = LoadDodgeSettings();
    EXPECT_TRUE(d.gradual);
    EXPECT_FALSE(d.lighten);
    EXPECT_EQ(d.density, 0);
    EXPECT_EQ(d.step, 5);
    SaveDodgeSettings(DodgeSettings{false, true, 77, 9});
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "grFlag", -1), 0);
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "DarkLight", -1), 1);
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "LastDensity", -1), 77);
    EXPECT_EQ(platform::ProfileGetInt("WLAP", "DensityStep", -1), 9);
}

TEST_F(ArtisticTest, WorkBufferFailuresSayWhichAndChangeNothingMore) {
    struct Case {
        Operation op;
        // Counts allocations from the moment the fault is set: 1 fails the first buffer the
        // operation asks for, 2 lets that one through and fails the next.
        int nth;
        platform::MemFault kind;
        const char* message;
    } cases[] = {
        {PaintingPattern2, 1, platform::MemFault::Fail, "作業領域をｱﾛｹｰﾄできません"},
        {PaintingPattern2, 2, platform::MemFault::Fail, "処理のための作業領域をｱﾛｹｰﾄできません"},
        {PaintingPattern2, 2, platform::MemFault::Short, "作業領域の容量を確保できませんでした"},
        {PaintingPattern3, 1, platform::MemFault::Fail, "処理のための作業領域をｱﾛｹｰﾄできません"},
        {Bubbles, 1, platform::MemFault::Fail, "処理のための作業領域をｱﾛｹｰﾄできません"},
        {PaintingPattern4, 1, platform::MemFault::Short, "作業領域の容量を確保できませんでした"},
        {[](CMirellDoc& d, int l, int t, int r, int b) {
             // Operation carries only the document and four coordinates, so the lambda supplies
             // the mask flag and the outline.
             WhiteFrame(d, l, t, r, b, true, kSquare);
         },
         1, platform::MemFault::Fail, "処理のための作業領域をｱﾛｹｰﾄできません"},
    };
    for (const auto& c : cases) {
        Load(20, 20);
        // The operation is called directly below, so the test takes the backup itself, and does so
        // before the fault is set to keep this allocation out of the count.
        ASSERT_TRUE(doc.TakeBackup());
        messages.Clear();
        platform::MemFailAt(c.nth, c.kind);
        c.op(doc, 0, 0, 19, 19);
        // Zero switches the fault off, so the allocations of the next case succeed.
        platform::MemFailAt(0);
        ASSERT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        // These buffers are requested before the first pixel is written, so a failure leaves the
        // picture whole.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(At(x, y), Busy(x, y));
    }
}

TEST_F(ArtisticTest, PaintingOneKeepsItsStrokesWhenTheCopyFails) {
    Load(8, 4);
    SetRect(0, 0, 5, 0);
    FixClock(12345);
    ASSERT_TRUE(doc.TakeBackup());
    platform::MemFailAt(1);
    // Seed and rectangle are those of the brush row test above, so the second stamp again covers x
    // 1 to 4.
    PaintingPattern1(doc, 0, 0, 5, 0);
    platform::MemFailAt(0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"処理のための作業領域をｱﾛｹｰﾄできません"});
    // The strokes go straight into the picture and the buffer is needed only afterwards. When it
    // fails the message appears, but (1, 0) already holds the colour from (3, 0) and keeps it.
    EXPECT_EQ(At(1, 0), Busy(3, 0));
}

}  // namespace
