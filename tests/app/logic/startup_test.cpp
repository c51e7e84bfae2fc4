/*
 * Checks how a start picks its work folder and how command-line arguments become a list of images.
 * The folder tests arrange CurrentDir, the environment and the process's current directory, run
 * ProbeAndSetWorkDirectory, then read back the work directory and the settings. The intake tests
 * follow two steps whose order matters: IntakeArguments fills the numbered list entries and
 * returns their count, and CompleteIntake sorts that many entries and returns the first.
 * Environment variables belong to the whole process, so a test that changes them restores them
 * before asserting on the result.
 */
#include "app/logic/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "formats/dispatch.h"
#include "image/document.h"
#include "lists/list_files.h"
#include "lists/list_folder.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

using namespace applogic;

namespace {

class Startup : public testenv::MirellTest {
  protected:
    // Makes the parent folders first, so nested paths can be given directly. A failed ASSERT here
    // leaves only this helper; the calling test runs on.
    void Touch(const std::string& rel) {
        std::string path = TempPath(rel);
        platform::MakeDirectories(platform::SplitPath(path).dir);
        platform::File f = platform::File::Open(path, platform::File::Mode::Write);
        ASSERT_TRUE(f) << path;
    }
    // Reads slots 0 to n - 1 in list order, so it shows the order left by the intake or by the
    // sort.
    std::vector<std::string> Entries(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(lists::GetListEntry(i));
        return v;
    }
    // The whole settings text, so that comparing it before and after a call shows whether any key
    // was written.
    std::string Ini() {
        std::string s;
        platform::ReadWholeFile(platform::ProfilePath(), s);
        return s;
    }
};

TEST_F(Startup, ProbeTextIsTheSixteenShiftJisBytes) {
    // The two kanji take 2 bytes each, the five half-width kana (the voicing mark is one of its
    // own) 1 each, the space 1 and MIRELL 6: 4 + 5 + 1 + 6 = 16.
    EXPECT_EQ(ProbeText().size(), 16u);
    EXPECT_EQ(ProbeText(), platform::Utf8ToSjis("写真ﾋﾞｭｱｰ MIRELL"));
}

// The side files get a folder of their own at the first start: a start in
// a photo folder puts nothing there. Without any data folder (no HOME) the
// current directory serves, as it always did.
TEST_F(Startup, FirstStartTakesTheDataFolderAndWritesItBack) {
    std::string cwd = TempPath("here");
    platform::MakeDirectories(cwd);
    ASSERT_TRUE(platform::SetCurrentDirectory(cwd));
    ASSERT_TRUE(ProbeAndSetWorkDirectory());
    const std::string own = TempPath("data/Mirell");
    EXPECT_EQ(platform::WorkDirectory(), own);
    EXPECT_TRUE(platform::IsDirectory(own));
    // The choice is stored under CurrentDir, which is what the second start below goes by although
    // the current directory has changed.
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "CurrentDir", "?"), own);
    // A successful probe must take its own test file away again.
    EXPECT_FALSE(platform::FileExists(own + "/Current.tmp"));
    EXPECT_TRUE(platform::ListDirectory(cwd).empty());
    EXPECT_TRUE(messages.messages.empty());

    // Started again from elsewhere, the work directory stays.
    ASSERT_TRUE(platform::SetCurrentDirectory(TempDir()));
    ASSERT_TRUE(ProbeAndSetWorkDirectory());
    EXPECT_EQ(platform::WorkDirectory(), own);
}

TEST_F(Startup, FirstStartWithoutAnyDataFolderProbesTheCurrentDirectory) {
    const std::string cwd = TempPath("here");
    platform::MakeDirectories(cwd);
    ASSERT_TRUE(platform::SetCurrentDirectory(cwd));
    const char* home = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may not outlive the changes to the
    // environment below.
    const std::string savedHome = home ? home : "";
    const std::string savedData = std::getenv("XDG_DATA_HOME");
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    // The result is kept and asserted only after the variables are back: a failing ASSERT returns
    // at once and would leave later tests in this process without them.
    const bool ok = ProbeAndSetWorkDirectory();
    if (home) setenv("HOME", savedHome.c_str(), 1);
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    ASSERT_TRUE(ok);
    EXPECT_EQ(platform::WorkDirectory(), cwd);
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "CurrentDir", "?"), cwd);
}

