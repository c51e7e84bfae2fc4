// Geometry and effects on a 6000 × 4000 picture (or BENCH_SIZE): quarter
// turn, resampling down and up, mosaic and noise. bench/effects_reference.sh
// runs it beside ImageMagick and libvips on the same size.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/picture_size.h"
#include "image/document.h"
#include "image/image_record.h"
#include "processing/artistic.h"
#include "processing/bands.h"
#include "processing/geometry.h"
#include "processing/rng.h"

namespace {

const int kW = bench::BenchPictureSize().width, kH = bench::BenchPictureSize().height;

// A document holding a busy picture with its backup taken.
struct Picture {
    CMirellDoc doc;
    Picture() {
        // One thread, as the tools these figures stand beside; the all-core
        // figures of the banded operations are processing_bench's.
        processing::SetBandThreads(1);
        image::AllocateImage(doc.image, kW, kH, true);
        platform::MemLockGuard<> p(doc.image.pixels);
        for (int y = 0; y < kH; ++y) {
            std::uint8_t* row = p.get() + image::PixelOffset(doc.image, 0, y);
            for (int x = 0; x < kW; ++x) {
                row[3 * x] = std::uint8_t(x * 7 + y);
                row[3 * x + 1] = std::uint8_t(x ^ y);
                row[3 * x + 2] = std::uint8_t(y * 3 - x);
            }
        }
    }
};

Picture& Shared() {
    static Picture pic;
    return pic;
}

void BM_Rotate90(benchmark::State& state) {
    auto& doc = Shared().doc;
    doc.TakeBackup();
    for (auto _ : state) {
        // Each turn reads the backup and swaps the geometry; turning back
        // and forth keeps the buffer the same size.
        processing::TurnPicture(doc, true);
        benchmark::DoNotOptimize(doc.image.pixels);
        state.PauseTiming();
        processing::TurnPicture(doc, false);
        doc.TakeBackup();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond);

void BM_Resample(benchmark::State& state) {
    const double f = state.range(0) / 100.0;
    auto& src = Shared().doc.image;
    for (auto _ : state) {
        image::ImageRecord out;
        processing::ResampleInto(f, f, src, out);
        benchmark::DoNotOptimize(out.pixels);
        state.PauseTiming();
        image::ClearImage(out);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Resample)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Mosaic8(benchmark::State& state) {
    auto& doc = Shared().doc;
    for (auto _ : state) processing::Mosaic(doc, 0, 0, kW - 1, kH - 1, 8);
}
BENCHMARK(BM_Mosaic8)->Unit(benchmark::kMillisecond);

void BM_Noise(benchmark::State& state) {
    auto& doc = Shared().doc;
    processing::SeedRandom(1);
    for (auto _ : state) processing::Noise(doc, 0, 0, kW - 1, kH - 1, 5);
}
BENCHMARK(BM_Noise)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
