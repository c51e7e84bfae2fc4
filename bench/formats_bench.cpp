// Decode and encode of a 6000 × 4000 photo-like picture in JPEG, GIF and
// Targa, beside the reference tools on the same files: djpeg/cjpeg for
// JPEG (the same library, so the ratio shows what our layer adds) and
// ImageMagick for GIF and Targa. The reference tools run as processes, so
// their figures include a few milliseconds of start-up. Besides, the GIF of
// 10,000 empty 4000 × 4000 frames from tests/crashers, which must read in
// well under two seconds.
//
//   build/release/bench/formats_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/format_table.h"
#include "formats/gif.h"
#include "formats/jpeg.h"
#include "formats/targa.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"

namespace {

// FillPhoto also divides by these to stretch its gradients over the whole picture, so a new size
// keeps the same range of tones.
constexpr int kWidth = 6000, kHeight = 4000;

struct Files {
    std::string dir, ppm, jpg, gif, tga;
    image::ImageRecord photo;
};

// Smooth gradients, a little noise and hard edges: compresses like a photo.
void FillPhoto(image::ImageRecord& rec) {
    platform::MemLockGuard<> p(rec.pixels);
    // A fixed seed gives the same pixels on every run, so figures from different runs compare.
    std::uint32_t seed = 12345;
    for (int y = 0; y < rec.height; ++y) {
        std::uint8_t* q = image::RowPtr(p.get(), rec, y);
        for (int x = 0; x < rec.width; ++x, q += 3) {
            seed = seed * 1103515245u + 12345u;
            // Bits 16 to 19 give 0 to 15, so the noise lies between -8 and 7.
            const int n = int((seed >> 16) & 15) - 8;
            // Tiles of 700 × 500 pixels, every third one along a row or column an edge tile: at x
            // = 1400, y = 500 the sum is 2 + 1 = 3, which qualifies.
            const bool edge = ((x / 700) + (y / 500)) % 3 == 0;
            int r = (x * 255) / kWidth + n, g = (y * 255) / kHeight + n;
            // Blue falls from 200 to 137 in 64-pixel diagonal ramps inside edge tiles; elsewhere
            // it is a coarse pattern that changes in 32-pixel blocks.
            int b = edge ? 200 - ((x + y) & 63) : ((x ^ y) >> 5) & 0xFF;
            // Noise can carry a value past a byte, such as 254 + 7 = 261 at the right border or -8
            // at the left; without the clamp the cast would wrap it to the opposite end.
            q[0] = std::uint8_t(std::clamp(b + n, 0, 255));
            q[1] = std::uint8_t(std::clamp(g, 0, 255));
            q[2] = std::uint8_t(std::clamp(r, 0, 255));
        }
    }
}

// Gives the encoders of the reference tools the same pixels as ours, in a format with no
// compression to decode.
void WritePpm(const image::ImageRecord& rec, const std::string& path) {
    platform::File f = platform::File::Open(path, platform::File::Mode::Write);
    std::string head =
        "P6\n" + std::to_string(rec.width) + " " + std::to_string(rec.height) + "\n255\n";
    f.Write(head.data(), head.size());
    platform::MemLockGuard<> p(rec.pixels);
    // PPM rows are packed without padding, so each goes through a buffer of exactly three bytes a
    // pixel.
    std::string row(std::size_t(rec.width) * 3, '\0');
    for (int y = 0; y < rec.height; ++y) {
        const std::uint8_t* q = image::RowPtr(p.get(), rec, y);
        for (int x = 0; x < rec.width; ++x) {
            // The record holds blue first and PPM wants red first, so the outer bytes change
            // places.
            row[3 * x] = char(q[3 * x + 2]);
            row[3 * x + 1] = char(q[3 * x + 1]);
            row[3 * x + 2] = char(q[3 * x]);
        }
        f.Write(row.data(), row.size());
    }
}

// Built on the first call and shared from then on. The benchmarks call it before their timing
// loops, so making the files is not measured.
Files& Setup() {
    static Files* files = [] {
        auto* f = new Files;
        char tmpl[] = "/tmp/mirell-bench-XXXXXX";
        // mkdtemp writes the final name into its argument, which must therefore be a writable
        // array.
        f->dir = mkdtemp(tmpl);
        f->ppm = f->dir + "/photo.ppm";
        f->jpg = f->dir + "/photo.jpg";
        f->gif = f->dir + "/photo.gif";
        f->tga = f->dir + "/photo.tga";
        image::AllocateImage(f->photo, kWidth, kHeight, false);
        FillPhoto(f->photo);
        WritePpm(f->photo, f->ppm);
        formats::WriteJpeg(f->jpg, f->photo, 90);
        formats::WriteGif(f->gif, f->photo, false);
        formats::WriteTarga(f->tga, f->photo);
        return f;
    }();
    return *files;
}

void Shell(benchmark::State& state, const std::string& cmd) {
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError(("failed: " + cmd).c_str());
    }
}