// A link planted as Current.tmp in the configured folder: the probe must not
// write through it, and treats the folder like one it may not write.
TEST_F(Startup, CurrentTmpSymlinkIsNotWrittenThrough) {
    const std::string work = TempPath("current-tmp-symlink");
    const std::string here = TempPath("here");
    platform::MakeDirectories(work);
    platform::MakeDirectories(here);
    const std::string victim = TempPath("victim.txt");
    const std::string mine = "keep me";
    ASSERT_TRUE(platform::WriteWholeFile(victim, mine.data(), mine.size()));
    ASSERT_EQ(::symlink(victim.c_str(), (work + "/Current.tmp").c_str()), 0);
    EXPECT_EQ(ProbeDirectory(work), ProbeResult::CannotCreate);

    // The same folder now goes through a whole start, which has to pass over it and settle in the
    // data folder.
    platform::ProfileWriteString("DIRECTORY", "CurrentDir", work);
    ASSERT_TRUE(platform::SetCurrentDirectory(here));
    ASSERT_TRUE(ProbeAndSetWorkDirectory());
    EXPECT_EQ(platform::WorkDirectory(), TempPath("data/Mirell"));
    std::string now;
    ASSERT_TRUE(platform::ReadWholeFile(victim, now));
    EXPECT_EQ(now, mine);
    // The link itself must survive too: the probe may not delete or replace what it did not
    // create.
    EXPECT_TRUE(platform::IsSymlink(work + "/Current.tmp"));
}

// A FIFO as Current.tmp, with or without a reader at its other end: the
// probe neither waits for one nor writes into it, and the start goes on in
// the program's own folder.
TEST_F(Startup, CurrentTmpFifoIsNeitherWaitedForNorWritten) {
    const std::string work = TempPath("current-tmp-fifo");
    const std::string fifo = work + "/Current.tmp";
    platform::MakeDirectories(work);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The two passes meet different system behaviour. Without a reader, a blocking open for
    // writing would hang and a non-blocking one fails; with a reader the open can succeed, so the
    // probe has to notice the FIFO in another way.
    for (bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "with a reader" : "alone");
        // O_NONBLOCK lets the reading end open at once although nobody is writing.
        const int fd = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        EXPECT_EQ(ProbeDirectory(work), ProbeResult::CannotCreate);
        // Set again in each pass, because a start that falls back stores the data folder under
        // CurrentDir.
        platform::ProfileWriteString("DIRECTORY", "CurrentDir", work);
        ASSERT_TRUE(ProbeAndSetWorkDirectory());
        EXPECT_EQ(platform::WorkDirectory(), TempPath("data/Mirell"));
        if (fd >= 0) {
            char b;
            // A non-blocking read of an empty FIFO gives 0 only when no writer has it open, so
            // this also shows that the probe left no descriptor behind.
            EXPECT_EQ(::read(fd, &b, 1), 0);  // nothing was written into it
            ::close(fd);
        }
        struct stat st;
        // lstat looks at the entry itself, which shows that the FIFO was neither removed nor
        // replaced by a plain file.
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

TEST_F(Startup, ConfiguredDirectoryIsUsedWhenWritable) {
    std::string work = TempPath("work2");
    platform::MakeDirectories(work);
    platform::ProfileWriteString("DIRECTORY", "CurrentDir", work);
    // The current directory is a different existing folder, so the result shows that the
    // configured one goes first.
    ASSERT_TRUE(platform::SetCurrentDirectory(TempDir()));
    ASSERT_TRUE(ProbeAndSetWorkDirectory());
    EXPECT_EQ(platform::WorkDirectory(), work);
}

// Where nothing can be created: the configured folder, then the data
// folder, then the current directory.
TEST_F(Startup, VanishedConfiguredDirectoryFallsBackToTheDataFolderThenTheCurrentOne) {
    platform::ProfileWriteString("DIRECTORY", "CurrentDir", TempPath("gone/away"));
    ASSERT_TRUE(platform::SetCurrentDirectory(TempDir()));
    ASSERT_TRUE(ProbeAndSetWorkDirectory());
    EXPECT_EQ(platform::WorkDirectory(), TempPath("data/Mirell"));
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "CurrentDir", "?"), TempPath("data/Mirell"));

    // A data folder that cannot be made (a file stands in its way).
    const std::string blocked = TempPath("blocked");
    // No folder can be made below a plain file, whatever rights the user has.
    ASSERT_TRUE(platform::WriteWholeFile(blocked, "x", 1));
    const std::string savedData = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    // The first start replaced this setting with the data folder, so the vanished path has to be
    // put back.
    platform::ProfileWriteString("DIRECTORY", "CurrentDir", TempPath("gone/away"));
    const bool ok = ProbeAndSetWorkDirectory();
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    ASSERT_TRUE(ok);
    EXPECT_EQ(platform::WorkDirectory(), TempDir());
    EXPECT_EQ(platform::ProfileGetString("DIRECTORY", "CurrentDir", "?"), TempDir());
}

