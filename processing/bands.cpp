#include "processing/bands.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace processing {

namespace {

std::atomic<int> g_threads{0};

// Below this many rows a band costs more to hand over than to run.
constexpr int kMinBandRows = 8;

}  // namespace

void SetBandThreads(int n) { g_threads = std::max(n, 0); }

int BandThreads() {
    int n = g_threads.load();
    if (n > 0) return n;
    unsigned hw = std::thread::hardware_concurrency();
    return hw ? int(std::min(hw, 64u)) : 1;
}

void ForBands(int top, int bottom, int align, const std::function<void(int, int)>& fn) {
    if (top > bottom) return;
    align = std::max(align, 1);
    const int rows = bottom - top + 1;
    int bands = std::min(BandThreads(), rows / kMinBandRows);
    if (bands <= 1) {
        fn(top, bottom);
        return;
    }
    // Band height rounded up to the alignment; fewer bands when that leaves
    // the last ones empty.
    int height = (rows + bands - 1) / bands;
    height = (height + align - 1) / align * align;
    bands = (rows + height - 1) / height;
    if (bands <= 1) {
        fn(top, bottom);
        return;
    }
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(bands - 1));
    for (int k = 1; k < bands; ++k) {
        const int t = top + k * height, b = std::min(bottom, t + height - 1);
        workers.emplace_back([&fn, t, b] { fn(t, b); });
    }
    fn(top, top + height - 1);
    for (auto& w : workers) w.join();
}

Operation Banded(Operation op, int align) {
    return [op = std::move(op), align](CMirellDoc& doc, int left, int top, int right, int bottom) {
        if (!ClipToPicture(doc.image, left, top, right, bottom)) return;
        ForBands(top, bottom, align, [&](int t, int b) { op(doc, left, t, right, b); });
    };
}

}  // namespace processing
