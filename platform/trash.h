// The desktop's trash, laid out as freedesktop.org desktops share it: a file
// moved there can be put back from any file manager.
#pragma once

#include <string>

namespace platform {

enum class TrashResult {
    Trashed,  // now in the trash, with its .trashinfo
    NoTrash,  // there is no trash for this file's file system
    Failed,   // a trash exists but the move failed; the file is where it was
};

// Moves the file into the trash of its file system: the home trash
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) for files on the home's
// file system, else $topdir/.Trash/$uid or $topdir/.Trash-$uid of its mount.
// `trashedAs`, if given, receives the path inside the trash.
TrashResult MoveToTrash(const std::string& path, std::string* trashedAs = nullptr);

// The top folder of the mount that holds the folder `dir` (empty when it
// does not exist).
std::string MountTopOf(const std::string& dir);
// The part of MoveToTrash for a file outside the home's file system, whose
// mount has its top at `top` (an ancestor of the absolute `path`):
// $top/.Trash/$uid when $top/.Trash is a folder with the sticky bit, else
// $top/.Trash-$uid; the info's Path is relative to `top`.
TrashResult MoveToMountTrash(const std::string& path, const std::string& top,
                             std::string* trashedAs = nullptr);

}  // namespace platform
