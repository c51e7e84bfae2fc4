/*
 * Gives readers one seekable view of a file, a span of memory or a stream. A stream is read to its
 * end in the constructor, after which MemorySource's Read and Seek serve it like any other buffer.
 * WholeContents hands over bytes already in memory and otherwise reads the source from its start.
 */
#include "formats/source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace formats {

bool WholeContents(Source& in, std::vector<std::uint8_t>& copy, const std::uint8_t*& bytes,
                   std::size_t& size) {
    bytes = in.Data();
    size = bytes ? std::size_t(in.Size()) : 0;
    if (bytes) return true;
    std::uint8_t block[65536];
    // Blocks are appended without clearing, so `copy` must arrive empty; it must also stay
    // unchanged while `bytes` is in use.
    if (!in.Failed() && in.Seek(0) == 0)
        for (std::size_t got; (got = in.Read(block, sizeof block)) > 0;)
            copy.insert(copy.end(), block, block + got);
    if (in.Failed()) return false;
    bytes = copy.data();
    size = copy.size();
    return true;
}

const std::string& Source::Path() const {
    static const std::string none;
    return none;
}

FileSource::FileSource(const std::string& path)
    : file_(platform::File::Open(path, platform::File::Mode::Read)), path_(path) {}

FileSource::FileSource(platform::File file) : file_(std::move(file)) {}

std::size_t MemorySource::Read(void* buf, std::size_t n) {
    // Seek may leave the position past the end; without this test `size_ - pos_` would wrap to a
    // huge count.
    if (pos_ >= size_) return 0;
    const std::size_t k = std::min(n, size_ - pos_);
    std::memcpy(buf, data_ + pos_, k);
    pos_ += k;
    return k;
}

std::int64_t MemorySource::Seek(std::int64_t offset, int whence) {
    std::int64_t base = whence == SEEK_CUR   ? std::int64_t(pos_)
                        : whence == SEEK_END ? std::int64_t(size_)
                                             : 0;
    if (offset > 0 && base > INT64_MAX - offset) return -1;
    const std::int64_t at = base + offset;
    if (at < 0) return -1;
    pos_ = std::size_t(std::min<std::int64_t>(at, INT64_MAX));
    return at;
}

StreamSource::StreamSource(int fd, std::uint64_t maxBytes) : MemorySource(nullptr, 0) {
    // One byte past the limit tells a stream that is too long from one
    // that fills it exactly.
    const std::uint64_t cap = maxBytes + 1;
    std::size_t used = 0;
    for (;;) {
        if (used == bytes_.size()) {
            // Doubles from 1 MiB up to the cap: a limit of 3 MiB gives 1 MiB, 2 MiB, then 3 MiB +
            // 1 byte.
            const std::uint64_t next =
                std::min<std::uint64_t>(std::max<std::size_t>(bytes_.size() * 2, 1 << 20), cap);
            // Full at the cap means the extra byte arrived, which the check after the loop turns
            // into a failure.
            if (next <= used) break;
            bytes_.resize(std::size_t(next));
        }
        const ssize_t got = ::read(fd, bytes_.data() + used, bytes_.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failed_ = true;
            break;
        }
        if (got == 0) break;
        used += std::size_t(got);
    }
    if (used > maxBytes) failed_ = true;
    if (failed_) used = 0;
    bytes_.resize(used);
    bytes_.shrink_to_fit();
    // The base began with a null span; the buffer has its final address only after the last
    // resize.
    Reset(bytes_.data(), bytes_.size());
}

std::unique_ptr<Source> OpenInput(const std::string& name) {
    if (IsStandardStream(name)) return std::make_unique<StreamSource>(STDIN_FILENO);
    return std::make_unique<FileSource>(name);
}

}  // namespace formats
