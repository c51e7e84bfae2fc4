#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/message.h"
#include "platform/settings.h"

namespace platform {

struct MemBlock {
    void* data;
    std::size_t size;
    // Worker threads lock the same block at once.
    std::atomic<int> locks;
};

namespace {
// 0 until decided or set.
std::atomic<std::size_t> g_limit{0};
std::atomic<long> g_live{0};
int g_failCountdown = 0;
MemFault g_failKind = MemFault::Fail;

// Picture-sized blocks are touched page by page as they are filled; in
// 2 MB pages the kernel zero-fills them with a fraction of the faults.
// Only the whole large pages inside the block are asked for, so the block
// takes no more memory than its size; where the kernel has none to give,
// small pages serve as before.
void AskForLargePages(void* p, std::size_t size) {
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    if (size < 4 * kLarge) return;
    const std::uintptr_t from = (std::uintptr_t(p) + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (std::uintptr_t(p) + size) & ~(kLarge - 1);
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
}  // namespace

void SetMemLimit(std::size_t bytes) { g_limit.store(bytes); }

std::uint64_t PhysicalMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return std::uint64_t(4) << 30;
    return std::uint64_t(pages) * std::uint64_t(page);
}

std::size_t DefaultMemLimit() {
    constexpr std::uint64_t kMaxMb = std::uint64_t(1) << 40;
    std::uint64_t mb = 0;
    if (const char* env = std::getenv("MIRELL_MEMORY_LIMIT_MB"); env && *env) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(env, &end, 10);
        if (errno == 0 && end && *end == '\0' && env[0] != '-')
            mb = std::min<std::uint64_t>(v, kMaxMb);
    }
    if (mb == 0) {
        const int stored = ReadSetting(setting::kMemoryLimit);
        if (stored > 0) mb = std::uint64_t(stored);
    }
    const std::uint64_t bytes = mb > 0 ? mb << 20 : PhysicalMemory();
    return std::size_t(std::min<std::uint64_t>(bytes, SIZE_MAX));
}

std::size_t MemLimit() {
    std::size_t v = g_limit.load(std::memory_order_relaxed);
    if (v == 0) {
        // Threads that race here decide alike; the first store stands.
        std::size_t expected = 0;
        const std::size_t decided = DefaultMemLimit();
        if (!g_limit.compare_exchange_strong(expected, decided)) return expected;
        v = decided;
    }
    return v;
}
long MemLiveBlocks() { return g_live.load(); }

void MemFailAt(int n, MemFault kind) {
    g_failCountdown = n;
    g_failKind = kind;
}

MemHandle MemAlloc(std::size_t bytes) {
    bool shortBlock = false;
    if (g_failCountdown > 0 && --g_failCountdown == 0) {
        if (g_failKind == MemFault::Fail) return nullptr;
        shortBlock = true;
    }
    if (bytes > MemLimit()) return nullptr;
    std::size_t size = bytes;
    if (shortBlock && size > 0) --size;
    // calloc: large blocks come straight from the kernel already zeroed.
    void* p = std::calloc(size ? size : 1, 1);
    if (!p) return nullptr;
    AskForLargePages(p, size);
    auto* b = new (std::nothrow) MemBlock{p, size, 0};
    if (!b) {
        std::free(p);
        return nullptr;
    }
    ++g_live;
    return b;
}

void* MemLock(MemHandle h) {
    if (!h) return nullptr;
    ++h->locks;
    return h->data;
}

void MemUnlock(MemHandle h) {
    if (!h) return;
    int n = h->locks.load();
    while (n > 0 && !h->locks.compare_exchange_weak(n, n - 1)) {
    }
}

MemHandle MemFree(MemHandle h) {
    if (h) {
        std::free(h->data);
        delete h;
        --g_live;
    }
    return nullptr;
}

std::size_t MemSize(MemHandle h) { return h ? h->size : 0; }

MemHandle MemAllocChecked(std::size_t bytes, const char* noHandle, const char* tooSmall) {
    MemHandle h = MemAlloc(bytes);
    if (!h) {
        AppMessage(noHandle);
        return nullptr;
    }
    if (MemSize(h) < bytes) {
        MemFree(h);
        AppMessage(tooSmall);
        return nullptr;
    }
    return h;
}

}  // namespace platform
