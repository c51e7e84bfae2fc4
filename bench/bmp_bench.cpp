// BMP reading and writing of a 6000 × 4000 24-bit picture (72 MB), beside a
// plain read and a plain copy of the same bytes: the reader and writer
// should cost little more than moving the bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

// Times formats::ReadBmp and formats::WriteBmp against a bare read and a file copy of one picture.
// Shared builds the picture in memory and its BMP on disk at the first call; the benchmarks then
// read that file or write beside it in the same directory. After its loop each benchmark calls
// SetBytes, which turns the rounds into a byte count so that the results show throughput. The
// fixture's destructor removes the directory when the program ends.
constexpr int kWidth = 6000, kHeight = 4000;

struct Fixture {
    std::string dir, source;
    image::ImageRecord rec;
    Fixture() {
        // mkdtemp writes the six final characters into this array, so it can't be a string
        // literal.
        char tmpl[] = "/tmp/mirell-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        source = dir + "/source.bmp";
        image::AllocateImage(rec, kWidth, kHeight, false);
        platform::MemLockGuard<> px(rec.pixels);
        std::uint32_t seed = 1;
        for (std::int32_t i = 0; i < rec.bufSize; ++i) {
            // The fixed seed gives the same noise in each run. Bytes come from bit 16 up because
            // the low bits of such a generator repeat quickly: seed 1 steps to 2745024, which
            // gives 41.
            seed = seed * 214013u + 2531011u;
            px.get()[i] = std::uint8_t(seed >> 16);
        }
        formats::WriteBmp(source, rec);
    }
    ~Fixture() {
        image::ClearImage(rec);
        // rmdir removes only an empty directory, so the files have to go first.
        for (const auto& e : platform::ListDirectory(dir)) platform::DeleteFile(dir + "/" + e.name);
        ::rmdir(dir.c_str());
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * platform::FileSize(Shared().source));
}

void BM_ReadBmp(benchmark::State& state) {
    const bool withBackup = state.range(0) != 0;
    for (auto _ : state) {
        image::ImageRecord rec;
        if (formats::ReadBmp(Shared().source, rec, withBackup) != formats::FileResult::Ok)
            state.SkipWithError("read failed");
        // Freeing the record is inside the timed loop, so it counts as part of a read.
        image::ClearImage(rec);
    }
    SetBytes(state);
}
BENCHMARK(BM_ReadBmp)
    ->ArgName("backup")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_PlainRead(benchmark::State& state) {
    // Allocated once outside the loop: the rounds time opening, reading and closing, not the
    // buffer.
    std::vector<char> buf(std::size_t(platform::FileSize(Shared().source)));
    for (auto _ : state) {
        platform::File f = platform::File::Open(Shared().source, platform::File::Mode::Read);
        benchmark::DoNotOptimize(f.Read(buf.data(), buf.size()));
    }
    SetBytes(state);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WriteBmp(benchmark::State& state) {
    const std::string out = Shared().dir + "/written.bmp";
    for (auto _ : state)
        if (formats::WriteBmp(out, Shared().rec) != formats::FileResult::Ok)
            state.SkipWithError("write failed");
    SetBytes(state);
}
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same bytes through the same kind of replace-on-commit file.
void BM_PlainCopy(benchmark::State& state) {
    const std::string out = Shared().dir + "/copied.bmp";
    for (auto _ : state)
        if (!platform::CopyFile(Shared().source, out, false)) state.SkipWithError("copy failed");
    SetBytes(state);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
