// The tone and filter half of the operation table: names and options that
// scripts rely on, and each entry running through the frame.
#include "processing/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "processing/operations.h"
#include "processing/tone.h"
#include "tests/support/test_env.h"

using namespace processing;

namespace {

// The members are shared by all runs within one test, so pixels, region and the undo flag carry
// over from one Run to the next unless the test resets them.
class RegistryTest : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        // Dark pixels on every fourth diagonal give the filters edges to work on, and the coloured
        // gradient between them gives the tone operations something to shift. Pixel (1, 0), for
        // example, is (191, 180, 150).
        testenv::MakeImage(doc.image, 8, 6, [](int x, int y) {
            return (x + y) % 4 == 0 ? MakeRgb(20, 30, 40) : MakeRgb(200 - x * 9, 180 - y * 7, 150);
        });
        region.SetWhole(8, 6);
    }
    // Runs `name` with `params`; returns the run's result, error in `error`.
    bool Run(const std::string& name, const TextOptions& params) {
        // EXPECT_NE does not stop the function, so the null test after it is what keeps an unknown
        // name from being dereferenced.
        const OperationInfo* op = FindOperation(name);
        EXPECT_NE(op, nullptr) << name;
        if (!op) return false;
        // A fresh context starts with an empty error, so the text copied out below belongs to this
        // run alone. The undo flag is the fixture's own and is not cleared here.
        OpContext ctx{doc, region, hooks, undo, {}};
        bool ok = op->runText(ctx, params);
        error = ctx.error;
        return ok;
    }
    CMirellDoc doc;
    ProcessingRegion region;
    FrameHooks hooks;
    bool undo = false;
    std::string error;
};

}  // namespace

TEST_F(RegistryTest, NamesAndOptionsAreTheScriptedOnes) {
    // Entries are compared index by index, so the order of the operations and of the options
    // inside each one is checked as well as the spelling.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expect = {
        {"invert", {}},
        {"gradation", {"count"}},
        {"colour-table", {"red", "green", "blue"}},
        {"contrast", {"contrast", "brightness"}},
        {"lookup", {"red-table", "green-table", "blue-table"}},
        {"hls", {"hue", "saturation", "lightness"}},
        {"grey", {}},
        {"sepia", {}},
        {"blue-tone", {}},
        {"white-balance", {"point"}},
        {"sharpen-strong", {}},
        {"sharpen-weak", {}},
        {"smooth-average", {}},
        {"smooth-circle", {}},
        {"smooth-centre", {}},
        {"median", {}},
        {"prewitt", {}},
        {"sobel", {}},
        {"laplacian", {}},
        {"line-detect", {}},
        {"relief", {"shift", "direction", "factor"}},
        {"soft-tone", {}},
    };
    auto ops = ToneFilterOperations();
    // This has to be fatal: the loop indexes expect with positions taken from ops.
    ASSERT_EQ(ops.size(), expect.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].name, expect[i].first);
        std::vector<std::string> names;
        for (const auto& p : ops[i].params) names.push_back(p.name);
        EXPECT_EQ(names, expect[i].second) << ops[i].name;
    }
}

TEST_F(RegistryTest, EveryEntryRunsThroughTheFrame) {
    // Options left out fall back to their declared defaults, as green does for colour-table. The
    // second relief entry gives the direction as a number instead of a word. The lookup operation
    // needs table files and has its own test below.
    const std::vector<std::pair<std::string, TextOptions>> runs = {
        {"invert", {}},
        {"gradation", {{"count", "3"}}},
        {"colour-table", {{"red", "10"}, {"blue", "-20"}}},
        {"contrast", {{"contrast", "40"}, {"brightness", "-5"}}},
        {"hls", {{"hue", "90"}, {"saturation", "0.7"}}},
        {"grey", {}},
        {"sepia", {}},
        {"blue-tone", {}},
        {"white-balance", {{"point", "1,0"}}},
        {"sharpen-strong", {}},
        {"sharpen-weak", {}},
        {"smooth-average", {}},
        {"smooth-circle", {}},
        {"smooth-centre", {}},
        {"median", {}},
        {"prewitt", {}},
        {"sobel", {}},
        {"laplacian", {}},
        {"line-detect", {}},
        {"relief", {{"shift", "2"}, {"direction", "down-left"}, {"factor", "0.8"}}},
        {"relief", {{"direction", "5"}}},
        {"soft-tone", {}},
    };
    for (const auto& [name, params] : runs) {
        auto before = testenv::Pixels(doc.image);
        // Run leaves the flag as the previous entry set it, so without this reset the check on
        // undo could pass on an old value.
        undo = false;
        EXPECT_TRUE(Run(name, params)) << name << ": " << error;
        EXPECT_TRUE(undo) << name;
        EXPECT_NE(testenv::Pixels(doc.image), before) << name;
        // The corners are inclusive, so 7 and 5 cover the whole 8 × 6 picture. Each entry then
        // starts from the original pixels and not from the result of the one before.
        doc.Restore(0, 0, 7, 5);
    }
}

