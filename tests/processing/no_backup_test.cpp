// The command-line tool loads a picture without its undo copy when the
// operation never reads it.
#include <gtest/gtest.h>

#include "processing/registry.h"
#include "processing/tone.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;

namespace {

// Runs registered operations with and without a backup and requires equal pixels, then checks two
// cases that must be refused. The backup is chosen when the image is made, and hooks.allowNoBackup
// tells the run whether its absence is acceptable. A refusal must leave the picture untouched.
class NoBackupTest : public effecttest::EffectTest {
  protected:
    std::vector<std::uint8_t> Result(const OperationInfo& op, bool withBackup) {
        testenv::MakeImage(doc.image, 23, 19, effecttest::Busy, withBackup);
        region.SetWhole(23, 19);
        hooks.allowNoBackup = !withBackup;
        OpContext ctx{doc, region, hooks, undo, {}};
        EXPECT_TRUE(op.run(ctx)) << op.name << ": " << ctx.error;
        // Without a backup there is nothing to undo. The flag is shared between calls, so the
        // second run must also clear the true left by the first.
        EXPECT_EQ(undo, withBackup) << op.name;
        return Bytes();
    }
};

TEST_F(NoBackupTest, OperationsThatNeverReadTheBackupGiveTheSameBytesWithout) {
    int count = 0;
    for (const OperationInfo& op : Operations()) {
        if (op.readsBackup) continue;
        ++count;
        const auto with = Result(op, true);
        EXPECT_EQ(Result(op, false), with) << op.name;
    }
    // Guards against a registry in which every operation is skipped and nothing is compared.
    EXPECT_GT(count, 0);
}

TEST_F(NoBackupTest, WithoutPermissionTheFrameStillRefusesAMissingBackup) {
    testenv::MakeImage(doc.image, 23, 19, effecttest::Busy, false);
    region.SetWhole(23, 19);
    const auto before = Bytes();
    EXPECT_FALSE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Invert(d, l, t, r, b); }));
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(undo);
}

TEST_F(NoBackupTest, AMaskNeedsTheBackupEvenWithPermission) {
    testenv::MakeImage(doc.image, 23, 19, effecttest::Busy, false);
    region.SetWhole(23, 19);
    region.mask = true;
    region.outline = {{0, 0}, {10, 0}, {0, 10}};
    // Permission is given here, so the refusal comes from the mask and not from the missing
    // permission tested above.
    hooks.allowNoBackup = true;
    const auto before = Bytes();
    EXPECT_FALSE(Run([](CMirellDoc& d, int l, int t, int r, int b) { Invert(d, l, t, r, b); }));
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
