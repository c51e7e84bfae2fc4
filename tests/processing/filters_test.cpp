// Neighbourhood filters: worked values, picture borders, and the fast
// interior paths against a plain per-pixel reference.
#include "processing/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "processing/tone.h"
#include "tests/support/test_env.h"

using namespace processing;

namespace {

// Runs the neighbourhood filters on small synthetic pictures and compares the pixels with values
// worked by hand or with slow loops that follow the definition. Load fills the document's picture
// and then takes the backup; kernels weigh neighbours from that backup and write into the picture,
// so they do not see pixels already filtered. Adding filters also read the current picture as
// their base, and soft tone reads its neighbours there, so for these the order of passes or
// centres matters. Rectangles are given as left, top, right, bottom, with both ends included.
class FilterTest : public testenv::MirellTest {
  protected:
    void Load(int w, int h, const std::function<ColorRef(int, int)>& fn) {
        testenv::MakeImage(doc.image, w, h, fn);
        ASSERT_TRUE(doc.TakeBackup());
    }
    int R(int x, int y) const { return GetR(doc.ReadPixel(x, y)); }
    std::vector<int> Reds() const {
        std::vector<int> v;
        for (auto c : testenv::Pixels(doc.image)) v.push_back(GetR(c));
        return v;
    }
    CMirellDoc doc;
};

// The engines written the slow obvious way, for every pixel of the picture.
std::vector<ColorRef> ReferenceEngine(CMirellDoc& doc, const Kernel& k, int div, bool colour,
                                      bool add) {
    // Works out the result without writing to the document, so it must run before the filter under
    // test: in adding mode the current pixels are the base.
    int w = doc.image.width, h = doc.image.height;
    std::vector<ColorRef> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int s[3] = {0, 0, 0};
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    int xx = x + i, yy = y + j;
                    // Neighbours outside the picture add nothing, yet the divisor stays the same.
                    // This is what darkens a border under a smoothing kernel.
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    ColorRef c = doc.ReadBackupPixel(xx, yy);
                    int wgt = k[std::size_t((j + 1) * 3 + i + 1)];
                    s[0] += wgt * GetR(c);
                    s[1] += wgt * GetG(c);
                    s[2] += wgt * GetB(c);
                }
            // Without colour the red sum stands for all three channels; in adding mode it is still
            // added to each channel's own base.
            if (!colour) s[1] = s[2] = s[0];
            ColorRef cur = doc.ReadPixel(x, y);
            int base[3] = {GetR(cur), GetG(cur), GetB(cur)};
            int v[3];
            for (int c = 0; c < 3; ++c) {
                // A divisor of 0 or 1 means no division. Integer division cuts towards zero, so −7
                // / 3 gives −2, and only the sum is divided, not the base.
                int sum = div > 1 ? s[c] / div : s[c];
                // Clamping comes after the base is added, so a negative sum can darken a pixel:
                // base 100 and sum −30 give 70. With several passes each result is cut to 0…255
                // before the next one adds to it.
                v[c] = std::clamp((add ? base[c] : 0) + sum, 0, 255);
            }
            out.push_back(MakeRgb(v[0], v[1], v[2]));
        }
    return out;
}

// A hash of the coordinates, so repeated loads give the same picture. Unsigned arithmetic wraps by
// definition, which keeps the large products well defined.
ColorRef Noise(int x, int y) {
    unsigned v = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u);
    v *= 2654435761u;
    return MakeRgb(int(v >> 8) & 255, int(v >> 16) & 255, int(v >> 24) & 255);
}

}  // namespace

TEST_F(FilterTest, MovingAverageDarkensTheBorder) {
    Load(5, 4, [](int, int) { return MakeRgb(90, 90, 90); });
    SmoothAverage(doc, 0, 0, 4, 3);
    EXPECT_EQ(R(2, 1), 90);
    EXPECT_EQ(R(0, 0), 40);  // 4 · 90 / 9
    EXPECT_EQ(R(4, 3), 40);
    EXPECT_EQ(R(2, 0), 60);  // 6 · 90 / 9
    EXPECT_EQ(R(0, 2), 60);
}

TEST_F(FilterTest, SharpenStrongAndWeakOnAWhiteDot) {
    for (auto op : {SharpenStrong, SharpenWeak}) {
        Load(5, 5, [](int x, int y) {
            return (x == 2 && y == 2) ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0);
        });
        op(doc, 0, 0, 4, 4);
        EXPECT_EQ(doc.ReadPixel(2, 2), MakeRgb(255, 255, 255));
        for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}}) EXPECT_EQ(R(x, y), 0);
    }
    Load(4, 4, [](int, int) { return MakeRgb(77, 77, 77); });
    SharpenStrong(doc, 1, 1, 2, 2);  // interior of a uniform picture: 5 − 4 = 1
    EXPECT_EQ(R(1, 1), 77);
    SharpenStrong(doc, 0, 0, 0, 0);  // corner: 5·77 − 2·77
    EXPECT_EQ(R(0, 0), 231);
}

