// Decode and encode of a 6000 × 4000 photo-like picture (or BENCH_SIZE) as
// PNG and WebP, beside the reference tools on the same files: pngtopnm and
// ImageMagick for PNG, dwebp/cwebp and ImageMagick for WebP (each run as a
// process, so their figures include a few milliseconds of start-up and the
// write of their output to /dev/null). Also the cost of standing a camera
// JPEG upright: the same JPEG read with EXIF orientation 6 and without.
// The PNG encoder on one core, on six and on every core.
// And how long a PNG store asked to stop half way takes to return (the stop
// set from another thread, as the progress window's cancel is), beside the
// whole encode.
//
//   build/release/bench/modern_formats_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/picture_size.h"
#include "formats/jpeg.h"
#include "formats/orientation.h"
#include "formats/png.h"
#include "formats/request.h"
#include "formats/sink.h"
#include "formats/webp.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"

namespace {

// Compares our PNG and WebP code with command-line tools on one synthetic photo, and measures what
// an orientation tag adds to a JPEG read. Setup creates the picture and all input files once, at
// the first benchmark that asks for them and before that benchmark's clock starts. Decode runs our
// readers, short loops run our writers from the in-memory record, and Shell runs the tools on the
// same files. The size is read before main starts and stays fixed, and main deletes the working
// directory at the end.
const int kWidth = bench::BenchPictureSize().width, kHeight = bench::BenchPictureSize().height;

// The two JPEGs differ only in the orientation tag, so the difference between their read times is
// the cost of turning. The PPM is the input of the tools' encoders.
struct Files {
    std::string dir, ppm, png, webp, jpg, jpg6;
    image::ImageRecord photo;
};

// Smooth gradients, a little noise and hard edges: compresses like a photo
// (the same picture as formats_bench).
void FillPhoto(image::ImageRecord& rec) {
    platform::MemLockGuard<> p(rec.pixels);
    std::uint32_t seed = 12345;
    for (int y = 0; y < rec.height; ++y) {
        std::uint8_t* q = image::RowPtr(p.get(), rec, y);
        for (int x = 0; x < rec.width; ++x, q += 3) {
            seed = seed * 1103515245u + 12345u;
            const int n = int((seed >> 16) & 15) - 8;
            // The blocks keep their 700 × 500 pixels at any picture size, so a larger picture has
            // more edges, not larger flat areas.
            const bool edge = ((x / 700) + (y / 500)) % 3 == 0;
            // The gradients are scaled to the configured size, which is also the size Setup
            // allocates: red and green reach 254 before noise at the far side for 6000 × 4000.
            int r = (x * 255) / kWidth + n, g = (y * 255) / kHeight + n;
            // The mask matters once a side passes 8192 pixels: x = 8192, y = 0 gives 256 after the
            // shift, which wraps to 0. Without it the clamp would hold such areas at full blue.
            int b = edge ? 200 - ((x + y) & 63) : ((x ^ y) >> 5) & 0xFF;
            q[0] = std::uint8_t(std::clamp(b + n, 0, 255));
            q[1] = std::uint8_t(std::clamp(g, 0, 255));
            q[2] = std::uint8_t(std::clamp(r, 0, 255));
        }
    }
}

void WritePpm(const image::ImageRecord& rec, const std::string& path) {
    platform::File f = platform::File::Open(path, platform::File::Mode::Write);
    std::string head =
        "P6\n" + std::to_string(rec.width) + " " + std::to_string(rec.height) + "\n255\n";
    f.Write(head.data(), head.size());
    platform::MemLockGuard<> p(rec.pixels);
    // PPM rows have no padding, so the buffer is exactly three bytes per pixel, 18000 for a width
    // of 6000. It is reused for each row.
    std::string row(std::size_t(rec.width) * 3, '\0');
    for (int y = 0; y < rec.height; ++y) {
        const std::uint8_t* q = image::RowPtr(p.get(), rec, y);
        for (int x = 0; x < rec.width; ++x) {
            // Stored bytes 200, 10, 20 (blue, green, red) go out as 20, 10, 200.
            row[3 * x] = char(q[3 * x + 2]);
            row[3 * x + 1] = char(q[3 * x + 1]);
            row[3 * x + 2] = char(q[3 * x]);
        }
        f.Write(row.data(), row.size());
    }
}

Files& Setup() {
    static Files* files = [] {
        auto* f = new Files;
        char tmpl[] = "/tmp/mirell-bench-XXXXXX";
        f->dir = mkdtemp(tmpl);
        f->ppm = f->dir + "/photo.ppm";
        f->png = f->dir + "/photo.png";
        f->webp = f->dir + "/photo.webp";
        f->jpg = f->dir + "/photo.jpg";
        f->jpg6 = f->dir + "/photo6.jpg";
        image::AllocateImage(f->photo, kWidth, kHeight, false);
        FillPhoto(f->photo);
        WritePpm(f->photo, f->ppm);
        formats::WritePng(f->png, f->photo);
        // Written at quality 90, so the WebP decode benchmarks measure the lossy format; lossless
        // is covered only by the encoders.
        formats::WriteWebp(f->webp, f->photo, 90);
        formats::WriteJpeg(f->jpg, f->photo, 90);
        // Needs the JPEG written just before. The option -n makes exiftool take 6 as the raw tag
        // value, and -overwrite_original keeps it from leaving a backup copy. Orientation 6 asks
        // for a quarter turn clockwise on display, so a stored 6000 × 4000 picture stands as 4000
        // × 6000.
        std::system(("cp " + f->jpg + " " + f->jpg6 +
                     " && exiftool -q -overwrite_original -n -Orientation=6 " + f->jpg6)
                        .c_str());
        return f;
    }();
    return *files;
}

void Shell(benchmark::State& state, const std::string& cmd) {
    for (auto _ : state) {
        // A tool that is not installed also ends here, since the shell then returns a non-zero
        // status.
        if (std::system(cmd.c_str()) != 0) state.SkipWithError(("failed: " + cmd).c_str());
    }
}

// The reader is a template argument, so each format gets its own instance with a direct call. A
// reader must match this signature exactly.
template <formats::FileResult (*Read)(const std::string&, image::ImageRecord&, bool)>
void Decode(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        image::ImageRecord rec;
        if (Read(path, rec, false) != formats::FileResult::Ok) state.SkipWithError("read failed");
        // The record is new in each round and has to be emptied here, or each round would add
        // another picture to memory. The time this takes counts.
        image::ClearImage(rec);
    }
}

