// Moving and copying listed files under failing disks: a read error, a read
// that comes up short, a full file system. Whatever fails, the source keeps
// every byte and an earlier file at the destination stays as it was; no
// temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "lists/catalogue.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kTransferFailed = "ファイルの転送に失敗しました";
constexpr std::int64_t kMiB = 1 << 20;

// The injected fault: reads of files whose path holds "/src/" fail with EIO
// (or end early) once `readLimit` of their bytes were delivered; writes of
// any file fail with ENOSPC once `writeLimit` bytes were written.
struct Fault {
    std::int64_t readLimit = -1;
    bool readEndsEarly = false;
    std::int64_t writeLimit = -1;
    std::int64_t readDone = 0;
    std::int64_t writeDone = 0;
};
Fault g_fault;

bool IsSource(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n < 0) return false;
    target[n] = '\0';
    return std::string(target).find("/src/") != std::string::npos;
}

long FaultyRead(int fd, void* buf, std::size_t n) {
    if (g_fault.readLimit >= 0 && IsSource(fd)) {
        const std::int64_t room = g_fault.readLimit - g_fault.readDone;
        if (room <= 0) {
            if (g_fault.readEndsEarly) return 0;
            errno = EIO;
            return -1;
        }
        if (std::int64_t(n) > room) n = std::size_t(room);
        long r = ::read(fd, buf, n);
        if (r > 0) g_fault.readDone += r;
        return r;
    }
    return ::read(fd, buf, n);
}

long FaultyWrite(int fd, const void* buf, std::size_t n) {
    if (g_fault.writeLimit >= 0) {
        const std::int64_t room = g_fault.writeLimit - g_fault.writeDone;
        if (room <= 0) {
            errno = ENOSPC;
            return -1;
        }
        if (std::int64_t(n) > room) n = std::size_t(room);
        long r = ::write(fd, buf, n);
        if (r > 0) g_fault.writeDone += r;
        return r;
    }
    return ::write(fd, buf, n);
}

enum class Op { Copy, Move };

struct FaultCase {
    const char* name;
    Op op;
    std::int64_t sourceBytes;
    std::int64_t readLimit;  // -1: reads work
    bool readEndsEarly;
    bool fullDisk;  // the destination holds less than the source
    bool earlierFile;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class TransferFaults : public testenv::MirellTest, public ::testing::WithParamInterface<FaultCase> {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        g_fault = Fault{};
        platform::SetFileCalls(FaultyRead, FaultyWrite);
        src_ = TempPath("src");
        dest_ = TempPath("dest");
        platform::MakeDirectories(src_);
        platform::MakeDirectories(dest_);
    }
    void TearDown() override {
        platform::SetFileCalls(nullptr, nullptr);
        if (mounted_) ::umount2(dest_.c_str(), MNT_DETACH);
        MirellTest::TearDown();
    }
    // A full disk: a small tmpfs where the machine lets a test mount one
    // (the real ENOSPC path of the kernel), else the injected one.
    void FillDestination(std::int64_t room) {
        const std::string opts = "size=" + std::to_string(room);
        if (::mount("tmpfs", dest_.c_str(), "tmpfs", 0, opts.c_str()) == 0) {
            mounted_ = true;
            return;
        }
        g_fault.writeLimit = room;
    }
    static std::string Pattern(std::int64_t n, char salt) {
        std::string s(std::size_t(n), '\0');
        for (std::int64_t i = 0; i < n; ++i) s[std::size_t(i)] = char((i * 131 + salt) ^ (i >> 11));
        return s;
    }
    static void Put(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(platform::WriteWholeFile(path, bytes.data(), bytes.size()));
    }
    static std::string Get(const std::string& path) {
        std::string s;
        platform::ReadWholeFile(path, s);
        return s;
    }
    bool Transfer(Op op, const std::string& from) {
        return op == Op::Copy ? lists::CopyListedFile(from, dest_)
                              : lists::MoveListedFile(from, dest_);
    }
    std::string src_, dest_;
    bool mounted_ = false;
};

