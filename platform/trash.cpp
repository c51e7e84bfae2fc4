#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/files.h"
#include "platform/xdg.h"

namespace platform {

namespace {

bool Stat(const std::string& p, struct stat& st) { return ::lstat(p.c_str(), &st) == 0; }

bool MakeDir(const std::string& p, mode_t mode) {
    return ::mkdir(p.c_str(), mode) == 0 || errno == EEXIST;
}

// files/ and info/ inside a trash folder, made when missing.
bool PrepareTrash(const std::string& trash) {
    struct stat st;
    if (!MakeDir(trash, 0700) || !Stat(trash, st) || !S_ISDIR(st.st_mode)) return false;
    return MakeDir(trash + "/files", 0700) && MakeDir(trash + "/info", 0700) &&
           Stat(trash + "/files", st) && S_ISDIR(st.st_mode) && Stat(trash + "/info", st) &&
           S_ISDIR(st.st_mode);
}

std::string HomeTrash() {
    const std::string data = XdgHome(XdgBase::Data);
    return data.empty() ? data : data + "/Trash";
}

// The nearest existing folder at or above `p`.
std::string ExistingAncestor(std::string p) {
    struct stat st;
    while (!p.empty() && !Stat(p, st)) {
        const auto slash = p.find_last_of('/');
        p = slash == 0 || slash == std::string::npos ? std::string("/") : p.substr(0, slash);
    }
    return p;
}

// The top folder of the mount that holds `dir`: the highest ancestor on the same device.
std::string MountTop(const std::string& dir, dev_t dev) {
    std::string top = dir;
    while (top != "/") {
        const auto slash = top.find_last_of('/');
        const std::string up = slash == 0 ? std::string("/") : top.substr(0, slash);
        struct stat st;
        if (!Stat(up, st) || st.st_dev != dev) break;
        top = up;
    }
    return top;
}

// Percent-encoded as a URL path: the trash info's Path value.
std::string EncodePath(const std::string& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : p) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Claims a name in info/ with O_EXCL (the trash's lock), writes the info
// and moves the file into files/ under the same name.
TrashResult MoveInto(const std::string& trash, const std::string& path, const std::string& infoPath,
                     std::string* trashedAs) {
    const PathParts pp = SplitPath(path);
    const std::string name = pp.name();
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string text =
        "[Trash Info]\nPath=" + EncodePath(infoPath) + "\nDeletionDate=" + when + "\n";
    for (int n = 1; n < 10000; ++n) {
        const std::string base = n == 1 ? name : pp.stem + "." + std::to_string(n) + pp.ext;
        const std::string info = trash + "/info/" + base + ".trashinfo";
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return TrashResult::Failed;
        }
        const bool wrote = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        const bool closed = ::close(fd) == 0;
        const std::string target = trash + "/files/" + base;
        struct stat st;
        if (!wrote || !closed || Stat(target, st) || ::rename(path.c_str(), target.c_str()) != 0) {
            ::unlink(info.c_str());
            return TrashResult::Failed;
        }
        if (trashedAs) *trashedAs = target;
        return TrashResult::Trashed;
    }
    return TrashResult::Failed;
}

}  // namespace

TrashResult MoveToTrash(const std::string& given, std::string* trashedAs) {
    const std::string path = AbsolutePath(given);
    struct stat file;
    if (!Stat(path, file)) return TrashResult::Failed;
    // The home trash, and only it, serves the files of its own file system.
    const std::string home = HomeTrash();
    struct stat st;
    if (!home.empty() && Stat(ExistingAncestor(home), st) && st.st_dev == file.st_dev) {
        // The data folder itself may not exist yet on a fresh account.
        const bool ready = MakeDirectories(SplitPath(home).dir) && PrepareTrash(home);
        return ready ? MoveInto(home, path, path, trashedAs) : TrashResult::NoTrash;
    }
    // Elsewhere the trash at the top of the file's mount.
    const std::string dir = StripTrailingSep(SplitPath(path).dir);
    return MoveToMountTrash(path, MountTop(dir.empty() ? "/" : dir, file.st_dev), trashedAs);
}

std::string MountTopOf(const std::string& dir) {
    struct stat st;
    if (!Stat(dir, st)) return {};
    return MountTop(dir, st.st_dev);
}

TrashResult MoveToMountTrash(const std::string& path, const std::string& top,
                             std::string* trashedAs) {
    const std::string uid = std::to_string(::getuid());
    const std::string base = top == "/" ? std::string() : top;
    const std::string rel = path.substr(base.size() + 1);  // relative to the top folder
    // A shared .Trash counts only as a real folder with the sticky bit.
    const std::string shared = base + "/.Trash";
    struct stat st;
    if (Stat(shared, st) && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
        PrepareTrash(shared + "/" + uid))
        return MoveInto(shared + "/" + uid, path, rel, trashedAs);
    const std::string own = base + "/.Trash-" + uid;
    if (PrepareTrash(own)) return MoveInto(own, path, rel, trashedAs);
    return TrashResult::NoTrash;
}

}  // namespace platform