void BM_PngDecode(benchmark::State& s) { Decode<formats::ReadPng>(s, Setup().png); }
void BM_PngDecode_pngtopnm(benchmark::State& s) {
    Shell(s, "pngtopnm " + Setup().png + " > /dev/null");
}
void BM_PngDecode_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().png + " ppm:/dev/null");
}
// The argument is the cores the deflate may use (0: every core).
void BM_PngEncode(benchmark::State& s) {
    const std::string out = Setup().dir + "/out.png";
    for (auto _ : s) {
        formats::FileSink sink(out);
        formats::WriteRequest request = formats::WriteRequestFor(out);
        request.options.threads = int(s.range(0));
        if (formats::WritePng(sink, request, Setup().photo) != formats::FileResult::Ok)
            s.SkipWithError("write failed");
    }
}
void BM_PngEncode_pnmtopng(benchmark::State& s) {
    Shell(s, "pnmtopng " + Setup().ppm + " > /dev/null");
}
void BM_PngEncode_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().ppm + " " + Setup().dir + "/im.png");
}

// From the stop to the write's return, the stop set once the encoder is
// half way through the rows.
void BM_PngEncodeStopped(benchmark::State& s) {
    const std::string out = Setup().dir + "/stopped.png";
    for (auto _ : s) {
        std::atomic<bool> stop{false}, halfWay{false}, ended{false};
        formats::FileSink sink(out);
        formats::WriteRequest request = formats::WriteRequestFor(out);
        request.progress = [&](std::int64_t done, std::int64_t total) {
            if (done >= total / 2) halfWay = true;
            return !stop.load();
        };
        std::chrono::steady_clock::time_point asked;
        std::thread writer([&] {
            if (formats::WritePng(sink, request, Setup().photo) != formats::FileResult::Cancelled)
                s.SkipWithError("not cancelled");
            ended = true;
        });
        while (!halfWay && !ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
        asked = std::chrono::steady_clock::now();
        stop = true;
        writer.join();
        s.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
    }
}

void BM_WebpDecode(benchmark::State& s) { Decode<formats::ReadWebp>(s, Setup().webp); }
void BM_WebpDecode_dwebp(benchmark::State& s) {
    // The option -ppm makes dwebp write plain samples instead of its default PNG, whose
    // compression would be added to the decode time.
    Shell(s, "dwebp -quiet " + Setup().webp + " -ppm -o /dev/null");
}
void BM_WebpDecode_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().webp + " ppm:/dev/null");
}
void BM_WebpEncodeQ90(benchmark::State& s) {
    const std::string out = Setup().dir + "/out.webp";
    for (auto _ : s) formats::WriteWebp(out, Setup().photo, 90);
}
void BM_WebpEncodeQ90_cwebp(benchmark::State& s) {
    Shell(s, "cwebp -quiet -q 90 " + Setup().ppm + " -o /dev/null");
}
void BM_WebpEncodeQ90_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().ppm + " -quality 90 " + Setup().dir + "/im.webp");
}
void BM_WebpEncodeLossless(benchmark::State& s) {
    const std::string out = Setup().dir + "/out-lossless.webp";
    // Lossless mode is chosen through the quality argument, with a special constant in place of a
    // percentage.
    for (auto _ : s) formats::WriteWebp(out, Setup().photo, formats::kWebpLosslessQuality);
}
void BM_WebpEncodeLossless_cwebp(benchmark::State& s) {
    // The option -exact keeps colours under transparent pixels; a PPM has no transparency, so the
    // output holds the same pixels either way.
    Shell(s, "cwebp -quiet -lossless -exact " + Setup().ppm + " -o /dev/null");
}

