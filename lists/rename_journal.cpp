/*
 * Keeps an on-disk record of a batch rename and settles the files of a run that was cut short.
 * Create stores all entries before a file moves, BeginPhaseTwo changes one byte before the moves
 * to the target names, and Remove deletes the record; they are meant to be called in that order.
 * The lock held through fd_ marks the run as alive. RecoverRename takes the same lock, reads the
 * record with Parse and has Settle move each file forward or back according to that byte.
 */
#include "lists/rename_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/temporaries.h"

namespace lists {

namespace {

// File names hold neither '/' nor NUL, so NUL ends every field.
constexpr char kHead[] = "MIRELL RENAME JOURNAL 1\nphase ";
// Without the closing NUL this is also the offset of the phase digit, which Parse reads and
// BeginPhaseTwo overwrites.
constexpr std::size_t kHeadLen = sizeof kHead - 1;
// Far more than the records of the largest list the program takes.
constexpr off_t kMaxJournal = 64 << 20;

// An empty folder name means the current one, which open() only accepts as ".".
std::string Folder(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }
// `dir` ready to have a name appended.
std::string Prefix(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir : dir + '/';
}

// Syncing a file doesn't make its directory entry durable, so the folder is synced after a name
// appears or goes. Failure is ignored.
void SyncFolder(const std::string& dir) {
    const int fd = ::open(Folder(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// write() may take only part of the bytes, so the rest is offered again. A result of 0 counts as
// failure, or the loop might never end.
bool WriteAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

struct Stat {
    bool there = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

// lstat looks at a symbolic link itself, not at its goal, since the link is what a rename moves.
// Any failure reads as not there.
Stat Look(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino};
}

// Inode numbers are unique only within one device, so both must match. Two absent files are never
// the same.
bool SameFile(const Stat& a, const Stat& b) {
    return a.there && b.there && a.dev == b.dev && a.ino == b.ino;
}

// After the head come the phase digit and a newline, then four fields per file, each ended by NUL:
// inode, old, temporary and target name. An empty field, one with a '/' or a missing NUL rejects
// the whole record. On false, `out` may already hold some entries.
bool Parse(const std::string& bytes, char& phase, std::vector<JournalEntry>& out) {
    if (bytes.size() < kHeadLen + 2 || bytes.compare(0, kHeadLen, kHead) != 0) return false;
    phase = bytes[kHeadLen];
    if ((phase != '1' && phase != '2') || bytes[kHeadLen + 1] != '\n') return false;
    std::size_t at = kHeadLen + 2;
    auto field = [&](std::string& f) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos) return false;
        f.assign(bytes, at, end - at);
        at = end + 1;
        return !f.empty() && f.find('/') == std::string::npos;
    };
    while (at < bytes.size()) {
        JournalEntry e;
        std::string ino;
        if (!field(ino) || !field(e.old) || !field(e.temp) || !field(e.target)) return false;
        char* end = nullptr;
        e.ino = std::strtoull(ino.c_str(), &end, 10);
        // strtoull stops at the first character that is no digit, so "12x" is refused here.
        if (*end != '\0') return false;
        out.push_back(std::move(e));
    }
    return true;
}

// One recorded file put where its run was going (or back where it came
// from), never onto a name that is taken.
std::string Settle(const RecoveredFile& f, bool finish) {
    const Stat t = Look(f.temp);
    const Stat old = Look(f.old);
    const Stat target = Look(f.target);
    // The inode tells the recorded file from another that has since taken the name.
    if (!t.there) {
        // Not under the temporary name: it already has one of its own.
        if (finish && target.there && target.ino == f.ino) return f.target;
        if (old.there && old.ino == f.ino) return f.old;
        // Neither name has the recorded inode, so the answer goes by name alone.
        return finish && target.there ? f.target : f.old;
    }
    // A move by link and unlink that stopped between the two: the file has
    // two names, and the temporary one simply goes.
    if (SameFile(t, old) || SameFile(t, target)) {
        ::unlink(f.temp.c_str());
        return SameFile(t, old) ? f.old : f.target;
    }
    // A taken target sends the file back to its old name, and if that is taken too it stays put.
    // RecoveryMessage recognises such a file by now == temp.
    if (finish && platform::RenameNoReplace(f.temp, f.target)) return f.target;
    if (platform::RenameNoReplace(f.temp, f.old)) return f.old;
    return f.temp;
}

}  // namespace

// Closing the descriptor also gives up the lock, so a journal left behind counts as abandoned from
// here on.
RenameJournal::~RenameJournal() {
    if (fd_ >= 0) ::close(fd_);
}

// The source gives up the descriptor, or both destructors would close it.
RenameJournal::RenameJournal(RenameJournal&& o) noexcept : dir_(std::move(o.dir_)), fd_(o.fd_) {
    o.fd_ = -1;
}

bool RenameJournal::Create(const std::string& dir, const std::vector<JournalEntry>& entries) {
    std::string bytes = std::string(kHead) + "1\n";
    for (const JournalEntry& e : entries) {
        bytes += std::to_string(e.ino);
        for (const std::string* s : {&e.old, &e.temp, &e.target}) {
            bytes.push_back('\0');
            bytes += *s;
        }
        bytes.push_back('\0');
    }
    // Made in the same folder, so that the rename to the final name stays within one file system.
    std::string tmpl = Prefix(dir) + platform::kTemporaryPrefix + "XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return false;
    platform::AddTemporary(tmpl);
    int err = 0;
    // The order matters: locked and synced first, the journal never shows under its final name
    // unlocked or half written. The chain stops at the first failure, whose errno is kept.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0 ||
        !platform::RenameNoReplace(tmpl, platform::JoinPath(Folder(dir), kRenameJournalName)))
        err = errno ? errno : EIO;
    if (err) {
        ::unlink(tmpl.c_str());
        platform::DropTemporary(tmpl);
        ::close(fd);
        // Restored last, as the cleanup calls may change errno.
        errno = err;
        return false;
    }
    platform::DropTemporary(tmpl);
    SyncFolder(dir);
    dir_ = dir;
    // The lock belongs to the open file, not its name, so it outlasted the rename and holds while
    // fd_ stays open.
    fd_ = fd;
    return true;
}

bool RenameJournal::BeginPhaseTwo() {
    if (fd_ < 0) return false;
    // One byte is replaced in place and the length stays the same, so the entries are untouched.
    // Until this is on disk, a recovery undoes the run.
    return ::pwrite(fd_, "2", 1, off_t(kHeadLen)) == 1 && ::fdatasync(fd_) == 0;
}

void RenameJournal::Remove() {
    if (fd_ < 0) return;
    ::unlink(platform::JoinPath(Folder(dir_), kRenameJournalName).c_str());
    // The lock is held until the name is gone, so a run that had already opened the file notices
    // the removal once it gets the lock.
    SyncFolder(dir_);
    ::close(fd_);
    fd_ = -1;
}

Recovery RecoverRename(const std::string& dir) {
    Recovery r;
    const std::string path = platform::JoinPath(Folder(dir), kRenameJournalName);
    // O_NOFOLLOW refuses a symbolic link under the journal's name, and O_NONBLOCK keeps the open
    // from waiting on a special file.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        r.result = errno == ENOENT ? RecoveryResult::None : RecoveryResult::Unreadable;
        return r;
    }
    struct stat st;
    // Checked on the open descriptor, before a buffer of st_size is allocated.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxJournal) {
        ::close(fd);
        r.result = RecoveryResult::Unreadable;
        return r;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        r.result = errno == EWOULDBLOCK ? RecoveryResult::Busy : RecoveryResult::Unreadable;
        return r;
    }
    // The run that held it may have ended (and removed it) meanwhile.
    struct stat now;
    if (::lstat(path.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        ::close(fd);
        return r;
    }
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    char phase = 0;
    std::vector<JournalEntry> entries;
    // A short read or a bad record ends here, before a file has been moved.
    if (got != bytes.size() || !Parse(bytes, phase, entries)) {
        ::close(fd);
        r.result = RecoveryResult::Unreadable;
        return r;
    }
    const bool finish = phase == '2';
    r.result = finish ? RecoveryResult::Finished : RecoveryResult::Undone;
    const std::string folder = Prefix(dir);
    // The journal goes only after this loop, so a recovery that is itself cut short can run again;
    // files already settled are then found by their inode.
    for (const JournalEntry& e : entries) {
        RecoveredFile f{e.ino, folder + e.old, folder + e.temp, folder + e.target, {}};
        f.now = Settle(f, finish);
        r.files.push_back(std::move(f));
    }
    ::unlink(path.c_str());
    SyncFolder(dir);
    ::close(fd);
    return r;
}

