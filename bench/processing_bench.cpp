// Tone and filter operations on a 6000 × 4000 picture (or BENCH_SIZE),
// single-threaded, beside a memcpy of the buffer (the memory-bandwidth
// floor: a point operation reads the backup and writes the pixel buffer
// once); the Banded rows one thread and every core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <random>

#include "bench/picture_size.h"
#include "image/document.h"
#include "processing/bands.h"
#include "processing/filters.h"
#include "processing/frame.h"
#include "processing/geometry.h"
#include "processing/tone.h"

using namespace processing;

namespace {

// Times the picture operations on one shared in-memory picture and reports each row as bytes per
// second, so the rows can be read against the plain memory copy. Picture() builds the picture on
// first use, and the benchmarks call it ahead of their timed loops, so filling it is never
// measured. RunOp calls an operation directly with one band thread. The Banded functions set the
// thread count from their argument, run, then put it back to 0. Report closes each benchmark with
// the same byte count per iteration.
const int kW = bench::BenchPictureSize().width, kH = bench::BenchPictureSize().height;

// One photograph-like picture shared by every benchmark: smooth gradients
// with noise, so runs of equal colours are short.
CMirellDoc& Picture() {
    // The static is set once, however often the benchmark library calls a function while it
    // settles on an iteration count. The document is never deleted, so references from Picture()
    // hold until the process ends.
    static CMirellDoc* doc = [] {
        auto* d = new CMirellDoc;
        image::AllocateImage(d->image, kW, kH, true);
        platform::MemLockGuard<> p(d->image.pixels);
        // A fixed seed gives the same noise on each run, which keeps timings of content-dependent
        // operations comparable.
        std::mt19937 rng(1);
        for (int y = 0; y < kH; ++y) {
            std::uint8_t* row = image::RowPtr(p.get(), d->image, y);
            for (int x = 0; x < kW; ++x) {
                // One noise value, 0 to 23, serves all three channels of a pixel, so the noise
                // changes brightness more than hue.
                int n = int(rng() % 24);
                // The mask wraps instead of clamping: at x = 5999 the gradient is 249, and with
                // noise 23 the sum 272 is stored as 16.
                row[3 * x] = std::uint8_t((x / 24 + n) & 255);
                row[3 * x + 1] = std::uint8_t((y / 16 + n) & 255);
                row[3 * x + 2] = std::uint8_t(((x + y) / 40 + n) & 255);
            }
        }
        // Taken only after the rows are filled, because BM_Memcpy and the operations that read the
        // backup need the finished picture there.
        d->TakeBackup();
        return d;
    }();
    return *doc;
}

// Must run after the timed loop, when the iteration count is final. The product is formed in 64
// bits: at 72,000,000 bytes a picture, 30 iterations already exceed a 32-bit int. The buffer is
// counted once per iteration, even where an operation both reads and writes it.
void Report(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * Picture().image.bufSize);
}

void BM_Memcpy(benchmark::State& state) {
    auto& im = Picture().image;
    // Both buffers are locked outside the loop, so the time holds the copy alone.
    platform::MemLockGuard<> src(im.backup);
    platform::MemLockGuard<> dst(im.pixels);
    for (auto _ : state) {
        std::memcpy(dst.get(), src.get(), std::size_t(im.bufSize));
        // Makes the compiler treat the written pixels as observed, so it can't drop the copy.
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// Passes the whole picture as an inclusive rectangle, hence kW - 1 and kH - 1. The indirect call
// through std::function happens once per picture, not per pixel, so it doesn't weigh on the
// result. The thread count stays at 1 afterwards; the Banded benchmarks set their own.
void RunOp(benchmark::State& state,
           const std::function<void(CMirellDoc&, int, int, int, int)>& op) {
    SetBandThreads(1);  // soft tone bands itself
    auto& doc = Picture();
    for (auto _ : state) {
        op(doc, 0, 0, kW - 1, kH - 1);
        benchmark::ClobberMemory();
    }
    Report(state);
}

// The whole frame around invert: backup copy, operation, no mask.
void BM_FrameInvert(benchmark::State& state) {
    auto& doc = Picture();
    ProcessingRegion region;
    region.SetWhole(kW, kH);
    FrameHooks hooks;
    bool undo;
    for (auto _ : state) RunOperation(doc, region, hooks, Invert, undo);
    Report(state);
}
BENCHMARK(BM_FrameInvert)->Unit(benchmark::kMillisecond);

// The mask step over a 4096-point outline covering most of the picture.
void BM_MaskStep(benchmark::State& state) {
    auto& doc = Picture();
    ProcessingRegion region;
    region.SetWhole(kW, kH);
    region.mask = true;
    // The radius alternates between 1700 and 1900, so the outline is a fine zigzag with many edge
    // crossings per row, not a smooth ellipse. Point 0 is (5550, 2000) and point 1 is (5849,
    // 2002). Centre and radii fit the default 6000 × 4000, and 4096 points is also the most that
    // mirell-cli apply accepts.
    for (int i = 0; i < 4096; ++i) {
        double a = i * 6.283185307179586 / 4096;
        double r = (i % 2) ? 1900 : 1700;
        region.outline.push_back({int(3000 + r * 1.5 * std::cos(a)), int(2000 + r * std::sin(a))});
    }
    FrameHooks hooks;
    for (auto _ : state) MaskAndRedisplay(doc, region, hooks);
    Report(state);
}
BENCHMARK(BM_MaskStep)->Unit(benchmark::kMillisecond);

// The lambda captures nothing, so expr can use only d, l, t, r, b and names at namespace scope.
// Commas in expr must sit inside parentheses, or the preprocessor takes them for further macro
// arguments; the braced Lookup3 body works because its commas do.
#define OP(name, expr)                                                         \
    void BM_##name(benchmark::State& state) {                                  \
        RunOp(state, [](CMirellDoc& d, int l, int t, int r, int b) { expr; }); \
    }                                                                          \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond);

