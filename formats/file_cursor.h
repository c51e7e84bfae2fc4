// A bounded, buffered read cursor over a source, for the readers that
// walk their data byte by byte (GIF, Targa): the bytes come in blocks, so a
// decode holds one block besides the picture instead of a copy of the file.
// Every read checks the bytes left, so a lying length can only end the
// read, never run past it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/source.h"

namespace formats {

class FileCursor {
  public:
    explicit FileCursor(Source& f, std::size_t capacity = std::size_t(1) << 16)
        : file_(f), buf_(capacity) {
        const std::int64_t size = f.Size();
        const std::int64_t at = f.Tell();
        // A source of unknown size is read until it ends.
        left_ = size < 0 && at >= 0    ? ~std::uint64_t(0) >> 1
                : size > at && at >= 0 ? std::uint64_t(size - at)
                                       : 0;
    }
    FileCursor(const FileCursor&) = delete;
    FileCursor& operator=(const FileCursor&) = delete;

    // Bytes between here and the end of the file as it was measured when
    // the cursor was made.
    std::uint64_t Left() const { return left_ + (end_ - pos_); }
    // True once a read of the file failed (rather than reaching its end).
    bool Failed() const { return failed_; }

    // Next byte, or -1 at the end.
    int Byte() {
        if (pos_ == end_ && !Fill()) return -1;
        return buf_[pos_++];
    }
    // False when fewer than n bytes are left; what was there is consumed.
    bool Read(void* out, std::size_t n) {
        auto* d = static_cast<std::uint8_t*>(out);
        while (n > 0) {
            if (pos_ == end_) {
                // Large reads skip the block and go straight to their place.
                if (n >= buf_.size()) return Direct(d, n);
                if (!Fill()) return false;
            }
            const std::size_t k = std::min(n, end_ - pos_);
            std::memcpy(d, buf_.data() + pos_, k);
            pos_ += k;
            d += k;
            n -= k;
        }
        return true;
    }
    // False (and the cursor at the end) when fewer than n bytes are left.
    bool Skip(std::uint64_t n) {
        const std::size_t inBuf = std::size_t(std::min<std::uint64_t>(n, end_ - pos_));
        pos_ += inBuf;
        n -= inBuf;
        if (n == 0) return true;
        if (n > left_) {
            left_ = 0;
            return false;
        }
        if (file_.Seek(std::int64_t(n), SEEK_CUR) < 0) {
            failed_ = true;
            left_ = 0;
            return false;
        }
        left_ -= n;
        return true;
    }

  private:
    bool Fill() {
        pos_ = end_ = 0;
        if (left_ == 0) return false;
        const std::size_t want = std::size_t(std::min<std::uint64_t>(left_, buf_.size()));
        end_ = file_.Read(buf_.data(), want);
        if (end_ < want)
            Ended();
        else
            left_ -= end_;
        return end_ > 0;
    }
    bool Direct(std::uint8_t* d, std::size_t n) {
        if (n > left_) {
            left_ = 0;
            return false;
        }
        const std::size_t got = file_.Read(d, n);
        if (got < n) {
            Ended();
            return false;
        }
        left_ -= n;
        return true;
    }
    // The file ended early (it shrank) or a read failed.
    void Ended() {
        if (file_.Failed()) failed_ = true;
        left_ = 0;
    }

    Source& file_;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t left_ = 0;  // in the file, after the block
    bool failed_ = false;
};

}  // namespace formats
