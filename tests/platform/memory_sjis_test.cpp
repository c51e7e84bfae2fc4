/*
 * Checks the platform layer: memory blocks and their limit, Shift-JIS text, file replacement and
 * paths. The live-block count, the limit and the fault hook are shared by the whole process, so
 * tests compare the count with one taken at their start and put a changed limit back. Tests that
 * need files, messages or settings derive from MirellTest and work in its temporary folder. The
 * file tests write through AtomicFile or WriteWholeFile, then read the path back to see which
 * contents survived.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/sjis.h"
#include "tests/support/test_env.h"

using namespace platform;

TEST(Memory, BlocksAreZeroFilledAndSized) {
    long live = MemLiveBlocks();
    MemHandle h = MemAlloc(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemSize(h), 100u);
    auto* p = static_cast<unsigned char*>(MemLock(h));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    MemUnlock(h);
    EXPECT_EQ(MemLiveBlocks(), live + 1);
    MemFree(h);
    EXPECT_EQ(MemLiveBlocks(), live);
}

TEST(Memory, FaultHookFailsOrShortensTheNthAllocation) {
    // The count is 1-based and starts at this call: a is the first allocation, b the second, which
    // fails. That c succeeds shows the fault fires once.
    MemFailAt(2, MemFault::Fail);
    MemHandle a = MemAlloc(10);
    MemHandle b = MemAlloc(10);
    MemHandle c = MemAlloc(10);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    // Arming again restarts the count, so d is number 1 although three allocations came before it.
    // A short block lacks one byte: 10 asked, 9 given.
    MemFailAt(1, MemFault::Short);
    MemHandle d = MemAlloc(10);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(MemSize(d), 9u);
    for (MemHandle h : {a, c, d}) MemFree(h);
}

class CheckedAlloc : public testenv::MirellTest {};

TEST_F(CheckedAlloc, SaysWhichWayTheBlockFailedAndLeavesNothing) {
    const long live = MemLiveBlocks();
    struct Case {
        MemFault kind;
        const char* said;
    } cases[] = {{MemFault::Fail, "none"}, {MemFault::Short, "short"}};
    for (const Case& c : cases) {
        messages.Clear();
        MemFailAt(1, c.kind);
        EXPECT_EQ(MemAllocChecked(10, "none", "short"), nullptr);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.said});
        // A short block is still a block, so the unchanged count shows that it is not left behind
        // when the caller gets null.
        EXPECT_EQ(MemLiveBlocks(), live);
    }
    messages.Clear();
    MemHandle h = MemAllocChecked(10, "none", "short");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemSize(h), 10u);
    EXPECT_TRUE(messages.messages.empty());
    MemFree(h);
}

TEST(Memory, RefusesBlocksBeyondTheLimit) {
    // The limit outlives the test, so it is restored at the end. The checks between are EXPECTs,
    // which do not return early and skip that.
    std::size_t old = MemLimit();
    SetMemLimit(1000);
    // The limit is inclusive: 1001 bytes are refused, exactly 1000 are granted.
    EXPECT_EQ(MemAlloc(1001), nullptr);
    MemHandle ok = MemAlloc(1000);
    EXPECT_NE(ok, nullptr);
    MemFree(ok);
    SetMemLimit(old);
}

// A shared machine limits pictures by the environment or Mirell.INI; with
// neither, a picture may take what the machine has.
class MemoryLimit : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        // Copied into a string before the variable is removed, since the pointer from getenv need
        // not stay valid after that.
        if (const char* e = std::getenv("MIRELL_MEMORY_LIMIT_MB")) saved_ = e;
        ::unsetenv("MIRELL_MEMORY_LIMIT_MB");
    }
    void TearDown() override {
        // Empty stands for "was not set", so the variable is then removed rather than set to an
        // empty text.
        if (saved_.empty())
            ::unsetenv("MIRELL_MEMORY_LIMIT_MB");
        else
            ::setenv("MIRELL_MEMORY_LIMIT_MB", saved_.c_str(), 1);
        MirellTest::TearDown();
    }
    std::string saved_;
};

TEST_F(MemoryLimit, EnvironmentThenSettingThenPhysicalMemory) {
    EXPECT_EQ(DefaultMemLimit(), PhysicalMemory());
    EXPECT_GT(PhysicalMemory(), std::uint64_t(1) << 28);
    // The setting counts megabytes and the limit bytes: 700 << 20 is 734,003,200.
    ASSERT_TRUE(WriteSetting(setting::kMemoryLimit, 700));
    EXPECT_EQ(DefaultMemLimit(), std::size_t(700) << 20);
    ::setenv("MIRELL_MEMORY_LIMIT_MB", "1500", 1);
    EXPECT_EQ(DefaultMemLimit(), std::size_t(1500) << 20);
    // What is no count of megabytes leaves the decision to the next source.
    for (const char* bad : {"", "12x", "-5", "0"}) {
        ::setenv("MIRELL_MEMORY_LIMIT_MB", bad, 1);
        // The setting still holds 700 here, so this result shows the fall to the setting and not
        // straight to physical memory.
        EXPECT_EQ(DefaultMemLimit(), std::size_t(700) << 20) << bad;
    }
    // A stored 0 sets no limit of its own; with the variable gone too, physical memory decides.
    ASSERT_TRUE(WriteSetting(setting::kMemoryLimit, 0));
    ::unsetenv("MIRELL_MEMORY_LIMIT_MB");
    EXPECT_EQ(DefaultMemLimit(), PhysicalMemory());
}

TEST(ShiftJis, RoundTripsJapaneseIncludingHalfWidthKatakana) {
    // Two kanji of 2 bytes, five half-width katakana of 1 byte, a space and six letters: 4 + 5 + 1
    // + 6 = 16. The first katakana is therefore at index 4.
    std::string s = Utf8ToSjis("写真ﾋﾞｭｱｰ MIRELL");
    // The probe text of the work directory is 16 bytes in Shift-JIS.
    EXPECT_EQ(s.size(), 16u);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 0x8E);  // 写 = 8E CA
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xCA);
    EXPECT_EQ(static_cast<unsigned char>(s[4]), 0xCB);  // ﾋ
    EXPECT_EQ(SjisToUtf8(s), "写真ﾋﾞｭｱｰ MIRELL");
    EXPECT_EQ(Utf8ToSjis("ＭＳ 明朝").size(), 9u);
}

TEST(ShiftJis, FixedFieldsNeverSplitACharacter) {
    char field[6];
    PutSjisField(field, sizeof field, "明朝体");  // 6 bytes: only two fit with the NUL
    // Two characters and the NUL take 5 of the 6 bytes. The third would fill bytes 4 and 5 and
    // leave no room for the NUL, so it is dropped whole.
    EXPECT_EQ(std::strlen(field), 4u);
    EXPECT_EQ(GetSjisField(field, sizeof field), "明朝");
    // Bytes that are not Shift-JIS do not crash the reader.
    const char junk[4] = {'\x81', '\0', '\xFF', 'a'};
    // 0x81 opens a two-byte character that the NUL cuts off, which gives one U+FFFD (EF BF BD in
    // UTF-8). The bytes after the NUL do not appear in the result.
    EXPECT_EQ(GetSjisField(junk, 4), "\xEF\xBF\xBD");
}

class AtomicFileTest : public testenv::MirellTest {};

TEST_F(AtomicFileTest, UncommittedWriteLeavesTheOldFile) {
    std::string path = TempPath("x.bin");
    {
        File f = File::Open(path, File::Mode::Write);
        f.Write("old", 3);
    }
    {
        AtomicFile a;
        ASSERT_TRUE(a.Open(path));
        a.file().Write("new data", 8);
        // no Commit: destroyed
    }
    std::string s;
    ASSERT_TRUE(ReadWholeFile(path, s));
    EXPECT_EQ(s, "old");
    EXPECT_EQ(ListDirectory(TempDir()).size(), 3u);  // config, work, x.bin: no temporary left
    AtomicFile b;
    ASSERT_TRUE(b.Open(path));
    b.file().Write("new", 3);
    ASSERT_TRUE(b.Commit());
    ASSERT_TRUE(ReadWholeFile(path, s));
    EXPECT_EQ(s, "new");
}

TEST_F(AtomicFileTest, WholeFileWritesReplaceOrFailCleanly) {
    const std::string path = TempPath("y.bin");
    std::string s;
    ASSERT_TRUE(WriteWholeFile(path, "first", 5));
    // Shorter than the first text on purpose: a write over the old bytes without replacing them
    // would leave "2ndst".
    ASSERT_TRUE(WriteWholeFile(path, "2nd", 3));
    ASSERT_TRUE(ReadWholeFile(path, s));
    EXPECT_EQ(s, "2nd");
    ASSERT_TRUE(WriteWholeFile(path, nullptr, 0));  // an empty list is a file too
    ASSERT_TRUE(ReadWholeFile(path, s));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(WriteWholeFile(TempPath("missing/z.bin"), "x", 1));
    EXPECT_EQ(ListDirectory(TempDir()).size(), 3u);  // config, work, y.bin
}

// A process that dies after writing but before the rename (no destructor,
// no Commit) leaves the replaced file as it was.
TEST_F(AtomicFileTest, ReplacedFileSurvivesACrashBeforeTheRename) {
    const std::string path = TempPath("kept.bin");
    ASSERT_TRUE(WriteWholeFile(path, "good", 4));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Held by a bare pointer and left by _exit, so the destructor, which would tidy up an
        // uncommitted write, does not run.
        auto* a = new AtomicFile;
        // Exit code 2 sets a failed Open apart from the staged crash, which exits with 0; the
        // parent checks for 0 before it looks at the file.
        if (!a->Open(path)) ::_exit(2);
        a->file().Write("half-writ", 9);
        ::_exit(0);  // the crash: nothing after the write runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::string s;
    ASSERT_TRUE(ReadWholeFile(path, s));
    EXPECT_EQ(s, "good");
}

// Only a replacement waits for the disk; new files (batch output) do not.
TEST_F(AtomicFileTest, SyncsOnlyWhereAFileIsReplaced) {
    const std::string path = TempPath("fresh.bin");
    struct Case {
        bool exists;
        bool durable;
        bool synced;
    } cases[] = {
        {false, true, false}, {true, true, true}, {true, false, false}, {false, false, false}};
    // Each row reads exists, durable, synced, and synced is true just where both others are. The
    // new contents must arrive in all four rows, synced or not.
    for (const Case& c : cases) {
        // Clears what the previous round committed. The result is ignored because in the first
        // round there is nothing to delete.
        DeleteFile(path);
        if (c.exists) {
            ASSERT_TRUE(WriteWholeFile(path, "old", 3));
        }
        AtomicFile a;
        ASSERT_TRUE(a.Open(path));
        a.file().Write("new", 3);
        ASSERT_TRUE(a.Commit(c.durable));
        EXPECT_EQ(a.synced(), c.synced) << c.exists << c.durable;
        std::string s;
        ASSERT_TRUE(ReadWholeFile(path, s));
        EXPECT_EQ(s, "new");
    }
}

TEST(Paths, SplitJoinAndAbsolute) {
    // Only the last dot starts the extension. The folder keeps its slash and the extension its dot
    // and case, so the three parts joined give the path again.
    PathParts p = SplitPath("/pics/holiday.photo.JPG");
    EXPECT_EQ(p.dir, "/pics/");
    EXPECT_EQ(p.stem, "holiday.photo");
    EXPECT_EQ(p.ext, ".JPG");
    EXPECT_EQ(SplitPath("noext").ext, "");
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(AbsolutePath("/a/./b/../c"), "/a/c");
    // The root has no parent, so ".." stays there.
    EXPECT_EQ(AbsolutePath("/.."), "/");
}
