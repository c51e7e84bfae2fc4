// mirell-cli catalogue and thumbnails, run as a script would run them.
#include <gtest/gtest.h>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Makes small pictures in src, runs the catalogue and thumbnails commands on them, and checks exit
// status, messages and the images written. Picture returns a path already in shell quotes, so
// tests join its results straight into a command line, while Size and Bytes take plain paths.
// Across the tests status 2 stands for refused arguments and 1 for a run in which something
// failed, even if other output was written.
class CatalogueCli : public clitest::CliTest {
  protected:
    // Overriding SetUp replaces the inherited one, so that has to be called by hand before the
    // directories are made.
    void SetUp() override {
        MirellTest::SetUp();
        src = TempPath("src");
        out = TempPath("out");
        platform::MakeDirectories(src);
        platform::MakeDirectories(out);
    }
    std::string Picture(const std::string& name, int w, int h) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, w, h, [](int x, int y) { return MakeRgb(3 * x, 2 * y, 77); }, false);
        const std::string p = platform::JoinPath(src, name);
        // EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(formats::SaveImage(p, r, false, 95));
        image::ClearImage(r);
        return "'" + p + "'";
    }
    static std::string Bytes(const std::string& p) {
        std::string s;
        platform::ReadWholeFile(p, s);
        return s;
    }
    // Width and height are assigned even when loading fails, so callers assert the result before
    // they use them.
    static bool Size(const std::string& p, int& w, int& h) {
        image::ImageRecord r;
        const bool ok = formats::LoadImage(p, r, false);
        w = r.width;
        h = r.height;
        image::ClearImage(r);
        return ok;
    }
    std::string src, out;
};

TEST_F(CatalogueCli, UsageErrors) {
    const std::string a = Picture("a.bmp", 10, 10);
    // Some rows leave out a needed part (--out, --size or the files); others give a value out of
    // range, such as --cell 3, --jobs 0 or --quality 2.
    for (const std::string& args : std::vector<std::string>{
             std::string("catalogue ") + a, "catalogue --out x.bmp",
             "catalogue --cell 3 --out x.bmp " + a, "catalogue --jobs 0 --out x.bmp " + a,
             "catalogue --size 5 --out x.bmp " + a, "thumbnails --out '" + out + "' " + a,
             "thumbnails --size 64 " + a, "thumbnails --size 64 --out '" + out + "'",
             "thumbnails --size 0 --out '" + out + "' " + a,
             "thumbnails --size 64 --quality 2 --out '" + out + "' " + a})
        EXPECT_EQ(Cli(args), 2) << args;
}

TEST_F(CatalogueCli, CatalogueHasFourCellsToARowAndCrossesWhatIsMissing) {
    const std::string files = Picture("a.bmp", 300, 150) + " " + Picture("b.jpg", 150, 300) + " " +
                              Picture("c.tga", 40, 30) + " " + Picture("d.tif", 64, 64) + " " +
                              Picture("e.gif", 50, 20);
    const std::string cat = TempPath("cat.bmp");
    // Five pictures at four to a row need two rows: 4 * 100 wide and 2 * 100 high, whatever the
    // shapes of the pictures.
    ASSERT_EQ(Cli("catalogue --cell 100 --out '" + cat + "' " + files), 0) << err;
    int w = 0, h = 0;
    ASSERT_TRUE(Size(cat, w, h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 200);

    // A missing file keeps its cell; the catalogue is written, the status says it.
    const std::string cat2 = TempPath("cat2.bmp");
    // The missing file is the sixth, index 5, so the sheet is still 4 * 60 by 2 * 60.
    EXPECT_EQ(Cli("catalogue --cell 60 --out '" + cat2 + "' " + files + " '" + src + "/gone.bmp'"),
              1);
    EXPECT_NE(err.find("gone.bmp: not found"), std::string::npos) << err;
    ASSERT_TRUE(Size(cat2, w, h));
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 120);
    image::ImageRecord r;
    ASSERT_TRUE(formats::LoadImage(cat2, r, false));
    // Cell 5 (row 1, column 1) has the red cross through its middle.
    EXPECT_EQ(testenv::PixelAt(r, 60 + 30, 60 + 30), MakeRgb(255, 0, 0));
    image::ClearImage(r);

    // Nowhere to write: failure, and nothing left behind.
    EXPECT_EQ(Cli("catalogue --out '" + src + "/no/such/cat.bmp' " + files), 1);
    EXPECT_FALSE(platform::FileExists(src + "/no/such/cat.bmp"));
}

