// Operations run in bands on several threads give the same bytes as on one.
#include "processing/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "processing/geometry.h"
#include "processing/registry.h"
#include "tests/processing/effect_fixture.h"

using namespace processing;

namespace {

// Values over the whole range, with runs of very dark and very bright
// pixels (soft tone changes only around those).
ColorRef Varied(int x, int y) {
    // Dark blocks are 9 columns by 7 rows, with no channel above 31. This test comes first, so
    // where both conditions hold, as at (0,0), the pixel is dark: MakeRgb(0, 0, 7).
    if ((x / 9 + y / 7) % 5 == 0) return MakeRgb((x * 3) & 31, (y * 5) & 31, 7);
    if ((x / 11 + y / 5) % 7 == 0) return MakeRgb(240 + (x & 15), 250, 230 + (y & 15));
    return effecttest::Busy(x, y);
}

// Fixture for comparing one operation's output under different thread counts. Tests call Result()
// with varying counts and compare the returned bytes.
class BandsTest : public effecttest::EffectTest {
  protected:
    // The thread count is set through a free function and would outlast the fixture, so it is put
    // back to 0 before the base class cleans up.
    void TearDown() override {
        SetBandThreads(0);
        effecttest::EffectTest::TearDown();
    }
    // Runs one registered operation on a freshly loaded picture and returns the resulting bytes.
    // The checks here are EXPECT_ because a fatal gtest assertion cannot be used in a function
    // that returns a value. An unknown name therefore returns an empty vector, with the failure
    // already recorded.
    std::vector<std::uint8_t> Result(const std::string& name, const TextOptions& options,
                                     int threads, int l, int t, int r, int b) {
        SetBandThreads(threads);
        // The picture is reloaded on each call, since the previous run has changed it. Its 157
        // rows do not divide evenly by 2, 3 or 7, so equal bands are impossible for the thread
        // counts used below.
        Load(203, 157, Varied);
        SetRect(l, t, r, b);
        const OperationInfo* op = FindOperation(name);
        EXPECT_NE(op, nullptr) << name;
        if (!op) return {};
        OpContext ctx{doc, region, hooks, undo, {}};
        EXPECT_TRUE(op->runText(ctx, options)) << name << ": " << ctx.error;
        return Bytes();
    }
};

// An operation name as FindOperation() takes it, with the options passed to runText(). A name may
// occur several times with different options.
struct Case {
    const char* name;
    TextOptions options;
};

// The table is built on the first call and then shared, so the returned reference stays valid for
// the whole run.
const std::vector<Case>& BandedOperations() {
    static const std::vector<Case> cases = {
        {"invert", {}},
        {"gradation", {{"count", "5"}}},
        {"colour-table", {{"red", "40"}, {"green", "-70"}, {"blue", "255"}}},
        {"contrast", {{"contrast", "-37"}, {"brightness", "21"}}},
        {"contrast", {{"contrast", "128"}, {"brightness", "-255"}}},
        {"lookup", {}},
        {"hls", {}},
        {"hls", {{"hue", "123.5"}, {"saturation", "0.8"}, {"lightness", "0.3"}}},
        {"hls", {{"hue", "359"}, {"saturation", "0"}, {"lightness", "1"}}},
        {"grey", {}},
        {"sepia", {}},
        {"blue-tone", {}},
        {"white-balance", {{"point", "17,99"}}},
        {"sharpen-strong", {}},
        {"sharpen-weak", {}},
        {"smooth-average", {}},
        {"smooth-circle", {}},
        {"smooth-centre", {}},
        {"median", {}},
        {"prewitt", {}},
        {"sobel", {}},
        {"laplacian", {}},
        {"line-detect", {}},
        {"relief", {}},
        {"relief", {{"shift", "5"}, {"direction", "down-left"}, {"factor", "0.9"}}},
        {"relief", {{"shift", "3"}, {"direction", "up-right"}, {"factor", "0.1"}}},
        {"soft-tone", {}},
        {"mosaic", {{"grid", "7"}}},
        {"mosaic", {{"grid", "1"}}},
        {"invert-glass", {{"grid", "5"}}},
        {"invert-glass", {{"grid", "16"}}},
        {"glass-vertical", {}},
        {"glass-horizontal", {}},
        {"lines-vertical", {}},
        {"lines-horizontal", {}},
        {"xor", {}},
        {"rgb-shift", {}},
        {"rotate-180", {}},
        {"mirror-vertical", {}},
        {"mirror-horizontal", {}},
        {"rotate-90-cw", {}},
        {"rotate-90-ccw", {}},
        {"rotate-two-point", {{"line", "10,20,190,70"}}},
        {"rotate-two-point", {{"line", "30,5,120,150"}}},
        {"rotate-two-point", {{"line", "180,10,20,40"}}},
        // Enlarging (gaps between target rows), shrinking (source rows that
        // lose their target row), both at once, and nearly 1.
        {"resize", {{"x", "2.5"}, {"y", "3.3"}}},
        {"resize", {{"x", "0.3"}, {"y", "0.45"}}},
        {"resize", {{"x", "0.7"}, {"y", "4.9"}}},
        {"resize", {{"x", "1.01"}, {"y", "0.99"}}},
    };
    return cases;
}

TEST_F(BandsTest, SeveralThreadsGiveTheBytesOfOne) {
    // The whole picture, a rectangle inside it (bands then start at an odd
    // row and tiles are anchored off the origin) and one reaching outside.
    const int rects[][4] = {{0, 0, 202, 156}, {13, 9, 190, 150}, {-20, -31, 150, 400}};
    for (const Case& c : BandedOperations())
        for (const auto& rc : rects) {
            // The single-threaded run is the reference for this operation and rectangle. The
            // rectangles have inclusive corners: 0,0 to 202,156 is the full 203 by 157 picture.
            const auto one = Result(c.name, c.options, 1, rc[0], rc[1], rc[2], rc[3]);
            for (int threads : {2, 3, 7}) {
                const auto many = Result(c.name, c.options, threads, rc[0], rc[1], rc[2], rc[3]);
                ASSERT_EQ(one, many) << c.name << " with " << threads << " threads, rectangle "
                                     << rc[0] << "," << rc[1] << "," << rc[2] << "," << rc[3];
            }
        }
}

// Resampling beyond the dialog's factors (the wallpaper's), where gaps
// between target rows are wide enough for an interpolation to end short.
TEST_F(BandsTest, ResamplingWithWideGapsGivesTheBytesOfOne) {
    Load(23, 40, Varied);
    for (double ys : {49.5, 17.3, 0.61}) {
        std::vector<std::uint8_t> one;
        // The count of 1 must stay first in the list, because that pass fills the reference which
        // the later passes are compared with.
        for (int threads : {1, 2, 3, 7}) {
            SetBandThreads(threads);
            image::ImageRecord out;
            ASSERT_EQ(ResampleInto(3.7, ys, doc.image, out), 1);
            std::vector<std::uint8_t> bytes;
            {
                // The inner scope releases the lock before ClearImage() below. The copy takes
                // bufSize bytes, so the whole buffer is compared and not just the visible pixels.
                platform::MemLockGuard<> p(out.pixels);
                bytes.assign(p.get(), p.get() + out.bufSize);
            }
            image::ClearImage(out);
            if (threads == 1)
                one = bytes;
            else
                ASSERT_EQ(bytes, one) << ys << " with " << threads << " threads";
        }
    }
}

// Uses no fixture, so the thread count is put back at the end of the test itself.
TEST(Bands, CoverEveryRowOnceInAlignedBands) {
    struct BandCase {
        int top, bottom, align, threads;
    } cases[] = {{0, 156, 1, 4}, {13, 150, 16, 3}, {5, 9, 1, 8}, {0, 999, 7, 64}, {3, 3, 1, 2}};
    for (const BandCase& c : cases) {
        SetBandThreads(c.threads);
        std::mutex m;
        std::vector<std::pair<int, int>> bands;
        ForBands(c.top, c.bottom, c.align, [&](int t, int b) {
            // The callback may run on several threads at once, and emplace_back() on a shared
            // vector needs the lock.
            std::lock_guard<std::mutex> lock(m);
            bands.emplace_back(t, b);
        });
        // Bands are recorded in whatever order the threads reach the callback, so they are sorted
        // by first row before neighbours are compared.
        std::sort(bands.begin(), bands.end());
        ASSERT_FALSE(bands.empty());
        EXPECT_LE(int(bands.size()), c.threads);
        EXPECT_EQ(bands.front().first, c.top);
        EXPECT_EQ(bands.back().second, c.bottom);
        for (std::size_t k = 0; k < bands.size(); ++k) {
            EXPECT_LE(bands[k].first, bands[k].second);
            if (k + 1 < bands.size()) {
                // A next band starting exactly one row later rules out both gaps and overlaps. The
                // alignment rule applies to all bands but the last, which takes the remainder.
                EXPECT_EQ(bands[k].second + 1, bands[k + 1].first);
                EXPECT_EQ((bands[k].second - bands[k].first + 1) % c.align, 0);
            }
        }
    }
    SetBandThreads(0);
}

}  // namespace
