// The batch commands at scale: lists of paths, shards, folders kept below
// --out, resumable runs (a kill at file k, a stop, the manifest) and the
// JSON progress objects against the README's schema.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <sstream>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

class BatchScale : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        src = TempPath("src");
        out = TempPath("out");
        platform::MakeDirectories(src);
        platform::MakeDirectories(out);
    }
    int Cli(const std::string& args, const std::string& input = "/dev/null") {
        const std::string cmd = "'" + std::string(MIRELL_CLI) + "' " + args + " <'" + input +
                                "' >'" + TempPath("stdout") + "' 2>'" + TempPath("stderr") + "'";
        const int rc = testenv::Run(cmd);
        platform::ReadWholeFile(TempPath("stdout"), stdOut);
        platform::ReadWholeFile(TempPath("stderr"), stdErr);
        return rc;
    }
    std::string Picture(const std::string& rel, int w = 24, int h = 16) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, w, h, [&](int x, int y) { return MakeRgb(9 * x + int(rel.size()), 13 * y, 50); },
            false);
        const std::string p = platform::JoinPath(src, rel);
        platform::MakeDirectories(platform::SplitPath(p).dir);
        EXPECT_TRUE(formats::SaveImage(p, r, false, 95));
        image::ClearImage(r);
        return p;
    }
    std::string List(const std::vector<std::string>& paths, char sep = '\n') {
        std::string bytes;
        for (const std::string& p : paths) bytes += p + sep;
        const std::string list = TempPath(sep ? "list.txt" : "list.nul");
        EXPECT_TRUE(platform::WriteWholeFile(list, bytes.data(), bytes.size()));
        return list;
    }
    // The files below `dir`, relative to it (hidden temporaries included).
    std::set<std::string> Tree(const std::string& dir, const std::string& prefix = "") {
        std::set<std::string> names;
        for (const auto& e : platform::ListDirectory(dir)) {
            if (e.isDir) {
                for (const auto& n : Tree(platform::JoinPath(dir, e.name), prefix + e.name + "/"))
                    names.insert(n);
            } else {
                names.insert(prefix + e.name);
            }
        }
        return names;
    }
    static bool Decodes(const std::string& path) {
        image::ImageRecord r;
        const bool ok = formats::LoadImage(path, r, false);
        image::ClearImage(r);
        return ok;
    }
    // Starts mirell-cli with `args`: its standard output comes through the
    // returned descriptor, its standard error goes to `errFile`.
    static pid_t Start(const std::vector<std::string>& args, const std::string& errFile,
                       int& outFd) {
        int pipefd[2];
        if (pipe(pipefd) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipefd[1], 1);
            dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            close(pipefd[0]);
            std::vector<char*> argv{const_cast<char*>(MIRELL_CLI)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(MIRELL_CLI, argv.data());
            _exit(127);
        }
        close(pipefd[1]);
        outFd = pipefd[0];
        return pid;
    }
    std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string src, out, stdOut, stdErr;
};

TEST_F(BatchScale, FilesFromListsStandardInputAndNulSeparatedNames) {
    const std::string a = Picture("a b.bmp"), b = Picture("c.bmp"), c = Picture("d.bmp");
    // Lines (an empty one and no final newline), NUL-separated names, standard input.
    const std::string lines = TempPath("lines");
    const std::string text = a + "\n\n" + b;
    ASSERT_TRUE(platform::WriteWholeFile(lines, text.data(), text.size()));
    ASSERT_EQ(
        Cli("batch-convert --to tga --out '" + out + "' --files-from '" + lines + "' '" + c + "'"),
        0)
        << stdErr;
    EXPECT_EQ(Tree(out), (std::set<std::string>{"a b.tga", "c.tga", "d.tga"}));

    const std::string nul = List({a, b}, '\0');
    platform::MakeDirectories(out + "/2");
    ASSERT_EQ(Cli("batch-convert --to tga --out '" + out + "/2' --null --files-from '" + nul + "'"),
              0)
        << stdErr;
    EXPECT_EQ(Tree(out + "/2"), (std::set<std::string>{"a b.tga", "c.tga"}));

    platform::MakeDirectories(out + "/3");
    ASSERT_EQ(Cli("thumbnails --size 8 --out '" + out + "/3' --files-from -", List({a, c})), 0)
        << stdErr;
    EXPECT_EQ(Tree(out + "/3"), (std::set<std::string>{"a b.jpg", "d.jpg"}));

    EXPECT_EQ(
        Cli("batch-convert --to tga --out '" + out + "' --files-from '" + TempPath("none") + "'"),
        2);
    EXPECT_NE(stdErr.find("--files-from: cannot read"), std::string::npos) << stdErr;
    EXPECT_EQ(Cli("batch-convert --to tga --out '" + out + "' --null '" + a + "'"), 2);
    EXPECT_EQ(Cli("batch-convert --to tga --out '" + out + "' --files-from /dev/null"), 2);
    EXPECT_NE(stdErr.find("no files"), std::string::npos) << stdErr;
}

