// Every writing command against the ways a script can point it at a file it
// was given: an output that is the input, or another input, two inputs for
// one output, a link (or a dangling one) in the output's place, a FIFO as
// input or side file. Each is refused with its exit status, and every file
// the command was given is byte for byte as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

class OutputGuardCli : public clitest::CliTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        dir = TempPath("d");
        runIn = dir;
        // A hang on a FIFO must fail the test, not stop it.
        timeoutSeconds = 60;
        noInput = true;
        platform::MakeDirectories(dir + "/sub");
        platform::MakeDirectories(dir + "/out");
        for (const char* name : {"a.jpg", "a.jpeg", "b.bmp", "sub/b.bmp", "victim.jpg"})
            Picture(name);
        const std::string table = Table();
        platform::WriteWholeFile(Path("t.txt"), table.data(), table.size());
        platform::WriteWholeFile(Path("text.txt"), "report", 6);
        ASSERT_EQ(::symlink(Path("victim.jpg").c_str(), Path("out/link.jpg").c_str()), 0);
        ASSERT_EQ(::symlink(Path("victim.jpg").c_str(), Path("out/a.jpg").c_str()), 0);
        ASSERT_EQ(::symlink(Path("nowhere.jpg").c_str(), Path("dangling.jpg").c_str()), 0);
        ASSERT_EQ(::mkfifo(Path("fifo.jpg").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(Path("fifo.txt").c_str(), 0600), 0);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    static std::string Table() {
        std::string t;
        for (int i = 0; i < 256; ++i) t += std::to_string(255 - i) + "\n";
        return t;
    }
    void Picture(const std::string& name) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, 12, 8, [](int x, int y) { return MakeRgb(20 * x, 30 * y, 99); }, false);
        EXPECT_TRUE(formats::SaveImage(Path(name), r, false, 90));
        image::ClearImage(r);
    }
    // Every regular file under the folder, with its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> f;
        std::function<void(const std::string&)> walk = [&](const std::string& d) {
            for (const auto& e : platform::ListDirectory(d)) {
                const std::string p = platform::JoinPath(d, e.name);
                struct stat st;
                if (::lstat(p.c_str(), &st) != 0) continue;
                if (S_ISDIR(st.st_mode)) {
                    walk(p);
                } else if (S_ISREG(st.st_mode)) {
                    platform::ReadWholeFile(p, f[p]);
                }
            }
        };
        walk(dir);
        return f;
    }
    std::string dir;
};

struct Case {
    const char* what;
    const char* args;  // run in the fixture's folder
    int exit;
};