TEST_F(RegistryTest, RefusedOptionsChangeNothing) {
    // Several values sit one step outside what is accepted: counts 1 and 257 around 2 to 256, and
    // column 8 where the last one is 7. The others are malformed, lack a required value or name a
    // file that cannot be read.
    const std::vector<std::pair<std::string, TextOptions>> bad = {
        {"gradation", {{"count", "1"}}},
        {"gradation", {{"count", "257"}}},
        {"gradation", {{"count", "x"}}},
        {"colour-table", {{"red", "256"}}},
        {"contrast", {{"contrast", "-129"}}},
        {"hls", {{"saturation", "1.5"}}},
        {"white-balance", {}},
        {"white-balance", {{"point", "8,0"}}},
        {"white-balance", {{"point", "3"}}},
        {"relief", {{"shift", "6"}}},
        {"relief", {{"direction", "sideways"}}},
        {"relief", {{"factor", "0"}}},
        {"lookup", {{"red-table", "/nonexistent/table"}}},
    };
    // One snapshot serves the whole loop, because a refused run must leave the pixels as they
    // were.
    auto before = testenv::Pixels(doc.image);
    for (const auto& [name, params] : bad) {
        EXPECT_FALSE(Run(name, params)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_FALSE(undo) << name;
        EXPECT_EQ(testenv::Pixels(doc.image), before) << name;
    }
}

TEST_F(RegistryTest, LookupTablesFromFiles) {
    std::string path = TempPath("neg.txt");
    {
        // The inner scope closes the stream, so the whole table is on disk before the operation
        // reads it.
        std::ofstream f(path);
        // Entry i holds 255 - i. Commas separate the numbers within a row and a line break ends
        // every sixteenth, so the reader has to take both as separators.
        for (int i = 0; i < 256; ++i) f << (255 - i) << (i % 16 == 15 ? "\n" : ", ");
    }
    std::string shortPath = TempPath("short.txt");
    std::ofstream(shortPath) << "1 2 3";
    ColorRef c0 = doc.ReadPixel(1, 0);
    ASSERT_TRUE(Run("lookup", {{"green-table", path}})) << error;
    // Only the green table was given, so red and blue must stay. Green 180 becomes 255 - 180 = 75.
    EXPECT_EQ(doc.ReadPixel(1, 0), MakeRgb(GetR(c0), 255 - GetG(c0), GetB(c0)));
    EXPECT_FALSE(Run("lookup", {{"red-table", shortPath}}));
    EXPECT_NE(error.find("3 numbers"), std::string::npos) << error;
}

TEST_F(RegistryTest, OutlineMasksTheEntries) {
    region.mask = true;
    region.outline = {{1, 1}, {6, 1}, {1, 5}};
    // The bounding box of the triangle is set by hand to go with the outline.
    region.left = 1, region.top = 1, region.right = 6, region.bottom = 5;
    auto before = testenv::Pixels(doc.image);
    ASSERT_TRUE(Run("smooth-average", {}));
    auto after = testenv::Pixels(doc.image);
    // Pixel (2, 2) is a dark one among mostly bright neighbours, so averaging is bound to change
    // it.
    EXPECT_NE(after[2 * 8 + 2], before[2 * 8 + 2]);  // inside
    // This also covers pixels inside the bounding box but beyond the slanted side, such as (6, 5),
    // which clipping to the rectangle alone would let through.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if (!PointInOutline(region.outline, x, y))
                EXPECT_EQ(after[std::size_t(y * 8 + x)], before[std::size_t(y * 8 + x)])
                    << x << "," << y;
}

TEST(OperationTable, EveryIdOnceUniqueNamesAndDeclaredDefaults) {
    std::set<OpId> ids;
    std::set<std::string> names;
    for (const auto& op : Operations()) {
        EXPECT_NE(op.id, OpId::None) << op.name;
        // The second member of the insert result is false for a value already in the set, which is
        // how duplicates show.
        EXPECT_TRUE(ids.insert(op.id).second) << op.name;
        EXPECT_TRUE(names.insert(op.name).second) << op.name;
        // Addresses are compared, so the lookup must return the table's own entry and not a copy
        // of it.
        EXPECT_EQ(FindOperation(op.id), &op) << op.name;
        for (const auto& p : op.params)
            EXPECT_TRUE(p.required || !p.defaultText.empty()) << op.name << " --" << p.name;
    }
    // None is ruled out and duplicates are caught above, hence the one less than Count.
    EXPECT_EQ(ids.size(), std::size_t(OpId::Count) - 1);
    EXPECT_EQ(FindOperation(OpId::None), nullptr);
}

TEST_F(RegistryTest, UndeclaredOptionsAreErrorsNotDefaults) {
    // A correct option beside the wrong one does not rescue the call, and names are case
    // sensitive, as Hue shows.
    const std::vector<std::pair<std::string, TextOptions>> misspelt = {
        {"invert", {{"count", "3"}}},
        {"gradation", {{"cuont", "3"}}},
        {"colour-table", {{"red", "10"}, {"gren", "10"}}},
        {"hls", {{"Hue", "90"}}},
        {"noise", {{"strenght", "3"}}},
        {"dodge", {{"density", "10"}, {"steps", "2"}}},
        {"resize", {{"x", "2"}, {"z", "2"}}},
    };
    auto before = testenv::Pixels(doc.image);
    for (const auto& [name, options] : misspelt) {
        EXPECT_FALSE(Run(name, options)) << name;
        EXPECT_NE(error.find("has no option --"), std::string::npos) << name << ": " << error;
        // The check function must refuse the same options without running anything; an empty
        // string would mean they are acceptable.
        EXPECT_NE(FindOperation(name)->check(options), "") << name;
        EXPECT_EQ(testenv::Pixels(doc.image), before) << name;
    }
}

TEST_F(RegistryTest, TypedValuesAreCheckedAgainstTheDeclaration) {
    // The typed calls skip text parsing and share this context, so the error is cleared between
    // them to keep an old message out of the next check.
    OpContext ctx{doc, region, hooks, undo, {}};
    auto before = testenv::Pixels(doc.image);
    EXPECT_FALSE(ops::Noise().Run(ctx, {21}));
    EXPECT_NE(ctx.error.find("--strength"), std::string::npos) << ctx.error;
    ctx.error.clear();
    EXPECT_FALSE(ops::Resize().Run(ctx, {0.0, 1.0}));
    EXPECT_NE(ctx.error.find("--x"), std::string::npos) << ctx.error;
    ctx.error.clear();
    EXPECT_FALSE(ops::Dodge().Run(ctx, {true, false, 256, 5}));
    ctx.error.clear();
    EXPECT_FALSE(ops::Mosaic().Run(ctx, {0}));
    ctx.error.clear();
    EXPECT_FALSE(ops::WhiteBalance().Run(ctx, {{8, 0}}));  // outside the 8 × 6 picture
    EXPECT_EQ(testenv::Pixels(doc.image), before);
    EXPECT_FALSE(undo);

    ctx.error.clear();
    EXPECT_TRUE(ops::Mosaic().Run(ctx, {2})) << ctx.error;
    EXPECT_TRUE(undo);
    // Before the run (0, 0) is dark and (1, 1) is bright, so they can only match once the 2 × 2
    // block has been merged.
    EXPECT_EQ(doc.ReadPixel(0, 0), doc.ReadPixel(1, 1));
}

TEST_F(RegistryTest, AnOperationWithARequiredValueRefusesItsDefaults) {
    OpContext ctx{doc, region, hooks, undo, {}};
    // Running without values uses the declared defaults, and point has none to fall back on.
    EXPECT_FALSE(FindOperation(OpId::WhiteBalance)->run(ctx));
    EXPECT_NE(ctx.error.find("needs --point"), std::string::npos) << ctx.error;
}
