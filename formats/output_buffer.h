// Buffered writing into a sink for the writers that put out small pieces:
// bytes gather in a block and go out in large writes; the first short write
// is remembered and everything after it is dropped, so the writer only has
// to ask once at the end whether to commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/sink.h"

namespace formats {

class OutputBuffer {
  public:
    explicit OutputBuffer(Sink& out, std::size_t capacity = 1 << 16) : out_(out), buf_(capacity) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void Put(std::uint8_t b) {
        if (used_ == buf_.size()) Flush();
        buf_[used_++] = b;
    }
    void PutU16(std::uint32_t v) {
        Put(std::uint8_t(v));
        Put(std::uint8_t(v >> 8));
    }
    void Write(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        if (n >= buf_.size()) {
            Flush();
            Direct(p, n);
            return;
        }
        if (buf_.size() - used_ < n) Flush();
        std::memcpy(buf_.data() + used_, p, n);
        used_ += n;
    }
    // Room for n bytes filled in place by the caller; n ≤ capacity.
    std::uint8_t* Reserve(std::size_t n) {
        if (buf_.size() - used_ < n) Flush();
        std::uint8_t* p = buf_.data() + used_;
        used_ += n;
        return p;
    }
    void Flush() {
        Direct(buf_.data(), used_);
        used_ = 0;
    }
    // True while every byte handed over so far reached the sink (after Flush).
    bool ok() const { return ok_; }

  private:
    void Direct(const std::uint8_t* p, std::size_t n) {
        if (!ok_ || n == 0) return;
        if (!out_.Write(p, n)) ok_ = false;
    }

    Sink& out_;
    std::vector<std::uint8_t> buf_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

}  // namespace formats