TEST_F(FilterTest, PrewittOnAUniformPicture) {
    Load(4, 4, [](int, int) { return MakeRgb(50, 50, 50); });
    // The two passes add to a blackened picture and clamp in between. At (3, 0) the first gives −2
    // · 50, cut to 0, and the second +2 · 50, hence 100; unclamped the two would cancel. At (3, 3)
    // both give +100, hence 200.
    Prewitt(doc, 0, 0, 3, 3);
    EXPECT_EQ(Reds(), (std::vector<int>{0, 0, 0, 100,  //
                                        0, 0, 0, 150,  //
                                        0, 0, 0, 150,  //
                                        0, 150, 150, 200}));
}

TEST_F(FilterTest, LaplacianUsesRedOnlyForAllChannels) {
    Load(3, 3, [](int x, int y) {
        return (x == 1 && y == 1) ? MakeRgb(0, 200, 50) : MakeRgb(10, 99, 3);
    });
    // The centre has red 0 among tens, so 4 · 10 − 4 · 0 = 40 goes to all channels. Its green
    // would give 4 · 99 − 4 · 200, below zero, so a filter treating each channel on its own fails
    // here.
    Laplacian(doc, 0, 0, 2, 2);
    EXPECT_EQ(doc.ReadPixel(1, 1), MakeRgb(40, 40, 40));
    EXPECT_EQ(doc.ReadPixel(1, 0), MakeRgb(0, 0, 0));  // 10 + 10 + 0 − 40
    EXPECT_EQ(doc.ReadPixel(0, 0), MakeRgb(0, 0, 0));
}

TEST_F(FilterTest, LineDetectDividesEachPass) {
    // A vertical bright line on black: the first kernel answers, the second not.
    Load(5, 3, [](int x, int) { return x == 2 ? MakeRgb(100, 0, 0) : MakeRgb(0, 0, 0); });
    LineDetect(doc, 0, 0, 4, 2);
    EXPECT_EQ(doc.ReadPixel(2, 1), MakeRgb(255, 255, 255));  // 600/2 clamped, then 0/2
    EXPECT_EQ(R(2, 0), 250);  // top row: 400/2 = 200, then (200 − 100)/2 = 50 added
    EXPECT_EQ(R(1, 1), 0);
}

TEST_F(FilterTest, EnginesMatchTheReferenceEverywhere) {
    // The first two kernels look the same when mirrored or transposed; only the third, with nine
    // unequal weights, shows an engine that walks the kernel in the wrong order.
    const Kernel kernels[] = {{0, -1, 0, -1, 5, -1, 0, -1, 0},
                              {1, 2, 1, 2, 4, 2, 1, 2, 1},
                              {-3, 7, 1, 0, -2, 5, 9, -4, 2}};
    for (const auto& k : kernels)
        for (int div : {0, 3})
            for (bool colour : {true, false})
                for (bool add : {false, true}) {
                    Load(9, 6, Noise);
                    auto ref = ReferenceEngine(doc, k, div, colour, add);
                    if (add)
                        AddFilter(doc, 0, 0, 8, 5, k, div, colour);
                    else
                        ReplaceFilter(doc, 0, 0, 8, 5, k, div, colour);
                    ASSERT_EQ(testenv::Pixels(doc.image), ref) << div << colour << add;
                }
}

TEST_F(FilterTest, MedianOfNineSixAndFour) {
    Load(11, 7, Noise);
    Median(doc, 0, 0, 10, 6);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            std::vector<int> ch[3];
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    int xx = x + i, yy = y + j;
                    if (xx < 0 || yy < 0 || xx >= 11 || yy >= 7) continue;
                    ColorRef c = doc.ReadBackupPixel(xx, yy);
                    ch[0].push_back(GetR(c));
                    ch[1].push_back(GetG(c));
                    ch[2].push_back(GetB(c));
                }
            for (auto& v : ch) std::sort(v.begin(), v.end());
            // Nine values give index 4, an edge's six index 3 and a corner's four index 2: for
            // even counts the upper of the two middle values.
            std::size_t m = ch[0].size() / 2;
            ASSERT_EQ(doc.ReadPixel(x, y), MakeRgb(ch[0][m], ch[1][m], ch[2][m])) << x << "," << y;
        }
}