void BM_JpegDecodeUpright(benchmark::State& s) { Decode<formats::ReadJpeg>(s, Setup().jpg); }
void BM_JpegDecodeTurned90(benchmark::State& s) { Decode<formats::ReadJpeg>(s, Setup().jpg6); }
void BM_JpegDecodeTurned90_ImageMagick(benchmark::State& s) {
    Shell(s, "convert " + Setup().jpg6 + " -auto-orient ppm:/dev/null");
}

// No fixed iteration count: bench/modern_formats_reference.sh asks for one
// iteration per repetition and interleaves the repetitions, so ours and the
// tools' alternate under the same load.
#define MIRELL_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()
MIRELL_BENCH(BM_PngDecode);
MIRELL_BENCH(BM_PngDecode_pngtopnm);
MIRELL_BENCH(BM_PngDecode_ImageMagick);
MIRELL_BENCH(BM_PngEncode)->Arg(1)->Arg(6)->Arg(0);
MIRELL_BENCH(BM_PngEncode_pnmtopng);
MIRELL_BENCH(BM_PngEncode_ImageMagick);
BENCHMARK(BM_PngEncodeStopped)->Unit(benchmark::kMillisecond)->UseManualTime();
MIRELL_BENCH(BM_WebpDecode);
MIRELL_BENCH(BM_WebpDecode_dwebp);
MIRELL_BENCH(BM_WebpDecode_ImageMagick);
MIRELL_BENCH(BM_WebpEncodeQ90);
MIRELL_BENCH(BM_WebpEncodeQ90_cwebp);
MIRELL_BENCH(BM_WebpEncodeQ90_ImageMagick);
MIRELL_BENCH(BM_WebpEncodeLossless);
MIRELL_BENCH(BM_WebpEncodeLossless_cwebp);
MIRELL_BENCH(BM_JpegDecodeUpright);
MIRELL_BENCH(BM_JpegDecodeTurned90);
MIRELL_BENCH(BM_JpegDecodeTurned90_ImageMagick);

}  // namespace

int main(int argc, char** argv) {
    platform::StderrMessageSink sink;
    platform::SetMessageSink(&sink);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Returns the files the benchmarks used; if a filter left none to run, they are made here and
    // removed at once.
    const Files& f = Setup();
    std::string cmd = "rm -rf " + f.dir;
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
