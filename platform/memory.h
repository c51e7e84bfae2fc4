// Movable memory blocks: the one allocator of pixel, backup and work buffers.
//
// A block is allocated zero-filled and addressed only between Lock and
// Unlock. Allocation may fail (null handle) or, through the test hook, come
// back shorter than asked, so every caller's two allocation messages can be
// exercised.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct MemBlock;  // opaque
using MemHandle = MemBlock*;

// Zero-filled block of `bytes` bytes, or null when memory is short or the
// size is beyond what one block may hold.
MemHandle MemAlloc(std::size_t bytes);
// For a block the caller is about to fill whole (a picture being read):
// its pages are made ready on another thread, ahead of the writes, instead
// of one fault at a time on the caller's. Nothing for small blocks.
void MemFillAhead(MemHandle h);
// Address of the block's first byte; null for a null handle.
void* MemLock(MemHandle h);
void MemUnlock(MemHandle h);
// Frees the block; a null handle is ignored. Returns null for `h = MemFree(h)`.
MemHandle MemFree(MemHandle h);
// Usable size in bytes; 0 for a null handle.
std::size_t MemSize(MemHandle h);

// MemAlloc for callers with the usual two messages: the block, or null after
// AppMessage(noHandle) when there is none or AppMessage(tooSmall) when it came
// back shorter than `bytes` (freed first).
MemHandle MemAllocChecked(std::size_t bytes, const char* noHandle, const char* tooSmall);

// Largest single block MemAlloc will try. Until it is set (fuzzers and
// tests lower it) it is decided once: MIRELL_MEMORY_LIMIT_MB from the
// environment, else [IMAGEPARA] MemoryLimitMB of Mirell.INI, else the
// machine's physical memory (a shared machine sets one of the first two).
void SetMemLimit(std::size_t bytes);
std::size_t MemLimit();
// What MemLimit decides when nothing set it, read afresh.
std::size_t DefaultMemLimit();
// Bytes of physical memory (4 GiB when the system does not say).
std::uint64_t PhysicalMemory();

// Blocks currently allocated, for leak checks in tests.
long MemLiveBlocks();

// Test hook: the n-th allocation from now (1 = the next one) fails outright
// (kind Fail) or returns a block one byte shorter than asked (kind Short).
// n = 0 turns the hook off.
enum class MemFault { Fail, Short };
void MemFailAt(int n, MemFault kind = MemFault::Fail);

// RAII lock for the common "lock, use, unlock" pattern.
template <typename T = std::uint8_t>
class MemLockGuard {
  public:
    explicit MemLockGuard(MemHandle h) : h_(h), p_(static_cast<T*>(MemLock(h))) {}
    ~MemLockGuard() { MemUnlock(h_); }
    MemLockGuard(const MemLockGuard&) = delete;
    MemLockGuard& operator=(const MemLockGuard&) = delete;
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    MemHandle h_;
    T* p_;
};

}  // namespace platform