// convert and apply have one output and keep their exit statuses (2: the
// output is an input, 7: a link or a FIFO); the batch commands give 2 for a
// refused run and 1 for a refused file among others.
const Case kCases[] = {
    // The output is the input.
    {"convert onto its input", "convert a.jpg a.jpg", 2},
    {"convert onto its input by another name", "convert a.jpg ./sub/../a.jpg", 2},
    {"apply onto its input", "apply invert a.jpg a.jpg", 2},
    {"batch-convert onto its source", "batch-convert --to bmp --out . b.bmp", 2},
    {"thumbnails onto its source", "thumbnails --size 4 --overwrite --out . a.jpg", 2},
    {"catalogue onto a picture", "catalogue --out a.jpg a.jpg", 2},
    {"print-sheet onto its picture", "print-sheet --copies 4 --pdf a.jpg a.jpg", 2},
    {"print-list onto a picture", "print-list --pdf b.bmp a.jpg b.bmp", 2},
    {"calendar onto its picture", "calendar --year 2027 --month 1 --image a.jpg --pdf a.jpg", 2},
    // The output is another input.
    {"apply onto its table", "apply lookup --red-table t.txt a.jpg t.txt", 2},
    {"print-report onto its text", "print-report --text text.txt --pdf text.txt a.jpg", 2},
    {"batch-convert a.jpeg onto a.jpg", "batch-convert --to jpg --overwrite --out . a.jpeg a.jpg",
     2},
    {"thumbnails a.jpeg onto a.jpg", "thumbnails --size 4 --overwrite --out . a.jpeg a.jpg", 2},
    // Two inputs, one output.
    {"batch-convert two b.bmp", "batch-convert --to tif --out out b.bmp sub/b.bmp", 2},
    {"thumbnails two b.bmp", "thumbnails --size 4 --out out b.bmp sub/b.bmp", 2},
    // A link in the output's place.
    {"convert onto a link", "convert b.bmp out/link.jpg", 7},
    {"apply onto a link", "apply invert b.bmp out/link.jpg", 7},
    {"batch-convert onto a link", "batch-convert --to jpg --overwrite --out out a.jpeg", 1},
    {"thumbnails onto a link", "thumbnails --size 4 --overwrite --out out a.jpg", 1},
    {"catalogue onto a link", "catalogue --out out/link.jpg a.jpg", 7},
    {"print-sheet onto a link", "print-sheet --copies 4 --pdf out/link.jpg a.jpg", 7},
    // A dangling link in the output's place.
    {"convert onto a dangling link", "convert b.bmp dangling.jpg", 7},
    {"batch-convert onto a dangling link", "batch-convert --to jpg --out . dangling.jpg", 1},
    // A FIFO as input.
    {"convert a FIFO", "convert fifo.jpg out/x.bmp", 7},
    {"apply to a FIFO", "apply invert fifo.jpg out/x.bmp", 7},
    {"batch-convert a FIFO", "batch-convert --to bmp --out out fifo.jpg", 1},
    {"thumbnails of a FIFO", "thumbnails --size 4 --out out fifo.jpg", 1},
    // A FIFO as side file.
    {"apply with a FIFO table", "apply lookup --red-table fifo.txt a.jpg out/x.jpg", 2},
    {"print-report with a FIFO text", "print-report --text fifo.txt --pdf out/x.pdf a.jpg", 1},
};

TEST_F(OutputGuardCli, EveryWritingCommandRefusesAndTouchesNothingItWasGiven) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto before = Files();
        EXPECT_EQ(Cli(c.args), c.exit) << c.args << "\n" << err;
        EXPECT_FALSE(err.empty());
        // Nothing changed, and nothing new appeared beside the sources
        // except in out/ (where a refused file leaves nothing either).
        const auto after = Files();
        for (const auto& [path, bytes] : before) {
            auto it = after.find(path);
            ASSERT_NE(it, after.end()) << path << " is gone";
            EXPECT_TRUE(it->second == bytes) << path << " changed";
        }
        EXPECT_EQ(after.size(), before.size()) << "a file appeared";
        EXPECT_FALSE(platform::FileExists(Path("nowhere.jpg")));
    }
}

// With --follow-links the user chose the link: the file behind it is written.
TEST_F(OutputGuardCli, FollowLinksWritesThroughTheLink) {
    const auto before = Files();
    EXPECT_EQ(Cli("convert --follow-links b.bmp out/link.jpg"), 0) << err;
    const auto after = Files();
    EXPECT_NE(after.at(Path("victim.jpg")), before.at(Path("victim.jpg")));
    EXPECT_TRUE(platform::IsSymlink(Path("out/link.jpg")));
}

// In place is spelled out: the file itself is replaced on commit.
TEST_F(OutputGuardCli, ApplyInPlaceReplacesTheFileItWasGiven) {
    const auto before = Files();
    EXPECT_EQ(Cli("apply invert --in-place a.jpg"), 0) << err;
    image::ImageRecord r;
    ASSERT_TRUE(formats::LoadImage(Path("a.jpg"), r, false));
    EXPECT_EQ(r.width, 12);
    image::ClearImage(r);
    EXPECT_NE(Files().at(Path("a.jpg")), before.at(Path("a.jpg")));
    EXPECT_EQ(Cli("apply invert --in-place a.jpg b.bmp"), 2);
}

}  // namespace
