// The resize's area average (`--method area`) of `apply resize` and
// `resize-all` against ImageMagick's box filter at integer factors; the
// default stays the interpolation.
#include <gtest/gtest.h>

#include <random>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Resizes a small generated picture by running the command line tool, then judges the written
// files by size and pixels. SetUp leaves in.bmp and an empty folder out in the temporary
// directory, and both tests start from these. Load turns a written file back into pixels, and
// WorstAgainstBox builds on it to reduce a comparison to one number. The first test bounds that
// number, while the second compares whole output files with each other and needs no outside tool.
class ResizeMethod : public clitest::CliTest {
  protected:
    void SetUp() override {
        testenv::MirellTest::SetUp();
        // The tests pass bare names such as in.bmp to the tool and read the results through
        // TempPath, so the tool has to run in that same directory.
        runIn = TempDir();
        image::ImageRecord rec;
        // The fixed seed gives the same noise on each run, so a failure can be repeated.
        std::mt19937 rng(5);
        testenv::MakeImage(
            rec, 96, 72,
            [&](int x, int y) {
                // Fine stripes under noise: what an interpolation keeps and an
                // average greys.
                const int v = (x + y) % 2 ? 230 : 20;
                return MakeRgb(v, int(rng() % 256), (x * 5 + y * 3) % 256);
            },
            false);
        ASSERT_TRUE(formats::SaveImage(TempPath("in.bmp"), rec, false, 95));
        image::ClearImage(rec);
        platform::MakeDirectories(TempPath("out"));
    }
    std::vector<ColorRef> Load(const std::string& path, int& w, int& h) {
        image::ImageRecord rec;
        EXPECT_TRUE(formats::LoadImage(path, rec, false)) << path;
        w = rec.width;
        h = rec.height;
        auto px = testenv::Pixels(rec);
        image::ClearImage(rec);
        return px;
    }
    // The largest channel difference to ImageMagick's box of the input at w × h.
    int WorstAgainstBox(const std::string& path) {
        // The reference takes its size from the file under test, so a wrongly sized result is not
        // noticed here; callers check the size themselves.
        int w = 0, h = 0;
        const auto ours = Load(path, w, h);
        const std::string ref = TempPath("im.bmp");
        EXPECT_EQ(
            testenv::Run("convert '" + TempPath("in.bmp") + "' -filter Box -resize " +
                         std::to_string(w) + "x" + std::to_string(h) + "! BMP3:'" + ref + "'"),
            0);
        int rw = 0, rh = 0;
        const auto want = Load(ref, rw, rh);
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        // 256 is above the largest possible channel difference, 255, so a size mismatch fails
        // whatever bound the caller sets and the loop never indexes past the end.
        if (want.size() != ours.size()) return 256;
        int worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            for (int c : {0, 8, 16})
                worst = std::max(worst,
                                 std::abs(int((ours[i] >> c) & 0xFF) - int((want[i] >> c) & 0xFF)));
        return worst;
    }
};

TEST_F(ResizeMethod, AreaMatchesImageMagicksBoxAtIntegerFactors) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert missing";
    // Each factor divides 96 x 72 evenly: 0.125 gives 12 x 9, with each result pixel covering a
    // whole 8 x 8 block. The last two cases scale the axes differently.
    const struct {
        const char* x;
        const char* y;
        int w, h;
    } cases[] = {{"0.5", "0.5", 48, 36},
                 {"0.25", "0.25", 24, 18},
                 {"0.125", "0.125", 12, 9},
                 {"0.5", "0.25", 48, 18},
                 {"0.25", "1", 24, 72}};
    for (const auto& c : cases) {
        ASSERT_EQ(
            Cli(std::string("apply resize in.bmp a.bmp --method area --x ") + c.x + " --y " + c.y),
            0)
            << err;
        int w = 0, h = 0;
        Load(TempPath("a.bmp"), w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // A difference of 1 leaves room for the two programs to round a mean differently.
        EXPECT_LE(WorstAgainstBox(TempPath("a.bmp")), 1) << c.x << " × " << c.y;
    }
    // resize-all, fitted into 24 × 24: the 4:3 picture becomes 24 × 18.
    ASSERT_EQ(Cli("resize-all --width 24 --height 24 --method area --to bmp --base r --out out "
                  "in.bmp"),
              0)
        << err;
    const auto made = platform::ListDirectory(TempPath("out"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_LE(WorstAgainstBox(TempPath("out/" + made[0].name)), 1);
}

TEST_F(ResizeMethod, TheDefaultIsTheInterpolationAndAnUnknownMethodIsAUsageError) {
    for (const char* f : {"0.25", "0.3", "2"}) {
        ASSERT_EQ(Cli(std::string("apply resize in.bmp d.bmp --x ") + f + " --y " + f), 0) << err;
        ASSERT_EQ(Cli(std::string("apply resize in.bmp i.bmp --method interpolate --x ") + f +
                      " --y " + f),
                  0)
            << err;
        ASSERT_EQ(
            Cli(std::string("apply resize in.bmp a.bmp --method area --x ") + f + " --y " + f), 0)
            << err;
        std::string d, i, a;
        platform::ReadWholeFile(TempPath("d.bmp"), d);
        platform::ReadWholeFile(TempPath("i.bmp"), i);
        platform::ReadWholeFile(TempPath("a.bmp"), a);
        EXPECT_EQ(d, i) << f;
        EXPECT_NE(d, a) << f;
        EXPECT_EQ(d.size(), a.size()) << f;
    }
    // At 1/4 the interpolation keeps every fourth pixel: the stripes stay.
    int w = 0, h = 0;
    ASSERT_EQ(Cli("apply resize in.bmp d.bmp --x 0.25 --y 0.25"), 0);
    const auto kept = Load(TempPath("d.bmp"), w, h);
    // Coordinates that are multiples of four have an even sum, so red is 20 there; averaging a 4 x
    // 4 block would give (8 * 230 + 8 * 20) / 16 = 125.
    EXPECT_EQ(kept[0] & 0xFF, 20u);
    EXPECT_EQ(Cli("apply resize in.bmp x.bmp --method box --x 0.5 --y 0.5"), 2);
    EXPECT_EQ(Cli("resize-all --width 9 --height 9 --method box --to bmp --base r --out out "
                  "in.bmp"),
              2);
}

}  // namespace
