// The commands that write pictures carry each photo's metadata, turn JPEGs
// without loss and keep the source's quality; judged by jpegtran, djpeg,
// exiftool and ImageMagick.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Runs the command line on sample photos and lets external programs read the results, so the
// program's own readers never judge its own writers. Output files go to the temporary folder, a
// tool's printout is captured as a string, and the tests compare it or search it for tags. Tests
// that need a tool skip when it is absent, while those on standard error and on info need none.
// Cli leaves the last command's output in err and stdOut, so both must be read before the next
// call.
class MetadataCli : public clitest::CliTest {
  protected:
    // The printout passes through one file that each call overwrites, and the string is returned
    // by value. Two calls in one comparison do not disturb each other, since function calls in an
    // expression do not interleave. The exit status and standard error are dropped, so only the
    // printed text counts.
    std::string Tool(const std::string& command) {
        testenv::Run(command + " > '" + TempPath("tool") + "' 2>/dev/null");
        std::string s;
        platform::ReadWholeFile(TempPath("tool"), s);
        return s;
    }
    // Single quotes keep spaces and shell characters literal; a path with a single quote in it
    // would end the quoting.
    static std::string Q(const std::string& path) { return "'" + path + "'"; }
    static std::string Meta(const std::string& name) { return DataPath("metadata/" + name); }
    // Returns a bool instead of skipping here, because GTEST_SKIP only leaves the function it
    // stands in and the test body would go on.
    bool HaveAll(std::initializer_list<const char*> tools) {
        for (const char* t : tools)
            if (!testenv::HaveTool(t)) return false;
        return true;
    }
};

TEST_F(MetadataCli, QuarterTurnsEqualJpegtranAndFourGiveTheOriginalBack) {
    if (!HaveAll({"jpegtran", "djpeg"})) GTEST_SKIP() << "libjpeg-turbo tools missing";
    const std::string src = Meta("photo_o1.jpg");
    struct Case {
        const char* op;
        const char* jpegtran;
    };
    // jpegtran counts its angles clockwise, so a quarter turn counter-clockwise is its 270.
    for (const Case& c : {Case{"rotate-90-cw", "-rotate 90"}, Case{"rotate-90-ccw", "-rotate 270"},
                          Case{"rotate-180", "-rotate 180"}, Case{"mirror-h", "-flip horizontal"},
                          Case{"mirror-v", "-flip vertical"}}) {
        const std::string ours = TempPath(std::string(c.op) + ".jpg");
        ASSERT_EQ(Cli(std::string("apply ") + c.op + " " + Q(src) + " " + Q(ours)), 0) << err;
        const std::string theirs = TempPath("jpegtran.jpg");
        // With -perfect jpegtran refuses a picture whose edge blocks cannot be turned whole, so
        // the sample must have fitting dimensions. The decoded pixels are compared, not the files,
        // whose headers and entropy coding may differ.
        testenv::Run(std::string("jpegtran ") + c.jpegtran + " -perfect -copy all " + Q(src) +
                     " > " + Q(theirs));
        EXPECT_EQ(Tool("djpeg -ppm " + Q(ours)), Tool("djpeg -ppm " + Q(theirs))) << c.op;
    }
    std::string at = src;
    // Each turn reads the file the previous one wrote: 4 × 90 = 360 degrees. Separate names are
    // needed because apply refuses to write onto its input. Re-encoding on the way would add
    // losses that show in the exact comparison below.
    for (int i = 0; i < 4; ++i) {
        const std::string next = TempPath("turn" + std::to_string(i) + ".jpg");
        ASSERT_EQ(Cli("apply rotate-90-cw " + Q(at) + " " + Q(next)), 0) << err;
        at = next;
    }
    EXPECT_EQ(Tool("djpeg -ppm " + Q(at)), Tool("djpeg -ppm " + Q(src)));
}

TEST_F(MetadataCli, ApplyKeepsTheSourceQualityUnlessTold) {
    if (!HaveAll({"identify"})) GTEST_SKIP() << "ImageMagick missing";
    // 70 × 45 cannot be turned perfectly: it is encoded, at the source's 90.
    const std::string turned = TempPath("odd.jpg"), inverted = TempPath("inverted.jpg"),
                      told = TempPath("told.jpg");
    ASSERT_EQ(Cli("apply rotate-90-cw " + Q(Meta("odd_70x45.jpg")) + " " + Q(turned)), 0) << err;
    // %Q is ImageMagick's estimate of the quality from the quantisation tables. The swapped 45x70
    // shows that the picture was turned, and the 90 that a re-encode did not fall back to some
    // other quality.
    EXPECT_EQ(Tool("identify -format '%Q %wx%h' " + Q(turned)), "90 45x70");
    ASSERT_EQ(Cli("apply invert " + Q(Meta("quality_50.jpg")) + " " + Q(inverted)), 0) << err;
    EXPECT_EQ(Tool("identify -format %Q " + Q(inverted)), "50");
    // The same source as above, whose 50 was kept without the option, now has to give way to the
    // explicit 70.
    ASSERT_EQ(Cli("apply invert --quality 70 " + Q(Meta("quality_50.jpg")) + " " + Q(told)), 0)
        << err;
    EXPECT_EQ(Tool("identify -format %Q " + Q(told)), "70");
}

