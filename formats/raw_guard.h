// Checks made on a RAW file's bytes before LibRaw parses them, for files
// that would make the system's LibRaw end the program rather than fail.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <shared_mutex>

namespace formats {

// True when a TIFF-based RAW names a Hasselblad (or Imacon) camera in
// name fields so long that LibRaw 0.20's Hasselblad naming appends past
// its 64-byte buffers (the C library's overflow check then aborts the
// process). The fields are read the way LibRaw reads them: up to 63 bytes
// at the tag's place, to a newline, whatever the tag's count says.
bool RawCameraNamesOverflow(const std::uint8_t* data, std::size_t size);

enum class ChildOutcome {
    Finished,  // `work` returned
    Died,      // the child ended any other way (a crash, an abort, a sanitizer's report)
    Unknown,   // no child could be made or waited for, or it took longer than `limit`
};

// Runs `work` in a child process (a copy of this one, standard output and
// error sent to /dev/null) and says how it ended. LibRaw 0.20 crashes on
// some hostile files while it identifies them, past anything a check of the
// bytes can foresee; a child that dies instead of the program lets the file
// be refused. The child shares nothing with the parent afterwards and ends
// with _exit; a child still running after `limit` is killed.
//
// A copy made while another thread holds one of the C library's own locks
// (the time zone's, inside LibRaw's date parsing) would wait for it for
// ever: `forkLock`, when given, is held exclusively across the fork, and
// every thread holds it shared while it is inside such code.
ChildOutcome RunInChild(const std::function<void()>& work, std::chrono::milliseconds limit,
                        std::shared_mutex* forkLock = nullptr);

// The lock for `forkLock`: held shared around the program's own calls that
// take the C library's time zone lock.
std::shared_mutex& ForkLock();

// How many copies were given up for taking longer than their limit.
unsigned long ChildrenOverTime();

}  // namespace formats
