// mirell-cli apply with the effect, geometry, composition and text
// operations, end to end through BMP files.
#include <gtest/gtest.h>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// Runs mirell-cli apply on a generated 40 × 30 picture and checks the BMP files it writes. SetUp
// saves in.bmp with colours computed from x and y, so the expected value of a pixel can be worked
// out by hand. Apply runs the program inside the temporary directory, which lets the tests use
// bare file names, and Load reads a result back into a record.
class ApplyEffects : public testenv::MirellTest {
  protected:
    void SetUp() override {
        testenv::MirellTest::SetUp();
        image::ImageRecord rec;
        testenv::MakeImage(
            rec, 40, 30, [](int x, int y) { return MakeRgb(x * 6, y * 8, (x + y) * 3); }, false);
        ASSERT_TRUE(formats::SaveImage(TempPath("in.bmp"), rec, false, 95));
        image::ClearImage(rec);
    }
    // Returns the program's exit code and keeps its stderr in err for the failure messages. The
    // offscreen platform lets Qt run without a display.
    int Apply(const std::string& args) {
        const std::string cmd =
            "'" + std::string(MIRELL_CLI) + "' apply " + args + " 2>'" + TempPath("err") + "'";
        int rc = testenv::Run("cd '" + TempDir() + "' && QT_QPA_PLATFORM=offscreen " + cmd);
        platform::ReadWholeFile(TempPath("err"), err);
        return rc;
    }
    bool Load(const std::string& name, image::ImageRecord& rec) {
        image::ClearImage(rec);  // the load resets the record without freeing it
        return formats::LoadImage(TempPath(name), rec, false);
    }
    std::string err;
};

TEST_F(ApplyEffects, SeededEffectsRepeatToTheByte) {
    for (const char* op : {"painting-1", "painting-2", "painting-3", "bubbles", "noise"}) {
        ASSERT_EQ(Apply(std::string(op) + " in.bmp a.bmp --seed 11"), 0) << op << err;
        ASSERT_EQ(Apply(std::string(op) + " in.bmp b.bmp --seed 11"), 0) << op << err;
        // The third run differs only in its seed. Without it, an effect that ignored --seed would
        // pass the comparison of the first two.
        ASSERT_EQ(Apply(std::string(op) + " in.bmp c.bmp --seed 12"), 0) << op << err;
        std::string a, b, c;
        platform::ReadWholeFile(TempPath("a.bmp"), a);
        platform::ReadWholeFile(TempPath("b.bmp"), b);
        platform::ReadWholeFile(TempPath("c.bmp"), c);
        EXPECT_EQ(a, b) << op;
        EXPECT_NE(a, c) << op;
    }
}

TEST_F(ApplyEffects, GeometryChangesTheFileSize) {
    ASSERT_EQ(Apply("rotate-90-cw in.bmp r.bmp"), 0) << err;
    image::ImageRecord rec;
    ASSERT_TRUE(Load("r.bmp", rec));
    EXPECT_EQ(rec.width, 30);
    EXPECT_EQ(rec.height, 40);
    // A clockwise quarter turn takes the left end of the top row to its right end, column 30 - 1 =
    // 29.
    EXPECT_EQ(testenv::PixelAt(rec, 29, 0), MakeRgb(0, 0, 0));  // old (0, 0)
    ASSERT_EQ(Apply("resize in.bmp s.bmp --x 0.5 --y 2"), 0) << err;
    ASSERT_TRUE(Load("s.bmp", rec));
    // 40 × 0.5 = 20 and 30 × 2 = 60: the two factors act separately.
    EXPECT_EQ(rec.width, 20);
    EXPECT_EQ(rec.height, 60);
    image::ClearImage(rec);
}

TEST_F(ApplyEffects, MergeAndTextFromTheCommandLine) {
    image::ImageRecord src;
    // Columns 0 to 3 are white and 4 to 7 are dark, so one row shows both a keyed-out and a copied
    // pixel.
    testenv::MakeImage(
        src, 8, 4, [](int x, int) { return x < 4 ? MakeRgb(255, 255, 255) : MakeRgb(1, 2, 3); },
        false);
    ASSERT_TRUE(formats::SaveImage(TempPath("src.bmp"), src, false, 95));
    image::ClearImage(src);
    ASSERT_EQ(Apply("merge in.bmp m.bmp --source src.bmp --at 10,5 --mode transparent"), 0) << err;
    image::ImageRecord rec;
    ASSERT_TRUE(Load("m.bmp", rec));
    // Source pixel (0, 0) lands here and is white, so the background remains: 10 × 6, 5 × 8 and 15
    // × 3. Four columns on, the first dark source column covers it.
    EXPECT_EQ(testenv::PixelAt(rec, 10, 5), MakeRgb(60, 40, 45));  // white keyed out
    EXPECT_EQ(testenv::PixelAt(rec, 14, 5), MakeRgb(1, 2, 3));

    ASSERT_EQ(Apply("text in.bmp t.bmp --text '■' --at 3,3 --height 14 --colour 00FF00"), 0) << err;
    ASSERT_TRUE(Load("t.bmp", rec));
    int green = 0;
    for (ColorRef c : testenv::Pixels(rec)) green += c == MakeRgb(0, 255, 0);
    // A lower bound, as the exact area of the glyph depends on the font. The background adds
    // nothing to the count, since its green is at most 29 × 8 = 232.
    EXPECT_GT(green, 20);
    image::ClearImage(rec);
    // err still holds the stderr of the text run, the last call of Apply.
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
}

TEST_F(ApplyEffects, WhiteFrameFollowsTheOutline) {
    ASSERT_EQ(Apply("white-frame in.bmp w.bmp --outline '10,10;30,10;30,20;10,20'"), 0) << err;
    image::ImageRecord rec;
    ASSERT_TRUE(Load("w.bmp", rec));
    EXPECT_EQ(testenv::PixelAt(rec, 15, 15), MakeRgb(90, 120, 90));  // inside: unchanged
    // The pixel just left of the outline was (54, 120, 72); the first ring adds 3 to each channel.
    EXPECT_EQ(testenv::PixelAt(rec, 9, 15), MakeRgb(57, 123, 75));   // first ring: + 3
    image::ClearImage(rec);
}

}  // namespace
