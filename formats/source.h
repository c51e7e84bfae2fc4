// The bytes a reader reads: an open file, a span of memory, or standard
// input. Readers take a Source instead of a path, so that a picture can come
// from a pipe, the clipboard or a fuzzer's buffer as well as from a file,
// and so that every reader meets one shape of failure: a source that could
// not be opened is Failed() before the first read.
//
// The calls mirror platform::File: Read returns what it got (short at the
// end or on a failure), Seek may go past the end (the next read then finds
// nothing), Size is what the source holds when it is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace formats {

class Source {
  public:
    virtual ~Source() = default;
    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Up to n bytes from the current position; fewer at the end or after a
    // failure (Failed() tells them apart).
    virtual std::size_t Read(void* buf, std::size_t n) = 0;
    // SEEK_SET, SEEK_CUR or SEEK_END; the new position, or -1 when the
    // source cannot seek there (never before its start).
    virtual std::int64_t Seek(std::int64_t offset, int whence = SEEK_SET) = 0;
    std::int64_t Tell() { return Seek(0, SEEK_CUR); }
    // Bytes the source holds; -1 when unknown.
    virtual std::int64_t Size() const = 0;
    // True once a read failed, and from the start for a file that could
    // not be opened.
    virtual bool Failed() const = 0;
    // The whole contents when they lie in memory (Size() bytes), else null:
    // readers whose library wants one buffer take it without a copy.
    virtual const std::uint8_t* Data() const { return nullptr; }
    // The file the bytes come from, for the one library that can only open
    // by name; empty for memory and standard input.
    virtual const std::string& Path() const;
};

// The whole contents in one buffer, for a library that reads from one: the
// source's own bytes where they lie in memory, else read into `copy` from
// the start. False when the source cannot be read.
bool WholeContents(Source& in, std::vector<std::uint8_t>& copy, const std::uint8_t*& bytes,
                   std::size_t& size);

// A file opened for reading; Failed() from the start when it cannot be
// opened (errno says why).
class FileSource final : public Source {
  public:
    explicit FileSource(const std::string& path);
    // Reads an open descriptor, taking ownership.
    explicit FileSource(platform::File file);

    std::size_t Read(void* buf, std::size_t n) override { return file_.Read(buf, n); }
    std::int64_t Seek(std::int64_t offset, int whence = SEEK_SET) override {
        return file_.Seek(offset, whence);
    }
    std::int64_t Size() const override { return file_.IsOpen() ? file_.Size() : -1; }
    bool Failed() const override { return !file_.IsOpen() || file_.Failed(); }
    const std::string& Path() const override { return path_; }
    platform::File& file() { return file_; }

  private:
    platform::File file_;
    std::string path_;
};

// Bytes the caller owns, which must outlive the source.
class MemorySource : public Source {
  public:
    MemorySource(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    std::size_t Read(void* buf, std::size_t n) override;
    std::int64_t Seek(std::int64_t offset, int whence = SEEK_SET) override;
    std::int64_t Size() const override { return std::int64_t(size_); }
    bool Failed() const override { return false; }
    const std::uint8_t* Data() const override { return data_; }

  protected:
    void Reset(const std::uint8_t* data, std::size_t size) {
        data_ = data;
        size_ = size;
        pos_ = 0;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The largest input read from standard input: the largest picture buffer
// the program holds, with room for a file's own overhead.
inline constexpr std::uint64_t kMaxStandardInputBytes = std::uint64_t(1) << 32;

// A stream read to its end into memory (standard input, a pipe): readers
// seek in it like in a file. Failed() when the stream could not be read or
// held more than `maxBytes`.
class StreamSource final : public MemorySource {
  public:
    explicit StreamSource(int fd, std::uint64_t maxBytes = kMaxStandardInputBytes);
    bool Failed() const override { return failed_; }

  private:
    std::vector<std::uint8_t> bytes_;
    bool failed_ = false;
};

// What a command-line argument names: "-" is standard input, anything
// else a file.
inline bool IsStandardStream(const std::string& name) { return name == "-"; }
std::unique_ptr<Source> OpenInput(const std::string& name);

}  // namespace formats
