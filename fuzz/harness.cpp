#include "fuzz/harness.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/dispatch.h"
#include "formats/request.h"
#include "formats/source.h"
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

void RemoveFolder(const std::string& dir) {
    // Readers must not leave side files, but a stray one must not keep the
    // folder alive either.
    for (const auto& e : platform::ListDirectory(dir))
        ::unlink(platform::JoinPath(dir, e.name).c_str());
    ::rmdir(dir.c_str());
}

// The folders of targets that died (a crash, a kill) before they could
// remove their own: named after their process, which is gone.
void RemoveDeadScratch(const std::string& tmp) {
    constexpr const char* kPrefix = "mirell-fuzz-";
    for (const auto& e : platform::ListDirectory(tmp)) {
        if (!e.isDir || e.name.rfind(kPrefix, 0) != 0) continue;
        const long pid = std::strtol(e.name.c_str() + std::strlen(kPrefix), nullptr, 10);
        if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
            RemoveFolder(platform::JoinPath(tmp, e.name));
    }
}

// One private folder per process holding one input file that every run
// rewrites, both removed at exit, so that long runs leave nothing behind in
// the temporary folder.
struct Scratch {
    std::string dir;
    std::string path;
    explicit Scratch(const char* extension) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp && *tmp ? tmp : "/tmp";
        RemoveDeadScratch(base);
        std::string tmpl = base + "/mirell-fuzz-" + std::to_string(::getpid()) + "-XXXXXX";
        if (const char* d = mkdtemp(tmpl.data())) {
            dir = d;
            path = dir + "/input" + extension;
        }
    }
    ~Scratch() {
        if (!dir.empty()) RemoveFolder(dir);
    }
};

std::uint64_t Hash(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

bool MemFailRun() {
    static const bool on = [] {
        const char* v = std::getenv("MIRELL_FUZZ_MEM_FAIL");
        return v && *v == '1';
    }();
    return on;
}

// While it lives, one of the next few allocations fails (or comes back
// short), chosen by the input's bytes.
struct InjectedFailure {
    InjectedFailure(const std::uint8_t* data, std::size_t size) {
        if (!MemFailRun()) return;
        const std::uint64_t h = Hash(data, size);
        platform::MemFailAt(int(1 + h % 6),
                            (h >> 8) & 1 ? platform::MemFault::Short : platform::MemFault::Fail);
    }
    ~InjectedFailure() { platform::MemFailAt(0); }
};

void Prepare() {
    SilenceMessages();
    // Big enough for real pictures, small enough that a lying header cannot
    // push the fuzzer past its memory limit.
    platform::SetMemLimit(std::size_t(64) << 20);
}

void SilenceMessages() {
    static Silent silent;
    platform::SetMessageSink(&silent);
}

std::int64_t PixelCap() {
    static const std::int64_t cap = [] {
        const char* v = std::getenv("MIRELL_FUZZ_PIXELS");
        if (v && std::strcmp(v, "full") == 0) return formats::ReadLimits().maxPixels;
        if (v && *v) return std::int64_t(std::strtoll(v, nullptr, 10));
        return std::int64_t(1) << 16;
    }();
    return cap;
}

int ReadThroughFile(const std::uint8_t* data, std::size_t size, const char* extension,
                    const std::function<void(const std::string& path)>& read) {
    static Scratch scratch(extension);
    if (scratch.dir.empty()) return 0;
    Prepare();
    platform::SetWorkDirectory(scratch.dir);
    const std::string& path = scratch.path;
    {
        platform::File f = platform::File::Open(path, platform::File::Mode::Write);
        if (f.Write(data, size) != size) return 0;
    }
    const long liveBefore = platform::MemLiveBlocks();
    {
        InjectedFailure failure(data, size);
        read(path);
    }
    if (platform::MemLiveBlocks() != liveBefore) Broken("memory blocks leaked");
    return 0;
}

namespace {

// The input in memory under the run's caps and a request named after the
// extension; with `failures`, one allocation of the read may fail. Nothing
// is written while reading: a reader that tried would find no folder to
// write into.
int FromMemory(const std::uint8_t* data, std::size_t size, const char* extension, bool failures,
               const std::function<void(formats::Source& in, const formats::ReadRequest&)>& read) {
    Prepare();
    platform::SetWorkDirectory("/nonexistent/mirell-fuzz");
    const long liveBefore = platform::MemLiveBlocks();
    {
        formats::MemorySource in(data, size);
        formats::ReadRequest request;
        request.name = std::string("input") + extension;
        request.limits.maxPixels = PixelCap();
        if (failures) {
            InjectedFailure failure(data, size);
            read(in, request);
        } else {
            read(in, request);
        }
    }
    if (platform::MemLiveBlocks() != liveBefore) Broken("memory blocks leaked");
    return 0;
}

}  // namespace

int ReadFromMemory(
    const std::uint8_t* data, std::size_t size, const char* extension,
    const std::function<void(formats::Source& in, const formats::ReadRequest&)>& read) {
    return FromMemory(data, size, extension, true, read);
}

int ProbeThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension) {
    return FromMemory(
        data, size, extension, false, [](formats::Source& in, const formats::ReadRequest& given) {
            formats::ReadRequest request = given;
            request.headerOnly = true;
            formats::ReadReport report;
            request.report = &report;
            image::Metadata md;
            request.metadata = &md;
            image::ImageRecord rec;
            const bool ok = formats::ReadImage(in, request, rec) == formats::FileResult::Ok;
            if (!rec.Empty() || rec.header) Broken("header-only read kept blocks");
            if (ok && (report.width <= 0 || report.height <= 0)) Broken("header-only size");
            if (!ok && !md.Empty()) Broken("failed read kept metadata");
        });
}

int LoadThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension) {
    return FromMemory(
        data, size, extension, true, [](formats::Source& in, const formats::ReadRequest& given) {
            formats::ReadRequest request = given;
            request.withBackup = true;
            image::ImageRecord rec;
            const bool ok = formats::ReadImage(in, request, rec) == formats::FileResult::Ok;
            CheckRecord(rec, ok);
            image::ClearImage(rec);
        });
}

void ConvertToEach(const std::string& path, std::initializer_list<const char*> extensions) {
    const std::string dir = platform::SplitPath(path).dir;
    // A few bytes may declare a picture of millions of black pixels, which
    // the encoders then filter and compress for a minute under coverage
    // instrumentation (its counters shared by every encoding thread):
    // pictures past the harness's usual cap go to the first writer only,
    // which still takes every row the reader gives.
    bool large = false;
    {
        formats::FileSource in(path);
        formats::ReadRequest request;
        request.name = path;
        request.headerOnly = true;
        formats::ReadReport report;
        request.report = &report;
        image::ImageRecord rec;
        if (formats::ReadImage(in, request, rec) == formats::FileResult::Ok)
            large = std::int64_t(report.width) * report.height > (std::int64_t(1) << 16);
        image::ClearImage(rec);
    }
    for (const char* ext : extensions) {
        if (large && ext != *extensions.begin()) break;
        const std::string out = dir + "output" + ext;
        const bool ok = formats::ConvertImage(path, out, false, 90);
        if (ok != platform::FileExists(out)) Broken("conversion result and output disagree");
        ::unlink(out.c_str());
    }
}

}  // namespace fuzz
