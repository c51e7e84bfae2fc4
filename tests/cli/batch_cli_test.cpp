// mirell-cli batch-convert and rename, run as a script would run them.
#include <gtest/gtest.h>

#include <map>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

class BatchCli : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        src = TempPath("src");
        out = TempPath("out");
        platform::MakeDirectories(src);
        platform::MakeDirectories(out);
    }
    int Cli(const std::string& args) {
        const std::string cmd = "'" + std::string(MIRELL_CLI) + "' " + args + " >'" +
                                TempPath("stdout") + "' 2>'" + TempPath("stderr") + "'";
        const int rc = testenv::Run(cmd);
        platform::ReadWholeFile(TempPath("stdout"), stdOut);
        platform::ReadWholeFile(TempPath("stderr"), stdErr);
        return rc;
    }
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
    std::map<std::string, std::string> Folder(const std::string& dir) {
        std::map<std::string, std::string> f;
        for (const auto& e : platform::ListDirectory(dir))
            f[e.name] = Bytes(platform::JoinPath(dir, e.name));
        return f;
    }
    std::string src, out, stdOut, stdErr;
};

TEST_F(BatchCli, ConvertsEveryFileToEachFormatOnAnyNumberOfJobs) {
    const std::string a = Picture("a.bmp", 7, 5), b = Picture("b.tga", 3, 9),
                      c = Picture("c.tif", 4, 4);
    for (const char* to : {"bmp", "jpg", "tif", "gif", "tga"}) {
        for (const char* jobs : {"1", "3"}) {
            const std::string dir = out + "/" + to + jobs;
            platform::MakeDirectories(dir);
            ASSERT_EQ(Cli(std::string("batch-convert --to ") + to + " --jobs " + jobs + " --out '" +
                          dir + "' '" + a + "' '" + b + "' '" + c + "'"),
                      0)
                << stdErr;
            EXPECT_TRUE(stdErr.empty()) << stdErr;
            int lines = 0;
            for (const char* name : {"a", "b", "c"}) {
                const std::string target = dir + "/" + name + "." + to;
                image::ImageRecord r;
                ASSERT_TRUE(formats::LoadImage(target, r, false)) << target;
                EXPECT_EQ(r.width, name[0] == 'a' ? 7 : name[0] == 'b' ? 3 : 4);
                image::ClearImage(r);
                lines += stdOut.find(" → " + target + "\n") != std::string::npos;
            }
            EXPECT_EQ(lines, 3) << stdOut;
            EXPECT_EQ(platform::ListDirectory(dir).size(), 3u);
        }
    }
}

TEST_F(BatchCli, NeverReplacesWithoutOverwrite) {
    const std::string a = Picture("a.bmp", 7, 5), b = Picture("b.bmp", 2, 2);
    const std::string old = "old bytes";
    platform::WriteWholeFile(out + "/a.tga", old.data(), old.size());
    // A result that exists is skipped and is no failure: a rerun of a
    // finished run exits 0.
    EXPECT_EQ(Cli("batch-convert --to tga --out '" + out + "' '" + a + "' '" + b + "'"), 0);
    EXPECT_EQ(Bytes(out + "/a.tga"), old);
    EXPECT_NE(stdErr.find(a + ": " + out + "/a.tga exists, skipped"), std::string::npos) << stdErr;
    EXPECT_NE(stdErr.find("2 of 2 files: 1 converted, 1 skipped (exist), 0 failed"),
              std::string::npos)
        << stdErr;
    EXPECT_TRUE(platform::FileExists(out + "/b.tga"));
    EXPECT_EQ(Cli("batch-convert --overwrite --to tga --out '" + out + "' '" + a + "'"), 0);
    EXPECT_NE(Bytes(out + "/a.tga"), old);
}

