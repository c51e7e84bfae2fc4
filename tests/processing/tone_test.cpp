// Point operations: worked values, one pixel at a time, through the frame.
#include "processing/tone.h"

#include <gtest/gtest.h>

#include <functional>

#include "processing/frame.h"
#include "tests/support/test_env.h"

using namespace processing;

namespace {

// One worked example: op gets the document and the inclusive left, top, right and bottom, and must
// turn in into out.
struct PixelCase {
    const char* name;
    std::function<void(CMirellDoc&, int, int, int, int)> op;
    ColorRef in;  // MakeRgb(r, g, b)
    ColorRef out;
};

class ToneTest : public testenv::MirellTest {
  protected:
    // Runs `op` through the frame on a 3 × 2 picture filled with `in`.
    ColorRef Apply(const std::function<void(CMirellDoc&, int, int, int, int)>& op, ColorRef in) {
        // Each call has a document of its own, so no case sees the pixels or the backup of
        // another.
        CMirellDoc doc;
        testenv::MakeImage(doc.image, 3, 2, [&](int, int) { return in; });
        ProcessingRegion region;
        region.SetWhole(3, 2);
        FrameHooks hooks;
        bool undo = false;
        EXPECT_TRUE(RunOperation(doc, region, hooks, op, undo));
        auto px = testenv::Pixels(doc.image);
        // A point operation must treat equal pixels equally, so all six are compared before the
        // first one stands for the result.
        for (auto c : px) EXPECT_EQ(c, px[0]);
        return px[0];
    }
};

// Comparing text instead of packed numbers makes a failed case print its three channels.
std::string Rgb(ColorRef c) {
    return "(" + std::to_string(GetR(c)) + "," + std::to_string(GetG(c)) + "," +
           std::to_string(GetB(c)) + ")";
}

}  // namespace

TEST(Luminance, DoublePrecisionOrderMatters) {
    // The result is truncated, not rounded. Pure green, 0.59 × 255 = 150.45, gives 150, and pure
    // red, 76.5, gives 76.
    EXPECT_EQ(Luminance(57, 57, 57), 56);  // the weighted sum lands just below 57
    EXPECT_EQ(Luminance(255, 255, 255), 255);
    EXPECT_EQ(Luminance(0, 0, 0), 0);
    EXPECT_EQ(Luminance(255, 0, 0), 76);
    EXPECT_EQ(Luminance(0, 255, 0), 150);
    EXPECT_EQ(Luminance(0, 0, 255), 28);
    // The table-driven loops compute the same Y as the formula everywhere.
    for (int v = 0; v < 256; v += 1) {
        CMirellDoc doc;
        testenv::MakeImage(doc.image, 1, 1, [&](int, int) { return MakeRgb(v, 255 - v, v / 2); });
        // Called directly and not through the frame, Grey needs the backup to be taken first.
        doc.TakeBackup();
        Grey(doc, 0, 0, 0, 0);
        ASSERT_EQ(GetR(doc.ReadPixel(0, 0)), Luminance(v, 255 - v, v / 2)) << v;
    }
}