// N workers over one list take every file exactly once, whatever order
// each was given the list in.
TEST_F(BatchScale, ShardsSplitTheSortedListWithoutOverlap) {
    std::vector<std::string> files;
    for (int i = 0; i < 11; ++i) files.push_back(Picture("p" + std::to_string(i) + ".bmp", 4, 4));
    std::vector<std::string> reversed(files.rbegin(), files.rend());
    std::multiset<std::string> made;
    for (int k = 0; k < 3; ++k) {
        const std::string dir = out + "/s" + std::to_string(k);
        platform::MakeDirectories(dir);
        // Shard 1 gets the list the other way round.
        const std::string list = List(k == 1 ? reversed : files);
        ASSERT_EQ(Cli("batch-convert --to bmp --jobs 2 --out '" + dir + "' --files-from '" + list +
                      "' --shard " + std::to_string(k) + "/3"),
                  0)
            << stdErr;
        const auto names = Tree(dir);
        EXPECT_GE(names.size(), 3u);
        made.insert(names.begin(), names.end());
    }
    EXPECT_EQ(made.size(), 11u);
    EXPECT_EQ(std::set<std::string>(made.begin(), made.end()).size(), 11u);
    for (const char* bad : {"3/3", "1", "-1/3", "0/0", "a/b", "1/3/4"}) {
        EXPECT_EQ(Cli("batch-convert --to bmp --out '" + out + "' --shard " + bad + " '" +
                      files[0] + "'"),
                  2)
            << bad;
        EXPECT_NE(stdErr.find("--shard"), std::string::npos) << stdErr;
    }
}

// Cards of one shoot repeat their names: with a list the folders stay.
TEST_F(BatchScale, ResultsKeepTheirFoldersBelowTheBaseFolder) {
    const std::string a = Picture("card1/DCIM/IMG_0001.JPG"),
                      b = Picture("card2/DCIM/IMG_0001.JPG"), c = Picture("card2/IMG_0002.JPG");
    ASSERT_EQ(Cli("thumbnails --size 8 --out '" + out + "' --files-from '" + List({a, b, c}) + "'"),
              0)
        << stdErr;
    EXPECT_EQ(Tree(out), (std::set<std::string>{"card1/DCIM/IMG_0001.jpg",
                                                "card2/DCIM/IMG_0001.jpg", "card2/IMG_0002.jpg"}));
    // An explicit base folder; a file outside it is refused with a line.
    const std::string other = TempPath("elsewhere.bmp");
    platform::CopyFile(a, other, true);
    platform::MakeDirectories(out + "/2");
    EXPECT_EQ(Cli("batch-convert --to bmp --out '" + out + "/2' --base-dir '" + src +
                  "/card2' --files-from '" + List({b, c, other}) + "'"),
              1);
    EXPECT_EQ(Tree(out + "/2"), (std::set<std::string>{"DCIM/IMG_0001.bmp", "IMG_0002.bmp"}));
    EXPECT_NE(stdErr.find(other + ": not done, it is not below " + src + "/card2"),
              std::string::npos)
        << stdErr;
    // Without a list the names meet, and the run is refused.
    platform::MakeDirectories(out + "/3");
    EXPECT_EQ(Cli("batch-convert --to bmp --out '" + out + "/3' '" + a + "' '" + b + "'"), 2);
    EXPECT_TRUE(Tree(out + "/3").empty());
    EXPECT_EQ(Cli("batch-convert --to bmp --out '" + out + "' --base-dir / '" + a + "'"), 2);
}