// These rows skip the frame, unlike BM_FrameInvert, which goes through RunOperation. Lookup3
// builds a table that maps 0 to 255 and 255 to 0, so it inverts by lookup and can be set beside
// Invert.
OP(Invert, Invert(d, l, t, r, b))
OP(Gradation, GradationCount(d, l, t, r, b, 4))
OP(ColourTable, ColourTable(d, l, t, r, b, 10, -20, 30))
OP(Contrast, ContrastBrightness(d, l, t, r, b, 40, 10))
OP(Lookup3, {
    ChannelTable tab;
    for (int i = 0; i < 256; ++i) tab[std::size_t(i)] = 255 - i;
    LookupTables(d, l, t, r, b, tab, tab, tab);
})
OP(Hls, Hls(d, l, t, r, b, 30.0, 0.6, 0.55))
OP(Grey, Grey(d, l, t, r, b))
OP(Sepia, Sepia(d, l, t, r, b))
OP(BlueTone, BlueTone(d, l, t, r, b))
OP(WhiteBalance, WhiteBalance(d, l, t, r, b, 10, 10))
OP(SharpenStrong, SharpenStrong(d, l, t, r, b))
OP(SharpenWeak, SharpenWeak(d, l, t, r, b))
OP(SmoothAverage, SmoothAverage(d, l, t, r, b))
OP(SmoothCircle, SmoothCircle(d, l, t, r, b))
OP(SmoothCentre, SmoothCentre(d, l, t, r, b))
OP(Median, Median(d, l, t, r, b))
OP(Prewitt, Prewitt(d, l, t, r, b))
OP(Sobel, Sobel(d, l, t, r, b))
OP(Laplacian, Laplacian(d, l, t, r, b))
OP(LineDetect, LineDetect(d, l, t, r, b))
OP(Relief, Relief(d, l, t, r, b, 1, 1, 0.5))
OP(SoftTone, SoftTone(d, l, t, r, b))

// The operations as the frame runs them, in bands: argument 1 is one
// thread, 0 every core (real time, beside BM_Memcpy).
#define BANDED(name, expr)                                                                    \
    void BM_Banded##name(benchmark::State& state) {                                           \
        SetBandThreads(int(state.range(0)));                                                  \
        state.SetLabel(std::to_string(BandThreads()) + " threads");                           \
        const Operation op = Banded([](CMirellDoc& d, int l, int t, int r, int b) { expr; }); \
        auto& doc = Picture();                                                                \
        for (auto _ : state) {                                                                \
            op(doc, 0, 0, kW - 1, kH - 1);                                                    \
            benchmark::ClobberMemory();                                                       \
        }                                                                                     \
        Report(state);                                                                        \
        SetBandThreads(0);                                                                    \
    }                                                                                         \
    BENCHMARK(BM_Banded##name)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

BANDED(Hls, Hls(d, l, t, r, b, 30.0, 0.6, 0.55))
BANDED(Median, Median(d, l, t, r, b))
BANDED(SharpenStrong, SharpenStrong(d, l, t, r, b))
BANDED(Sepia, Sepia(d, l, t, r, b))
BANDED(LineDetect, LineDetect(d, l, t, r, b))

// Soft tone bands itself.
void BM_BandedSoftTone(benchmark::State& state) {
    SetBandThreads(int(state.range(0)));
    // Read back after the setting, so that argument 0 is labelled with the number of threads in
    // use.
    state.SetLabel(std::to_string(BandThreads()) + " threads");
    auto& doc = Picture();
    for (auto _ : state) {
        SoftTone(doc, 0, 0, kW - 1, kH - 1);
        benchmark::ClobberMemory();
    }
    Report(state);
    SetBandThreads(0);
}
// Wall time is the measure here, since the CPU time of the main thread would leave out work done
// on other threads.
BENCHMARK(BM_BandedSoftTone)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The resize to twice the size from the record's pixels into a new one.
void BM_BandedResize2(benchmark::State& state) {
    SetBandThreads(int(state.range(0)));
    state.SetLabel(std::to_string(BandThreads()) + " threads");
    auto& src = Picture().image;
    for (auto _ : state) {
        // A new record for each iteration, so the cost of making the output is part of the
        // measured resize. Doubling both sides of 6000 × 4000 gives 12000 × 8000 pixels, four
        // times the source.
        image::ImageRecord out;
        ResampleInto(2.0, 2.0, src, out);
        benchmark::DoNotOptimize(out.pixels);
        // Releasing the large result is kept out of the time.
        state.PauseTiming();
        image::ClearImage(out);
        state.ResumeTiming();
    }
    // Counts the bytes of the source picture, not those of the enlarged one.
    Report(state);
    SetBandThreads(0);
}
BENCHMARK(BM_BandedResize2)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
