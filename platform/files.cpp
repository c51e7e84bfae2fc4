/*
 * Wraps POSIX file calls: reading and writing regular files, replacing files in one step, copying,
 * moving, listing folders and taking paths apart. File does the transfers through two replaceable
 * function pointers and remembers a failed one. AtomicFile builds on it: Open makes a temporary
 * file beside the target, the caller writes through file(), and Commit renames it over the target
 * or Abort removes it. WriteWholeFile and CopyFileChecked go that way, so an error midway leaves
 * the old target in place, and MoveFile falls back on the copy when a rename would cross file
 * systems. Failures come back as return values, often with the reason in errno.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/temporaries.h"

namespace platform {

namespace {
long SystemRead(int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); }
long SystemWrite(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }
// Shared by every File in the process. A replacement must keep the contract of read and write: a
// negative result with errno set on error, 0 when nothing more moves.
ReadCall g_read = SystemRead;
WriteCall g_write = SystemWrite;
}  // namespace

// A null argument puts the system call back.
void SetFileCalls(ReadCall read, WriteCall write) {
    g_read = read ? read : SystemRead;
    g_write = write ? write : SystemWrite;
}

File& File::operator=(File&& o) noexcept {
    // Without this test a self-assignment would close the descriptor it is about to keep.
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        failed_ = o.failed_;
        // Ownership passes over, so the descriptor is closed by one object alone.
        o.fd_ = -1;
    }
    return *this;
}

File File::Open(const std::string& path, Mode mode, Links links) {
    // O_NOFOLLOW looks at the last part of the path; links among the folders before it are still
    // followed.
    int flags = O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    switch (mode) {
        case Mode::Read:
            flags |= O_RDONLY;
            break;
        case Mode::Write:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case Mode::ReadWrite:
            // Existing content stays, unlike in Write mode, which empties the file.
            flags |= O_RDWR | O_CREAT;
            break;
    }
    // A FIFO would block the open itself until the other side came, and a
    // device may never end: every open is made without waiting and takes
    // regular files only. (A folder "succeeds" on POSIX; a reader must see
    // a failure.)
    flags |= O_NONBLOCK;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == ENXIO) errno = EINVAL;  // a FIFO nobody reads
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            fd = -1;
            // Set after the close, which could itself change errno.
            errno = why;
        } else {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
    }
    return File(fd);
}

// Repeats short reads until n bytes are there, the file ends or an error occurs: a request for 10
// may arrive as 4 and 6. A result below n means the end of the file unless Failed() says
// otherwise.
std::size_t File::Read(void* buf, std::size_t n) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        long r = g_read(fd_, p + done, n - done);
        if (r < 0) {
            // A signal interrupted the call before any data moved, so it is simply repeated.
            if (errno == EINTR) continue;
            failed_ = true;
            break;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

std::size_t File::Write(const void* buf, std::size_t n) {
    if (fd_ < 0) return 0;
    auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        long r = g_write(fd_, p + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            break;
        }
        // Stops a call that makes no progress from looping forever. The failure mark is not set
        // here, so callers must compare the returned count with n.
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

std::int64_t File::Seek(std::int64_t offset, int whence) {
    if (fd_ < 0) return -1;
    return ::lseek(fd_, offset, whence);
}

std::int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

// May be called repeatedly. The failure mark survives the close.
void File::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

// The file a chain of symbolic links ends at (which need not exist yet);
// empty when the chain is too long to be anything but a loop.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        // A name that does not exist ends the chain as well, so a dangling link leads to the file
        // it would create.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // Some file systems report a link size of 0, hence the fallback of 255.
        std::vector<char> buf(std::size_t(st.st_size > 0 ? st.st_size : 255) + 2);
        ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
        if (n < 0) return path;
        std::string to(buf.data(), std::size_t(n));
        // A relative target counts from the folder of the link: "/a/link" pointing to "b/c" gives
        // "/a/b/c".
        path = (!to.empty() && to[0] == kSep) ? to : SplitPath(path).dir + to;
    }
    errno = ELOOP;
    return std::string();
}

}  // namespace

bool AtomicFile::Open(const std::string& target, Links links) {
    // Drops an uncommitted earlier file, so the same object can be used again.
    Abort();
    struct stat st;
    if (links == Links::Refuse && ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    // Works on the file behind the link, since a rename onto the link's own name would replace the
    // link.
    const std::string real = FollowLinks(target);
    if (real.empty()) return false;
    // The temporary name is short and would be made; the name itself could
    // never be taken, and a failed commit would look like a full disk.
    if (SplitPath(real).name().size() > NAME_MAX || real.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return false;
    }
    // `st` now describes the old file; its owner and mode are copied to the temporary one further
    // down.
    const bool replacing = ::stat(real.c_str(), &st) == 0;
    if (replacing) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return false;
        }
        // The rename would replace a read-only file regardless; the user (or
        // root, who passes access()) marked it so for a reason.
        if (::access(real.c_str(), W_OK) != 0 ||
            (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            errno = EACCES;
            return false;
        }
    }
    // Placed in the target's own folder because rename works within one file system.
    std::string tmpl = SplitPath(real).dir + kTemporaryPrefix + "XXXXXX";
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Stays registered until Commit or Abort drops it.
    AddTemporary(tmpl);
    if (replacing) {
        // Owner first: a change of owner clears the set-id bits.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
            (void)::fchown(fd, st.st_uid, st.st_gid);
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        // mkstemp creates 0600; give the file the mode a plain create would.
        mode_t mask = umask(0);
        // The mask can be read just by setting it, so this second call puts the old one back.
        umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    // Set after every step that can fail; a non-empty temp_ is what tells Commit and Abort that
    // there is a file to finish.
    temp_ = tmpl;
    target_ = real;
    file_ = File::Adopt(fd);
    return true;
}

bool AtomicFile::Commit(bool durable) {
    synced_ = false;
    if (temp_.empty()) return false;
    struct stat st;
    const bool replacing = ::lstat(target_.c_str(), &st) == 0;
    // One failed write anywhere before this prevents the rename, and the target keeps its old
    // content.
    bool ok = !file_.Failed();
    // A new file has no earlier content to lose, so syncing is limited to replacements. EINVAL is
    // accepted because some files do not support fsync.
    if (ok && durable && replacing) {
        ok = ::fsync(file_.fd()) == 0 || errno == EINVAL;
        synced_ = true;
    }
    file_.Close();
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp_.c_str());
    // By now the temporary name is gone, renamed or unlinked, so a later Abort finds nothing to
    // do.
    DropTemporary(temp_);
    temp_.clear();
    return ok;
}

void AtomicFile::Abort() {
    file_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        DropTemporary(temp_);
    }
    temp_.clear();
}

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, Links links) {
    AtomicFile out;
    if (!out.Open(path, links)) return false;
    // Size 0 skips the write, so `data` may be null and an empty file is committed. A short write
    // returns before Commit.
    if (size && out.file().Write(data, size) != size) return false;
    return out.Commit();
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    File f = File::Open(path, File::Mode::Read);
    if (!f) return false;
    std::int64_t size = f.Size();
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    // Cut to what was really read: if 100 bytes were measured but 60 arrived, 60 remain. Bytes
    // added after the measurement are not read.
    out.resize(f.Read(out.data(), out.size()));
    if (f.Failed()) {
        out.clear();
        return false;
    }
    return true;
}

// Entries come in the order the system gives them, unsorted. A folder that cannot be opened yields
// an empty list, just like an empty one.
std::vector<DirEntry> ListDirectory(const std::string& dir) {
    std::vector<DirEntry> out;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        DirEntry de;
        de.name = e->d_name;
        if (e->d_type == DT_DIR) {
            de.isDir = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // These types do not settle the question. IsDirectory follows links, so a link to a
            // folder is listed as a folder.
            de.isDir = IsDirectory(JoinPath(dir, de.name));
        }
        out.push_back(std::move(de));
    }
    ::closedir(d);
    return out;
}

// Follows links: a link to a regular file counts, a dangling one does not.
bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileSize(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return st.st_size;
}

std::int64_t FileModTime(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return st.st_mtime;
}

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return std::string();
    return std::string(buf.data());
}

bool SetCurrentDirectory(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

bool IsSymlink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Removes a link itself, not the file it points to.
bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool MoveFile(const std::string& from, const std::string& to) {
    struct stat st;
    // lstat makes even a dangling link at `to` count as taken.
    if (::lstat(to.c_str(), &st) == 0) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // Just a move between file systems goes on to the copy; any other error is final.
    if (errno != EXDEV) return false;
    if (CopyFileChecked(from, to, {.failIfExists = true, .keepTimes = true}) != CopyResult::Ok)
        return false;
    // The source goes after the copy is committed. If it cannot be removed, the result is false
    // and both files exist.
    return DeleteFile(from);
}

bool RenameByLink(const std::string& from, const std::string& to) {
    // link fails when `to` exists, so the check and the creation are one step.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) == 0) return true;
    const int err = errno;
    ::unlink(to.c_str());  // the new name goes again; the file keeps its old one
    errno = err;
    return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These errors say that the kernel or file system lacks the no-replace rename. Others, such as
    // EEXIST, are real answers and must not lead to a second try.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    return RenameByLink(from, to);
}

CopyResult CopyFileChecked(const std::string& from, const std::string& to, CopyOptions options) {
    if (options.failIfExists && (FileExists(to) || IsDirectory(to))) return CopyResult::Exists;
    File in = File::Open(from, File::Mode::Read);
    struct stat src;
    // Taken from the open descriptor, so size and times belong to the very file being read.
    if (!in || ::fstat(in.fd(), &src) != 0) return CopyResult::SourceFailed;
    AtomicFile out;
    if (!out.Open(to)) return CopyResult::TargetFailed;
    std::vector<char> buf(1 << 20);
    std::int64_t copied = 0;
    for (;;) {
        std::size_t n = in.Read(buf.data(), buf.size());
        // Tested before the end of file, because an error on the first read also returns 0 bytes.
        if (in.Failed()) return CopyResult::SourceFailed;
        if (n == 0) break;
        if (out.file().Write(buf.data(), n) != n) return CopyResult::TargetFailed;
        copied += std::int64_t(n);
    }
    // A copy is complete only when it holds every byte the source has; a
    // file that shrank or lied about its size is not copied.
    if (copied != src.st_size) return CopyResult::SourceFailed;
    if (options.keepTimes) {
        // Set after the last write, which would change the modification time, and before Commit,
        // which closes the descriptor. If it fails, the target is not replaced.
        const struct timespec times[2] = {src.st_atim, src.st_mtim};
        if (::futimens(out.file().fd(), times) != 0) return CopyResult::TimesFailed;
    }
    return out.Commit() ? CopyResult::Ok : CopyResult::TargetFailed;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    return CopyFileChecked(from, to, {.failIfExists = failIfExists}) == CopyResult::Ok;
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    for (std::size_t i = 0; i <= dir.size(); ++i) {
        // `cur` holds the path up to this separator: "/a/b" checks "/a" and then "/a/b", while the
        // leading separator finds `cur` empty.
        if (i == dir.size() || dir[i] == kSep) {
            if (!cur.empty() && !IsDirectory(cur)) {
                // EEXIST is tolerated since another process may have made the folder meanwhile;
                // the final IsDirectory catches a name that is no folder.
                if (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
            }
        }
        if (i < dir.size()) cur += dir[i];
    }
    return IsDirectory(dir);
}

// The parts joined again give the path: "/a/b.tar.gz" splits into "/a/", "b.tar" and ".gz". A name
// such as ".profile" has an empty stem and is all extension.
PathParts SplitPath(const std::string& path) {
    PathParts pp;
    std::size_t slash = path.rfind(kSep);
    std::string name;
    if (slash == std::string::npos) {
        name = path;
    } else {
        pp.dir = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        pp.stem = name;
    } else {
        pp.stem = name.substr(0, dot);
        pp.ext = name.substr(dot);
    }
    return pp;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == kSep) return dir + name;
    return dir + kSep + name;
}

// Works on the text alone: links are not resolved and nothing has to exist. "/a/../../b" becomes
// "/b", as ".." at the root is ignored.
std::string AbsolutePath(const std::string& path) {
    std::string full =
        (!path.empty() && path[0] == kSep) ? path : JoinPath(CurrentDirectory(), path);
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= full.size()) {
        std::size_t j = full.find(kSep, i);
        if (j == std::string::npos) j = full.size();
        std::string part = full.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) out += kSep + p;
    return out.empty() ? std::string(1, kSep) : out;
}

std::string StripTrailingSep(const std::string& dir) {
    // The size test keeps the root "/" whole. One separator is removed, so "/a//" becomes "/a/".
    if (dir.size() > 1 && dir.back() == kSep) return dir.substr(0, dir.size() - 1);
    return dir;
}

bool EqualsNoCase(const char* a, const char* b, std::size_t n) {
    return ::strncasecmp(a, b, n) == 0;
}

// Just the sign of the result has a meaning: negative, zero or positive.
int CompareNoCase(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str());
}

}  // namespace platform
