// mirell-cli batch-convert and rename, run as a script would run them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Runs mirell-cli on small pictures and placeholder files written to a src folder, then judges
// each run from outside: by its exit status, its output in stdOut and err, and what the folders
// hold afterwards. Exit 0 stands for a run with nothing failed, 1 for one where a file or folder
// could not be handled, and 2 for a command line refused before any work. Most checks compare
// whole folders, so a stray temporary fails a test as surely as a wrong result. The full-disk and
// Ctrl+C tests go round Cli() and read the error output into err themselves.
class BatchCli : public clitest::CliTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        src = TempPath("src");
        out = TempPath("out");
        platform::MakeDirectories(src);
        platform::MakeDirectories(out);
    }
    // Writes a colour ramp and returns its path: at 7 × 5 the last pixel gets 30 · 6 = 180, 20 · 4
    // = 80 and 77. The extension in the name is all that tells SaveImage which format is wanted. A
    // failed save marks the test as failed but still returns the path.
    std::string Picture(const std::string& name, int w, int h) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, w, h, [](int x, int y) { return MakeRgb(30 * x, 20 * y, 77); }, false);
        const std::string p = platform::JoinPath(src, name);
        EXPECT_TRUE(formats::SaveImage(p, r, false, 95));
        image::ClearImage(r);
        return p;
    }
    static std::string Bytes(const std::string& p) {
        std::string s;
        platform::ReadWholeFile(p, s);
        return s;
    }
    // Maps each entry's name to its bytes, so that one comparison covers names, contents and
    // leftovers together. Subfolders count as entries too.
    std::map<std::string, std::string> Folder(const std::string& dir) {
        std::map<std::string, std::string> f;
        for (const auto& e : platform::ListDirectory(dir))
            f[e.name] = Bytes(platform::JoinPath(dir, e.name));
        return f;
    }
    std::string src, out;
};

TEST_F(BatchCli, ConvertsEveryFileToEachFormatOnAnyNumberOfJobs) {
    const std::string a = Picture("a.bmp", 7, 5), b = Picture("b.tga", 3, 9),
                      c = Picture("c.tif", 4, 4);
    for (const char* to : {"bmp", "jpg", "tif", "gif", "tga"}) {
        for (const char* jobs : {"1", "3"}) {
            // Each of the ten runs gets a folder of its own, such as out/bmp1 and out/bmp3; in a
            // shared one the second run would skip what the first had made.
            const std::string dir = out + "/" + to + jobs;
            platform::MakeDirectories(dir);
            ASSERT_EQ(Cli(std::string("batch-convert --to ") + to + " --jobs " + jobs + " --out '" +
                          dir + "' '" + a + "' '" + b + "' '" + c + "'"),
                      0)
                << err;
            EXPECT_TRUE(err.empty()) << err;
            int lines = 0;
            for (const char* name : {"a", "b", "c"}) {
                const std::string target = dir + "/" + name + "." + to;
                image::ImageRecord r;
                ASSERT_TRUE(formats::LoadImage(target, r, false)) << target;
                // The three sources differ in width, so a result written under another source's
                // name is caught here.
                EXPECT_EQ(r.width, name[0] == 'a' ? 7 : name[0] == 'b' ? 3 : 4);
                image::ClearImage(r);
                // Adds 1 when the line for this target is there. The order of the lines is left
                // open, since several jobs may finish in any order.
                lines += stdOut.find(" → " + target + "\n") != std::string::npos;
            }
            EXPECT_EQ(lines, 3) << stdOut;
            EXPECT_EQ(platform::ListDirectory(dir).size(), 3u);
        }
    }
}

