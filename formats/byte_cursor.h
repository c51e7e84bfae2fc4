// A bounded read cursor over a file held in memory: every read checks the
// bytes left, so a lying length can only end the read, never run past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace formats {

class ByteCursor {
  public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    std::size_t Left() const { return std::size_t(end_ - p_); }
    bool AtEnd() const { return p_ == end_; }
    const std::uint8_t* Here() const { return p_; }

    // False (and nothing consumed) when fewer than n bytes are left.
    bool Read(void* out, std::size_t n) {
        if (Left() < n) return false;
        std::memcpy(out, p_, n);
        p_ += n;
        return true;
    }
    bool Skip(std::size_t n) {
        if (Left() < n) return false;
        p_ += n;
        return true;
    }
    // Next byte, or -1 at the end.
    int Byte() { return p_ < end_ ? *p_++ : -1; }

  private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

}  // namespace formats