TEST_P(TransferFaults, SourceAndEarlierFileSurvive) {
    const FaultCase& c = GetParam();
    const std::string name = "photo.jpg";
    const std::string from = platform::JoinPath(src_, name);
    const std::string to = platform::JoinPath(dest_, name);
    const std::string source = Pattern(c.sourceBytes, 'S');
    const std::string earlier = Pattern(3000, 'E');
    Put(from, source);
    if (c.fullDisk) FillDestination(256 * 1024);
    if (c.earlierFile) Put(to, earlier);
    g_fault.readLimit = c.readLimit;
    g_fault.readEndsEarly = c.readEndsEarly;
    messages.fallback = platform::MsgResult::Ok;  // yes, replace the earlier file

    EXPECT_FALSE(Transfer(c.op, from));

    platform::SetFileCalls(nullptr, nullptr);
    EXPECT_TRUE(Get(from) == source) << "the source lost bytes";
    if (c.earlierFile)
        EXPECT_TRUE(Get(to) == earlier) << "the earlier destination file changed";
    else
        EXPECT_FALSE(platform::FileExists(to));
    EXPECT_EQ(platform::ListDirectory(dest_).size(), c.earlierFile ? 1u : 0u)
        << "a temporary file was left behind";
    const auto texts = messages.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), kTransferFailed), texts.end());
}

// 3 MiB sources: the copy loop's 1 MiB block fills more than once.
INSTANTIATE_TEST_SUITE_P(
    Disks, TransferFaults,
    ::testing::Values(
        FaultCase{"CopyEioAtFirstByte", Op::Copy, 3 * kMiB, 0, false, false, true},
        FaultCase{"MoveEioAtFirstByte", Op::Move, 3 * kMiB, 0, false, false, true},
        FaultCase{"CopyEioAfterOneMiB", Op::Copy, 3 * kMiB, kMiB, false, false, true},
        FaultCase{"MoveEioAfterOneMiB", Op::Move, 3 * kMiB, kMiB, false, false, true},
        FaultCase{"MoveEioAfterOneMiBNoEarlierFile", Op::Move, 3 * kMiB, kMiB, false, false, false},
        FaultCase{"MoveReadEndsAfterOneMiB", Op::Move, 3 * kMiB, kMiB, true, false, true},
        FaultCase{"CopyOntoFullDisk", Op::Copy, 3 * kMiB, -1, false, true, true},
        FaultCase{"MoveOntoFullDisk", Op::Move, 3 * kMiB, -1, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

class LongNames : public TransferFaults {};

// The file system's names go to 255 bytes; the temporary beside the target
// must not push a 250-byte name past that.
TEST_F(LongNames, NameOf250BytesCopiesMovesAndSaves) {
    const std::string name = std::string(246, 'n') + ".bmp";
    ASSERT_EQ(name.size(), 250u);
    const std::string from = platform::JoinPath(src_, name);
    const std::string bytes = Pattern(5000, 'L');
    Put(from, bytes);
    EXPECT_TRUE(Get(from) == bytes);

    EXPECT_TRUE(lists::CopyListedFile(from, dest_));
    EXPECT_TRUE(Get(platform::JoinPath(dest_, name)) == bytes);
    ASSERT_TRUE(platform::DeleteFile(platform::JoinPath(dest_, name)));
    EXPECT_TRUE(lists::MoveListedFile(from, dest_));
    EXPECT_TRUE(Get(platform::JoinPath(dest_, name)) == bytes);
    EXPECT_FALSE(platform::FileExists(from));
    EXPECT_TRUE(messages.messages.empty());
}

// A move to another file system copies and then deletes: a copy that fails
// part-way must not cost the source either.
TEST_F(LongNames, CrossDeviceMoveKeepsSourceOnReadError) {
    const std::string from = platform::JoinPath(src_, "a.tif");
    const std::string bytes = Pattern(2 * kMiB, 'X');
    Put(from, bytes);
    FillDestination(8 * kMiB);
    g_fault.writeLimit = -1;
    g_fault.readLimit = kMiB;
    if (mounted_) {
        EXPECT_FALSE(platform::MoveFile(from, platform::JoinPath(dest_, "a.tif")));
    } else {
        // Without a second file system the rename would succeed: the copy
        // the move falls back on is what is under test.
        EXPECT_TRUE(platform::CopyFileChecked(from, platform::JoinPath(dest_, "a.tif"),
                                              {.keepTimes = true}) ==
                    platform::CopyResult::SourceFailed);
    }
    platform::SetFileCalls(nullptr, nullptr);
    EXPECT_TRUE(Get(from) == bytes);
    EXPECT_TRUE(platform::ListDirectory(dest_).empty());
}

}  // namespace