// An existing result is skipped with its line; that alone is no failure, so
// that a rerun of a finished run exits 0.
TEST_F(BatchCli, NeverReplacesWithoutOverwrite) {
    const std::string a = Picture("a.bmp", 7, 5), b = Picture("b.bmp", 2, 2);
    const std::string old = "old bytes";
    // These bytes are no picture, so a match afterwards shows that the file was left alone and not
    // written again.
    platform::WriteWholeFile(out + "/a.tga", old.data(), old.size());
    EXPECT_EQ(Cli("batch-convert --to tga --out '" + out + "' '" + a + "' '" + b + "'"), 0);
    EXPECT_EQ(Bytes(out + "/a.tga"), old);
    EXPECT_NE(err.find(a + ": " + out + "/a.tga exists, skipped (--overwrite replaces it)"),
              std::string::npos)
        << err;
    EXPECT_TRUE(platform::FileExists(out + "/b.tga"));
    EXPECT_EQ(Cli("batch-convert --overwrite --to tga --out '" + out + "' '" + a + "'"), 0);
    EXPECT_NE(Bytes(out + "/a.tga"), old);
}

TEST_F(BatchCli, BadFilesGetALineAndTheBatchGoesOn) {
    const std::string good = Picture("good.bmp", 5, 5);
    const std::string whole = Bytes(Picture("cut.bmp", 40, 40));
    // A BMP starts with a 14-byte file header, so 20 bytes end six bytes into the header that
    // follows it.
    platform::WriteWholeFile(src + "/cut.bmp", whole.data(), 20);  // inside the header
    // The length of 12 takes in the literal's closing NUL after its 11 characters. The escape \xE0
    // ends there because g is no hex digit.
    platform::WriteWholeFile(src + "/noise.jpg", "\xFF\xD8\xFF\xE0garbage", 12);
    // A folder already sits where the result of dir.bmp has to go.
    platform::MakeDirectories(out + "/dir.tif");
    const std::string files = "'" + src + "/cut.bmp' '" + src + "/noise.jpg' '" + src +
                              "/absent.gif' '" + good + "' '" + Picture("dir.bmp", 2, 2) + "'";
    EXPECT_EQ(Cli("batch-convert --jobs 2 --to tif --out '" + out + "' " + files), 1);
    auto f = Folder(out);
    EXPECT_EQ(f.size(), 2u);  // good.tif and the folder dir.tif
    EXPECT_TRUE(platform::IsDirectory(out + "/dir.tif"));
    for (const char* name : {"cut.bmp:", "noise.jpg:", "absent.gif:", "dir.bmp:"})
        EXPECT_NE(err.find(name), std::string::npos) << name << "\n" << err;
    EXPECT_NE(err.find(out + "/dir.tif is a folder"), std::string::npos) << err;
}

// Two sources with one target name (a.jpeg and a.jpg to jpg into their own
// folder): the run is refused before anything is written, so neither the
// other source nor anything else is touched.
TEST_F(BatchCli, TwoSourcesForOneResultRefuseTheRun) {
    const std::string good = Picture("good.bmp", 5, 5);
    platform::MakeDirectories(src + "/again");
    const std::string dup = platform::JoinPath(src + "/again", "good.bmp");
    platform::CopyFile(good, dup, true);
    const std::string other = Picture("other.bmp", 3, 3);
    // The harmless source comes first: a run that noticed the clash only on reaching the second
    // good.bmp would already have written other.tif.
    EXPECT_EQ(Cli("batch-convert --to tif --out '" + out + "' '" + other + "' '" + good + "' '" +
                  dup + "'"),
              2);
    EXPECT_TRUE(Folder(out).empty());
    EXPECT_NE(err.find(dup + ": " + out + "/good.tif is also the output of " + good),
              std::string::npos)
        << err;
}

TEST_F(BatchCli, BatchConvertUsageErrors) {
    const std::string a = "'" + Picture("a.bmp", 2, 2) + "'", o = " --out '" + out + "' ";
    for (const std::string& args :
         {"batch-convert --to pcx" + o + a, "batch-convert" + o + a, "batch-convert --to bmp " + a,
          "batch-convert --to bmp" + o, "batch-convert --to bmp --jobs 0" + o + a,
          "batch-convert --to jpg --quality 99" + o + a,
          "batch-convert --bogus --to bmp" + o + a}) {
        EXPECT_EQ(Cli(args), 2) << args;
        EXPECT_NE(err.find("usage: mirell-cli batch-convert"), std::string::npos) << args;
    }
    EXPECT_TRUE(platform::ListDirectory(out).empty());
    // Here the command line is well formed but --out names an existing file, hence 1 and not 2.
    EXPECT_EQ(Cli("batch-convert --to bmp --out '" + src + "/a.bmp' " + a), 1);
}

