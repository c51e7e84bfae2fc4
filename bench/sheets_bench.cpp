// Loading one contact-sheet page of 24 photos (4000 × 3000 JPEGs): at the
// DCT scale that covers a cell of an A4 page at 600 dpi, and decoded whole
// as a plain load would. Reference: `djpeg` over the same files, whole and
// at 1/4 (bench/sheets_reference.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "formats/jpeg.h"
#include "image/image_record.h"
#include "printing/sheets.h"

namespace {

const std::vector<std::string>& Files() {
    static std::vector<std::string> files = [] {
        std::vector<std::string> out;
        const char* dir = std::getenv("MIRELL_SHEET_DIR");
        const std::string base = dir ? dir : "/tmp/mirell-sheet-bench";
        std::system(("mkdir -p '" + base + "'").c_str());
        image::ImageRecord rec;
        image::AllocateImage(rec, 4000, 3000, false);
        std::uint8_t* px = static_cast<std::uint8_t*>(platform::MemLock(rec.pixels));
        std::uint32_t seed = 1;
        for (int y = 0; y < 3000; ++y) {
            std::uint8_t* row = image::RowPtr(px, rec, y);
            for (int x = 0; x < 4000 * 3; ++x) {
                seed = seed * 1103515245u + 12345u;
                row[x] = std::uint8_t((x / 3 + y) / 30 + ((seed >> 16) & 15));
            }
        }
        platform::MemUnlock(rec.pixels);
        for (int i = 0; i < 24; ++i) {
            const std::string p = base + "/photo" + std::to_string(i) + ".jpg";
            if (i == 0)
                formats::WriteJpeg(p, rec, 90);
            else
                std::system(("cp '" + out[0] + "' '" + p + "'").c_str());
            out.push_back(p);
        }
        image::ClearImage(rec);
        return out;
    }();
    return files;
}

void LoadPage(benchmark::State& state, int cellW, int cellH, int threads) {
    const auto& files = Files();
    printing::ListPage page;
    for (auto _ : state) {
        printing::LoadListPage(
            page, 0, 24, 24, [&](int n) { return files[std::size_t(n)]; }, cellW, cellH, threads);
        benchmark::DoNotOptimize(page.entries[23].picture.pixels);
    }
}

// A4 at 600 dpi less the job's 5 pixels, 4 × 6 cells: 1238 × 1168.
// Argument: threads (0: one per core).
void BM_ContactPageCovering(benchmark::State& state) {
    LoadPage(state, 1238, 1168, int(state.range(0)));
}
void BM_ContactPageWhole(benchmark::State& state) {
    LoadPage(state, 1 << 20, 1 << 20, int(state.range(0)));
}

BENCHMARK(BM_ContactPageCovering)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContactPageWhole)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