// Killed at the k-th finished file (SIGKILL: no chance to tidy up) and run
// again: exactly every result, each complete, and the rerun makes only
// those that were missing.
TEST_F(BatchScale, AKilledRunIsFinishedByARerunThatRedoesOnlyTheMissing) {
    std::vector<std::string> files;
    for (int i = 0; i < 200; ++i)
        files.push_back(Picture("k" + std::to_string(1000 + i) + ".bmp", 40 + i % 7, 30));
    const std::string list = List(files);
    for (int k : {1, 77, 199}) {
        SCOPED_TRACE(k);
        const std::string dir = out + "/" + std::to_string(k);
        platform::MakeDirectories(dir);
        int fd = -1;
        const pid_t pid = Start({"batch-convert", "--to", "png", "--jobs", "1", "--progress=json",
                                 "--out", dir, "--files-from", list},
                                "/dev/null", fd);
        ASSERT_GT(pid, 0);
        // One object a line, written as each file finishes.
        int finished = 0;
        std::string pending;
        char buf[4096];
        while (finished < k) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, std::size_t(n));
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                pending.erase(0, nl + 1);
                ++finished;
            }
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fd);
        ASSERT_GE(finished, k);

        std::set<std::string> before;
        for (const std::string& name : Tree(dir))
            if (name[0] != '.') before.insert(name);
        EXPECT_GE(before.size(), std::size_t(k));
        for (const std::string& name : before)
            EXPECT_TRUE(Decodes(dir + "/" + name)) << name << " is not complete";

        ASSERT_EQ(Cli("batch-convert --to png --jobs 3 --progress=json --out '" + dir +
                      "' --files-from '" + list + "'"),
                  0)
            << stdErr;
        int written = 0, skipped = 0;
        for (const std::string& line : Lines(stdOut)) {
            const bool isSkip = line.find("\"status\":\"skipped\"") != std::string::npos;
            const std::size_t at = line.find("\"result\":\"") + 10;
            const std::string result = line.substr(at, line.find('"', at) - at);
            const std::string name = platform::SplitPath(result).stem + ".png";
            EXPECT_EQ(before.count(name) == 1, isSkip) << line;
            (isSkip ? skipped : written)++;
        }
        EXPECT_EQ(skipped, int(before.size()));
        EXPECT_EQ(written + skipped, 200);
        std::set<std::string> after;
        for (const std::string& name : Tree(dir))
            if (name[0] != '.') after.insert(name);
        EXPECT_EQ(after.size(), 200u);
        for (const std::string& name : after)
            if (!before.count(name)) {
                EXPECT_TRUE(Decodes(dir + "/" + name)) << name;
            }
    }
}

