#include "processing/area_average.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "processing/bands.h"

namespace processing {

namespace {

constexpr int kMaxSide = 65535;

// The source pixels under each target pixel of one axis and their weights.
// With the lengths divided by their common factor, source pixel i spans
// [i·t, (i + 1)·t) and target pixel k spans [k·s, (k + 1)·s): the weights of
// one target pixel add up to s, and are all 1 at an integer factor.
struct Axis {
    std::vector<int> first, count;
    std::vector<std::size_t> offset;
    std::vector<std::uint32_t> weight;
    std::uint32_t total = 1;

    Axis(int source, int target, int from, int to) {
        const int g = std::gcd(source, target);
        const std::int64_t s = source / g, t = target / g;
        total = std::uint32_t(s);
        for (int k = from; k < to; ++k) {
            const std::int64_t lo = k * s, hi = (k + 1) * s;
            const int i0 = int(lo / t), i1 = int((hi + t - 1) / t);
            first.push_back(i0);
            count.push_back(i1 - i0);
            offset.push_back(weight.size());
            for (int i = i0; i < i1; ++i)
                weight.push_back(std::uint32_t(std::min((i + 1) * t, hi) - std::max(i * t, lo)));
        }
    }
};

// Horizontal sums of one source row for the part's columns: at most
// 65535 · 255 a channel, so 32 bits hold them.
void SumRow(const std::uint8_t* row, const Axis& x, std::uint32_t* sums) {
    const std::size_t n = x.first.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint8_t* p = row + 3 * std::size_t(x.first[k]);
        const std::uint32_t* w = x.weight.data() + x.offset[k];
        std::uint32_t b = 0, gr = 0, r = 0;
        for (int i = 0; i < x.count[k]; ++i, p += 3) {
            b += w[i] * p[0];
            gr += w[i] * p[1];
            r += w[i] * p[2];
        }
        sums[3 * k] = b;
        sums[3 * k + 1] = gr;
        sums[3 * k + 2] = r;
    }
}

}  // namespace

bool AreaAverage(const PixelRows& src, int tw, int th, const TargetPart& part,
                 const PixelRowsOut& out) {
    if (!src.base || !out.base || src.width <= 0 || src.height <= 0 || src.width > kMaxSide ||
        src.height > kMaxSide || tw <= 0 || th <= 0 || tw > kMaxSide || th > kMaxSide)
        return false;
    if (out.bytesPerPixel != 3 && out.bytesPerPixel != 4) return false;
    if (part.left < 0 || part.top < 0 || part.right > tw || part.bottom > th ||
        part.left >= part.right || part.top >= part.bottom)
        return false;
    const Axis x(src.width, tw, part.left, part.right);
    const Axis y(src.height, th, part.top, part.bottom);
    const std::size_t cols = x.first.size();
    // Rounded to the nearest level: the quotients that are not exactly
    // k + ½ lie at least 1 / (2 · total) ≥ 1.1e-10 from it, far beyond the
    // double's error, so the small lift only decides the exact halves (up).
    const double inv = 1.0 / (double(x.total) * double(y.total));
    const int bpp = out.bytesPerPixel;
    ForBands(part.top, part.bottom - 1, 1, [&](int bandTop, int bandBottom) {
        std::vector<std::uint32_t> sums(3 * cols);
        std::vector<std::uint64_t> acc(3 * cols);
        int summed = -1;  // the source row now in `sums`
        for (int ty = bandTop; ty <= bandBottom; ++ty) {
            const std::size_t k = std::size_t(ty - part.top);
            std::fill(acc.begin(), acc.end(), 0);
            const std::uint32_t* w = y.weight.data() + y.offset[k];
            for (int i = 0; i < y.count[k]; ++i) {
                const int sy = y.first[k] + i;
                if (sy != summed) {
                    SumRow(src.base + std::ptrdiff_t(sy) * src.stride, x, sums.data());
                    summed = sy;
                }
                const std::uint64_t wi = w[i];
                for (std::size_t j = 0; j < 3 * cols; ++j) acc[j] += wi * sums[j];
            }
            std::uint8_t* o = out.base + std::ptrdiff_t(k) * out.stride;
            for (std::size_t c = 0; c < cols; ++c, o += bpp) {
                for (int ch = 0; ch < 3; ++ch)
                    o[ch] =
                        std::uint8_t(int(double(acc[3 * c + std::size_t(ch)]) * inv + 0.5 + 1e-11));
                if (bpp == 4) o[3] = 0xFF;
            }
        }
    });
    return true;
}

}  // namespace processing
