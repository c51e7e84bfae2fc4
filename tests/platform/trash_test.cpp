// The freedesktop.org trash: where a deleted listed file goes, with the info
// a file manager needs to put it back.
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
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

}  // namespace
