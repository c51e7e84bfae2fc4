// mirell-cli apply: the operation table from the command line, through the
// same frame (rectangle, outline mask), checked from outside.
#include <gtest/gtest.h>

#include <fstream>

#include "formats/bmp.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// Runs the mirell-cli program through the shell and judges it by its exit code, its two output
// streams and the BMP files it leaves. Run refreshes out and err on every call, so they describe
// the latest command only. Most tests apply an operation to a 7 × 5 sample picture and compare
// pixels that Read returns with values computed from the source. The others check the operation
// list, the rejection of bad arguments and the effect of the thread count.
class CliApply : public testenv::MirellTest {
  protected:
    int Run(const std::string& args) {
        std::string cmd = "'" + std::string(MIRELL_CLI) + "' " + args + " >'" + TempPath("stdout") +
                          "' 2>'" + TempPath("stderr") + "'";
        int rc = testenv::Run(cmd);
        // Cleared first so that text from the previous command cannot satisfy a check on this one.
        out.clear();
        err.clear();
        platform::ReadWholeFile(TempPath("stdout"), out);
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    // Quotes a path for the shell; the path itself must not contain a single quote.
    std::string Q(const std::string& p) { return "'" + p + "'"; }
    // Gives the pixels as one row after another, so in the 7-wide sample pixel (x, y) is at y * 7
    // + x. They are taken out before the record is cleared. A failed read marks the test as failed
    // but does not stop it.
    std::vector<ColorRef> Read(const std::string& path) {
        image::ImageRecord r;
        EXPECT_EQ(formats::ReadBmp(path, r, false), formats::FileResult::Ok) << path;
        auto px = testenv::Pixels(r);
        w = r.width;
        image::ClearImage(r);
        return px;
    }
    std::string In() { return DataPath("bmp/rgb24_w7_fill_im.bmp"); }  // 7 × 5
    std::string out, err;
    int w = 0;
};

}  // namespace

TEST_F(CliApply, ListNamesEveryOperationWithItsOptions) {
    ASSERT_EQ(Run("apply --list"), 0) << err;
    for (const char* s : {"invert",
                          "gradation [--count V]",
                          "colour-table [--red V] [--green V] [--blue V]",
                          "contrast [--contrast V] [--brightness V]",
                          "lookup [--red-table V]",
                          "hls [--hue V] [--saturation V] [--lightness V]",
                          "grey",
                          "sepia",
                          "blue-tone",
                          "white-balance [--point V]",
                          "sharpen-strong",
                          "sharpen-weak",
                          "smooth-average",
                          "smooth-circle",
                          "smooth-centre",
                          "median",
                          "prewitt",
                          "sobel",
                          "laplacian",
                          "line-detect",
                          "relief [--shift V] [--direction V] [--factor V]",
                          "soft-tone",
                          "--rect L,T,R,B",
                          "--outline",
                          "--seed N",
                          "--jobs N"})
        EXPECT_NE(out.find(s), std::string::npos) << s;
}

TEST_F(CliApply, InvertMatchesImageMagickNegate) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
    ASSERT_EQ(Run("apply invert " + Q(In()) + " " + Q(TempPath("ours.bmp"))), 0) << err;
    // The type and the BMP3 prefix ask ImageMagick for a plain 24-bit file instead of one with a
    // palette. Decoded pixels are compared, so differences in the headers do not matter.
    ASSERT_EQ(testenv::Run("convert " + Q(In()) +
                           " -negate -type TrueColor BMP3:" + Q(TempPath("im.bmp"))),
              0);
    EXPECT_EQ(Read(TempPath("ours.bmp")), Read(TempPath("im.bmp")));
}

