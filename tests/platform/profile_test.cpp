#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/files.h"
#include "tests/support/test_env.h"

using namespace platform;

class ProfileTest : public testenv::MirellTest {
  protected:
    std::string Text() {
        std::string s;
        ReadWholeFile(ProfilePath(), s);
        return s;
    }
    void SetText(const std::string& s) {
        MakeDirectories(ConfigDirectory());
        File f = File::Open(ProfilePath(), File::Mode::Write);
        f.Write(s.data(), s.size());
        f.Close();
        ProfileForgetCache();
    }
};

TEST_F(ProfileTest, LivesInTheConfiguredFolder) {
    EXPECT_EQ(ProfilePath(), TempDir() + "/config/Mirell.INI");
}

TEST_F(ProfileTest, MissingKeysGiveDefaults) {
    EXPECT_EQ(ProfileGetString("IMAGE", "ImageExt", "*.bmp"), "*.bmp");
    EXPECT_EQ(ProfileGetInt("IMAGEPARA", "JPEG", 95), 95);
    EXPECT_FALSE(FileExists(ProfilePath()));  // reading creates nothing
}

TEST_F(ProfileTest, SectionsAndKeysMatchWithoutCase) {
    SetText("[Image]\nimageext=*.jpg\n");
    EXPECT_EQ(ProfileGetString("IMAGE", "ImageExt", "x"), "*.jpg");
    ASSERT_TRUE(ProfileWriteString("image", "IMAGEEXT", "*.gif"));
    EXPECT_EQ(Text(), "[Image]\nimageext=*.gif\n");
}

TEST_F(ProfileTest, IntegersAreLeadingSignedDecimals) {
    SetText("[A]\nneg=-12abc\nplus=+7\nword=abc\nempty=\nbig=99999999999\n");
    EXPECT_EQ(ProfileGetInt("A", "neg", 5), -12);
    EXPECT_EQ(ProfileGetInt("A", "plus", 5), 7);
    EXPECT_EQ(ProfileGetInt("A", "word", 5), 0);  // present but not a number
    EXPECT_EQ(ProfileGetInt("A", "empty", 5), 0);
    EXPECT_EQ(ProfileGetInt("A", "big", 5), 2147483647);
    EXPECT_EQ(ProfileGetInt("A", "missing", 5), 5);
}

TEST_F(ProfileTest, StringsAreTruncatedToTheBuffer) {
    SetText("[A]\nk=abcdefgh\nj=写真ﾋﾞｭｱｰ\n");
    EXPECT_EQ(ProfileGetString("A", "k", "", 4), "abc");
    EXPECT_EQ(ProfileGetString("A", "k", "", 1), "");
    // Never half a character: 写 is three bytes.
    EXPECT_EQ(ProfileGetString("A", "j", "", 5), "写");
    EXPECT_EQ(ProfileGetString("A", "none", "**", 2), "*");
}

TEST_F(ProfileTest, WritesKeepUnknownLinesAndOrder) {
    SetText("; a comment\n[WINDOW]\nPosX=10\n\n[Other]\nfoo = bar baz\nnot a key line\n");
    ASSERT_TRUE(ProfileWriteInt("WINDOW", "PosY", -3));
    ASSERT_TRUE(ProfileWriteInt("WINDOW", "PosX", 20));
    ASSERT_TRUE(ProfileWriteString("NEW", "Key", "値"));
    EXPECT_EQ(Text(),
              "; a comment\n[WINDOW]\nPosX=20\nPosY=-3\n\n[Other]\nfoo = bar baz\nnot a key line\n"
              "[NEW]\nKey=値\n");
    EXPECT_EQ(ProfileGetString("Other", "foo", ""), "bar baz");
}

TEST_F(ProfileTest, EveryWriteReachesTheFileAtOnce) {
    ASSERT_TRUE(ProfileWriteString("IMAGE", "DropFile0", "/pics/a.jpg"));
    EXPECT_EQ(Text(), "[IMAGE]\nDropFile0=/pics/a.jpg\n");
    // A change made behind our back is seen by the next read.
    SetText("[IMAGE]\nDropFile0=/other.bmp\n");
    EXPECT_EQ(ProfileGetString("IMAGE", "DropFile0", "**", 771), "/other.bmp");
}