TEST_F(BatchCli, RenamePrintsOldAndNewAndTradesNames) {
    platform::WriteWholeFile(src + "/x2.gif", "two", 3);
    platform::WriteWholeFile(src + "/x1.gif", "one", 3);
    // Numbers follow the order of the arguments, so x2.gif is to become x1.gif and x1.gif to
    // become x2.gif. Each wanted name is still held by the other file, so renaming straight from
    // old to new would lose one of them.
    EXPECT_EQ(Cli("rename --base x --digits 1 '" + src + "/x2.gif' '" + src + "/x1.gif'"), 0)
        << err;
    EXPECT_EQ(stdOut,
              src + "/x2.gif → " + src + "/x1.gif\n" + src + "/x1.gif → " + src + "/x2.gif\n");
    EXPECT_EQ(Folder(src),
              (std::map<std::string, std::string>{{"x1.gif", "two"}, {"x2.gif", "one"}}));
}

// A rename killed after moving its first file left it under its temporary
// name and its journal beside it: the next run puts it back first, says so,
// renames nothing (exit 1), and the run after that renames as asked.
TEST_F(BatchCli, RenameAfterAKilledRunUndoesItFirst) {
    const std::string temp = "mirell-rename-00000000beef-0.bmp";
    platform::WriteWholeFile(src + "/" + temp, "A", 1);
    platform::WriteWholeFile(src + "/b.bmp", "B", 1);
    // After the two header lines come four NUL-ended fields for each file: "0", the old name, the
    // temporary name and the new name. The NULs are added as single characters because appending a
    // literal stops at its first NUL. The second file's temporary does not exist, as b.bmp had not
    // been moved yet, and the undo has to cope with that.
    const std::string journal = std::string("MIRELL RENAME JOURNAL 1\nphase 1\n") + "0" + '\0' +
                                "a.bmp" + '\0' + temp + '\0' + "t1.bmp" + '\0' + "0" + '\0' +
                                "b.bmp" + '\0' + "mirell-rename-00000000cafe-1.bmp" + '\0' +
                                "t2.bmp" + '\0';
    platform::WriteWholeFile(src + "/mirell-rename.journal", journal.data(), journal.size());
    const std::string files = "'" + src + "/a.bmp' '" + src + "/b.bmp'";
    EXPECT_EQ(Cli("rename --base t --digits 1 " + files), 1);
    EXPECT_NE(err.find("前回中断された一括ﾘﾈｰﾑを元に戻しました\n" + src + "/"), std::string::npos)
        << err;
    // The whole folder is compared, so the journal must be gone as well.
    EXPECT_EQ(Folder(src), (std::map<std::string, std::string>{{"a.bmp", "A"}, {"b.bmp", "B"}}));
    EXPECT_EQ(Cli("rename --base t --digits 1 " + files), 0) << err;
    EXPECT_EQ(Folder(src), (std::map<std::string, std::string>{{"t1.bmp", "A"}, {"t2.bmp", "B"}}));
}

// A full disk under resize-all and correct-all: the writer's message names
// the file it was about, and the run leaves no half copy or temporary.
TEST_F(BatchCli, FolderWideCopiesOnAFullDiskNameTheFile) {
    const std::string a = Picture("a.bmp", 200, 150);
    for (const char* command : {"resize-all --width 180 --height 120", "correct-all"}) {
        SCOPED_TRACE(command);
        // The limit must be set in the shell that starts the program, so Cli() is not used. It
        // caps every written file at a few kilobytes, while the copies need many times that even
        // at one byte a pixel. Passing the cap raises SIGXFSZ, which ends a process by default, so
        // exit 1 also shows that the program survived it.
        EXPECT_EQ(testenv::Run("ulimit -f 2; '" + std::string(MIRELL_CLI) + "' " + command +
                               " --to bmp --base p --out '" + out + "' '" + a + "' 2>'" +
                               TempPath("stderr") + "' >/dev/null"),
                  1);
        platform::ReadWholeFile(TempPath("stderr"), err);
        EXPECT_NE(err.find(": " + a + ": 画像ﾌｧｲﾙI/Oｴﾗｰ: 転送先のドライブはいっぱいです。"),
                  std::string::npos)
            << err;
        EXPECT_TRUE(platform::ListDirectory(out).empty());
    }
}