TEST_F(ToneTest, WorkedValues) {
    // These helpers bind the extra parameters, so that each operation fits the five-argument form
    // that the frame calls.
    auto grad = [](int n) {
        return [n](CMirellDoc& d, int l, int t, int r, int b) { GradationCount(d, l, t, r, b, n); };
    };
    auto contrast = [](int k, int br) {
        return [k, br](CMirellDoc& d, int l, int t, int r, int b) {
            ContrastBrightness(d, l, t, r, b, k, br);
        };
    };
    auto colour = [](int dr, int dg, int db) {
        return [=](CMirellDoc& d, int l, int t, int r, int b) {
            ColourTable(d, l, t, r, b, dr, dg, db);
        };
    };
    // The hue is a turn in degrees, and 0.5 is neutral for the other two settings. Lightness 1.0
    // adds half the range, so black becomes 127. Saturation 0 lowers the S of pure red from 1 to
    // 0.5, which gives (191, 63, 63).
    auto hls = [](double h, double s, double li) {
        return [=](CMirellDoc& d, int l, int t, int r, int b) { Hls(d, l, t, r, b, h, s, li); };
    };
    // Gradation divides by the whole step 256 / n. For 3 the step is 85, so 169 gives 85, 170
    // gives 170 and 255 reaches a fourth level, 255. Contrast k multiplies by (2k + 254) / 256,
    // truncates and adds 1 - k. For 128, level 100 gives 199 + 1 - 128 = 72, while 200 gives 271
    // and is clamped to 255.
    const PixelCase cases[] = {
        {"invert", Invert, MakeRgb(10, 20, 255), MakeRgb(245, 235, 0)},
        {"gradation 2 → 0/128", grad(2), MakeRgb(127, 128, 255), MakeRgb(0, 128, 128)},
        {"gradation 3 low", grad(3), MakeRgb(84, 85, 169), MakeRgb(0, 85, 85)},
        {"gradation 3 high", grad(3), MakeRgb(170, 254, 255), MakeRgb(170, 170, 255)},
        {"gradation 129 is step 1", grad(129), MakeRgb(1, 77, 255), MakeRgb(1, 77, 255)},
        {"colour table clamps", colour(10, -20, 255), MakeRgb(250, 10, 100), MakeRgb(255, 0, 255)},
        {"contrast 0/0 identity", contrast(0, 0), MakeRgb(0, 128, 255), MakeRgb(0, 128, 255)},
        {"contrast 1 is the identity", contrast(1, 0), MakeRgb(0, 128, 255), MakeRgb(0, 128, 255)},
        {"contrast 128", contrast(128, 0), MakeRgb(100, 64, 200), MakeRgb(72, 0, 255)},
        {"contrast −128 (negative factor)", contrast(-128, 0), MakeRgb(200, 0, 255),
         MakeRgb(128, 129, 128)},
        {"contrast −64", contrast(-64, 0), MakeRgb(200, 0, 128), MakeRgb(163, 65, 128)},
        {"brightness alone", contrast(0, 50), MakeRgb(100, 250, 0), MakeRgb(150, 255, 50)},
        {"grey 57 → 56", Grey, MakeRgb(57, 57, 57), MakeRgb(56, 56, 56)},
        {"grey white stays", Grey, MakeRgb(255, 255, 255), MakeRgb(255, 255, 255)},
        {"grey colour", Grey, MakeRgb(200, 100, 50), MakeRgb(124, 124, 124)},
        {"sepia", Sepia, MakeRgb(57, 57, 57), MakeRgb(56, 50, 43)},
        {"sepia white", Sepia, MakeRgb(255, 255, 255), MakeRgb(255, 230, 199)},
        {"blue tone", BlueTone, MakeRgb(57, 57, 57), MakeRgb(44, 44, 56)},
        {"blue tone white", BlueTone, MakeRgb(255, 255, 255), MakeRgb(201, 201, 255)},
        {"hls neutral grey", hls(0, 0.5, 0.5), MakeRgb(128, 128, 128), MakeRgb(128, 128, 128)},
        {"hls hue 120: red → green", hls(120, 0.5, 0.5), MakeRgb(255, 0, 0), MakeRgb(0, 255, 0)},
        {"hls hue 240: red → blue", hls(240, 0.5, 0.5), MakeRgb(255, 0, 0), MakeRgb(0, 0, 255)},
        {"hls lightness up", hls(0, 0.5, 1.0), MakeRgb(0, 0, 0), MakeRgb(127, 127, 127)},
        {"hls saturation setting 0 takes 0.5 off S", hls(0, 0.0, 0.5), MakeRgb(255, 0, 0),
         MakeRgb(191, 63, 63)},
        {"hls grey gains a colour near red", hls(0, 1.0, 0.5), MakeRgb(128, 128, 128),
         MakeRgb(191, 64, 66)},
    };
    for (const auto& c : cases) EXPECT_EQ(Rgb(Apply(c.op, c.in)), Rgb(c.out)) << c.name;
}