// Worker threads read keys (the JPEG reader's orientation switch) while the
// user-interface thread writes others: every read sees a value that was
// written, never a cache torn by the rewrite.
TEST_F(ProfileTest, ReadsOnWorkerThreadsBesideWrites) {
    platform::ProfileWriteInt("IMAGEPARA", "Orientation", 1);
    std::atomic<bool> writing{true};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t)
        readers.emplace_back([&] {
            while (writing)
                if (platform::ProfileGetInt("IMAGEPARA", "Orientation", 7) != 1) ++wrong;
        });
    for (int i = 0; i < 200; ++i) platform::ProfileWriteInt("IMAGE", "OldFiles", i);
    writing = false;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(platform::ProfileGetInt("IMAGE", "OldFiles", -1), 199);
}

// A settings file made read-only, or a folder or FIFO in its place: reads
// give the defaults at once, writes fail, and the user is told once, not at
// every key; once the file can be written again, a new failure is told.
TEST_F(ProfileTest, UnwritableFileIsToldOnceAndNeverWaitedFor) {
    const std::string path = ProfilePath();
    const std::vector<std::string> told = {path + "\n" + kProfileUnwritableText};
    const char* p = path.c_str();
    struct Case {
        const char* name;
        std::function<int()> block, clear;
        int kept;  // what a read gives meanwhile
    } cases[] = {
        {"read-only", [&] { return ::chmod(p, 0444); }, [&] { return ::chmod(p, 0644); }, 1},
        {"folder", [&] { return ::unlink(p) | ::mkdir(p, 0700); }, [&] { return ::rmdir(p); }, 7},
        {"fifo", [&] { return ::unlink(p) | ::mkfifo(p, 0600); }, [&] { return ::unlink(p); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetText("[A]\nk=1\n");
        ASSERT_EQ(c.block(), 0);
        ProfileForgetCache();
        messages.Clear();
        EXPECT_EQ(ProfileGetInt("A", "k", 7), c.kept);
        EXPECT_FALSE(ProfileWriteInt("A", "k", 2));
        EXPECT_FALSE(ProfileWriteInt("A", "j", 3));
        EXPECT_EQ(messages.Texts(), told);
        ASSERT_EQ(c.clear(), 0);
        EXPECT_TRUE(ProfileWriteInt("A", "k", 4));
        EXPECT_EQ(messages.Texts(), told);
    }
}

TEST_F(ProfileTest, NewlinesInValuesCannotForgeKeys) {
    ASSERT_TRUE(ProfileWriteString("A", "k", "x\n[B]\ny=1"));
    EXPECT_EQ(ProfileGetString("B", "y", "none"), "none");
}

// The same settings with each kind of line end, as editors on other systems
// leave them; a lone CR once made the whole file one line.
struct LineEnds {
    const char* name;
    const char* eol;
};

class ProfileLineEnds : public ProfileTest, public ::testing::WithParamInterface<LineEnds> {};

TEST_P(ProfileLineEnds, ReadTheSame) {
    const std::string e = GetParam().eol;
    SetText("[IMAGE]" + e + "ListFiles=3" + e + "DropFile0=/p/a.bmp" + e + e + "[IMAGEPARA]" + e +
            "JPEG=40" + e);
    EXPECT_EQ(ProfileGetInt("IMAGE", "ListFiles", 0), 3);
    EXPECT_EQ(ProfileGetString("IMAGE", "DropFile0", "?"), "/p/a.bmp");
    EXPECT_EQ(ProfileGetInt("IMAGEPARA", "JPEG", 95), 40);
    EXPECT_TRUE(ProfileHasKey("IMAGE", "DropFile0"));
    EXPECT_FALSE(ProfileHasKey("IMAGE", "DropFile1"));
    // A write keeps every setting and leaves the file with LF line ends.
    ASSERT_TRUE(ProfileWriteInt("IMAGEPARA", "GIF", 1));
    EXPECT_EQ(Text(), "[IMAGE]\nListFiles=3\nDropFile0=/p/a.bmp\n\n[IMAGEPARA]\nJPEG=40\nGIF=1\n");
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileLineEnds,
                         ::testing::Values(LineEnds{"Lf", "\n"}, LineEnds{"CrLf", "\r\n"},
                                           LineEnds{"Cr", "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });
