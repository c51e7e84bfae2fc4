// Files, folders and paths. Paths are the file system's bytes; '/' is the
// separator (there are no drive letters).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr char kSep = '/';

// Whether opening a path may go through a symbolic link at its last
// component. Fixed-name side files refuse: a link planted in their place
// must not make the program write somewhere else.
enum class Links { Follow, Refuse };

// A plain file handle in place of OpenFile/_lread/_lwrite/_llseek/_lclose.
class File {
  public:
    enum class Mode { Read, Write /* create or truncate */, ReadWrite };

    File() = default;
    ~File() { Close(); }
    File(File&& o) noexcept : fd_(o.fd_), failed_(o.failed_) { o.fd_ = -1; }
    File& operator=(File&& o) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    static File Open(const std::string& path, Mode mode, Links links = Links::Follow);
    // Takes ownership of an open descriptor.
    static File Adopt(int fd) { return File(fd); }
    bool IsOpen() const { return fd_ >= 0; }
    explicit operator bool() const { return IsOpen(); }

    // Reads up to n bytes (retrying short reads); returns the count read.
    // Fewer than n means the end of the file or a read error; Failed()
    // tells them apart.
    std::size_t Read(void* buf, std::size_t n);
    // Writes n bytes; returns the count written (less on a full disk).
    std::size_t Write(const void* buf, std::size_t n);
    // True once a read or write of this handle failed (as opposed to
    // reaching the end of the file).
    bool Failed() const { return failed_; }
    // SEEK_SET/SEEK_CUR/SEEK_END; returns the new position or -1.
    std::int64_t Seek(std::int64_t offset, int whence = 0);
    std::int64_t Size() const;
    void Close();
    int fd() const { return fd_; }

  private:
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
    bool failed_ = false;
};

// The read and write calls under File, replaceable so that tests can make
// them fail (EIO, ENOSPC) at a chosen byte. Null restores the system's.
using ReadCall = long (*)(int fd, void* buf, std::size_t n);
using WriteCall = long (*)(int fd, const void* buf, std::size_t n);
void SetFileCalls(ReadCall read, WriteCall write);

// Writes a file so that the target is replaced only once every byte is on
// disk: bytes go to a unique temporary file (".mirell-XXXXXX", short so that
// targets of the file system's longest names work) in the target's folder,
// which Commit renames over the target. Without Commit the temporary is
// removed and whatever stood at the target before is untouched.
//
// A replaced file keeps its permission bits, and its owner and group where
// the process may set them. A target that is a symbolic link is written
// through to the file it points to, so the link stays (unless `links`
// refuses links). Open fails, leaving errno set, on a target that is a
// folder or other non-regular file (EISDIR, EINVAL) and on one the user may
// not write (EACCES), which a rename would otherwise replace regardless.
class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile() { Abort(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& target, Links links = Links::Follow);
    File& file() { return file_; }
    // Where a file is replaced, `durable` forces the bytes to disk before the
    // rename, so a crash can never leave an empty or partial file where a
    // good one was; settings files skip it, since the rename alone never
    // leaves a half-written file in place. A new file is renamed without the
    // wait: a crash there loses nothing that was on disk before.
    bool Commit(bool durable = true);
    void Abort();
    // Whether the last Commit waited for the disk.
    bool synced() const { return synced_; }

  private:
    File file_;
    std::string target_;
    std::string temp_;
    bool synced_ = false;
};

// Reads a whole file; false when it cannot be opened or a read fails.
bool ReadWholeFile(const std::string& path, std::string& out);
// Replaces (or creates) a file with `size` bytes through an AtomicFile: false,
// and the old file untouched, when any step fails.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size,
                    Links links = Links::Follow);

struct DirEntry {
    std::string name;
    bool isDir = false;
};
// Entries of a folder in the order the file system gives them, without "."
// and "..". Empty when the folder cannot be read.
std::vector<DirEntry> ListDirectory(const std::string& dir);

bool FileExists(const std::string& path);  // a regular file
bool IsDirectory(const std::string& path);
std::int64_t FileSize(const std::string& path);     // -1 when absent
std::int64_t FileModTime(const std::string& path);  // seconds since 1970, -1 when absent
std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& dir);
bool IsSymlink(const std::string& path);
bool DeleteFile(const std::string& path);
// Renames, or across file systems copies (keeping the times) and then
// deletes the source, but only after a complete copy. Fails if `to` exists.
bool MoveFile(const std::string& from, const std::string& to);

enum class CopyResult {
    Ok,
    Exists,        // failIfExists and `to` is there
    SourceFailed,  // cannot open the source, a read failed or came up short
    TargetFailed,  // cannot open, write or commit the copy
    TimesFailed,   // keepTimes and the times could not be set
};
struct CopyOptions {
    bool failIfExists = false;
    bool keepTimes = false;  // the source's access and modification times
};
// Copies through an AtomicFile: the copy replaces `to` only when the bytes
// written equal the source's size (and, with keepTimes, its times are set),
// so on any failure `to` is as it was.
CopyResult CopyFileChecked(const std::string& from, const std::string& to, CopyOptions options);
// Renames within one file system and never replaces anything at `to`, not
// even a file created there a moment ago: renameat2 with RENAME_NOREPLACE,
// or link + unlink where the file system lacks that flag. False with errno
// set (EEXIST when `to` is taken).
bool RenameNoReplace(const std::string& from, const std::string& to);
// The link + unlink form on its own, for file systems without the flag.
bool RenameByLink(const std::string& from, const std::string& to);
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
bool MakeDirectories(const std::string& dir);

// Path pieces in the manner of _splitpath: `dir` keeps its trailing
// separator, `ext` is from the last '.' of the file name on (dot included).
struct PathParts {
    std::string dir;
    std::string stem;
    std::string ext;
    std::string name() const { return stem + ext; }
};
PathParts SplitPath(const std::string& path);
// dir + '/' + name, or dir + name when dir already ends in '/'.
std::string JoinPath(const std::string& dir, const std::string& name);
// `path` made absolute against the current directory, "." and ".."
// folded lexically (links are not resolved).
std::string AbsolutePath(const std::string& path);
// Drops one trailing separator, but keeps the root "/".
std::string StripTrailingSep(const std::string& dir);

// Case-insensitive comparison of the first n bytes (ASCII letters only).
bool EqualsNoCase(const char* a, const char* b, std::size_t n);
int CompareNoCase(const std::string& a, const std::string& b);

}  // namespace platform