TEST_F(CatalogueCli, ThumbnailsFitTheSizeAndNeverGrow) {
    struct Case {
        const char* name;
        // tw and th are the expected size inside a 128 square. For 1000 x 4 the height would be 4
        // * 128 / 1000 = 0.512, which has to come out as one pixel and not zero.
        int w, h, tw, th;
    } cases[] = {{"wide.bmp", 300, 150, 128, 64},
                 {"tall.jpg", 150, 300, 64, 128},
                 {"small.tga", 100, 50, 100, 50},
                 {"thin.tif", 1000, 4, 128, 1}};
    std::string files;
    for (const Case& c : cases) files += " " + Picture(c.name, c.w, c.h);
    for (const char* jobs : {"1", "3"}) {
        // A directory for each job count keeps the second run from finding the first run's
        // thumbnails and skipping them.
        const std::string dir = out + "/j" + jobs;
        platform::MakeDirectories(dir);
        ASSERT_EQ(Cli(std::string("thumbnails --size 128 --jobs ") + jobs + " --out '" + dir + "'" +
                      files),
                  0)
            << err;
        for (const Case& c : cases) {
            // Thumbnails are JPEG whatever the source format, named after the source's stem.
            const std::string t = dir + "/" + platform::SplitPath(c.name).stem + ".jpg";
            int w = 0, h = 0;
            ASSERT_TRUE(Size(t, w, h)) << t;
            EXPECT_EQ(w, c.tw) << c.name;
            EXPECT_EQ(h, c.th) << c.name;
        }
    }
    for (const Case& c : cases) {
        const std::string stem = platform::SplitPath(c.name).stem;
        // The number of jobs must not change the output by a single byte; both files were loaded
        // above, so two unreadable ones cannot compare equal here.
        EXPECT_EQ(Bytes(out + "/j1/" + stem + ".jpg"), Bytes(out + "/j3/" + stem + ".jpg"));
    }
}

TEST_F(CatalogueCli, ThumbnailsReplaceNothingUnaskedAndGoOnAfterABadFile) {
    const std::string a = Picture("a.bmp", 200, 100);
    ASSERT_TRUE(platform::WriteWholeFile(src + "/bad.jpg", "not a jpeg", 10));
    // Four bytes that are no picture stand where a.bmp's thumbnail would go, so any overwrite
    // shows at once.
    ASSERT_TRUE(platform::WriteWholeFile(out + "/a.jpg", "keep", 4));
    // The broken file sits between two good ones: a is skipped, bad fails, and c, coming after it,
    // must still be made. The one failure makes the status 1.
    EXPECT_EQ(Cli("thumbnails --size 50 --out '" + out + "' " + a + " '" + src + "/bad.jpg' " +
                  Picture("c.bmp", 20, 20)),
              1);
    EXPECT_EQ(Bytes(out + "/a.jpg"), "keep");
    EXPECT_NE(err.find(out + "/a.jpg exists, skipped"), std::string::npos) << err;
    EXPECT_NE(err.find("1 made, 1 skipped (exist), 1 failed"), std::string::npos) << err;
    EXPECT_NE(err.find("bad.jpg"), std::string::npos) << err;
    EXPECT_FALSE(platform::FileExists(out + "/bad.jpg"));
    EXPECT_TRUE(platform::FileExists(out + "/c.jpg"));

    // With --overwrite the four bytes give way to a real thumbnail, 200 x 100 brought down to 50 x
    // 25.
    EXPECT_EQ(Cli("thumbnails --size 50 --overwrite --out '" + out + "' " + a), 0) << err;
    int w = 0, h = 0;
    ASSERT_TRUE(Size(out + "/a.jpg", w, h));
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 25);
    // Here --out names an existing picture, not a directory: a failed run, not a usage error.
    EXPECT_EQ(Cli("thumbnails --size 50 --out '" + src + "/a.bmp' " + a), 1);
}

}  // namespace
