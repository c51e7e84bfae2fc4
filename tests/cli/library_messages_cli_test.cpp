// The libraries' own texts (libjpeg, libspng, libwebp, libheif) reach a
// script's standard error behind the name of the file they are about, also
// for an empty file among a folder-wide run's photos, and the run goes on
// with the others.
#include <gtest/gtest.h>

#include <string>

#include "formats/bmp.h"
#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Feeds damaged or empty pictures and one sound BMP to batch commands and reads back what they
// print. The same table of cases first produces the files and later drives the checks, so a new
// row is both written and expected. Each command gets the broken files ahead of the good one; the
// good one's output therefore shows that earlier failures did not stop the run.
class LibraryMessagesCli : public clitest::CliTest {};

TEST_F(LibraryMessagesCli, EachLibraryTextFollowsTheNameOfItsFile) {
    const std::string src = TempPath("src");
    ASSERT_TRUE(platform::MakeDirectories(src));
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;  // the library's own words
    };
    // The explicit lengths keep the zero bytes, at which a plain literal would end. The headers
    // are consistent: the RIFF size 0x20 is the 36 bytes less 8, and 0x18 is the whole 24-byte
    // ftyp box. That literal is split after \x18 because the f of ftyp would be read as another
    // hex digit.
    const Case cases[] = {
        {"empty.jpg", "", "Empty input file"},
        {"empty.png", "", "end of stream"},
        {"junk.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, 'X'),
         "invalid IHDR chunk size"},
        {"junk.webp",
         std::string("RIFF\x20\x00\x00\x00WEBPVP8 \x10\x00\x00\x00", 20) + "garbagegarbage!!",
         "Invalid or corrupt WebP file"},
        {"junk.heic",
         std::string("\x00\x00\x00\x18"
                     "ftypheic\x00\x00\x00\x00mif1heic",
                     24),
         "No 'meta' box"},
    };
    std::string files;
    for (const Case& c : cases) {
        const std::string p = platform::JoinPath(src, c.name);
        ASSERT_TRUE(platform::WriteWholeFile(p, c.bytes.data(), c.bytes.size()));
        files += " '" + p + "'";
    }
    image::ImageRecord good;
    testenv::MakeImage(good, 8, 8, [](int x, int y) { return MakeRgb(x * 30, y * 30, 90); });
    const std::string goodPath = platform::JoinPath(src, "good.bmp");
    ASSERT_EQ(formats::WriteBmp(goodPath, good), formats::FileResult::Ok);
    image::ClearImage(good);
    files += " '" + goodPath + "'";

    for (const std::string& command : {std::string("correct-all --contrast 10"),
                                       std::string("resize-all --width 16 --height 16")}) {
        SCOPED_TRACE(command);
        const std::string out = TempPath("out-" + command.substr(0, 6));
        ASSERT_TRUE(platform::MakeDirectories(out));
        // Status 1 stands for a run in which some files failed, even though the good one was
        // written.
        EXPECT_EQ(Cli(command + " --to bmp --base p --out '" + out + "'" + files), 1) << err;
        for (const Case& c : cases) {
            // The line break makes the name end its line, and the library's text is searched for
            // only after it.
            const std::string named = platform::JoinPath(src, c.name) + "\n";
            const std::size_t at = err.find(named);
            ASSERT_NE(at, std::string::npos) << c.name << " not named:\n" << err;
            EXPECT_NE(err.find(c.text, at + named.size()), std::string::npos) << c.name << ":\n"
                                                                              << err;
        }
        EXPECT_EQ(platform::ListDirectory(out).size(), 1u) << "the good photo was not written";
    }
}

}  // namespace
