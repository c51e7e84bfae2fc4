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

}  // namespace platform
