// Area averaging against ImageMagick's box filter at integer factors and
// against an exact area integral (computed here in doubles) at the others,
// where ImageMagick's box is not an area average.
#include "processing/area_average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "processing/bands.h"
#include "tests/support/test_env.h"

using namespace processing;

namespace {

// Top-down BGR rows.
struct Picture {
    // Rows are packed without padding: px holds w * h * 3 bytes, and pixel (x, y) starts at (y * w
    // + x) * 3.
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    // The view borrows px, so the Picture must outlive it and px must not be resized while it is
    // in use.
    PixelRows Rows() const { return {px.data(), std::ptrdiff_t(w) * 3, w, h}; }
};

// Noise over smooth ramps: every level and every edge a box can get wrong.
Picture Busy(int w, int h, unsigned seed) {
    Picture p{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 3)};
    // The generator is seeded from the argument, so a test gets the same picture on each run and a
    // failing sample can be looked up again.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // For x = 10, y = 5, c = 2 the ramp is 70 + 15 + 100 = 185; past 255 it wraps to
                // 0, which gives sharp edges between the slopes.
                const int ramp = (x * 7 + y * 3 + c * 50) % 256;
                p.px[(std::size_t(y) * w + x) * 3 + std::size_t(c)] =
                    std::uint8_t(rng() % 3 == 0 ? rng() % 256 : ramp);
            }
    return p;
}

// Reduces the whole picture in one call. A refusal is recorded by EXPECT_TRUE but does not stop
// the test, so the caller then compares the zeros that out was filled with.
Picture Reduce(const Picture& src, int tw, int th) {
    Picture out{tw, th, std::vector<std::uint8_t>(std::size_t(tw) * th * 3)};
    EXPECT_TRUE(AreaAverage(src.Rows(), tw, th, {0, 0, tw, th},
                            {out.px.data(), std::ptrdiff_t(tw) * 3, 3}));
    return out;
}

// The exact mean of the source over each target pixel's area.
std::vector<double> Exact(const Picture& src, int tw, int th) {
    std::vector<double> out(std::size_t(tw) * th * 3);
    const double fx = double(src.w) / tw, fy = double(src.h) / th;
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) {
            // From 97 to 29 columns fx is about 3.345, so target column 1 spans 3.345 to 6.690:
            // columns 3 to 6 with weights 0.655, 1, 1 and 0.690.
            const double x0 = tx * fx, x1 = (tx + 1) * fx, y0 = ty * fy, y1 = (ty + 1) * fy;
            double sum[3] = {0, 0, 0};
            // The src.h bound matters for the last target row, where y1 may round to just above
            // the height and would otherwise admit a row past the end.
            for (int sy = int(y0); sy < src.h && sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = int(x0); sx < src.w && sx < x1; ++sx) {
                    // The weight is the length of the overlap between source column sx and the
                    // target span. When enlarging, the span can lie inside one column, and the
                    // weight is then fx itself.
                    const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
                    for (int c = 0; c < 3; ++c)
                        sum[c] +=
                            wx * wy * src.px[(std::size_t(sy) * src.w + sx) * 3 + std::size_t(c)];
                }
            }
            // The weights of one target pixel add up to fx * fy, so dividing by that area turns
            // the sum into a mean.
            for (int c = 0; c < 3; ++c)
                out[(std::size_t(ty) * tw + tx) * 3 + std::size_t(c)] = sum[c] / (fx * fy);
        }
    return out;
}

void WritePpm(const std::string& path, const Picture& p) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << p.w << " " << p.h << "\n255\n";
    for (std::size_t i = 0; i < p.px.size(); i += 3) {
        // PPM stores red first while px stores blue first, so the outer two bytes change places
        // here and again in ReadPpm.
        const char rgb[3] = {char(p.px[i + 2]), char(p.px[i + 1]), char(p.px[i])};
        f.write(rgb, 3);
    }
}

bool ReadPpm(const std::string& path, Picture& p) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int max = 0;
    f >> magic >> p.w >> p.h >> max;
    // One whitespace byte separates the header from the samples. Left unread, it would shift all
    // samples by one byte.
    f.get();
    if (magic != "P6" || max != 255) return false;
    std::vector<char> rgb(std::size_t(p.w) * p.h * 3);
    f.read(rgb.data(), std::streamsize(rgb.size()));
    // A file with too few samples sets the stream's fail state, and p.px is then left untouched.
    if (!f) return false;
    p.px.resize(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        p.px[i] = std::uint8_t(rgb[i + 2]);
        p.px[i + 1] = std::uint8_t(rgb[i + 1]);
        p.px[i + 2] = std::uint8_t(rgb[i]);
    }
    return true;
}

class AreaAverageTest : public testenv::MirellTest {};

