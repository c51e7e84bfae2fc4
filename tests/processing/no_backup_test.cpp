// The command-line tool loads a picture without its undo copy when the
// operation never reads it.
#include <gtest/gtest.h>

#include "image/image_record.h"
#include "platform/memory.h"
#include "processing/registry.h"
#include "processing/tone.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;

namespace {

// Runs operations on pictures that have no undo copy and checks that the result matches a run with
// one. Result builds a new picture for each run, because an operation changes the pixels in place,
// and returns the whole buffer for comparison. The tests cover registry operations with default
// and with text parameters, a picture larger than 2^31 bytes, and the two cases in which the frame
// must refuse: no permission, and a mask.
class NoBackupTest : public effecttest::EffectTest {
  protected:
    std::vector<std::uint8_t> Result(const OperationInfo& op, bool withBackup) {
        testenv::MakeImage(doc.image, 23, 19, effecttest::Busy, withBackup);
        region.SetWhole(23, 19);
        hooks.allowNoBackup = !withBackup;
        OpContext ctx{doc, region, hooks, undo, {}};
        // Counted after the picture is made, so its own blocks are in the baseline and only blocks
        // left over by the operation show up.
        const long blocks = platform::MemLiveBlocks();
        EXPECT_TRUE(op.run(ctx)) << op.name << ": " << ctx.error;
        // The member keeps its value between calls, so a run without a backup that follows one
        // with a backup also shows that undo is set back to false.
        EXPECT_EQ(undo, withBackup) << op.name;
        if (!withBackup) {
            // No undo copy was made on the way: no block outlives the run.
            EXPECT_FALSE(doc.image.backup) << op.name;
            EXPECT_EQ(platform::MemLiveBlocks(), blocks) << op.name;
        }
        return Bytes();
    }
};

// Checks the registry flag alone. The byte comparison further down skips operations whose flag is
// true, so one of these changing its flag would drop out of that test unnoticed; this list catches
// it.
TEST_F(NoBackupTest, PointOperationsNeverReadTheBackup) {
    for (const char* name : {"invert", "gradation", "colour-table", "contrast", "lookup", "grey",
                             "sepia", "blue-tone"}) {
        const OperationInfo* op = FindOperation(name);
        ASSERT_NE(op, nullptr) << name;
        EXPECT_FALSE(op->readsBackup) << name;
    }
}

TEST_F(NoBackupTest, PointOperationsWithParametersGiveTheSameBytesWithout) {
    const struct {
        const char* name;
        TextOptions params;
    } cases[] = {
        {"gradation", {{"count", "5"}}},
        {"colour-table", {{"red", "-40"}, {"green", "17"}, {"blue", "255"}}},
        {"contrast", {{"contrast", "-70"}, {"brightness", "33"}}},
        {"contrast", {{"contrast", "128"}, {"brightness", "-255"}}},
    };
    for (const auto& c : cases) {
        const OperationInfo* op = FindOperation(c.name);
        ASSERT_NE(op, nullptr) << c.name;
        std::vector<std::uint8_t> bytes[2];
        for (bool withBackup : {true, false}) {
            testenv::MakeImage(doc.image, 37, 11, effecttest::Busy, withBackup);
            region.SetWhole(37, 11);
            // Columns 3 to 30 of 37, and row 1 down to the bottom, so the comparison also covers
            // pixels left, right and above that lie outside the rectangle.
            region.left = 3;
            region.right = 30;
            region.top = 1;
            hooks.allowNoBackup = !withBackup;
            OpContext ctx{doc, region, hooks, undo, {}};
            const long blocks = platform::MemLiveBlocks();
            EXPECT_TRUE(op->runText(ctx, c.params)) << c.name << ": " << ctx.error;
            if (!withBackup) {
                EXPECT_FALSE(doc.image.backup) << c.name;
                EXPECT_EQ(platform::MemLiveBlocks(), blocks) << c.name;
            }
            // The bool is the index: the run without a backup fills bytes[0], the run with one
            // fills bytes[1].
            bytes[withBackup] = Bytes();
        }
        EXPECT_EQ(bytes[0], bytes[1]) << c.name;
    }
}

TEST_F(NoBackupTest, OperationsThatNeverReadTheBackupGiveTheSameBytesWithout) {
    int count = 0;
    for (const OperationInfo& op : Operations()) {
        if (op.readsBackup) continue;
        ++count;
        const auto with = Result(op, true);
        EXPECT_EQ(Result(op, false), with) << op.name;
    }
    // Without this the test would pass with nothing compared if every operation were flagged as
    // reading the backup.
    EXPECT_GT(count, 0);
}

// A picture past 2^31 bytes: an operation on its top rows (the far end of
// the block) lands exactly there. Only the pages touched get memory.
TEST_F(NoBackupTest, PointOperationReachesTheTopRowsOfAPicturePastTwoGigabytes) {
    // The smallest square whose pixels alone pass 2^31 bytes: 26755 × 26755 × 3 = 2147490075
    // against 2147483648, while a side of 26754 gives 2147329548.
    const int side = 26755;
    ASSERT_EQ(image::AllocateImage(doc.image, side, side, false), image::AllocResult::Ok);
    ASSERT_GT(doc.image.bufSize, std::int64_t(1) << 31);
    region.SetWhole(side, side);
    region.left = side - 5;
    region.right = side - 2;
    region.top = 0;
    region.bottom = 1;
    hooks.allowNoBackup = true;
    const OperationInfo* op = FindOperation("invert");
    ASSERT_NE(op, nullptr);
    OpContext ctx{doc, region, hooks, undo, {}};
    EXPECT_TRUE(op->run(ctx)) << ctx.error;
    platform::MemLockGuard<> px(doc.image.pixels);
    const std::uint8_t* top = image::RowPtr(px.get(), doc.image, 0);
    const std::uint8_t* next = image::RowPtr(px.get(), doc.image, 1);
    const std::uint8_t* third = image::RowPtr(px.get(), doc.image, 2);
    for (int x = side - 6; x <= side - 1; ++x) {
        // The region includes both its edges, so columns 26750 to 26753 turn from 0 to 255. The
        // loop also visits one column on either side, and the third row, which must stay 0.
        const int want = x >= side - 5 && x <= side - 2 ? 255 : 0;
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(top[3 * x + ch], want) << x;
            EXPECT_EQ(next[3 * x + ch], want) << x;
            EXPECT_EQ(third[3 * x + ch], 0) << x;
        }
    }
}

// Invert itself can do without the backup, so the refusal comes from the frame, which must leave
// both the pixels and undo as they were.
TEST_F(NoBackupTest, WithoutPermissionTheFrameStillRefusesAMissingBackup) {
    testenv::MakeImage(doc.image, 23, 19, effecttest::Busy, false);
    region.SetWhole(23, 19);
    const auto before = Bytes();
    EXPECT_FALSE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Invert(d, l, t, r, b); }));
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(undo);
}

// Invert with the same permission runs when no mask is set; here the outline alone makes the frame
// refuse, before a pixel changes.
TEST_F(NoBackupTest, AMaskNeedsTheBackupEvenWithPermission) {
    testenv::MakeImage(doc.image, 23, 19, effecttest::Busy, false);
    region.SetWhole(23, 19);
    region.mask = true;
    region.outline = {{0, 0}, {10, 0}, {0, 10}};
    hooks.allowNoBackup = true;
    const auto before = Bytes();
    EXPECT_FALSE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Invert(d, l, t, r, b); }));
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
