// The roots offered in place of drive letters, on a made-up tree.
#include "lists/folder_roots.h"

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

class FolderRoots : public testenv::MirellTest {};

TEST_F(FolderRoots, RootHomeAndMountedVolumes) {
    // The third argument of `FileSystemRoots` puts this folder in the place of "/", so the result
    // doesn't depend on the machine's own volumes.
    const std::string r = TempPath("root");
    for (const char* d : {"home/ann", "media/ann/USB B", "media/ann/card", "media/bob/other",
                          "run/media/ann/disc", "mnt/nas", "mnt/backup"})
        platform::MakeDirectories(r + "/" + d);
    platform::WriteWholeFile(r + "/mnt/file", "x", 1);  // not a volume
    // Root and home come first, then the user's volumes under media and run/media, then /mnt.
    // Bob's volume is left out. "card" stands before "USB B", so names are sorted without regard
    // to case.
    const auto roots = lists::FileSystemRoots(r + "/home/ann", "ann", r);
    EXPECT_EQ(roots, (std::vector<std::string>{r, r + "/home/ann", r + "/media/ann/card",
                                               r + "/media/ann/USB B", r + "/run/media/ann/disc",
                                               r + "/mnt/backup", r + "/mnt/nas"}));
    // Without a user name only /mnt counts; a missing home is left out.
    EXPECT_EQ(lists::FileSystemRoots(r + "/nohome", "", r),
              (std::vector<std::string>{r, r + "/mnt/backup", r + "/mnt/nas"}));
    // Without arguments the real system is read, where only the first root is certain.
    const auto real = lists::FileSystemRoots();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real[0], "/");
}

TEST_F(FolderRoots, RootOfAFolderIsTheLongestLeadingOne) {
    const std::vector<std::string> roots = {"/", "/home/ann", "/media/ann/card"};
    EXPECT_EQ(lists::RootIndexOf(roots, "/etc"), 0);
    EXPECT_EQ(lists::RootIndexOf(roots, "/home/ann"), 1);
    EXPECT_EQ(lists::RootIndexOf(roots, "/home/ann/pics/2024"), 1);
    // The text "/home/ann" does begin this path, but a root must end at a folder boundary, so the
    // match falls back to "/".
    EXPECT_EQ(lists::RootIndexOf(roots, "/home/anna"), 0);
    EXPECT_EQ(lists::RootIndexOf(roots, "/media/ann/card/DCIM"), 2);
}

TEST_F(FolderRoots, FilesOfAFolderWithoutItsFolders) {
    const std::string d = TempPath("f");
    platform::MakeDirectories(d + "/sub");
    // Created out of order to show that the result is sorted. The subfolder is left out, and an
    // absent folder gives an empty list.
    for (const char* n : {"b.jpg", "A.bmp", "c"}) platform::WriteWholeFile(d + "/" + n, "x", 1);
    EXPECT_EQ(lists::ListFolderFiles(d), (std::vector<std::string>{"A.bmp", "b.jpg", "c"}));
    EXPECT_TRUE(lists::ListFolderFiles(TempPath("absent")).empty());
}

}  // namespace
