// The side of the single-picture benchmarks: 6000 × 4000 unless BENCH_SIZE
// (WxH, set by bench/table.sh --quick) asks for another, so a trial run of
// the whole table stays short.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace bench {

struct PictureSize {
    int width = 6000, height = 4000;
};

inline PictureSize BenchPictureSize() {
    PictureSize s;
    int w = 0, h = 0;
    if (const char* v = std::getenv("BENCH_SIZE");
        v && std::sscanf(v, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 30000 && h <= 30000) {
        s.width = w;
        s.height = h;
    }
    return s;
}

}  // namespace bench