TEST_F(Startup, NoWritableDirectoryShowsTheMessageAndWritesNothing) {
    // The configured folder is gone, and so is the current one (removed
    // while current): nothing can be created in either, even by root.
    platform::ProfileWriteString("DIRECTORY", "CurrentDir", TempPath("gone"));
    // The data folder cannot be made either: a file stands in its way.
    ASSERT_TRUE(platform::WriteWholeFile(TempPath("blocked"), "x", 1));
    const std::string savedData = std::getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", TempPath("blocked").c_str(), 1);
    std::string cwd = TempPath("removed");
    platform::MakeDirectories(cwd);
    ASSERT_TRUE(platform::SetCurrentDirectory(cwd));
    // The process stays in the removed folder, where no new file can be created.
    ASSERT_EQ(rmdir(cwd.c_str()), 0);
    // Taken after the setting above was written, so the comparison at the end covers only what the
    // failed start does.
    std::string before = Ini();
    std::string workBefore = platform::WorkDirectory();
    EXPECT_FALSE(ProbeAndSetWorkDirectory());
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    // Moves back to a folder that exists before the checks, since the process would otherwise stay
    // in the removed one.
    ASSERT_TRUE(platform::SetCurrentDirectory(TempDir()));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, platform::kAppTitle);
    EXPECT_EQ(messages.messages[0].text, kProbeFailedMessage);
    EXPECT_EQ(messages.messages[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(platform::WorkDirectory(), workBefore);
}

TEST_F(Startup, ProbeOfAFileInsteadOfAFolderCannotCreate) {
    Touch("plain");
    // The path exists but is no folder, so Current.tmp cannot be made below it.
    EXPECT_EQ(ProbeDirectory(TempPath("plain")), ProbeResult::CannotCreate);
    EXPECT_EQ(ProbeDirectory(TempDir()), ProbeResult::Ok);
}

// One path and whether the intake counts it as an image.
struct ImageTestCase {
    const char* path;
    bool image;
};

class IntakeImageTest : public ::testing::TestWithParam<ImageTestCase> {};

TEST_P(IntakeImageTest, LowerOrUpperCaseForms) {
    EXPECT_EQ(IsIntakeImage(GetParam().path), GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IntakeImageTest,
    ::testing::Values(ImageTestCase{"a.bmp", true}, ImageTestCase{"a.BMP", true},
                      ImageTestCase{"x.jpgx", true}, ImageTestCase{"x.Jpg", false},
                      ImageTestCase{"x.png", true}, ImageTestCase{"x.jpeg", true},
                      ImageTestCase{"x.JPEG", true}, ImageTestCase{"x.JPeG", false},
                      ImageTestCase{"x.tiff", true}, ImageTestCase{"x.TIF", true},
                      ImageTestCase{"x.gif", true}, ImageTestCase{"x.TGA", true},
                      ImageTestCase{"x.pvf", false}, ImageTestCase{"x.dib", false},
                      ImageTestCase{"x.bm", false}, ImageTestCase{"noext", false},
                      ImageTestCase{"dir.jpg/file", false}, ImageTestCase{"/abs/path/p.gif", true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Startup, ThreeImagesAreSortedCaseSensitivelyAndTheFirstIsReturned) {
    std::string d = TempPath("pics");
    // None of these files exist: the intake goes by name alone. The switch and the .pcx are
    // dropped, which leaves 3 entries, still in the order of the arguments.
    int n = IntakeArguments({d + "/b.jpg", "-switch", d + "/A.bmp", d + "/c.JPG", d + "/x.pcx"});
    EXPECT_EQ(n, 3);
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "DropFiles", -1), 3);
    EXPECT_EQ(Entries(3), (std::vector<std::string>{d + "/b.jpg", d + "/A.bmp", d + "/c.JPG"}));

    ASSERT_TRUE(platform::CopyFile(DataPath("bmp/rgb24_w7_fill_im.bmp"),
                                   platform::WorkFile("ListImage.BMP"), false));
    // Any value but 0 would do; it makes the reset by CompleteIntake visible, as the copied
    // ListImage.BMP does for the removal.
    platform::ProfileWriteInt("IMAGE", "OldFiles", 12);
    // Upper case sorts before lower case: A is 0x41 and b is 0x62, so A.bmp moves to the front and
    // is returned.
    EXPECT_EQ(CompleteIntake(n), d + "/A.bmp");
    EXPECT_EQ(Entries(3), (std::vector<std::string>{d + "/A.bmp", d + "/b.jpg", d + "/c.JPG"}));
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "OldFiles", -1), 0);
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("ListImage.BMP")));
    EXPECT_FALSE(platform::FileExists(platform::WorkFile("FLIST.INF")));
}

