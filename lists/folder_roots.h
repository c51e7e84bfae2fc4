// The places a folder walk starts from, in place of drive letters: the
// file-system root, the home folder and the mounted volumes.
#pragma once

#include <string>
#include <vector>

namespace lists {

// "/", the home folder, then every folder under /media/USER, /run/media/USER
// and /mnt (each sorted by name), without duplicates. `home`, `user` and
// `prefix` stand in for $HOME, the login name and "/" in tests.
std::vector<std::string> FileSystemRoots();
std::vector<std::string> FileSystemRoots(const std::string& home, const std::string& user,
                                         const std::string& prefix);
// The root that holds `folder` (the longest that is a leading part of it),
// or 0 ("/").
int RootIndexOf(const std::vector<std::string>& roots, const std::string& folder);

// Names of a folder's entries that are not folders, sorted by name without
// case (the second list of the folder selection dialog).
std::vector<std::string> ListFolderFiles(const std::string& folder);

}  // namespace lists
