// The fast hue, saturation and lightness conversion against the plain
// formula (HlsPixel): every colour, for a table of settings, through each
// kernel; and the operation on pictures, whose colours go through the cache.
#include "processing/hls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "processing/tone.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;

namespace {

// The sanitizer build checks every 61st colour: the arithmetic is the same,
// the instrumented run many times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint32_t kStride = 61;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::uint32_t kStride = 61;
#else
constexpr std::uint32_t kStride = 1;
#endif
#else
constexpr std::uint32_t kStride = 1;
#endif

struct Settings {
    double hue, saturation, lightness;
};

std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << "hue " << s.hue << ", saturation " << s.saturation << ", lightness "
              << s.lightness;
}

std::uint32_t Plain(std::uint32_t c, const Settings& s) {
    int r = int((c >> 16) & 255), g = int((c >> 8) & 255), b = int(c & 255);
    HlsPixel(r, g, b, s.hue, s.saturation, s.lightness);
    return std::uint32_t(b | g << 8 | r << 16);
}

class EveryColour : public ::testing::TestWithParam<Settings> {};

TEST_P(EveryColour, GivesThePlainFormulasBytes) {
    const Settings s = GetParam();
    const std::uint32_t total = 1u << 24;
    const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    const std::uint32_t slice = (total + threads - 1) / threads;
    for (hls::Kernel kernel : {hls::Kernel::Best, hls::Kernel::Portable}) {
        std::atomic<long> wrong{0};
        std::atomic<std::uint32_t> first{0xFFFFFFFFu};
        std::vector<std::thread> pool;
        for (unsigned k = 0; k < threads; ++k)
            pool.emplace_back([&, k] {
                std::vector<std::uint32_t> in, out;
                for (std::uint32_t c = k * slice; c < std::min(total, (k + 1) * slice);
                     c += kStride)
                    in.push_back(c);
                out.resize(in.size());
                hls::ConvertColours(in.data(), out.data(), in.size(), s.hue, s.saturation,
                                    s.lightness, kernel);
                for (std::size_t i = 0; i < in.size(); ++i)
                    if (out[i] != Plain(in[i], s)) {
                        ++wrong;
                        std::uint32_t f = first.load();
                        while (in[i] < f && !first.compare_exchange_weak(f, in[i])) {
                        }
                    }
            });
        for (auto& t : pool) t.join();
        EXPECT_EQ(wrong.load(), 0)
            << (kernel == hls::Kernel::Best ? "best" : "portable") << " kernel, first wrong colour "
            << std::hex << first.load() << " should be " << Plain(first.load(), s);
    }
}

// Neutral, the dialog's extremes, the settings just off neutral that the
// dialog snaps, typical corrections, hue shifts at and across the wraps
// (negative and beyond a turn, which the formula wraps only once), and
// saturation settings that make the adjusted saturation exactly 0 for some
// pairs.
INSTANTIATE_TEST_SUITE_P(Settings, EveryColour,
                         ::testing::Values(Settings{0, 0.5, 0.5}, Settings{30, 0.6, 0.55},
                                           Settings{0, 0, 0}, Settings{360, 1, 1},
                                           Settings{0, 1, 0.5}, Settings{0, 0, 0.5},
                                           Settings{180, 0.5, 0.5}, Settings{359.9, 0.497, 0.503},
                                           Settings{123.5, 0.8, 0.3}, Settings{240, 0.25, 0.75},
                                           Settings{60, 0.5, 0.9}, Settings{300, 0.3, 0.1},
                                           Settings{-30, 0.6, 0.4}, Settings{-400, 0.5, 0.5},
                                           Settings{725.5, 0.7, 0.6}));

class HlsOperation : public effecttest::EffectTest {
  protected:
    void TearDown() override {
        hls::UseKernel(hls::Kernel::Best);
        effecttest::EffectTest::TearDown();
    }
};

// Pictures with repeated colours (cache hits), colours that share a cache
// slot and colours met once, over the whole picture and a rectangle.
TEST_F(HlsOperation, EveryPixelAsThePlainFormulaMakesIt) {
    std::mt19937 rng(7);
    std::vector<ColorRef> palette(300);
    for (auto& c : palette) c = ColorRef(rng() & 0xFFFFFF);
    const auto picture = [&](int x, int y) -> ColorRef {
        if ((x + y) % 3 == 0) return palette[std::size_t(x * 7 + y) % palette.size()];
        if ((x ^ y) % 5 == 0) return MakeRgb(x & 255, x & 255, (x + y) & 255);  // greys too
        return ColorRef((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u) & 0xFFFFFF);
    };
    const Settings cases[] = {{30, 0.6, 0.55}, {0, 0.5, 0.5}, {211, 0.1, 0.8}};
    // Pictures wider than a strip of columns are walked strip by strip.
    struct Shape {
        int w, h, rc[4];
    };
    const Shape shapes[] = {
        {401, 301, {0, 0, 400, 300}}, {401, 301, {13, 40, 355, 280}}, {4500, 6, {7, 1, 4400, 5}}};
    for (hls::Kernel kernel : {hls::Kernel::Best, hls::Kernel::Portable})
        for (const Settings& s : cases)
            for (const Shape& shape : shapes) {
                const int* rc = shape.rc;
                hls::UseKernel(kernel);
                Load(shape.w, shape.h, picture);
                ASSERT_TRUE(doc.TakeBackup());
                Hls(doc, rc[0], rc[1], rc[2], rc[3], s.hue, s.saturation, s.lightness);
                for (int y = 0; y < shape.h; ++y)
                    for (int x = 0; x < shape.w; ++x) {
                        const ColorRef before = picture(x, y);
                        const bool inside = x >= rc[0] && x <= rc[2] && y >= rc[1] && y <= rc[3];
                        std::uint32_t bgr =
                            (before >> 16 & 255) | (before & 0xFF00) | (before & 255) << 16;
                        std::uint32_t want = inside ? Plain(bgr, s) : bgr;
                        ColorRef got = At(x, y);
                        std::uint32_t gotBgr =
                            (got >> 16 & 255) | (got & 0xFF00) | (got & 255) << 16;
                        ASSERT_EQ(gotBgr, want)
                            << s << " at " << x << "," << y
                            << (kernel == hls::Kernel::Best ? ", best" : ", portable");
                    }
            }
}

}  // namespace