// Ctrl+C: the files in flight finish, the summary comes, the status is
// 130, and no temporary is left.
TEST_F(BatchScale, AStopFinishesTheFilesInFlightAndExits130) {
    std::vector<std::string> files;
    for (int i = 0; i < 60; ++i)
        files.push_back(Picture("s" + std::to_string(i) + ".bmp", 300, 200));
    const std::string list = List(files);
    const std::string err = TempPath("stop.err");
    int fd = -1;
    const pid_t pid = Start({"thumbnails", "--size", "64", "--jobs", "2", "--progress=json",
                             "--out", out, "--files-from", list},
                            err, fd);
    ASSERT_GT(pid, 0);
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') {
    }
    kill(pid, SIGINT);
    std::string rest;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) rest.append(buf, std::size_t(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::string said;
    platform::ReadWholeFile(err, said);
    EXPECT_NE(said.find(", stopped"), std::string::npos) << said;
    const auto names = Tree(out);
    EXPECT_LT(names.size(), 60u);
    for (const std::string& name : names) {
        EXPECT_NE(name[0], '.') << "a temporary is left: " << name;
        EXPECT_TRUE(Decodes(out + "/" + name)) << name;
    }
}

// A file still being written a second after Ctrl+C is stopped inside its
// picture: it leaves nothing and is told as stopped, not as failed, so a
// script reruns it rather than calling the source broken. The process is
// held (SIGSTOP) across that second, so the one file is surely in flight;
// WebP, the slowest writer, keeps it there once the process goes on.
TEST_F(BatchScale, AFileStoppedInsideItsPictureIsToldAsInterrupted) {
    image::ImageRecord noise;
    std::uint32_t seed = 12345;
    testenv::MakeImage(
        noise, 4000, 3000,
        [&](int, int) {
            seed = seed * 1664525u + 1013904223u;
            return MakeRgb(int(seed >> 24), int(seed >> 16 & 255), int(seed >> 8 & 255));
        },
        false);
    const std::string big = src + "/big.bmp";
    ASSERT_TRUE(formats::SaveImage(big, noise, false, 95));
    image::ClearImage(noise);
    const std::string small = Picture("small.bmp");
    const std::string err = TempPath("inflight.err");
    int fd = -1;
    const pid_t pid = Start({"batch-convert", "--to", "webp", "--jobs", "1", "--progress=json",
                             "--out", out, big, small},
                            err, fd);
    ASSERT_GT(pid, 0);
    // The staged result of the big file shows that its conversion began
    // (the writer may swap it for its own temporary a moment later).
    bool began = false;
    for (int i = 0; i < 20000 && !(began = !Tree(out).empty()); ++i) usleep(500);
    ASSERT_TRUE(began) << "the conversion never began";
    kill(pid, SIGINT);
    usleep(50 * 1000);
    kill(pid, SIGSTOP);
    usleep(1300 * 1000);
    kill(pid, SIGCONT);
    std::string json;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) json.append(buf, std::size_t(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string said;
    platform::ReadWholeFile(err, said);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130) << said;
    const auto lines = Lines(json);
    ASSERT_EQ(lines.size(), 1u) << json << said;
    EXPECT_NE(lines[0].find("\"status\":\"stopped\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"exit\":\"interrupted\""), std::string::npos) << lines[0];
    EXPECT_NE(said.find("0 failed, stopped"), std::string::npos) << said;
    EXPECT_TRUE(Tree(out).empty()) << "something of the stopped file is left";
}

// A source cut short gives no result and says so in its object.
TEST_F(BatchScale, ACutShortSourceIsToldAsCutShort) {
    const std::string whole = Picture("whole.bmp", 200, 100);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(whole, bytes));
    const std::string cut = src + "/cut.bmp";
    ASSERT_TRUE(platform::WriteWholeFile(cut, bytes.data(), bytes.size() / 2));
    for (const std::string& cmd :
         {std::string("batch-convert --to tga"), std::string("thumbnails --size 32"),
          std::string("resize-all --width 50 --height 50 --to bmp --base r --digits 2")}) {
        const std::string dir = TempPath("cut-" + cmd.substr(0, cmd.find(' ')));
        platform::MakeDirectories(dir);
        EXPECT_EQ(Cli(cmd + " --progress=json --out '" + dir + "' '" + cut + "'"), 1) << cmd;
        EXPECT_NE(stdOut.find("\"exit\":\"cut-short\""), std::string::npos) << cmd << "\n"
                                                                            << stdOut << stdErr;
        EXPECT_TRUE(Tree(dir).empty()) << cmd;
    }
}