TEST_F(BatchCli, BadFilesGetALineAndTheBatchGoesOn) {
    const std::string good = Picture("good.bmp", 5, 5);
    const std::string whole = Bytes(Picture("cut.bmp", 40, 40));
    platform::WriteWholeFile(src + "/cut.bmp", whole.data(), 20);  // inside the header
    platform::WriteWholeFile(src + "/noise.jpg", "\xFF\xD8\xFF\xE0garbage", 12);
    platform::MakeDirectories(out + "/dir.tif");
    // Two sources with one target name: neither is written, each gets a line.
    platform::MakeDirectories(src + "/again");
    const std::string dup = platform::JoinPath(src + "/again", "good.bmp");
    platform::CopyFile(good, dup, true);
    const std::string files = "'" + src + "/cut.bmp' '" + src + "/noise.jpg' '" + src +
                              "/absent.gif' '" + good + "' '" + dup + "' '" +
                              Picture("dir.bmp", 2, 2) + "'";
    EXPECT_EQ(Cli("batch-convert --jobs 2 --to tif --out '" + out + "' " + files), 1);
    auto f = Folder(out);
    EXPECT_EQ(f.size(), 1u);  // the folder dir.tif
    EXPECT_TRUE(platform::IsDirectory(out + "/dir.tif"));
    for (const char* name : {"cut.bmp:", "noise.jpg:", "absent.gif:", "dir.bmp:"})
        EXPECT_NE(stdErr.find(name), std::string::npos) << name << "\n" << stdErr;
    for (const auto& [one, other] : {std::pair(dup, good), std::pair(good, dup)})
        EXPECT_NE(stdErr.find(one + ": not done, " + out +
                              "/good.tif would also be the result of " + other),
                  std::string::npos)
            << stdErr;
    EXPECT_NE(stdErr.find("同じ名前のﾃﾞｨﾚｸﾄﾘｰ"), std::string::npos);
}

TEST_F(BatchCli, BatchConvertUsageErrors) {
    const std::string a = "'" + Picture("a.bmp", 2, 2) + "'", o = " --out '" + out + "' ";
    for (const std::string& args :
         {"batch-convert --to pcx" + o + a, "batch-convert" + o + a, "batch-convert --to bmp " + a,
          "batch-convert --to bmp" + o, "batch-convert --to bmp --jobs 0" + o + a,
          "batch-convert --to jpg --quality 99" + o + a,
          "batch-convert --bogus --to bmp" + o + a}) {
        EXPECT_EQ(Cli(args), 2) << args;
        EXPECT_NE(stdErr.find("usage: mirell-cli batch-convert"), std::string::npos) << args;
    }
    EXPECT_TRUE(platform::ListDirectory(out).empty());
    EXPECT_EQ(Cli("batch-convert --to bmp --out '" + src + "/a.bmp' " + a), 1);
}

TEST_F(BatchCli, RenamePrintsOldAndNewAndTradesNames) {
    platform::WriteWholeFile(src + "/x2.gif", "two", 3);
    platform::WriteWholeFile(src + "/x1.gif", "one", 3);
    EXPECT_EQ(Cli("rename --base x --digits 1 '" + src + "/x2.gif' '" + src + "/x1.gif'"), 0)
        << stdErr;
    EXPECT_EQ(stdOut,
              src + "/x2.gif → " + src + "/x1.gif\n" + src + "/x1.gif → " + src + "/x2.gif\n");
    EXPECT_EQ(Folder(src),
              (std::map<std::string, std::string>{{"x1.gif", "two"}, {"x2.gif", "one"}}));
}

TEST_F(BatchCli, RenameKeepsFilesWhoseNameIsTaken) {
    platform::WriteWholeFile(src + "/a.bmp", "A", 1);
    platform::WriteWholeFile(src + "/b.bmp", "B", 1);
    platform::WriteWholeFile(src + "/t001.bmp", "outsider", 8);
    EXPECT_EQ(Cli("rename --base t '" + src + "/a.bmp' '" + src + "/b.bmp'"), 1);
    EXPECT_EQ(stdOut, src + "/b.bmp → " + src + "/t002.bmp\n");
    EXPECT_NE(stdErr.find(src + "/a.bmp: 同じ名前のﾌｧｲﾙがあります"), std::string::npos) << stdErr;
    EXPECT_EQ(Folder(src), (std::map<std::string, std::string>{
                               {"a.bmp", "A"}, {"t002.bmp", "B"}, {"t001.bmp", "outsider"}}));
    for (const std::string& args :
         {std::string("rename a.bmp"), std::string("rename --base"),
          std::string("rename --base x --digits 6 a"), std::string("rename --base a/b x"),
          std::string("rename --base x")})
        EXPECT_EQ(Cli(args), 2) << args;
}

}  // namespace