TEST_F(FilterTest, MedianOnTheLeftEdgeTakesTheFourthOfSix) {
    const int reds[3][2] = {{10, 60}, {30, 50}, {20, 40}};  // column 0 and 1, rows 0…2
    Load(2, 3, [&](int x, int y) { return MakeRgb(reds[y][x], 0, 0); });
    Median(doc, 0, 1, 0, 1);
    EXPECT_EQ(R(0, 1), 40);  // 10 20 30 40 50 60 → index 3
    EXPECT_EQ(R(0, 0), 10);  // outside the rectangle: untouched
}

TEST_F(FilterTest, ReliefFlatAndAtThePictureEdge) {
    Load(4, 3, [](int, int) { return MakeRgb(100, 100, 100); });
    // Relief gives trunc((Y0 − Y1 + 255) · factor), clamped, where Y1 is the luminance at the
    // direction's offset, or 255 outside the picture. Direction 1 with shift 1 looks one row up.
    Relief(doc, 0, 0, 3, 2, 1, 1, 0.5);
    EXPECT_EQ(R(1, 1), 127);  // flat: trunc(255 · 0.5)
    EXPECT_EQ(R(1, 0), 50);   // above is outside: white, (100 − 255 + 255) · 0.5
    Load(4, 3, [](int, int) { return MakeRgb(100, 100, 100); });
    Relief(doc, 0, 0, 3, 2, 2, 7, 1.0);  // down-right by 2
    EXPECT_EQ(R(0, 0), 255);
    EXPECT_EQ(R(1, 0), 255);
    EXPECT_EQ(R(2, 0), 100);  // (4, 2) is outside: Y0 − 255 + 255
    EXPECT_EQ(R(0, 1), 100);
    int dx, dy;
    ReliefOffset(3, 0, dx, dy);
    EXPECT_EQ(std::pair(dx, dy), std::pair(-3, -3));
    ReliefOffset(3, 4, dx, dy);
    EXPECT_EQ(std::pair(dx, dy), std::pair(3, 0));
}

TEST_F(FilterTest, SoftToneLeavesMidTonesAlone) {
    Load(12, 12, [](int x, int y) { return MakeRgb(60 + x * 10, 50 + y * 12, 100); });
    auto before = testenv::Pixels(doc.image);
    SoftTone(doc, 0, 0, 11, 11);
    EXPECT_EQ(testenv::Pixels(doc.image), before);
}

TEST_F(FilterTest, SoftToneDarkAndBrightCentresSpreadOverTheDisc) {
    Load(15, 15, [](int x, int y) {
        return (x == 7 && y == 7) ? MakeRgb(0, 0, 0) : MakeRgb(100, 150, 200);
    });
    // Only (7, 7) is dark enough to act, and it takes a fiftieth off each brighter pixel of its
    // disc: 100 − 2, 150 − 3, 200 − 4. It leaves itself alone, since the comparison is strict.
    SoftTone(doc, 0, 0, 14, 14);
    EXPECT_EQ(doc.ReadPixel(7, 7), MakeRgb(0, 0, 0));
    EXPECT_EQ(doc.ReadPixel(12, 7), MakeRgb(98, 147, 196));   // row 0, |i| = 5: member
    EXPECT_EQ(doc.ReadPixel(7, 2), MakeRgb(98, 147, 196));    // row −5, i = 0
    EXPECT_EQ(doc.ReadPixel(9, 2), MakeRgb(100, 150, 200));   // row −5, |i| = 2: not a member
    EXPECT_EQ(doc.ReadPixel(12, 9), MakeRgb(100, 150, 200));  // row +2, |i| = 5: not a member

    Load(15, 15, [](int x, int y) {
        return (x == 7 && y == 7) ? MakeRgb(250, 240, 230) : MakeRgb(100, 150, 205);
    });
    SoftTone(doc, 2, 2, 12, 12);
    EXPECT_EQ(doc.ReadPixel(8, 8), MakeRgb(102, 152, 207));
    EXPECT_EQ(doc.ReadPixel(2, 7), MakeRgb(102, 152, 207));
    EXPECT_EQ(doc.ReadPixel(1, 7), MakeRgb(100, 150, 205));  // outside the rectangle
}

TEST_F(FilterTest, SoftToneBrightCentreCapsAtItsOwnChannel) {
    // A neighbour darker overall but with a channel above the centre's is
    // capped at that channel.
    Load(3, 1, [](int x, int) { return x == 0 ? MakeRgb(255, 255, 100) : MakeRgb(10, 10, 180); });
    // The left pixel, luminance 237, runs first: 10 + 2 = 12 twice, and blue min(180 + 1, 100) =
    // 100. The other two are dark centres by their backup value of 28, but their pixels now stand
    // at 21, not above 28, so they do not darken each other.
    SoftTone(doc, 0, 0, 2, 0);
    EXPECT_EQ(doc.ReadPixel(1, 0), MakeRgb(12, 12, 100));
}

