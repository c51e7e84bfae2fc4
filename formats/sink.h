// Where a writer's bytes go: a file replaced only once its last byte is
// written, a buffer in memory, or standard output. A writer calls Open
// before its first byte (a file that cannot be created fails there, with
// errno set), Write for each piece, and Commit after the last one; a
// writer that gives up calls Abort, or simply returns: a sink destroyed
// without Commit leaves nothing behind and changes nothing at its target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"

namespace formats {

class Sink {
  public:
    virtual ~Sink() = default;
    Sink() = default;
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    virtual bool Open() = 0;
    // False when fewer than n bytes were taken (a full disk); the sink is
    // then of no further use.
    virtual bool Write(const void* data, std::size_t n) = 0;
    // The bytes reach the target; false when that failed (the target is
    // then as it was).
    virtual bool Commit() = 0;
    virtual void Abort() = 0;
    // Bytes placed at `offset` from the first one, for a writer whose rows
    // arrive in another order than the file keeps them (a bottom-up BMP from
    // a top-down decoder). Only a sink that says it can take them does.
    virtual bool CanWriteAt() const { return false; }
    virtual bool WriteAt(std::uint64_t, const void*, std::size_t) { return false; }
};

// A file through platform::AtomicFile: the target is replaced by Commit,
// which waits for the disk, and never before.
class FileSink final : public Sink {
  public:
    explicit FileSink(std::string target, platform::Links links = platform::Links::Follow)
        : target_(std::move(target)), links_(links) {}
    bool Open() override { return file_.Open(target_, links_); }
    bool Write(const void* data, std::size_t n) override;
    bool Commit() override { return file_.Commit(); }
    void Abort() override { file_.Abort(); }
    bool CanWriteAt() const override { return true; }
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t n) override;
    const std::string& target() const { return target_; }

  private:
    std::string target_;
    platform::Links links_;
    platform::AtomicFile file_;
};

// Bytes kept in memory; `bytes` holds them, complete once committed.
class MemorySink : public Sink {
  public:
    bool Open() override {
        bytes.clear();
        committed = false;
        return true;
    }
    bool Write(const void* data, std::size_t n) override {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    bool Commit() override {
        committed = true;
        return true;
    }
    void Abort() override { bytes.clear(); }
    bool CanWriteAt() const override { return true; }
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t n) override {
        if (bytes.size() < offset + n) bytes.resize(offset + n);
        std::memcpy(bytes.data() + offset, data, n);
        return true;
    }

    std::vector<std::uint8_t> bytes;
    bool committed = false;
};

// Standard output (or any descriptor): the bytes are gathered and go out at
// Commit, so a writer that fails half way sends nothing down the pipe.
class StreamSink final : public MemorySink {
  public:
    explicit StreamSink(int fd) : fd_(fd) {}
    bool Commit() override;

  private:
    int fd_;
};

}  // namespace formats