TEST_F(Startup, SortIsByUnsignedBytes) {
    // The Japanese name starts with byte 0xE3, which as a signed char would be negative and sort
    // first; it must come last. "a" is a prefix of "a0" and goes before it.
    std::vector<std::string> in = {"b", "Z", "a", "\xE3\x81\x82.jpg", "B", "_", "a0"};
    // Fills the list directly, without the intake: CompleteIntake needs only the entries and their
    // count.
    for (std::size_t i = 0; i < in.size(); ++i) lists::SetListEntry(int(i), in[i]);
    CompleteIntake(int(in.size()));
    EXPECT_EQ(Entries(int(in.size())),
              (std::vector<std::string>{"B", "Z", "_", "a", "a0", "b", "\xE3\x81\x82.jpg"}));
}

TEST_F(Startup, NoArgumentsWritesDropFilesZero) {
    EXPECT_EQ(IntakeArguments({"-x", "/nonexistent/folder"}), 0);
    // The default of -1 tells a written 0 from a key that was never written.
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "DropFiles", -1), 0);
    EXPECT_EQ(CompleteIntake(0), "");
}

TEST_F(Startup, RelativeArgumentsStayRelative) {
    ASSERT_TRUE(platform::SetCurrentDirectory(TempDir()));
    Touch("rel/one.bmp");
    Touch("rel/sub/two.gif");
    Touch("rel/sub/deeper/three.tga");
    Touch("rel/notes.txt");
    // x.jpg is taken by name without existing, and the walk through rel finds three images at
    // different depths and skips notes.txt: 1 + 3 = 4.
    int n = IntakeArguments({"x.jpg", "rel"});
    ASSERT_EQ(n, 4);
    std::vector<std::string> got = Entries(n);
    EXPECT_EQ(got[0], "x.jpg");
    // The order in which a folder is read is not fixed, so only the walked part is sorted; the
    // first entry still has to be the first argument.
    std::sort(got.begin() + 1, got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"x.jpg", "rel/one.bmp", "rel/sub/deeper/three.tga",
                                             "rel/sub/two.gif"}));
    // The walk must leave the current directory alone, or the relative entries would no longer
    // lead to their files.
    EXPECT_EQ(platform::CurrentDirectory(), TempDir());
}