// Soft tone the obvious way: every centre of the rectangle in raster order,
// its disc's pixels compared by luminance through the pixel primitives.
void PlainSoftTone(CMirellDoc& doc, int left, int top, int right, int bottom) {
    // Half-widths of the disc's rows −5…5: row 0 spans 11 pixels, rows −5 and +5 span 3.
    static const int kHalf[11] = {1, 3, 4, 4, 5, 5, 5, 4, 4, 3, 1};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            // Centres come from the backup and neighbours from the picture being changed, so
            // earlier centres affect later comparisons and the raster order is part of the result.
            ColorRef c = doc.ReadBackupPixel(x, y);
            int rc = GetR(c), gc = GetG(c), bc = GetB(c);
            int yc = Luminance(rc, gc, bc);
            if (yc >= 50 && yc <= 210) continue;
            for (int j = -5; j <= 5; ++j)
                for (int i = -kHalf[j + 5]; i <= kHalf[j + 5]; ++i) {
                    int xx = x + i, yy = y + j;
                    if (xx < left || xx > right || yy < top || yy > bottom) continue;
                    ColorRef p = doc.ReadPixel(xx, yy);
                    int r = GetR(p), g = GetG(p), b = GetB(p);
                    int yn = Luminance(r, g, b);
                    if (yc < 50 && yn > yc)
                        doc.WritePixel(xx, yy, r - r / 50, g - g / 50, b - b / 50);
                    else if (yc > 210 && yn < yc)
                        doc.WritePixel(xx, yy, std::min(r + rc / 100, rc),
                                       std::min(g + gc / 100, gc), std::min(b + bc / 100, bc));
                }
        }
}

// Where 30R + 59G + 11B is an exact multiple of 100, 100k, the luminance's
// rounding decides whether it is k or k − 1 ((22, 2, 2) gives 7, not 8).
// Such colours beside centres of luminance k − 1 (dark) or k (bright) sit
// exactly on the comparison; random colours fill the rest.
TEST_F(FilterTest, SoftToneAgreesWithThePlainLoop) {
    struct Pairing {
        ColorRef centre, neighbour;
    };
    std::vector<Pairing> pairings;
    int dark = 0, bright = 0;
    for (int r = 0; r < 256 && (dark < 20 || bright < 20); ++r)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; ++b) {
                // A neighbour of exact value 8 that is rounded to 7 must be left alone by a dark
                // centre of 7, though at 8 it would be darkened. With a bright centre of k, a
                // neighbour rounded to k − 1 must be brightened, though at k it would be left
                // alone.
                int sum = 30 * r + 59 * g + 11 * b, k = sum / 100;
                if (sum % 100 || Luminance(r, g, b) != k - 1 || (k > 49 && k < 211)) continue;
                if ((k < 50 ? dark : bright) >= 20) continue;
                // A centre of luminance k − 1 when dark, k when bright.
                int want = k < 50 ? k - 1 : k;
                for (int v = 0; v < 256; ++v)
                    if (Luminance(v, v, std::min(255, v + 1)) == want) {
                        pairings.push_back({MakeRgb(v, v, std::min(255, v + 1)), MakeRgb(r, g, b)});
                        ++(k < 50 ? dark : bright);
                        break;
                    }
                break;
            }
    // Fewer pairs would mean the boundary is hardly tried, and with none the modulo below would
    // divide by zero.
    ASSERT_EQ(dark, 20);
    ASSERT_EQ(bright, 20);
    std::mt19937 rng(11);
    const int w = 99, h = 77;
    // The picture is kept because the generator moves on with each call; both documents must be
    // filled from the same values.
    std::vector<ColorRef> picture(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Blocks of 11 by 11, the extent of the disc, form a 9 by 7 grid; its 63 blocks run
            // through the 40 pairs, so each pair occurs.
            const Pairing& p = pairings[std::size_t((x / 11 + y / 11 * 9) % int(pairings.size()))];
            picture[std::size_t(y * w + x)] = rng() % 5 == 0     ? ColorRef(rng() & 0xFFFFFF)
                                              : (x + y) % 2 == 0 ? p.centre
                                                                 : p.neighbour;
        }
    const auto at = [&](int x, int y) { return picture[std::size_t(y * w + x)]; };
    const int rects[][4] = {{0, 0, w - 1, h - 1}, {7, 3, 80, 66}};
    for (const auto& rc : rects) {
        CMirellDoc plain;
        testenv::MakeImage(plain.image, w, h, at);
        ASSERT_TRUE(plain.TakeBackup());
        PlainSoftTone(plain, rc[0], rc[1], rc[2], rc[3]);
        Load(w, h, at);
        SoftTone(doc, rc[0], rc[1], rc[2], rc[3]);
        EXPECT_EQ(testenv::Pixels(doc.image), testenv::Pixels(plain.image))
            << rc[0] << "," << rc[1];
    }
}

