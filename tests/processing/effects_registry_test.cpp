// The effect half of the operation table: every command-line name, and the
// options reaching the operations.
#include <gtest/gtest.h>

#include "processing/registry.h"
#include "processing/text_stamp.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;
using effecttest::Busy;

namespace {

// These tests reach the operations through their command-line names and text options instead of
// calling them directly. Apply looks a name up, runs its text entry point on the fixture's
// document and region, and keeps the error text for the caller. The tests then look at the
// picture, its size and the undo flag, or at the error when options are refused. Load comes before
// a fresh case because an operation changes the shared document.
class EffectRegistryTest : public effecttest::EffectTest {
  protected:
    bool Apply(const std::string& name, const TextOptions& params) {
        const OperationInfo* op = FindOperation(name);
        EXPECT_NE(op, nullptr) << name;
        // EXPECT_NE records a failure but does not stop the function, so a missing name must
        // return before op is used.
        if (!op) return false;
        OpContext ctx{doc, region, hooks, undo, {}};
        bool ran = op->runText(ctx, params);
        // The context is local to this call, so its message is copied out. Each run replaces the
        // text of the one before.
        error = ctx.error;
        return ran;
    }
    std::string error;
};

// The lookup is by exact text, so renaming an entry in the table fails here under the old name.
TEST_F(EffectRegistryTest, EveryNameIsListed) {
    for (const char* name : {"painting-1",
                             "painting-2",
                             "painting-3",
                             "painting-4",
                             "bubbles",
                             "noise",
                             "mosaic",
                             "white-frame",
                             "dodge",
                             "invert-glass",
                             "glass-vertical",
                             "glass-horizontal",
                             "lines-vertical",
                             "lines-horizontal",
                             "xor",
                             "rgb-shift",
                             "rotate-180",
                             "rotate-90-cw",
                             "rotate-90-ccw",
                             "rotate-two-point",
                             "mirror-vertical",
                             "mirror-horizontal",
                             "resize",
                             "merge",
                             "text"})
        EXPECT_NE(FindOperation(name), nullptr) << name;
}

TEST_F(EffectRegistryTest, OptionsReachTheOperations) {
    Load(24, 16);
    ASSERT_TRUE(Apply("mosaic", {{"grid", "4"}}));
    // With a grid of 4 the first block covers x and y 0 to 3, and x = 4 starts the next one.
    EXPECT_EQ(At(0, 0), At(3, 3));
    EXPECT_NE(At(0, 0), At(4, 0));

    Load(24, 16);
    ASSERT_TRUE(Apply("resize", {{"x", "0.5"}, {"y", "2"}}));
    // The two factors work separately: 24 × 0.5 = 12 and 16 × 2 = 32.
    EXPECT_EQ(doc.image.width, 12);
    EXPECT_EQ(doc.image.height, 32);

    Load(24, 16);
    ASSERT_TRUE(Apply("rotate-90-ccw", {}));
    // A quarter turn swaps the sides, so the old height of 16 becomes the width.
    EXPECT_EQ(doc.image.width, 16);
    EXPECT_FALSE(undo);

    Load(24, 16);
    ASSERT_TRUE(Apply("mirror-horizontal", {}));
    EXPECT_EQ(At(0, 5), Busy(23, 5));
    // There is no reload between the mirrors, so they add up: (0, 0) now shows the pixel that
    // began at (23, 15).
    ASSERT_TRUE(Apply("mirror-vertical", {}));
    EXPECT_EQ(At(0, 0), Busy(23, 15));

    Load(24, 16);
    ASSERT_TRUE(
        Apply("text", {{"text", "■"}, {"at", "2,2"}, {"height", "12"}, {"colour", "00FF00"}}));
    int green = 0;
    for (ColorRef c : All()) green += c == MakeRgb(0, 255, 0);
    // A floor instead of an exact count lets the glyph's shape vary with the font.
    EXPECT_GT(green, 10);
    EXPECT_TRUE(undo);
}

TEST_F(EffectRegistryTest, BadOptionsAreRefusedWithNothingChanged) {
    // The values break a range, such as strength 21 or density 300, or a format, such as three
    // numbers for a line, a letter among them, or a three-digit key.
    struct Case {
        const char* name;
        TextOptions params;
    } cases[] = {
        {"noise", {{"strength", "21"}}},
        {"mosaic", {{"grid", "0"}}},
        {"rotate-two-point", {{"line", "1,2,3"}}},
        {"rotate-two-point", {{"line", "1,2,3,x"}}},
        {"resize", {{"x", "6"}, {"y", "1"}}},
        {"resize", {{"x", "-1"}}},
        {"merge", {{"source", "a.bmp"}, {"at", "0,0"}, {"mode", "blend"}}},
        {"merge", {{"source", "a.bmp"}, {"at", "0,0"}, {"key", "FFF"}}},
        {"text", {{"text", "a"}, {"at", "1"}}},
        {"dodge", {{"density", "300"}}},
    };
    for (const auto& c : cases) {
        // A fresh picture for each case ties a changed pixel to the case named in the failure.
        Load(24, 16);
        EXPECT_FALSE(Apply(c.name, c.params)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) ASSERT_EQ(At(x, y), Busy(x, y)) << c.name;
    }
}

}  // namespace
