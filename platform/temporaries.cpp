/*
 * Keeps the paths of live temporary files in a fixed table, and separately sweeps a folder for old
 * ones without consulting that table. Adding takes a slot from Free through Busy to Held, dropping
 * takes it back the same way, and paths are read only from slots found Held.
 */
#include "platform/temporaries.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/files.h"

namespace platform {

namespace {

// A fixed table, so that a signal handler can walk it: a slot is Free,
// Busy while one thread fills or empties it, or Held.
enum : int { kFree = 0, kBusy = 1, kHeld = 2 };
struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr int kSlots = 1024;
Slot g_slots[kSlots];

// Files some process holds open, by device and inode, from /proc.
std::set<std::pair<dev_t, ino_t>> OpenFiles() {
    std::set<std::pair<dev_t, ino_t>> open;
    DIR* proc = ::opendir("/proc");
    if (!proc) return open;
    while (dirent* p = ::readdir(proc)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9') continue;
        const std::string fds = std::string("/proc/") + p->d_name + "/fd";
        DIR* d = ::opendir(fds.c_str());
        if (!d) continue;
        while (dirent* f = ::readdir(d)) {
            struct stat st;
            // The entries are links, so stat, not lstat, is needed to reach the open file's own
            // device and inode.
            if (f->d_name[0] != '.' && ::stat((fds + "/" + f->d_name).c_str(), &st) == 0)
                open.emplace(st.st_dev, st.st_ino);
        }
        ::closedir(d);
    }
    ::closedir(proc);
    return open;
}

}  // namespace

void AddTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    for (Slot& s : g_slots) {
        // Set anew for each slot, because a failed exchange overwrites it with the state it found.
        int free = kFree;
        if (!s.state.compare_exchange_strong(free, kBusy)) continue;
        std::memcpy(s.path, path.c_str(), path.size() + 1);
        // Stored only after the copy, so a signal handler that sees Held finds a complete path.
        s.state.store(kHeld);
        return;
    }
}

// The path must be spelled as it was added. One added twice holds two slots, and each call frees
// one.
void DropTemporary(const std::string& path) {
    for (Slot& s : g_slots) {
        if (s.state.load() != kHeld || std::strcmp(s.path, path.c_str()) != 0) continue;
        int held = kHeld;
        if (s.state.compare_exchange_strong(held, kBusy)) {
            s.path[0] = '\0';
            s.state.store(kFree);
            return;
        }
    }
}

// Uses only atomic loads and unlink, with no lock or allocation. Slots stay Held, so a repeated
// call just tries the same names again.
void RemoveTemporaries() {
    for (Slot& s : g_slots)
        if (s.state.load() == kHeld) ::unlink(s.path);
}

int RemoveStaleTemporaries(const std::string& dir, long ageSeconds) {
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> old;
    for (const DirEntry& e : ListDirectory(dir)) {
        if (e.isDir || e.name.rfind(kTemporaryPrefix, 0) != 0) continue;
        struct stat st;
        const std::string path = JoinPath(dir, e.name);
        // lstat keeps a symbolic link from passing as the regular file it points to. The age must
        // exceed the limit: at 3600, a file exactly 3600 seconds old stays.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > ageSeconds)
            old.push_back(path);
    }
    // Spares the walk through /proc when there is nothing to remove.
    if (old.empty()) return 0;
    const auto open = OpenFiles();
    int removed = 0;
    for (const std::string& path : old) {
        struct stat st;
        // Looked up again because the file may have gone or been replaced during the walk.
        if (::lstat(path.c_str(), &st) != 0 || open.count({st.st_dev, st.st_ino})) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace platform