TEST_F(CliApply, RectangleBoundsAreInclusive) {
    auto src = Read(In());
    ASSERT_EQ(Run("apply invert --rect 1,2,3,3 " + Q(In()) + " " + Q(TempPath("r.bmp"))), 0) << err;
    auto got = Read(TempPath("r.bmp"));
    ASSERT_EQ(got.size(), src.size());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            std::size_t i = std::size_t(y * 7 + x);
            // The rectangle 1,2,3,3 covers columns 1 to 3 and rows 2 to 3, six pixels in all. An
            // exclusive right or bottom edge would leave some of them unchanged.
            bool in = x >= 1 && x <= 3 && y >= 2 && y <= 3;
            // The exclusive or turns each of the three 8-bit channels v into 255 - v and leaves
            // the bits above them alone.
            EXPECT_EQ(got[i], in ? (src[i] ^ 0xFFFFFFu) : src[i]) << x << "," << y;
        }
}

TEST_F(CliApply, OutlineMasksEvenForFiltersThatReadNeighbours) {
    auto src = Read(In());
    ASSERT_EQ(Run("apply median --outline '0,0;6,0;0,4' " + Q(In()) + " " + Q(TempPath("o.bmp"))),
              0)
        << err;
    auto got = Read(TempPath("o.bmp"));
    // Inside the triangle (lattice rule): row y holds x < 6 − 1.5·y, rounded up.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            // Multiplying x < 6 - 1.5y by 4 keeps the test in whole numbers. Row 1 gives 4x < 18,
            // so x is 0 to 4; row 3 gives 4x < 6, so x is 0 or 1; row 4 has no pixel inside.
            bool inside = 4 * x < 24 - 6 * y;  // x < (24 − 6y)/4 exactly
            // Only pixels outside are compared one by one. Inside, a median may equal the old
            // value, so the check after the loop asks merely that something changed.
            if (!inside) {
                EXPECT_EQ(got[std::size_t(y * 7 + x)], src[std::size_t(y * 7 + x)])
                    << x << "," << y;
            }
        }
    EXPECT_NE(got, src);
}

TEST_F(CliApply, OptionsAndErrors) {
    std::string io = Q(In()) + " " + Q(TempPath("x.bmp"));
    EXPECT_EQ(Run("apply gradation --count 2 " + io), 0) << err;
    for (auto c : Read(TempPath("x.bmp"))) {
        // With two steps a channel can only become 0 or 128; the upper step is not stretched to
        // 255.
        for (int v : {GetR(c), GetG(c), GetB(c)}) EXPECT_TRUE(v == 0 || v == 128) << v;
    }
    // Covers both ways of giving a value, after a space and after an equals sign, and a direction
    // given by name.
    EXPECT_EQ(Run("apply relief --direction down-right --shift 2 --factor=0.3 " + io), 0) << err;
    EXPECT_EQ(Run("apply white-balance --point 2,1 " + io), 0) << err;
    // The largest unsigned 32-bit number is still a valid seed, while -1 is refused in the list
    // below.
    EXPECT_EQ(Run("apply invert --seed 4294967295 " + io), 0) << err;
    std::string table = TempPath("t.txt");
    {
        std::ofstream f(table);
        // Line i holds 255 - i, so the table inverts the one channel it is given for.
        for (int i = 0; i < 256; ++i) f << 255 - i << "\n";
    }
    EXPECT_EQ(Run("apply lookup --blue-table " + Q(table) + " " + io), 0) << err;
    auto src = Read(In());
    auto got = Read(TempPath("x.bmp"));
    // Only the blue table was passed, so red and green must come through as they were.
    EXPECT_EQ(got[3], MakeRgb(GetR(src[3]), GetG(src[3]), 255 - GetB(src[3])));

    // A trailing space marks an entry that gets the real input and output paths added; the others
    // run exactly as written. The sample is 7 wide, so its last column is 6: both the point 7,0
    // and a right edge of 7 lie outside. The rectangle 3,0,1,4 has its left edge beyond its right.
    const char* bad[] = {"apply",
                         "apply invert",
                         "apply nosuch A B",
                         "apply invert --count 3 A B",
                         "apply gradation --count 1 ",
                         "apply white-balance ",
                         "apply white-balance --point 7,0 ",
                         "apply invert --rect 0,0,7,4 ",
                         "apply invert --rect 3,0,1,4 ",
                         "apply invert --outline '1,2;3' ",
                         "apply invert --seed -1 "};
    for (std::string b : bad) {
        std::string args = b;
        if (!b.empty() && b.back() == ' ') args += io;
        EXPECT_EQ(Run(args), 2) << b;
        EXPECT_FALSE(err.empty()) << b;
    }
    // An input that cannot be read has its own code, 7, distinct from the 2 for wrong arguments,
    // and must not leave an output file behind.
    EXPECT_EQ(Run("apply invert " + Q(TempPath("absent.bmp")) + " " + Q(TempPath("y.bmp"))), 7);
    EXPECT_FALSE(platform::FileExists(TempPath("y.bmp")));
}

