// What a caller asks of one read or write besides the bytes: the name its
// messages use, the limits a picture must keep, where the metadata goes,
// whether only the header is wanted, a progress and cancel callback, and
// what the read found besides the picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/image_record.h"
#include "image/metadata.h"
#include "platform/message.h"

namespace formats {

// Pixels a read may produce unless its caller says otherwise: a quarter of
// the machine's physical memory, at most 2^32.
std::int64_t DefaultMaxPixels();

// The largest picture a read may produce, set by the caller (a fuzzer, a
// thumbnail job, a server) in the manner of libspng's image limits. A
// picture beyond them is refused as one beyond the record's own limits is,
// before any pixel block is allocated.
struct ReadLimits {
    std::int64_t maxWidth = image::kMaxDimension;
    std::int64_t maxHeight = image::kMaxDimension;
    // width × height.
    std::int64_t maxPixels = DefaultMaxPixels();
    // Bytes of one pixel block; 0: no limit beyond the allocator's own
    // (platform::MemLimit()).
    std::uint64_t maxMemory = 0;

    // True when a picture of width × height is out of bounds (either side
    // not positive counts as out).
    bool Refuses(std::int64_t width, std::int64_t height) const;
};

// Called between bands or rows with the rows done and the rows in all;
// false asks the read or write to stop (it then returns
// FileResult::Cancelled, showing nothing).
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

// A callback that says stop once `stop` is set, from any thread; none for
// a null flag.
inline Progress StopWhenSet(const std::atomic<bool>* stop) {
    if (!stop) return {};
    return [stop](std::int64_t, std::int64_t) { return !stop->load(std::memory_order_relaxed); };
}

// What a read found besides its picture.
struct ReadReport {
    // The format table's name of the reader that read it ("PNG").
    std::string format;
    // The stored size, upright where the reader turns the picture (a
    // header-only read gives it without pixels).
    int width = 0;
    int height = 0;
    // Entries of the palette the picture keeps (16 or 256), 0 for none.
    int paletteSize = 0;
    // The file ended (or broke) before its picture did and the part that
    // was read is kept: the read succeeded with a partial picture.
    bool cutShort = false;
};

struct ReadRequest {
    // The file as messages name it ("-" for standard input).
    std::string name;
    bool withBackup = false;
    ReadLimits limits;
    // Filled with what the file carries besides pixels, when given.
    image::Metadata* metadata = nullptr;
    // Only the header: size (into `report`) and metadata, no pixels; the
    // record stays empty and the read returns Ok when the header is sound.
    bool headerOnly = false;
    Progress progress;
    ReadReport* report = nullptr;
    // Where the read's messages go instead of the thread's sink (one job's
    // collector), when given.
    platform::MessageSink* messages = nullptr;

    // Polls `progress`; false when the caller asked to stop.
    bool KeepGoing(std::int64_t done, std::int64_t total) const {
        return !progress || progress(done, total);
    }
};

// What the store paths hand to every writer; each takes what it needs.
struct WriteOptions {
    bool interlace = false;  // GIF
    int quality = 95;        // JPEG, 5–95
    // The metadata as the file is to carry it (PrepareForStore); null: none.
    const image::Metadata* metadata = nullptr;
    // Cores a writer may use (PNG's deflate): 0 every core, 1 the calling
    // thread alone (batch jobs that already run one file per core).
    int threads = 0;
};

struct WriteRequest {
    std::string name;      // the target as messages name it ("-": standard output)
    WriteOptions options;  // options.metadata: what goes back into the file
    Progress progress;
    platform::MessageSink* messages = nullptr;

    bool KeepGoing(std::int64_t done, std::int64_t total) const {
        return !progress || progress(done, total);
    }
};

// What a plain write of the file `name` asks.
inline WriteRequest WriteRequestFor(const std::string& name, const WriteOptions& options = {}) {
    WriteRequest request;
    request.name = name;
    request.options = options;
    return request;
}

}  // namespace formats