// Numbered copies cannot be found again by name: the manifest says which
// sources are done, and shards number by the place in the whole list.
TEST_F(BatchScale, TheManifestMakesNumberedRunsResumable) {
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) files.push_back(Picture("m" + std::to_string(i) + ".bmp", 40, 30));
    const std::string list = List(files), manifest = TempPath("done.txt");
    const std::string common =
        "resize-all --width 20 --height 20 --to bmp --base r --digits 2 --out '" + out +
        "' --files-from '" + list + "' --manifest '" + manifest + "'";
    // Two shards, each its own run: the numbers never meet.
    ASSERT_EQ(Cli(common + " --shard 0/2"), 0) << stdErr;
    ASSERT_EQ(Cli(common + " --shard 1/2"), 0) << stdErr;
    EXPECT_EQ(Tree(out), (std::set<std::string>{"r01.BMP", "r02.BMP", "r03.BMP", "r04.BMP",
                                                "r05.BMP", "r06.BMP"}));
    std::string record;
    platform::ReadWholeFile(manifest, record);
    EXPECT_EQ(Lines(record).size(), 6u);
    EXPECT_NE(record.find(files[0] + "\t" + out + "/r01.BMP\n"), std::string::npos) << record;
    // A rerun makes nothing new (without the manifest it would add r01-1.bmp …).
    ASSERT_EQ(Cli(common), 0) << stdErr;
    EXPECT_EQ(Tree(out).size(), 6u);
    EXPECT_NE(stdErr.find("0 written, 6 skipped (exist)"), std::string::npos) << stdErr;
    // A copy that is gone is made again under its own number.
    platform::DeleteFile(out + "/r04.BMP");
    ASSERT_EQ(Cli(common), 0) << stdErr;
    EXPECT_EQ(Tree(out).size(), 6u);
    EXPECT_TRUE(Decodes(out + "/r04.BMP"));
}

// Every object validates against the schema printed in the README.
TEST_F(BatchScale, JsonProgressFollowsTheReadmeSchema) {
    if (testenv::Run("/usr/bin/python3 -c 'import jsonschema' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-jsonschema is not installed";
    std::string readme;
    ASSERT_TRUE(platform::ReadWholeFile(std::string(MIRELL_SOURCE_DIR) + "/README.md", readme));
    const std::string begin = "<!-- the schema of --progress=json -->\n```json\n";
    const std::size_t at = readme.find(begin);
    ASSERT_NE(at, std::string::npos) << "no schema in the README";
    const std::size_t from = at + begin.size();
    const std::string schema = readme.substr(from, readme.find("```", from) - from);
    ASSERT_TRUE(platform::WriteWholeFile(TempPath("schema.json"), schema.data(), schema.size()));

    // Written, skipped and failed files, and a name that is no UTF-8.
    const std::string a = Picture("a.bmp"), odd = Picture("\xff\xfe\"q\\.bmp");
    ASSERT_TRUE(platform::WriteWholeFile(src + "/bad.bmp", "BMnot", 5));
    platform::WriteWholeFile(out + "/exists.tga", "x", 1);
    platform::CopyFile(a, src + "/exists.bmp", true);
    Cli("batch-convert --to tga --progress=json --out '" + out + "' '" + a + "' '" + odd + "' '" +
        src + "/bad.bmp' '" + src + "/exists.bmp'");
    const auto lines = Lines(stdOut);
    ASSERT_EQ(lines.size(), 4u) << stdOut;
    std::map<std::string, int> statuses;
    for (const std::string& line : lines)
        for (const char* s : {"written", "skipped", "failed", "refused"})
            statuses[s] += line.find(std::string("\"status\":\"") + s + "\"") != std::string::npos;
    EXPECT_EQ(statuses["written"], 2);
    EXPECT_EQ(statuses["skipped"], 1);
    EXPECT_EQ(statuses["failed"], 1);
    ASSERT_TRUE(platform::WriteWholeFile(TempPath("lines.json"), stdOut.data(), stdOut.size()));
    const std::string check =
        "/usr/bin/python3 -c 'import json, jsonschema, os, sys\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "for line in open(sys.argv[2], encoding=\"utf-8\"):\n"
        "    o = json.loads(line)\n"
        "    jsonschema.validate(o, schema)\n"
        "    os.fsencode(o[\"source\"])\n' '" +
        TempPath("schema.json") + "' '" + TempPath("lines.json") + "'";
    EXPECT_EQ(testenv::Run(check), 0);
    // The odd name comes back to its bytes through the surrogate escape.
    const std::string roundTrip =
        "/usr/bin/python3 -c 'import json, os, sys\n"
        "names = [os.fsencode(json.loads(l)[\"source\"]) for l in open(sys.argv[1])]\n"
        "sys.exit(0 if sys.argv[2].encode(\"utf-8\", \"surrogateescape\") in names else 1)' '" +
        TempPath("lines.json") + "' '" + odd + "'";
    EXPECT_EQ(testenv::Run(roundTrip), 0);
}

}  // namespace