// The menu filters run compiled-in kernels; they must agree with the
// general engines fed the kernels of the filter table.
TEST_F(FilterTest, MenuFiltersAreTheTableKernels) {
    struct Case {
        const char* name;
        void (*op)(CMirellDoc&, int, int, int, int);
        std::vector<Kernel> kernels;
        int divisor;
        bool colour, add;
    } cases[] = {
        {"sharpen strong", SharpenStrong, {{0, -1, 0, -1, 5, -1, 0, -1, 0}}, 0, true, false},
        {"sharpen weak", SharpenWeak, {{0, -1, 0, -1, 6, -1, 0, -1, 0}}, 2, true, false},
        {"moving average", SmoothAverage, {{1, 1, 1, 1, 1, 1, 1, 1, 1}}, 9, true, false},
        {"circle", SmoothCircle, {{0, 1, 0, 1, 1, 1, 0, 1, 0}}, 5, true, false},
        {"centre weighted", SmoothCentre, {{1, 1, 1, 1, 2, 1, 1, 1, 1}}, 10, true, false},
        {"prewitt",
         Prewitt,
         {{1, 1, 1, 0, 0, 0, -1, -1, -1}, {1, 0, -1, 1, 0, -1, 1, 0, -1}},
         0,
         true,
         true},
        {"sobel",
         Sobel,
         {{1, 0, -1, 2, 0, -2, 1, 0, -1}, {1, 2, 1, 0, 0, 0, -1, -2, -1}},
         0,
         true,
         true},
        {"laplacian", Laplacian, {{0, 1, 0, 1, -4, 1, 0, 1, 0}}, 0, false, true},
        {"line detect",
         LineDetect,
         {{-1, 2, -1, -1, 2, -1, -1, 2, -1}, {-1, -1, -1, 2, 2, 2, -1, -1, -1}},
         2,
         false,
         true},
    };
    for (const auto& c : cases) {
        Load(37, 9, Noise);
        c.op(doc, 0, 0, 36, 8);
        auto fast = testenv::Pixels(doc.image);
        ASSERT_TRUE(doc.Restore(0, 0, 36, 8));
        // Adding filters start from black, so the result is the kernels' response alone; the
        // kernels still weigh the backup, which blackening leaves as it was.
        if (c.add) Blacken(doc, 0, 0, 36, 8);
        for (const auto& k : c.kernels) {
            if (c.add)
                AddFilter(doc, 0, 0, 36, 8, k, c.divisor, c.colour);
            else
                ReplaceFilter(doc, 0, 0, 36, 8, k, c.divisor, c.colour);
        }
        EXPECT_EQ(fast, testenv::Pixels(doc.image)) << c.name;
    }
}

TEST_F(FilterTest, ReliefMatchesThePerPixelFormulaAcrossLongRows) {
    Load(1100, 4, Noise);
    for (int dir = 0; dir < 8; ++dir)
        for (int shift : {1, 5}) {
            Relief(doc, 3, 0, 1090, 3, shift, dir, 0.7);
            int dx, dy;
            ReliefOffset(shift, dir, dx, dy);
            for (int y = 0; y < 4; ++y)
                for (int x = 3; x <= 1090; ++x) {
                    ColorRef c = doc.ReadBackupPixel(x, y);
                    int y0 = Luminance(GetR(c), GetG(c), GetB(c)), y1 = 255;
                    // With four rows a vertical shift of 5 always leaves the picture, giving 255.
                    // To the left, −5 leaves it only for x = 3 and 4, while on the right 1090 + 5
                    // is still inside.
                    if (x + dx >= 0 && x + dx < 1100 && y + dy >= 0 && y + dy < 4) {
                        ColorRef q = doc.ReadBackupPixel(x + dx, y + dy);
                        y1 = Luminance(GetR(q), GetG(q), GetB(q));
                    }
                    int v = std::clamp(int((y0 - y1 + 255) * 0.7), 0, 255);
                    ASSERT_EQ(doc.ReadPixel(x, y), MakeRgb(v, v, v))
                        << dir << " " << shift << " " << x;
                }
        }
}