TEST_F(MetadataCli, StripAndGpsChoices) {
    if (!HaveAll({"exiftool"})) GTEST_SKIP() << "exiftool missing";
    const std::string src = Meta("photo_o6.jpg");
    const std::string kept = TempPath("kept.jpg"), stripped = TempPath("stripped.png");
    ASSERT_EQ(Cli("convert " + Q(src) + " " + Q(kept)), 0) << err;
    // -a lists duplicate tags too, -G1 prefixes the specific group, such as ExifIFD, and -s prints
    // tag names like GPSLatitude instead of descriptions. The searches below depend on these
    // forms.
    const std::string k = Tool("exiftool -a -G1 -s " + Q(kept));
    EXPECT_NE(k.find("GPSLatitude"), std::string::npos) << k;
    // Orientation 6 is printed as "Rotate 90 CW". Once the pixels are stored upright, a tag still
    // saying so would make viewers turn them again.
    EXPECT_EQ(k.find("Rotate 90"), std::string::npos) << "turned twice:\n" << k;
    ASSERT_EQ(Cli("convert --strip " + Q(src) + " " + Q(stripped)), 0) << err;
    const std::string s = Tool("exiftool -a -G1 -s " + Q(stripped));
    // These are mostly group names, so a single leftover tag in a group is enough to be noticed.
    for (const char* gone : {"ExifIFD", "XMP", "IPTC", "ICC_Profile", "GPS", "pHYs"})
        EXPECT_EQ(s.find(gone), std::string::npos) << gone << "\n" << s;

    const std::string dir = TempPath("thumbs"), withGps = TempPath("thumbs-gps");
    ASSERT_TRUE(platform::MakeDirectories(dir));
    ASSERT_TRUE(platform::MakeDirectories(withGps));
    ASSERT_EQ(Cli("thumbnails --size 32 --out " + Q(dir) + " " + Q(src)), 0) << err;
    // Thumbnails drop the position unless told otherwise but keep the rest: date, camera, and an
    // orientation that reads as normal because the pixels are already upright.
    const std::string t = Tool("exiftool -a -G1 -s " + Q(dir + "/photo_o6.jpg"));
    EXPECT_EQ(t.find("GPS"), std::string::npos) << t;
    EXPECT_NE(t.find("DateTimeOriginal"), std::string::npos) << t;
    EXPECT_NE(t.find("Canon EOS R6"), std::string::npos) << t;
    EXPECT_NE(t.find("Horizontal (normal)"), std::string::npos) << t;
    ASSERT_EQ(Cli("thumbnails --keep-gps --size 32 --out " + Q(withGps) + " " + Q(src)), 0) << err;
    EXPECT_NE(Tool("exiftool -a -G1 -s " + Q(withGps + "/photo_o6.jpg")).find("GPSLatitude"),
              std::string::npos);

    const std::string batch = TempPath("batch");
    ASSERT_TRUE(platform::MakeDirectories(batch));
    ASSERT_EQ(Cli("batch-convert --to tif --out " + Q(batch) + " " + Q(src)), 0) << err;
    // The batch path is checked with a different container, so that EXIF and the colour profile
    // have to survive the change from JPEG to TIFF.
    const std::string b = Tool("exiftool -a -G1 -s " + Q(batch + "/photo_o6.tif"));
    EXPECT_NE(b.find("DateTimeOriginal"), std::string::npos) << b;
    EXPECT_NE(b.find("Compatible with Adobe RGB"), std::string::npos) << b;
}

// Standard output (and --to into a named file) goes the bytes path: it
// carries the metadata as a file does, and --strip takes it away there too.
TEST_F(MetadataCli, StandardOutputCarriesTheMetadataUnlessStripped) {
    if (!HaveAll({"exiftool"})) GTEST_SKIP() << "exiftool missing";
    const std::string src = Meta("photo_o6.jpg");
    struct Case {
        const char* to;
        const char* args;
        bool kept;
    };
    // The option strings end in a space because they are pasted directly in front of --to.
    for (const Case& c :
         {Case{"jpg", "", true}, Case{"png", "", true}, Case{"tif", "", true},
          Case{"webp", "", true}, Case{"jpg", "--strip ", false}, Case{"tif", "--strip ", false}}) {
        SCOPED_TRACE(std::string(c.to) + " " + c.args);
        ASSERT_EQ(Cli(std::string("convert ") + c.args + "--to " + c.to + " " + Q(src) + " -"), 0)
            << err;
        const std::string got = TempPath(std::string("stdout.") + c.to);
        // The captured bytes are saved with their size, since picture data contains zeros, and
        // under the matching extension for exiftool.
        ASSERT_TRUE(platform::WriteWholeFile(got, stdOut.data(), stdOut.size()));
        const std::string t = Tool("exiftool -a -G1 -s " + Q(got));
        // Comparing the search result with kept tests both directions: the tag has to be there in
        // the plain rows and absent in the --strip rows.
        EXPECT_EQ(t.find("Canon EOS R6") != std::string::npos, c.kept) << t;
        EXPECT_EQ(t.find("GPSLatitude") != std::string::npos, c.kept) << t;
        EXPECT_EQ(t.find("Compatible with Adobe RGB") != std::string::npos, c.kept) << t;
    }
}