std::string RecoveryMessage(const std::string& dir, const Recovery& r) {
    const std::string where = Folder(dir);
    std::string text;
    switch (r.result) {
        case RecoveryResult::None:
            return text;
        case RecoveryResult::Undone:
            text = "前回中断された一括ﾘﾈｰﾑを元に戻しました\n" + where;
            break;
        case RecoveryResult::Finished:
            text = "前回中断された一括ﾘﾈｰﾑを最後まで行いました\n" + where;
            break;
        case RecoveryResult::Busy:
            return "このﾌｫﾙﾀﾞｰでは別の一括ﾘﾈｰﾑが実行中です\n" + where;
        case RecoveryResult::Unreadable:
            return "中断された一括ﾘﾈｰﾑの記録が読めません\n" +
                   platform::JoinPath(where, kRenameJournalName);
    }
    std::size_t stuck = 0;
    for (const RecoveredFile& f : r.files) {
        // Every stuck file is counted but only 20 are named: with 23, the last line reports 3
        // more.
        if (f.now != f.temp) continue;
        if (stuck++ == 0) text += "\n次のﾌｧｲﾙは元の名前にも新しい名前にも戻せませんでした";
        if (stuck <= 20) text += "\n" + f.now + " （元の名前: " + f.old + "）";
    }
    if (stuck > 20) text += "\nほか " + std::to_string(stuck - 20) + " 件";
    return text;
}

}  // namespace lists
