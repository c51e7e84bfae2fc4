#include "formats/raw_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace formats {

namespace {

// Longer camera names than any camera writes, and short enough that the
// suffixes LibRaw adds (sensor, format) still fit its buffers.
constexpr std::size_t kLongestName = 40;
// LibRaw reads names into 64-byte buffers with fgets.
constexpr std::size_t kNameBuffer = 64;
constexpr int kMaxDirectories = 64;
constexpr unsigned kMaxEntries = 512;  // LibRaw gives up on a larger directory

class Bytes {
  public:
    Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    bool big = false;
    bool Has(std::uint64_t at, std::uint64_t len) const { return at <= n_ && len <= n_ - at; }
    std::uint32_t U16(std::uint64_t at) const {
        if (!Has(at, 2)) return 0;
        return big ? (d_[at] << 8 | d_[at + 1]) : (d_[at] | d_[at + 1] << 8);
    }
    std::uint32_t U32(std::uint64_t at) const {
        if (!Has(at, 4)) return 0;
        const std::uint32_t b0 = d_[at], b1 = d_[at + 1], b2 = d_[at + 2], b3 = d_[at + 3];
        return big ? (b0 << 24 | b1 << 16 | b2 << 8 | b3) : (b3 << 24 | b2 << 16 | b1 << 8 | b0);
    }
    // What fgets(buf, 64) followed by C string use gives at `at`.
    std::string Name(std::uint64_t at) const {
        std::string s;
        for (std::uint64_t i = at; i < n_ && s.size() + 1 < kNameBuffer; ++i) {
            if (d_[i] == '\n') {
                s.push_back('\n');
                break;
            }
            s.push_back(char(d_[i]));
        }
        return s.substr(0, std::min(s.size(), std::strlen(s.c_str())));
    }
    // A counted string field (LibRaw keeps at most 63 bytes of it).
    std::string Counted(std::uint64_t at, std::uint32_t len) const {
        std::string s;
        for (std::uint64_t i = 0; i < len && i + 1 < kNameBuffer && Has(at + i, 1); ++i)
            s.push_back(char(d_[at + i]));
        return s.substr(0, std::strlen(s.c_str()));
    }

  private:
    const std::uint8_t* d_;
    std::size_t n_;
};

// Bytes per value of each TIFF type as LibRaw counts them (unknown: 1).
unsigned UnitBytes(std::uint32_t type) {
    static const unsigned kUnits[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 2, 8, 8, 8, 8};
    return type < sizeof kUnits / sizeof *kUnits ? kUnits[type] : 1;
}

bool MentionsHasselblad(const std::string& s) {
    std::string low(s);
    for (char& c : low)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return low.find("hasselblad") != std::string::npos || low.find("imacon") != std::string::npos;
}

// LibRaw replaces a make it knows by the maker's own short name, so only
// the model fields' lengths matter.
struct Names {
    bool hasselblad = false;
    std::size_t longestModel = 0;
    void Add(const std::string& s, bool isModel) {
        if (MentionsHasselblad(s)) hasselblad = true;
        if (isModel) longestModel = std::max(longestModel, s.size());
    }
};

}  // namespace

bool RawCameraNamesOverflow(const std::uint8_t* data, std::size_t size) {
    Bytes b(data, size);
    if (size < 8) return false;
    if (data[0] == 'M' && data[1] == 'M')
        b.big = true;
    else if (!(data[0] == 'I' && data[1] == 'I'))
        return false;
    Names names;
    std::vector<std::uint64_t> todo{b.U32(4)};
    std::vector<std::uint64_t> seen;
    while (!todo.empty() && int(seen.size()) < kMaxDirectories) {
        const std::uint64_t dir = todo.back();
        todo.pop_back();
        if (dir == 0 || !b.Has(dir, 2) || std::find(seen.begin(), seen.end(), dir) != seen.end())
            continue;
        seen.push_back(dir);
        const unsigned entries = b.U16(dir);
        if (entries > kMaxEntries) continue;
        for (unsigned i = 0; i < entries; ++i) {
            const std::uint64_t e = dir + 2 + 12 * std::uint64_t(i);
            if (!b.Has(e, 12)) break;
            const std::uint32_t tag = b.U16(e), type = b.U16(e + 2), len = b.U32(e + 4);
            // LibRaw multiplies in 32 bits, so a huge count can wrap to "inline".
            const std::uint32_t bytes = len * UnitBytes(type);
            const std::uint64_t value = bytes > 4 ? b.U32(e + 8) : e + 8;
            switch (tag) {
                case 271:  // Make
                case 272:  // Model
                    names.Add(b.Name(value), tag == 272);
                    break;
                case 50708:  // UniqueCameraModel
                case 50709:  // LocalizedCameraModel
                    names.Add(b.Counted(value, len), true);
                    break;
                case 330:    // SubIFDs
                case 34665:  // EXIF
                {
                    const std::uint32_t n = bytes > 4 ? std::min<std::uint32_t>(len, 16) : 1;
                    for (std::uint32_t k = 0; k < n; ++k)
                        todo.push_back(b.U32(value + 4 * std::uint64_t(k)));
                    break;
                }
                default:
                    break;
            }
        }
        todo.push_back(b.U32(dir + 2 + 12 * std::uint64_t(entries)));
    }
    return names.hasselblad && names.longestModel > kLongestName;
}

namespace {
std::atomic<unsigned long> g_overTime{0};
}  // namespace

unsigned long ChildrenOverTime() { return g_overTime.load(); }

std::shared_mutex& ForkLock() {
    static std::shared_mutex lock;
    return lock;
}

ChildOutcome RunInChild(const std::function<void()>& work, std::chrono::milliseconds limit,
                        std::shared_mutex* forkLock) {
    std::unique_lock<std::shared_mutex> quiet;
    if (forkLock) quiet = std::unique_lock<std::shared_mutex>(*forkLock);
    const pid_t pid = ::fork();
    if (quiet.owns_lock() && pid != 0) quiet.unlock();
    if (pid < 0) return ChildOutcome::Unknown;
    if (pid == 0) {
        // What the library or the C library says as it dies is not the
        // program's to show.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        for (const int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(sig, SIG_DFL);
        work();
        ::_exit(0);
    }
    // The child's end is seen at once through a process descriptor; where
    // the kernel has none, by looking again after ever longer pauses.
    const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    long pauseNs = 20000;
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            if (pidfd >= 0) ::close(pidfd);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildOutcome::Finished
                                                                 : ChildOutcome::Died;
        }
        const auto now = std::chrono::steady_clock::now();
        if ((got < 0 && errno != EINTR) || now > deadline) {
            if (got == 0) {
                ++g_overTime;
                ::kill(pid, SIGKILL);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
            if (pidfd >= 0) ::close(pidfd);
            return ChildOutcome::Unknown;
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            ::poll(&p, 1, int(std::min<long long>(left + 1, 1000)));
        } else {
            const timespec pause{0, pauseNs};
            ::nanosleep(&pause, nullptr);
            pauseNs = std::min(pauseNs * 2, 10000000L);
        }
    }
}

}  // namespace formats