// The reader is a template argument, so one loop serves all three formats; freeing the picture
// counts in the time.
template <formats::FileResult (*Read)(const std::string&, image::ImageRecord&, bool)>
void Decode(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        image::ImageRecord rec;
        if (Read(path, rec, false) != formats::FileResult::Ok) state.SkipWithError("read failed");
        image::ClearImage(rec);
    }
}

// Our writers wait for the disk only when they replace a file (the tools
// never do): each round writes a new file, as theirs do.
void Unlink(benchmark::State& state, const std::string& path) {
    // The timer stands still here, so only the write that follows is measured.
    state.PauseTiming();
    platform::DeleteFile(path);
    state.ResumeTiming();
}

void BM_JpegDecode(benchmark::State& s) { Decode<formats::ReadJpeg>(s, Setup().jpg); }
void BM_JpegDecode_djpeg(benchmark::State& s) {
    Shell(s, "djpeg -outfile /dev/null " + Setup().jpg);
}
void BM_JpegEncode(benchmark::State& s) {
    const std::string out = Setup().dir + "/out.jpg";
    for (auto _ : s) {
        Unlink(s, out);
        formats::WriteJpeg(out, Setup().photo, 90);
    }
}
void BM_JpegEncode_cjpeg(benchmark::State& s) {
    // Quality 90 matches the value given to WriteJpeg.
    Shell(s, "cjpeg -quality 90 -outfile /dev/null " + Setup().ppm);
}

void BM_GifDecode(benchmark::State& s) { Decode<formats::ReadGif>(s, Setup().gif); }
void BM_GifDecode_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().gif + " ppm:/dev/null");
}
void BM_GifEncode(benchmark::State& s) {
    const std::string out = Setup().dir + "/out.gif";
    for (auto _ : s) {
        Unlink(s, out);
        formats::WriteGif(out, Setup().photo, false);
    }
}
void BM_GifEncode_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().ppm + " -dither None " + Setup().dir + "/im.gif");
}

void BM_GifDecode_10000EmptyFrames(benchmark::State& s) {
    // Read from the source tree, so this one needs nothing from Setup.
    Decode<formats::ReadGif>(
        s, std::string(MIRELL_SOURCE_DIR) + "/tests/crashers/gif/gif-10000-empty-frames.gif");
}

void BM_TargaDecode(benchmark::State& s) { Decode<formats::ReadTarga>(s, Setup().tga); }
void BM_TargaDecode_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().tga + " ppm:/dev/null");
}
void BM_TargaEncode(benchmark::State& s) {
    const std::string out = Setup().dir + "/out.tga";
    for (auto _ : s) {
        Unlink(s, out);
        formats::WriteTarga(out, Setup().photo);
    }
}
void BM_TargaEncode_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().ppm + " " + Setup().dir + "/im.tga");
}

// Wall time, because the work of a tool started by Shell is not in this process's own CPU time.
// Three rounds are fixed for ours and theirs alike.
#define MIRELL_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
MIRELL_BENCH(BM_JpegDecode);
MIRELL_BENCH(BM_JpegDecode_djpeg);
MIRELL_BENCH(BM_JpegEncode);
MIRELL_BENCH(BM_JpegEncode_cjpeg);
MIRELL_BENCH(BM_GifDecode);
MIRELL_BENCH(BM_GifDecode_ImageMagick);
MIRELL_BENCH(BM_GifDecode_10000EmptyFrames);
MIRELL_BENCH(BM_GifEncode);
MIRELL_BENCH(BM_GifEncode_ImageMagick);
MIRELL_BENCH(BM_TargaDecode);
MIRELL_BENCH(BM_TargaDecode_ImageMagick);
MIRELL_BENCH(BM_TargaEncode);
MIRELL_BENCH(BM_TargaEncode_ImageMagick);

}  // namespace

int main(int argc, char** argv) {
    // Installed by address, so it has to live until the benchmarks have ended.
    platform::StderrMessageSink sink;
    platform::SetMessageSink(&sink);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The directory may go only now, as the benchmarks share its files. The exit code tells
    // whether the removal worked.
    const Files& f = Setup();
    std::string cmd = "rm -rf " + f.dir;
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