TEST_F(CliApply, MisspeltOrOutOfRangeOptionsStopBeforeAnyFileIsWritten) {
    // This local path hides the fixture's member out; Run still fills the member, and the messages
    // are looked for in err.
    const std::string out = TempPath("m.bmp");
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"gradation --cuont 2", "gradation has no option --cuont"},
        {"noise --strenght 3", "noise has no option --strenght"},
        {"noise --strength 21", "--strength: 21 is outside 1…20"},
        {"resize --x 0", "--x: 0 must be above 0"},
        {"dodge --gradual 2", "--gradual: 1 or 0"},
        {"relief --direction 8", "--direction: one of"},
        {"merge --at 1,1", "merge needs --source"},
    };
    // All cases share one output path. That works because none may create the file; the first that
    // did would be caught by its own check.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(std::string("apply ") + c.args + " " + Q(In()) + " " + Q(out)), 2) << c.args;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
        EXPECT_FALSE(platform::FileExists(out)) << c.args;
    }
}

TEST_F(CliApply, JobsChangeNothingButTheThreads) {
    // Tall enough to be split into bands, with dark and bright runs.
    const std::string in = TempPath("in.bmp");
    image::ImageRecord pic;
    // Blocks 5 wide and 3 high form the dark runs, with red and green masked to 0 to 31; the other
    // pixels range over the full 0 to 255.
    testenv::MakeImage(pic, 61, 97, [](int x, int y) {
        if ((x / 5 + y / 3) % 4 == 0) return MakeRgb(x & 31, y & 31, 9);
        return MakeRgb((x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * x + y) & 255);
    });
    ASSERT_EQ(formats::WriteBmp(in, pic), formats::FileResult::Ok);
    image::ClearImage(pic);
    // A median reads neighbouring pixels, so a band that did not see the rows beyond its edge
    // would differ from the run with one thread.
    for (const char* op : {"median", "soft-tone", "hls --hue 40"}) {
        ASSERT_EQ(
            Run(std::string("apply ") + op + " --jobs 1 " + Q(in) + " " + Q(TempPath("one.bmp"))),
            0)
            << err;
        ASSERT_EQ(
            Run(std::string("apply ") + op + " --jobs 8 " + Q(in) + " " + Q(TempPath("eight.bmp"))),
            0)
            << err;
        std::string one, eight;
        ASSERT_TRUE(platform::ReadWholeFile(TempPath("one.bmp"), one));
        ASSERT_TRUE(platform::ReadWholeFile(TempPath("eight.bmp"), eight));
        // The whole files are compared, headers included, not only the decoded pixels.
        EXPECT_EQ(one, eight) << op;
    }
    // Zero, a word, a negative number and a count that is too large must each fail with a message
    // naming the option, before any output is written.
    for (const char* bad : {"0", "x", "-3", "2000"}) {
        EXPECT_NE(Run(std::string("apply invert --jobs ") + bad + " " + Q(in) + " " +
                      Q(TempPath("bad.bmp"))),
                  0)
            << bad;
        EXPECT_NE(err.find("--jobs"), std::string::npos) << bad;
        EXPECT_FALSE(platform::FileExists(TempPath("bad.bmp"))) << bad;
    }
}
