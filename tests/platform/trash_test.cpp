// The freedesktop.org trash: where a deleted listed file goes, with the info
// a file manager needs to put it back.
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

class Trash : public testenv::MirellTest {
  protected:
    std::string Make(const std::string& name, const std::string& text = "picture") {
        const std::string p = TempPath(name);
        EXPECT_TRUE(platform::WriteWholeFile(p, text.data(), text.size()));
        return p;
    }
    static std::string Read(const std::string& p) {
        std::string s;
        platform::ReadWholeFile(p, s);
        return s;
    }
};

TEST_F(Trash, FilesGoToTheHomeTrashWithTheirInfo) {
    const std::string trash = TempPath("data/Trash");
    struct Case {
        const char* name;     // the file deleted, in the test folder
        const char* inTrash;  // its name in the trash
        const char* encoded;  // its name as the info's Path ends
    } cases[] = {
        {"a.bmp", "a.bmp", "/a.bmp"},
        {"a.bmp", "a.2.bmp", "/a.bmp"},  // a second a.bmp does not replace the first
        {"写真 1.jpg", "写真 1.jpg", "/%E5%86%99%E7%9C%9F%201.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inTrash);
        const std::string path = Make(c.name, c.inTrash);
        std::string as;
        ASSERT_EQ(platform::MoveToTrash(path, &as), platform::TrashResult::Trashed);
        EXPECT_EQ(as, trash + "/files/" + c.inTrash);
        EXPECT_FALSE(platform::FileExists(path));
        EXPECT_EQ(Read(as), c.inTrash);
        const std::string info = Read(trash + "/info/" + c.inTrash + ".trashinfo");
        const std::regex form(
            "\\[Trash "
            "Info\\]\nPath=(/[^\n]+)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(info, m, form)) << info;
        const std::string p = m[1].str();
        EXPECT_EQ(p.substr(p.size() - std::string(c.encoded).size()), c.encoded) << p;
        EXPECT_EQ(p.front(), '/');  // absolute in the home trash
    }
    // The trash folders are the user's own.
    struct stat st;
    ASSERT_EQ(::stat((trash + "/files").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Trash, NoTrashWhereNoneCanBeMadeAndNothingMovedOnFailure) {
    // The data folder cannot exist (a file stands in its way): no home trash.
    Make("blocker");
    setenv("XDG_DATA_HOME", TempPath("blocker/data").c_str(), 1);
    const std::string path = Make("b.bmp");
    EXPECT_EQ(platform::MoveToTrash(path), platform::TrashResult::NoTrash);
    EXPECT_TRUE(platform::FileExists(path));
    // A file that is not there is not trashed.
    setenv("XDG_DATA_HOME", TempPath("data").c_str(), 1);
    EXPECT_EQ(platform::MoveToTrash(TempPath("gone.bmp")), platform::TrashResult::Failed);
}

TEST_F(Trash, AMountTrashIsTheSharedOneOnlyWhenItIsAStickyFolder) {
    // A folder standing for the top of another file system.
    const std::string top = TempPath("mnt");
    const std::string uid = std::to_string(::getuid());
    ASSERT_TRUE(platform::MakeDirectories(top + "/photos"));
    ASSERT_TRUE(platform::MakeDirectories(TempPath("elsewhere")));
    struct Case {
        const char* shared;  // what stands at top/.Trash
        const char* trash;   // the trash the file goes to, below top
    } const cases[] = {
        {"none", ".Trash-"},
        {"plain folder", ".Trash-"},
        {"link to a sticky folder", ".Trash-"},
        {"sticky folder", ".Trash/"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared);
        const std::string shared = top + "/.Trash";
        std::filesystem::remove_all(shared);
        const std::string what = c.shared;
        if (what == "plain folder") ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
        if (what == "sticky folder") {
            ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
            ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        }
        if (what == "link to a sticky folder") {
            const std::string real = TempPath("elsewhere/sticky");
            ASSERT_EQ(::mkdir(real.c_str(), 0777), 0);
            ASSERT_EQ(::chmod(real.c_str(), 01777), 0);
            ASSERT_EQ(::symlink(real.c_str(), shared.c_str()), 0);
        }
        const std::string name = "p" + std::to_string(++n) + ".bmp";
        const std::string path = top + "/photos/" + name;
        ASSERT_TRUE(platform::WriteWholeFile(path, "x", 1));
        std::string as;
        ASSERT_EQ(platform::MoveToMountTrash(path, top, &as), platform::TrashResult::Trashed);
        const std::string trash = top + "/" + c.trash + uid;
        EXPECT_EQ(as, trash + "/files/" + name);
        EXPECT_FALSE(platform::FileExists(path));
        // The info names the file relative to the top of its file system.
        EXPECT_NE(Read(trash + "/info/" + name + ".trashinfo").find("\nPath=photos/" + name + "\n"),
                  std::string::npos);
    }
    EXPECT_FALSE(platform::FileExists(TempPath("elsewhere/sticky/" + uid)));
}

TEST_F(Trash, TheMountTopIsTheHighestFolderOfTheSameFileSystem) {
    struct stat root, shm;
    ASSERT_EQ(::stat("/", &root), 0);
    EXPECT_EQ(platform::MountTopOf("/"), "/");
    EXPECT_EQ(platform::MountTopOf(TempPath("no/such/folder")), "");
    // The test folder lies on some file system; its top is an ancestor on
    // that device whose parent is on another one (or the root).
    const std::string top = platform::MountTopOf(TempDir());
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(TempDir().compare(0, top.size(), top), 0) << top;
    struct stat here, t;
    ASSERT_EQ(::stat(TempDir().c_str(), &here), 0);
    ASSERT_EQ(::stat(top.c_str(), &t), 0);
    EXPECT_EQ(t.st_dev, here.st_dev);
    if (top != "/") {
        struct stat up;
        ASSERT_EQ(::stat(platform::SplitPath(top).dir.c_str(), &up), 0);
        EXPECT_NE(up.st_dev, here.st_dev);
    }
    // A mount of its own inside the tree: /dev/shm is tmpfs where it exists.
    if (::stat("/dev/shm", &shm) == 0 && shm.st_dev != root.st_dev) {
        EXPECT_EQ(platform::MountTopOf("/dev/shm"), "/dev/shm");
    }
}

}  // namespace
