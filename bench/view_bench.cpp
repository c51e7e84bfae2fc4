// The main window with a 6000 × 4000 JPEG: from opening the file to the first
// painted frame with picture rows, to the whole picture in the document, and
// repainting while scrolling at zoom 1/4, 1 and 4 (each step samples the
// window anew). Runs on the offscreen platform unless a display is given;
// bench/view_reference.sh times feh on the same kind of file beside it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/main_window/display_colour.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "platform/workdir.h"
#include "processing/bands.h"

namespace {

// Drives the real main window on a large JPEG and times opening, painting and scrolling. BigJpeg()
// supplies the file, generating it only if it isn't already on disk. Each benchmark first makes
// its static Env, which points settings at a scratch directory and installs the display factory,
// then builds a document and a frame over it and opens the file. Opening goes on after
// OpenDocumentFile returns, so the benchmarks poll or wait for it before they paint. main()
// supplies the QApplication that the widgets need.
const std::string& BigJpeg() {
    static const std::string path = [] {
        const std::string p = "/tmp/mirell_view_bench_6000x4000.jpg";
        // A file left by an earlier run is used as it is, so a change to the pattern below shows
        // only after that file is deleted.
        if (platform::FileExists(p)) return p;
        image::ImageRecord r;
        image::AllocateImage(r, 6000, 4000, false);
        platform::MemLockGuard<> px(r.pixels);
        for (int y = 0; y < 4000; ++y) {
            std::uint8_t* row = image::RowPtr(px.get(), r, y);
            for (int x = 0; x < 6000; ++x) {
                // The ramps run from 0 to 254: at x = 5999 the division gives 254. The third
                // channel adds fine texture that changes from pixel to pixel.
                row[3 * x] = std::uint8_t(x * 255 / 6000);
                row[3 * x + 1] = std::uint8_t(y * 255 / 4000);
                row[3 * x + 2] = std::uint8_t((x ^ y) & 0xFF);
            }
        }
        formats::SaveImage(p, r, false, 90);
        image::ClearImage(r);
        return p;
    }();
    return path;
}

struct Env {
    Env() {
        static std::string dir = "/tmp/mirell_view_bench_cfg";
        platform::MakeDirectories(dir);
        setenv("MIRELL_CONFIG_DIR", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        platform::SetWorkDirectory(dir);
        platform::ProfileForgetCache();
        // Opened at actual size, so the zoom steps below start from 1.
        platform::WriteSetting(platform::setting::kOpenFitted, false);
        platform::WriteSetting(platform::setting::kSmoothDisplay, true);
        image::SetDisplayFactory(&factory);
        app::RegisterBuiltinTools();
    }
    app::QtDisplayFactory factory;
};

// The time covers building and showing the window as well as decoding up to the first rows. The
// polling loop also ends when opening is no longer pending, so an open that finishes or fails
// early can't leave it spinning.
void BM_OpenToFirstPaint(benchmark::State& state) {
    static Env env;
    const QString path = QString::fromStdString(BigJpeg());
    for (auto _ : state) {
        CMirellDoc doc;
        CMainFrame frame(doc);
        frame.resize(1024, 768);
        frame.show();
        frame.OpenDocumentFile(path);
        // The first band of rows, painted.
        while (frame.OpenPending() && frame.OpenRowsReady() == 0) QThread::yieldCurrentThread();
        // repaint() paints before it returns, where update() would only queue the work.
        frame.View()->viewport()->repaint();
        state.PauseTiming();
        // The rest of the picture is awaited off the clock, before frame and doc go out of scope
        // at the end of the iteration.
        frame.WaitForOpen();
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc.image.display);
    }
}
// A fixed count of three avoids the repeated trial runs the library would otherwise make to choose
// one.
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenToWholePicture(benchmark::State& state) {
    static Env env;
    const QString path = QString::fromStdString(BigJpeg());
    for (auto _ : state) {
        CMirellDoc doc;
        CMainFrame frame(doc);
        frame.resize(1024, 768);
        frame.show();
        frame.OpenDocumentFile(path);
        frame.WaitForOpen();
        frame.View()->viewport()->repaint();
        benchmark::DoNotOptimize(doc.image.display);
    }
}
BENCHMARK(BM_OpenToWholePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// The photo as if it carried an Adobe RGB profile, on an sRGB monitor: the
// view converts what it shows.
void WithAdobeRgb(CMirellDoc& doc, CMirellView& v) {
    app::DisplayColour::Instance().SetProbe(
        [](const QScreen*) { return app::MonitorCandidates{}; });
    std::ifstream f("/usr/share/color/icc/colord/AdobeRGB1998.icc", std::ios::binary);
    doc.metadata.icc.assign(std::istreambuf_iterator<char>(f), {});
    v.RefreshColour();
    if (!v.DisplayTransformInUse()) std::abort();
}

void BM_ScrollRepaint(benchmark::State& state, double zoomSteps, bool smooth, bool colour) {
    static Env env;
    platform::WriteSetting(platform::setting::kSmoothDisplay, smooth);
    CMirellDoc doc;
    CMainFrame frame(doc);
    frame.show();
    frame.OpenDocumentFile(QString::fromStdString(BigJpeg()));
    frame.WaitForOpen();
    frame.resize(1024, 768);
    CMirellView& v = *frame.View();
    if (colour) WithAdobeRgb(doc, v);
    for (int i = 0; i < int(std::abs(zoomSteps)); ++i) {
        if (zoomSteps > 0)
            v.ZoomInAt({3000, 2000});
        else
            v.ZoomOutAt({3000, 2000});
    }
    QScrollBar* bar = v.verticalScrollBar();
    int step = std::max(bar->singleStep(), 1);
    for (auto _ : state) {
        int next = bar->value() + step;
        if (next > bar->maximum() || next < bar->minimum()) {
            step = -step;
            next = bar->value() + step;
        }
        bar->setValue(next);
        // The view's paint path into an image of the viewport's size.
        benchmark::DoNotOptimize(v.Render());
    }
    state.counters["zoom"] = v.zoom;
    state.counters["viewport_w"] = v.viewport()->width();
    state.counters["viewport_h"] = v.viewport()->height();
    platform::WriteSetting(platform::setting::kSmoothDisplay, true);
}
// なめらか表示 on (area averages below 1×, the default) and, at 1/4, off.
BENCHMARK_CAPTURE(BM_ScrollRepaint, zoom_quarter, -3.0, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScrollRepaint, zoom_quarter_single_pixels, -3.0, false, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScrollRepaint, zoom_1, 0.0, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScrollRepaint, zoom_4, 3.0, true, false)->Unit(benchmark::kMicrosecond);
// The same with the colours converted to the monitor's.
BENCHMARK_CAPTURE(BM_ScrollRepaint, zoom_quarter_colour, -3.0, true, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScrollRepaint, zoom_1_colour, 0.0, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ScrollRepaint, zoom_4_colour, 3.0, true, true)->Unit(benchmark::kMicrosecond);

// From actual size to 1/4 in one change, to the repainted view: the area
// reduction of what the window shows, on four band threads.
void BM_ZoomToQuarter(benchmark::State& state) {
    static Env env;
    processing::SetBandThreads(int(state.range(0)));
    CMirellDoc doc;
    CMainFrame frame(doc);
    frame.show();
    frame.OpenDocumentFile(QString::fromStdString(BigJpeg()));
    frame.WaitForOpen();
    frame.resize(1024, 768);
    CMirellView& v = *frame.View();
    if (state.range(1)) WithAdobeRgb(doc, v);
    for (auto _ : state) {
        state.PauseTiming();
        v.ActualSize();
        benchmark::DoNotOptimize(v.Render());
        // Off and on again: nothing reduced is kept from the last round.
        v.ToggleSmoothDisplay();
        v.ToggleSmoothDisplay();
        state.ResumeTiming();
        v.zoom = 0.25;
        v.SetScrollSize(1500, 1000);
        benchmark::DoNotOptimize(v.Render());
    }
    processing::SetBandThreads(0);
}
// Second argument 1: with the colours converted to the monitor's.
BENCHMARK(BM_ZoomToQuarter)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin when constructed. A
    // platform already chosen in the environment is left alone.
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    platform::StderrMessageSink sink;
    platform::SetMessageSink(&sink);
    // Qt has by now removed its own options from argv, so the benchmark library sees what remains.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The factories belong to static Env objects destroyed after main returns, so the pointer is
    // cleared while they still exist.
    image::SetDisplayFactory(nullptr);
    return 0;
}
