#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

#include "platform/message.h"
#include "platform/settings.h"

namespace platform {

struct MemBlock {
    void* data;
    std::size_t size;
    // Worker threads lock the same block at once.
    std::atomic<int> locks;
    // A block mapped on its own (`mapped` bytes at `data`), and the thread
    // that has the kernel fill its pages ahead of their first use.
    std::size_t mapped = 0;
    std::thread filler;
    std::atomic<bool> stop{false};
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

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

constexpr std::size_t kLargePage = std::size_t(2) << 20;
// Blocks from this size on are mapped on their own, starting on a large
// page, so that every large page of the block can be one.
constexpr std::size_t kMapFrom = std::size_t(64) << 20;

std::size_t PageRound(std::size_t n) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    return (n + page - 1) / page * page;
}

// Anonymous pages, zero as the kernel gives them, starting on a large
// page; null when there are none.
void* MapBlock(std::size_t size, std::size_t& mapped) {
    mapped = PageRound(size);
    if (mapped > SIZE_MAX - kLargePage) return nullptr;
    const std::size_t len = mapped + kLargePage;
    void* m = ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const std::uintptr_t start = std::uintptr_t(m);
    const std::uintptr_t at = (start + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    if (at > start) ::munmap(m, at - start);
    const std::uintptr_t end = at + mapped, mapEnd = start + len;
    if (mapEnd > end) ::munmap(reinterpret_cast<void*>(end), mapEnd - end);
    (void)::madvise(reinterpret_cast<void*>(at), mapped, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(at);
}

// Has the kernel zero-fill a block's pages from its end backwards, a few
// megabytes at a time, while the decoder writes its rows: readers fill the
// top row first, which is the block's end. Faulting pages in never changes
// what the decoder has already written there. A kernel without the advice
// leaves the pages to their first write, as before.
void FillPages(MemBlock* b) {
    constexpr std::size_t kStep = std::size_t(8) << 20;
    auto* base = static_cast<std::uint8_t*>(b->data);
    std::size_t end = b->mapped;
    while (end > 0 && !b->stop.load(std::memory_order_relaxed)) {
        const std::size_t from = end > kStep ? end - kStep : 0;
        if (::madvise(base + from, end - from, MADV_POPULATE_WRITE) != 0) break;
        end = from;
    }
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
    std::size_t mapped = 0;
    void* p = nullptr;
    if (size >= kMapFrom) {
        p = MapBlock(size, mapped);
    } else {
        // calloc: large blocks come straight from the kernel already zeroed.
        p = std::calloc(size ? size : 1, 1);
        if (p) AskForLargePages(p, size);
    }
    if (!p) return nullptr;
    auto* b = new (std::nothrow) MemBlock{p, size, 0, mapped, std::thread(), false};
    if (!b) {
        if (mapped)
            ::munmap(p, mapped);
        else
            std::free(p);
        return nullptr;
    }
    ++g_live;
    return b;
}

void MemFillAhead(MemHandle h) {
    if (!h || !h->mapped || h->filler.joinable()) return;
    try {
        h->filler = std::thread(FillPages, h);
    } catch (const std::system_error&) {
        // No thread: the pages come at their first write.
    }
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
        if (h->filler.joinable()) {
            h->stop.store(true, std::memory_order_relaxed);
            h->filler.join();
        }
        if (h->mapped)
            ::munmap(h->data, h->mapped);
        else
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