TEST_F(Startup, AFolderWith1500NestedImagesYieldsExactly999) {
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 500; ++i)
            Touch("big/s" + std::to_string(d) + "/t/" + std::to_string(i) + ".jpg");
    // The folder offers 3 × 500 = 1500 images, but the list ends at 999, in slots 0 to 998. The
    // folder uses them all up, so later.bmp gets no place.
    int n = IntakeArguments({TempPath("big"), TempPath("later.bmp")});
    EXPECT_EQ(n, 999);
    EXPECT_EQ(lists::GetListEntry(998).find(TempPath("big/")), 0u);
    EXPECT_EQ(lists::GetListEntry(999), "**");
    // With the count already at the limit, another path leaves it unchanged.
    EXPECT_EQ(IntakePath(TempPath("more.bmp"), n), 999);
}

// The program's own side files, left among the photos by an older start,
// are no photos: the intake, its folder walk, the list folder dialog and
// the folder list of next/previous and folder-wide work all leave them out.
TEST_F(Startup, SideFilesAreNeverTakenAsPhotos) {
    // listimage2.bmp is there to show that a side file is known by its whole name, not by how the
    // name begins.
    for (const char* n : {"a.jpg", "ListImage.BMP", "CFLIST.INF", "FLIST.INF", "Schedule.INF",
                          "b.BMP", "listimage2.bmp"})
        Touch(std::string("photos/") + n);
    const std::string dir = TempPath("photos");
    // Naming a side file directly does not get it in either.
    EXPECT_EQ(IntakeArguments({dir + "/ListImage.BMP"}), 0);
    const int n = IntakeArguments({dir});
    std::vector<std::string> taken = Entries(n);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken,
              (std::vector<std::string>{dir + "/a.jpg", dir + "/b.BMP", dir + "/listimage2.bmp"}));
    // This list holds bare names and puts both BMP files before the JPG, unlike the full paths in
    // name order that BuildFolderList gives below.
    EXPECT_EQ(lists::ListFolderImages(dir, 0),
              (std::vector<std::string>{"b.BMP", "listimage2.bmp", "a.jpg"}));
    CMirellDoc doc;
    formats::BuildFolderList(doc, dir + "/a.jpg");
    EXPECT_EQ(doc.folderList,
              (std::vector<std::string>{dir + "/a.jpg", dir + "/b.BMP", dir + "/listimage2.bmp"}));
}

TEST_F(Startup, LinksBackUpDoNotMakeTheWalkEndless) {
    Touch("loop/a.bmp");
    // A relative target is resolved from the folder that holds the link, so this one leads to the
    // temp folder.
    ASSERT_EQ(symlink("..", TempPath("loop/up").c_str()), 0);
    ASSERT_EQ(symlink(".", TempPath("loop/self").c_str()), 0);
    // "up" leads to the parent, which holds "loop" again: each folder once.
    EXPECT_EQ(IntakePath(TempPath("loop"), 0), 1);
}

TEST_F(Startup, CutRecordsAreWhatIsSorted) {
    // Entries longer than a record are cut to 770 bytes on the way through.
    std::string longPath(900, 'q');
    // Of the 900 bytes 770 come back, so a longer path is returned shortened and no longer names
    // its file.
    lists::SetListEntry(0, longPath);
    EXPECT_EQ(CompleteIntake(1), std::string(770, 'q'));
}

}  // namespace