TEST_F(AreaAverageTest, IntegerFactorsMatchImageMagicksBoxWithinOneLevel) {
    if (!testenv::HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert missing";
    const Picture src = Busy(96, 72, 1);
    WritePpm(TempPath("src.ppm"), src);
    // Each size divides 96 and 72 without remainder. The factors may differ by axis: 48x24 is 2 by
    // 3, 8x72 keeps the height, and 1x1 averages the whole picture.
    const struct {
        int tw, th;
    } cases[] = {{48, 36}, {32, 24}, {24, 18}, {12, 9}, {48, 24}, {96, 36}, {8, 72}, {1, 1}};
    for (const auto& c : cases) {
        const std::string out = TempPath("im.ppm");
        // The "!" makes ImageMagick take the size literally; without it the aspect ratio would be
        // kept and 48x24 would come out smaller.
        ASSERT_EQ(testenv::Run("convert " + TempPath("src.ppm") + " -filter Box -resize " +
                               std::to_string(c.tw) + "x" + std::to_string(c.th) + "! " + out),
                  0);
        Picture im;
        ASSERT_TRUE(ReadPpm(out, im));
        ASSERT_EQ(im.w, c.tw);
        ASSERT_EQ(im.h, c.th);
        const Picture ours = Reduce(src, c.tw, c.th);
        int worst = 0;
        for (std::size_t i = 0; i < ours.px.size(); ++i)
            worst = std::max(worst, std::abs(int(ours.px[i]) - int(im.px[i])));
        EXPECT_LE(worst, 1) << c.tw << "x" << c.th;
    }
}

TEST_F(AreaAverageTest, OtherFactorsAreTheExactAreaMeanRounded) {
    const Picture src = Busy(97, 61, 2);
    // The sizes mix directions: 29x18 shrinks both ways, 145x91 enlarges both, and 200x13 widens
    // while it flattens.
    const struct {
        int tw, th;
    } cases[] = {{29, 18},  {40, 25}, {96, 60}, {50, 61},  {7, 5},
                 {145, 91}, {1, 61},  {97, 1},  {200, 13}, {33, 122}};
    for (const auto& c : cases) {
        const Picture ours = Reduce(src, c.tw, c.th);
        const std::vector<double> exact = Exact(src, c.tw, c.th);
        // Rounding to the nearest level moves a value by at most 0.5; the extra 1e-6 absorbs the
        // floating-point error of Exact.
        for (std::size_t i = 0; i < ours.px.size(); ++i)
            ASSERT_NEAR(ours.px[i], exact[i], 0.5 + 1e-6) << c.tw << "x" << c.th << " sample " << i;
    }
}

TEST_F(AreaAverageTest, APartIsThatPartOfTheWholeAndBandsChangeNoByte) {
    const Picture src = Busy(300, 211, 3);
    const int tw = 83, th = 59;
    // The result under setting 1 is the reference, and the same reduction under setting 0 must
    // match it byte for byte.
    SetBandThreads(1);
    const Picture whole = Reduce(src, tw, th);
    SetBandThreads(0);
    EXPECT_EQ(Reduce(src, tw, th).px, whole.px);
    // A part written into 4-byte rows (the view's), bottom-up source.
    Picture flipped = src;
    for (int y = 0; y < src.h; ++y)
        std::copy_n(&src.px[std::size_t(src.h - 1 - y) * src.w * 3], src.w * 3,
                    &flipped.px[std::size_t(y) * src.w * 3]);
    // The view starts at the last stored row and steps backwards, so its row 0 is the picture's
    // top and it describes the same picture as src.
    const PixelRows up{flipped.px.data() + std::size_t(src.h - 1) * src.w * 3,
                       -std::ptrdiff_t(src.w) * 3, src.w, src.h};
    // right and bottom are exclusive: the part is 41 by 38 pixels, and its pixel (0, 0) is
    // compared with (10, 20) of the whole.
    const TargetPart part{10, 20, 51, 58};
    const int pw = part.right - part.left, ph = part.bottom - part.top;
    // The buffer starts at 0, so a fourth byte of 0xFF proves that the call wrote it.
    std::vector<std::uint8_t> four(std::size_t(pw) * ph * 4, 0);
    ASSERT_TRUE(AreaAverage(up, tw, th, part, {four.data(), std::ptrdiff_t(pw) * 4, 4}));
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(four[(std::size_t(y) * pw + x) * 4 + std::size_t(c)],
                          c == 3 ? 0xFF
                                 : whole.px[(std::size_t(part.top + y) * tw + part.left + x) * 3 +
                                            std::size_t(c)])
                    << x << "," << y;
}

TEST_F(AreaAverageTest, RefusesWhatItCannotMapAndWritesNothing) {
    const Picture src = Busy(10, 10, 4);
    // The value 7 is a marker: a single byte written by a refused call shows up in the last loop.
    std::vector<std::uint8_t> out(400, 7);
    const PixelRowsOut o{out.data(), 30, 3};
    // In order: no target width, a part past the right edge, an empty part, a negative left edge,
    // 2 bytes per pixel, and a target 70000 wide.
    const struct {
        int tw, th;
        TargetPart part;
        int bpp;
    } cases[] = {{0, 5, {0, 0, 1, 1}, 3},  {5, 5, {0, 0, 6, 5}, 3}, {5, 5, {2, 0, 2, 5}, 3},
                 {5, 5, {-1, 0, 5, 5}, 3}, {5, 5, {0, 0, 5, 5}, 2}, {70000, 5, {0, 0, 1, 1}, 3}};
    for (const auto& c : cases) {
        PixelRowsOut oo = o;
        oo.bytesPerPixel = c.bpp;
        EXPECT_FALSE(AreaAverage(src.Rows(), c.tw, c.th, c.part, oo)) << c.tw;
    }
    for (std::uint8_t b : out) ASSERT_EQ(b, 7);
}

}  // namespace
