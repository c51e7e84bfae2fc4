#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "platform/workdir.h"

namespace fuzz {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "reader broke its promise: %s\n", what);
    std::abort();
}

namespace {
// A reader's promise to its callers, checked on every input: a failure
// leaves the record empty, a success leaves a record whose fields agree with
// its blocks, and either way nothing stays allocated once it is cleared.

void CheckRecord(const image::ImageRecord& rec, bool ok) {
    if (!ok) {
        if (!rec.Empty() || rec.backup || rec.header)
            Broken("failed read left blocks in the record");
        return;
    }
    if (rec.Empty() || !rec.header) Broken("successful read without pixel or header block");
    if (rec.width <= 0 || rec.height <= 0 || rec.bufWidth % 4 != 0 || rec.bufWidth < rec.width ||
        rec.bufHeight < rec.height || rec.bufHeight % 4 != 0)
        Broken("record dimensions");
    if (std::int64_t(rec.bufSize) != std::int64_t(rec.bufWidth) * 3 * rec.bufHeight ||
        platform::MemSize(rec.pixels) < std::size_t(rec.bufSize))
        Broken("buffer size");
    if (rec.backup && platform::MemSize(rec.backup) != platform::MemSize(rec.pixels))
        Broken("backup size");
    if (rec.display || rec.palette || rec.paletteBlock) Broken("display or palette left set");
}

class Silent : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message&) override { return platform::MsgResult::No; }
};
}  // namespace

// One private folder per process holding one input file that every run
// rewrites, both removed at exit, so that long runs leave nothing behind in
// the temporary folder.
struct Scratch {
    std::string dir;
    std::string path;
    explicit Scratch(const char* extension) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mirell-fuzz-XXXXXX";
        if (const char* d = mkdtemp(tmpl.data())) {
            dir = d;
            path = dir + "/input" + extension;
        }
    }
    ~Scratch() {
        if (dir.empty()) return;
        // Readers must not leave side files, but a stray one must not keep
        // the folder alive either.
        for (const auto& e : platform::ListDirectory(dir))
            ::unlink(platform::JoinPath(dir, e.name).c_str());
        ::rmdir(dir.c_str());
    }
};

int ReadThroughFile(const std::uint8_t* data, std::size_t size, const char* extension,
                    const std::function<void(const std::string& path)>& read) {
    static Silent silent;
    static Scratch scratch(extension);
    if (scratch.dir.empty()) return 0;
    platform::SetMessageSink(&silent);
    platform::SetWorkDirectory(scratch.dir);
    // Big enough for real pictures, small enough that a lying header cannot
    // push the fuzzer past its memory limit.
    platform::SetMemLimit(std::size_t(64) << 20);
    const std::string& path = scratch.path;
    {
        platform::File f = platform::File::Open(path, platform::File::Mode::Write);
        if (f.Write(data, size) != size) return 0;
    }
    const long liveBefore = platform::MemLiveBlocks();
    read(path);
    if (platform::MemLiveBlocks() != liveBefore) Broken("memory blocks leaked");
    return 0;
}

int LoadThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension) {
    return ReadThroughFile(data, size, extension, [](const std::string& path) {
        image::ImageRecord rec;
        const bool ok = formats::LoadImage(path, rec, true);
        CheckRecord(rec, ok);
        image::ClearImage(rec);
    });
}

}  // namespace fuzz
