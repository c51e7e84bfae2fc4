// TIFF reading (LZW with predictor, RGB) and writing (uncompressed) of a
// 6000×4000 picture, beside libtiff's tiffcp and ImageMagick doing the same
// work on the same files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/tiff/tiff.h"
#include "image/image_record.h"
#include "platform/memory.h"
#include "platform/message.h"

namespace {

// Measures this program's TIFF reader and writer against command-line tools working on the same
// files. Shared() makes the fixture once: a temporary directory, a generated picture, its
// uncompressed TIFF, and the LZW and PPM versions that tiffcp and convert derive from it. Each
// benchmark asks for the fixture first and skips with an error if any step of it failed, so both
// tools must be installed even for the reader and writer rows. The directory is removed when the
// process exits.
constexpr int kW = 6000, kH = 4000;

// Prints messages to stderr and answers No, so a message can't hold up a run by waiting for
// someone to reply.
class Silent : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message& m) override {
        std::fprintf(stderr, "%s: %s\n", m.caption.c_str(), m.text.c_str());
        return platform::MsgResult::No;
    }
};

// ok turns true only if the last step of the constructor succeeds; each early return leaves it
// false.
struct Files {
    std::string dir, plain, lzw, ppm;
    image::ImageRecord picture;
    bool ok = false;

    Files() {
        // The sink is registered by address and so must outlive the constructor. As a static
        // completed before the Files object, it is also destroyed after it.
        static Silent silent;
        platform::SetMessageSink(&silent);
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable
        // array.
        char tmpl[] = "/tmp/mirell-tiff-bench-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        plain = dir + "/plain.tif";
        lzw = dir + "/lzw.tif";
        ppm = dir + "/pic.ppm";
        if (image::AllocateImage(picture, kW, kH, false) != image::AllocResult::Ok) return;
        // Smooth gradients with a little noise: compresses like a photograph.
        platform::MemLockGuard<> p(picture.pixels);
        std::uint32_t seed = 1;
        for (int y = 0; y < kH; ++y) {
            std::uint8_t* row = image::RowPtr(p.get(), picture, y);
            for (int x = 0; x < kW; ++x) {
                seed = seed * 214013u + 2531011u;
                // Takes bits 16 to 18, because the low bits of such a generator repeat after short
                // periods. The first step turns seed 1 into 2745024, whose upper half is 41,
                // giving noise 1.
                int n = int((seed >> 16) & 7);
                row[3 * x] = std::uint8_t((x / 24 + n) & 255);
                row[3 * x + 1] = std::uint8_t((y / 16 + n) & 255);
                row[3 * x + 2] = std::uint8_t(((x + y) / 40 + n) & 255);
            }
        }
        // The order matters: both tools read the plain file, so it is written first, and && stops
        // at the first failure. In lzw:2 the 2 selects horizontal differencing as the predictor.
        ok = (formats::WriteTiff(plain, picture, "Mirell") == formats::FileResult::Ok) &&
             std::system(("tiffcp -c lzw:2 '" + plain + "' '" + lzw + "'").c_str()) == 0 &&
             std::system(("convert '" + plain + "' '" + ppm + "'").c_str()) == 0;
    }
    ~Files() {
        image::ClearImage(picture);
        // dir is empty when mkdtemp failed, and then there is nothing to remove.
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }
};

Files& Shared() {
    static Files f;
    return f;
}

// Includes freeing the decoded picture, as the record is cleared inside the timed loop.
void ReadLzw(benchmark::State& state) {
    Files& f = Shared();
    if (!f.ok) return state.SkipWithError("fixture");
    for (auto _ : state) {
        image::ImageRecord rec;
        if (formats::ReadTiff(f.lzw, rec, false) != formats::FileResult::Ok)
            return state.SkipWithError("read");
        image::ClearImage(rec);
    }
    // The rate is in decoded bytes, 72,000,000 per picture, not in bytes of the compressed file.
    state.SetBytesProcessed(state.iterations() * std::int64_t(kW) * kH * 3);
}

void WritePlain(benchmark::State& state) {
    Files& f = Shared();
    if (!f.ok) return state.SkipWithError("fixture");
    // Each iteration overwrites the same file, which goes away with the fixture directory.
    std::string out = f.dir + "/out.tif";
    for (auto _ : state)
        if (formats::WriteTiff(out, f.picture, "Mirell") != formats::FileResult::Ok)
            return state.SkipWithError("write");
    state.SetBytesProcessed(state.iterations() * std::int64_t(kW) * kH * 3);
}

// Runs a shell command per iteration, so the time includes starting the shell and the tool.
void Tool(benchmark::State& state, const char* what) {
    Files& f = Shared();
    if (!f.ok) return state.SkipWithError("fixture");
    std::string cmd = what;
    // Searches from the start after each replacement. This ends because the inserted paths don't
    // contain the key themselves.
    auto sub = [&](const std::string& key, const std::string& v) {
        for (std::size_t at; (at = cmd.find(key)) != std::string::npos;)
            cmd.replace(at, key.size(), v);
    };
    sub("$LZW", f.lzw);
    sub("$PPM", f.ppm);
    sub("$OUT", f.dir + "/tool.tif");
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) return state.SkipWithError(cmd.c_str());
}

}  // namespace

// Process CPU time takes in all threads of this process, while the row itself is judged by wall
// time.
BENCHMARK(ReadLzw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(WritePlain)->Unit(benchmark::kMillisecond)->UseRealTime();
// LZW decode + uncompressed encode by libtiff: an upper bound on its read.
BENCHMARK_CAPTURE(Tool, tiffcp_read_lzw, "tiffcp -c none '$LZW' '$OUT'")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Writing to /dev/null keeps the disk out of the result, though the PPM conversion still counts.
BENCHMARK_CAPTURE(Tool, imagemagick_read_lzw, "convert '$LZW' ppm:/dev/null")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The PPM has to be read first, so this row is more than the write alone.
BENCHMARK_CAPTURE(Tool, imagemagick_write_plain, "convert '$PPM' -compress none '$OUT'")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