TEST_F(BatchCli, RenameKeepsFilesWhoseNameIsTaken) {
    platform::WriteWholeFile(src + "/a.bmp", "A", 1);
    platform::WriteWholeFile(src + "/b.bmp", "B", 1);
    platform::WriteWholeFile(src + "/t001.bmp", "outsider", 8);
    // Without --digits the numbers have three places. a.bmp is due for t001.bmp, which a file
    // outside the list holds, so it keeps its name; its number is not passed on, and b.bmp still
    // becomes t002.bmp.
    EXPECT_EQ(Cli("rename --base t '" + src + "/a.bmp' '" + src + "/b.bmp'"), 1);
    EXPECT_EQ(stdOut, src + "/b.bmp → " + src + "/t002.bmp\n");
    EXPECT_NE(err.find(src + "/a.bmp: 同じ名前のﾌｧｲﾙがあります"), std::string::npos) << err;
    EXPECT_EQ(Folder(src), (std::map<std::string, std::string>{
                               {"a.bmp", "A"}, {"t002.bmp", "B"}, {"t001.bmp", "outsider"}}));
    for (const std::string& args :
         {std::string("rename a.bmp"), std::string("rename --base"),
          std::string("rename --base x --digits 6 a"), std::string("rename --base a/b x"),
          std::string("rename --base x")})
        EXPECT_EQ(Cli(args), 2) << args;
}

}  // namespace

namespace {

// Ctrl+C in the middle of a run: the files in flight finish, no new one is
// started, no temporary file stays, and the exit status says so.
TEST_F(BatchCli, AnInterruptedRunLeavesCompleteResultsAndNoTemporaries) {
    const std::string one = Picture("one.bmp", 40, 30);
    constexpr int kFiles = 2000;
    std::string list;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = src + "/p" + std::to_string(i) + ".bmp";
        // Hard links give 2000 sources for the cost of one picture.
        ASSERT_EQ(::link(one.c_str(), name.c_str()), 0);
        list += name + "\n";
    }
    platform::WriteWholeFile(TempPath("files"), list.data(), list.size());
    // Started in the background; the signal goes once the first result is there.
    const std::string script = "mapfile -t f <'" + TempPath("files") + "'; '" +
                               std::string(MIRELL_CLI) +
                               "' batch-convert --jobs 2 --to png --out '" + out + "' $(cat '" +
                               TempPath("files") + "') >/dev/null 2>'" + TempPath("stderr") +
                               "' & pid=$!; "
                               "while [ ! -e '" +
                               out +
                               "/p0.png' ] && kill -0 $pid 2>/dev/null; do :; done; "
                               "kill -INT $pid; wait $pid; exit $?";
    platform::WriteWholeFile(TempPath("run.sh"), script.data(), script.size());
    const int rc = testenv::Run("bash '" + TempPath("run.sh") + "'");
    platform::ReadWholeFile(TempPath("stderr"), err);
    // 128 + 2, the shell convention for an end by SIGINT.
    EXPECT_EQ(rc, 130) << err;
    EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
    int results = 0;
    for (const auto& e : platform::ListDirectory(out)) {
        // rfind with position 0 looks only at the start of the name, so it gives 0 just for names
        // that begin with the prefix.
        EXPECT_NE(e.name.rfind(".mirell-", 0), 0u) << e.name << " was left behind";
        image::ImageRecord r;
        EXPECT_TRUE(formats::LoadImage(platform::JoinPath(out, e.name), r, false)) << e.name;
        EXPECT_EQ(r.width, 40) << e.name;
        image::ClearImage(r);
        ++results;
    }
    EXPECT_GE(results, 1);
    // Fewer results than sources proves that the signal cut the run short.
    EXPECT_LT(results, kFiles);
}

}  // namespace