TEST_F(ToneTest, InvertTwiceGivesThePictureBack) {
    CMirellDoc doc;
    testenv::MakeImage(doc.image, 7, 5,
                       [](int x, int y) { return MakeRgb(x * 30, y * 50, x * y); });
    auto before = testenv::Pixels(doc.image);
    Invert(doc, 0, 0, 6, 4);
    // Without this, an Invert that did nothing would pass the final comparison.
    EXPECT_NE(testenv::Pixels(doc.image), before);
    Invert(doc, 0, 0, 6, 4);  // in place: needs no backup
    EXPECT_EQ(testenv::Pixels(doc.image), before);
}

TEST_F(ToneTest, HlsNeutralKeepsColoursWithinTheRoundTrip) {
    CMirellDoc doc;
    testenv::MakeImage(doc.image, 16, 16,
                       [](int x, int y) { return MakeRgb(x * 17, y * 16, (x * y) & 255); });
    doc.TakeBackup();
    Hls(doc, 0, 0, 15, 15, 0.0, 0.5, 0.5);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Going to hue, lightness and saturation and back may round a channel, so a neutral
            // setting is allowed to be one level off the backup.
            ColorRef a = doc.ReadBackupPixel(x, y), b = doc.ReadPixel(x, y);
            EXPECT_LE(std::abs(GetR(a) - GetR(b)), 1);
            EXPECT_LE(std::abs(GetG(a) - GetG(b)), 1);
            EXPECT_LE(std::abs(GetB(a) - GetB(b)), 1);
        }
}

TEST_F(ToneTest, WhiteBalanceOnTheClickedPixel) {
    CMirellDoc doc;
    testenv::MakeImage(doc.image, 4, 3, [](int x, int y) {
        return (x == 2 && y == 1) ? MakeRgb(200, 180, 150) : MakeRgb(250, 240, 10);
    });
    ProcessingRegion region;
    region.SetWhole(4, 3);
    FrameHooks hooks;
    bool undo = false;
    ASSERT_TRUE(RunOperation(
        doc, region, hooks,
        [](CMirellDoc& d, int l, int t, int r, int b) { WhiteBalance(d, l, t, r, b, 2, 1); },
        undo));
    // The clicked pixel turns grey at its largest channel. The offsets that takes, 0 for red, 20
    // for green and 50 for blue, are then added to every pixel.
    EXPECT_EQ(doc.ReadPixel(2, 1), MakeRgb(200, 200, 200));
    EXPECT_EQ(doc.ReadPixel(0, 0), MakeRgb(250, 255, 60));  // +0, +20, +50, clamped
}

TEST_F(ToneTest, LookupTouchesOnlyItsChannel) {
    CMirellDoc doc;
    testenv::MakeImage(doc.image, 2, 2, [](int, int) { return MakeRgb(10, 20, 30); });
    doc.TakeBackup();
    doc.WritePixel(0, 0, 1, 2, 3);  // the pixel buffer differs from the backup
    ChannelTable t;
    for (int i = 0; i < 256; ++i) t[std::size_t(i)] = 255 - i;
    LookupTable(doc, 0, 0, 1, 1, 2, t);  // green
    // Green comes from the backup, 255 - 20 = 235, while red and blue keep what the pixel buffer
    // held. This lets tables for different channels be applied one after another without undoing
    // each other.
    EXPECT_EQ(doc.ReadPixel(0, 0), MakeRgb(1, 235, 3));
    EXPECT_EQ(doc.ReadPixel(1, 1), MakeRgb(10, 235, 30));
}

TEST_F(ToneTest, HueColourOfTheWheel) {
    int r, g, b;
    HueColour(0, r, g, b);
    EXPECT_EQ(MakeRgb(r, g, b), MakeRgb(255, 0, 0));
    // At 60 degrees two neighbouring primaries are both full, giving yellow; 180 is the opposite
    // of red.
    HueColour(60, r, g, b);
    EXPECT_EQ(MakeRgb(r, g, b), MakeRgb(255, 255, 0));
    HueColour(180, r, g, b);
    EXPECT_EQ(MakeRgb(r, g, b), MakeRgb(0, 255, 255));
}