// A developed RAW's EXIF, and the one LibRaw puts in its preview, is read
// again for the store: the metadata library's own warnings on them must not
// reach standard error.
TEST_F(MetadataCli, StoringADevelopedRawSaysNothingOfTheLibrarysOwn) {
    const std::string dir = TempPath("thumbs");
    ASSERT_TRUE(platform::MakeDirectories(dir));
    ASSERT_EQ(Cli("thumbnails --size 32 --out " + Q(dir) + " " + Q(DataPath("raw/rggb-12bit.dng"))),
              0)
        << err;
    // An exit status of 0 alone would not show a stray warning, hence the test for completely
    // empty standard error.
    EXPECT_EQ(err, "");
    ASSERT_EQ(Cli("convert " + Q(DataPath("raw/rggb-12bit.dng")) + " " + Q(TempPath("a.jpg"))), 0)
        << err;
    EXPECT_EQ(err, "");
    ASSERT_EQ(Cli("convert " + Q(DataPath("raw/bggr-14bit-orientation6.dng")) + " - --to tif"), 0)
        << err;
    EXPECT_EQ(err, "");
    // The signature of a little-endian TIFF, byte order II and the number 42, which is '*'
    // followed by zero. The length 4 keeps that zero in the comparison string.
    EXPECT_EQ(stdOut.compare(0, 4, std::string("II*\0", 4)), 0);
}

TEST_F(MetadataCli, InfoTellsWhatThePhotoCarries) {
    ASSERT_EQ(Cli("info " + Q(Meta("photo_o6.jpg"))), 0) << err;
    // The line break at the end of each piece pins the whole value: "rating: 4" alone would also
    // match a rating of 45.
    for (const char* line :
         {"size: 48 x 64\n", "date taken: 2024:05:06 07:08:09\n", "camera: Canon EOS R6\n",
          "lens: RF24-105mm F4 L IS USM\n", "exposure: 1/250 s, f/5.6, ISO 200, 50 mm\n",
          "gps: 35.681236 N, 139.767125 E\n", "profile: Compatible with Adobe RGB (1998)\n",
          "resolution: 300 x 300 dpi\n", "rating: 4\n"})
        EXPECT_NE(stdOut.find(line), std::string::npos) << line << stdOut;
    ASSERT_EQ(Cli("info --json " + Q(Meta("photo.png"))), 0) << err;
    for (const char* item : {"\"width\": 64", "\"dateTaken\": \"2024:05:06 07:08:09\"",
                             "\"gps\": {\"latitude\": 35.681236, \"longitude\": 139.767125}",
                             "\"rating\": 4", "\"unit\": \"dpi\""})
        EXPECT_NE(stdOut.find(item), std::string::npos) << item << stdOut;
    EXPECT_EQ(stdOut.back(), '\n');
    // A picture that carries nothing says nothing more.
    ASSERT_EQ(Cli("info " + Q(Meta("quality_90.jpg"))), 0) << err;
    EXPECT_EQ(stdOut.find("camera"), std::string::npos) << stdOut;
}

// info reads headers alone: a PNG whose picture data is garbled (its EXIF
// and XMP after it) and a HEIF whose coded picture is broken, neither of
// which a whole read can decode, still tell their size and what they carry.
TEST_F(MetadataCli, InfoDecodesNoPixels) {
    struct Case {
        const char* file;
        const char* format;
    };
    for (const Case& c : {Case{"late_broken.png", "PNG"}, Case{"broken_picture.heic", "HEIF"}}) {
        SCOPED_TRACE(c.file);
        // The full conversion has to fail first; if the sample could be decoded, the success of
        // info below would prove nothing about skipping the pixels.
        EXPECT_NE(Cli("convert " + Q(Meta(c.file)) + " " + Q(TempPath("whole.bmp"))), 0);
        ASSERT_EQ(Cli("info " + Q(Meta(c.file))), 0) << err;
        EXPECT_EQ(err, "");
        for (const std::string line :
             {std::string("format: ") + c.format + "\n", std::string("size: 64 x 48\n"),
              std::string("date taken: 2024:05:06 07:08:09\n"),
              std::string("camera: Canon EOS R6\n"), std::string("rating: 4\n")})
            EXPECT_NE(stdOut.find(line), std::string::npos) << line << stdOut;
    }
}

}  // namespace
