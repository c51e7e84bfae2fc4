/*
 * Passes a writer's pieces to an atomically replaced file, given up at the first short write, or
 * drains gathered bytes to a descriptor at commit.
 */
#include "formats/sink.h"

#include <unistd.h>

#include <cerrno>

namespace formats {

bool FileSink::Write(const void* data, std::size_t n) {
    if (file_.file().Write(data, n) == n) return true;
    file_.Abort();
    return false;
}

bool FileSink::WriteAt(std::uint64_t offset, const void* data, std::size_t n) {
    if (file_.file().Seek(std::int64_t(offset)) == std::int64_t(offset) &&
        file_.file().Write(data, n) == n)
        return true;
    file_.Abort();
    return false;
}

bool StreamSink::Commit() {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // One call may take only part of the bytes, so the loop resumes after what went; an
        // interrupted call is retried.
        const ssize_t put = ::write(fd_, p, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        left -= std::size_t(put);
    }
    bytes.clear();
    committed = true;
    return true;
}

}  // namespace formats