TEST(Luminance, IntegerPathAgreesWithTheDoubleFormulaForEveryColour) {
    // Two weights are negative and get subtracted, so the sum is still 0.3 r + 0.11 b + 0.59 g.
    // The order of the terms matters: it decides the last bit, and with it whether a sum near a
    // whole number truncates to that number or to the one below.
    const double kR = 0.3, kB = -0.11, kG = -0.59;
    // Mismatches are counted, so that a fault over the 16.7 million colours gives one failure and
    // not a flood of them.
    int mismatches = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                mismatches += Luminance(r, g, b) != int((kR * r - kB * b) - kG * g);
    EXPECT_EQ(mismatches, 0);
}

// Every input level against the formulas written out in double precision.
TEST(ToneFormulas, EveryLevelForEveryParameter) {
    CMirellDoc doc;
    // Each channel runs through all 256 levels: red upwards, green downwards and blue in steps of
    // 7, which hits every level once because 7 is odd.
    testenv::MakeImage(doc.image, 256, 1,
                       [](int x, int) { return MakeRgb(x, 255 - x, (x * 7) & 255); });
    // One backup serves all the loops below. The operations read their input from it, so each call
    // starts from the original levels and not from the previous result.
    ASSERT_TRUE(doc.TakeBackup());
    // The formula takes a single level and is applied to each channel's input. A failed ASSERT
    // leaves only this lambda, so the remaining parameters are still tried.
    auto check = [&](const char* what, int p, auto&& expect) {
        for (int x = 0; x < 256; ++x) {
            ColorRef c = doc.ReadPixel(x, 0);
            ASSERT_EQ(GetR(c), expect(x)) << what << " " << p << " v=" << x;
            ASSERT_EQ(GetG(c), expect(255 - x)) << what << " " << p;
            ASSERT_EQ(GetB(c), expect((x * 7) & 255)) << what << " " << p;
        }
    };
    for (int n = 2; n <= 256; ++n) {
        GradationCount(doc, 0, 0, 255, 0, n);
        // From n = 129 on the step is 1 and the picture stays as it is.
        check("gradation", n, [n](int v) { return (v / (256 / n)) * (256 / n); });
    }
    for (int k = -128; k <= 128; ++k)
        for (int b : {-255, -1, 0, 1, 77, 255}) {
            ContrastBrightness(doc, 0, 0, 255, 0, k, b);
            // The label packs both parameters into one number: contrast 2 with brightness -1 shows
            // as 1999.
            check("contrast", k * 1000 + b, [k, b](int v) {
                // The cast truncates towards zero, which matters at k = -128, where the factor is
                // negative: level 200 gives -1.56, then -1, then -1 + 1 + 128 = 128.
                int u = k != 0 ? int(v * ((2 * k + 254) / 256.0)) + 1 - k : v;
                return (k || b) ? std::clamp(u + b, 0, 255) : v;
            });
        }
    for (int off : {-255, -100, -1, 0, 1, 100, 255}) {
        ColourTable(doc, 0, 0, 255, 0, off, off, off);
        check("colour", off, [off](int v) { return std::clamp(v + off, 0, 255); });
    }
}

TEST(ToneFormulas, SepiaAndBlueToneFactorsAsWholeNumbers) {
    // The loops use trunc(Y · K / 1000); the formulas say trunc(Y · 0.K).
    for (int y = 0; y < 256; ++y) {
        CMirellDoc doc;
        testenv::MakeImage(doc.image, 1, 1, [&](int, int) { return MakeRgb(y, y, y); });
        ASSERT_TRUE(doc.TakeBackup());
        // The factors apply to the truncated luminance and not to y. For y = 57 it is 56, so sepia
        // gives (56, 50, 43) and the blue tone (44, 44, 56).
        int l = Luminance(y, y, y);
        Sepia(doc, 0, 0, 0, 0);
        ASSERT_EQ(doc.ReadPixel(0, 0), MakeRgb(l, int(l * 0.902), int(l * 0.784))) << y;
        // No new backup is taken, so this works from the original grey and not from the sepia
        // result.
        BlueTone(doc, 0, 0, 0, 0);
        ASSERT_EQ(doc.ReadPixel(0, 0), MakeRgb(int(l * 0.789), int(l * 0.789), l)) << y;
    }
}
