// Normal and placed printing on raster pages: where the picture lands, the
// frame, the preview geometry, dragging, and PRNOUT.INF.
#include "printing/placed_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/files.h"
#include "platform/workdir.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// Colour keeps red in the lowest byte, so red is 0x0000FF and blue 0xFF0000, the reverse of the
// usual RRGGBB order.
constexpr Colour kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;

// Owns the test picture and clears it after each test. The tests print it to devices that keep
// their pages as QImages and then look at single pixels.
class PlacedPrint : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
    }
    void TearDown() override {
        // The picture is released before the base class takes down its own environment, in the
        // reverse order of the setup.
        image::ClearImage(pic);
        MirellTest::TearDown();
    }
    // Left half red, right half blue.
    void MakePicture(int w, int h) {
        // The two colours show whether the picture is the right way round and where its middle
        // lands; the frame is black, so it cannot be mistaken for either.
        testenv::MakeImage(pic, w, h, [w](int x, int) {
            return x < w / 2 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255);
        });
    }
    std::string FileBytes() {
        std::string s;
        platform::ReadWholeFile(platform::WorkFile(kPlacedPrintFile), s);
        return s;
    }
    image::ImageRecord pic;
};

// The scale is the smaller of page width over picture width and page height over picture height.
// For 1000 × 500 on 4800 × 6600 that is 4.8 against 13.2, so the width decides. A page of size 0
// gives 0.
TEST(FitScaleTest, LargestFitKeptInsideThePage) {
    struct Case {
        int pageW, pageH, w, h;
        double want;
    } cases[] = {
        {4800, 6600, 1000, 500, 4.8},                       // width decides
        {4800, 6600, 500, 1000, 6.6},                       // height decides
        {480, 660, 100, 50, 4.8},                           // smaller than the page: enlarged
        {4800, 6600, 9600, 13200, 0.5},                     // equal ratios: by height
        {100, 100, 3, 3, 100.0 / 3},    {0, 0, 10, 10, 0},  // no page
    };
    for (const auto& c : cases) {
        const double s = FitScale(c.pageW, c.pageH, c.w, c.h);
        EXPECT_NEAR(s, c.want, 1e-12) << c.pageW << "x" << c.pageH << " " << c.w << "x" << c.h;
        // Sizes are cut down to whole pixels; neither side may come out larger than the page.
        EXPECT_LE(int(s * c.w), c.pageW);
        EXPECT_LE(int(s * c.h), c.pageH);
    }
    // Checked exactly: a scale even slightly below 4.8 could be cut to 2399 and lose a row.
    EXPECT_EQ(int(FitScale(4800, 6600, 1000, 500) * 500), 2400);
}

TEST_F(PlacedPrint, NormalPageFillsTheWidthFromTheCornerFramed) {
    // The 1000 × 500 on 4800 × 6600 case at a tenth: scale 4.8, 480 × 240.
    MakePicture(100, 50);
    RasterDevice d(480, 660);
    ASSERT_TRUE(NormalPrintPage(d, 480, 660, pic));
    ASSERT_EQ(d.Pages().size(), 1u);
    const QImage& page = d.Pages()[0];
    // QImage keeps red in the high byte, so each pixel is rebuilt as a Colour before it is
    // compared.
    auto at = [&](int x, int y) {
        return Colour(
            MakeRgb(qRed(page.pixel(x, y)), qGreen(page.pixel(x, y)), qBlue(page.pixel(x, y))));
    };
    EXPECT_EQ(at(5, 120), kRed);
    // Samples 5 pixels either side of the middle at 240, where scaling could blend the two
    // colours.
    EXPECT_EQ(at(235, 120), kRed);
    EXPECT_EQ(at(245, 120), kBlue);
    EXPECT_EQ(at(470, 230), kBlue);
    // The frame lies on the last printed row and column.
    for (int x : {0, 100, 300, 479}) {
        EXPECT_EQ(at(x, 0), kBlack) << x;
        EXPECT_EQ(at(x, 239), kBlack) << x;
        EXPECT_EQ(at(x, 240), kWhite) << x;
    }
    // Rows 0 and 239 are left out because the horizontal lines already cover them.
    for (int y : {1, 100, 238}) {
        EXPECT_EQ(at(0, y), kBlack) << y;
        EXPECT_EQ(at(479, y), kBlack) << y;
    }
    EXPECT_EQ(at(240, 400), kWhite);
    EXPECT_TRUE(messages.messages.empty());
}

// When the page cannot be started, printing stops with one message and no page, and the caller
// learns of it from the false result.
TEST_F(PlacedPrint, NormalPageEndsAtAFailedStartPage) {
    MakePicture(10, 10);
    printtest::TestDevice d(100, 100, nullptr);
    d.failStartPage = true;
    EXPECT_FALSE(NormalPrintPage(d, 100, 100, pic));
    EXPECT_TRUE(d.Pages().empty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kMsgStartPage);
}

TEST_F(PlacedPrint, PlacedPageAtRatiosAndSize) {
    MakePicture(100, 50);
    struct Case {
        double x, y, size;
        int left, top, w, h;
    } cases[] = {
        {0.25, 0.5, 0.1, 120, 330, 48, 24},  // slider position 10: a tenth of the fit
        {0.0, 0.0, 1.0, 0, 0, 480, 240},
        {0.5, 0.1, 0.5, 240, 66, 240, 120},
    };
    for (const auto& c : cases) {
        RasterDevice d(480, 660);
        PlacedPrintSettings s{c.x, c.y, c.size, {}};
        ASSERT_TRUE(PlacedPrintPage(d, 480, 660, pic, s));
        ASSERT_EQ(d.Pages().size(), 1u);
        const QImage& page = d.Pages()[0];
        auto at = [&](int x, int y) {
            return Colour(
                MakeRgb(qRed(page.pixel(x, y)), qGreen(page.pixel(x, y)), qBlue(page.pixel(x, y))));
        };
        SCOPED_TRACE(c.size);
        EXPECT_EQ(at(c.left, c.top), kRed);  // no frame
        EXPECT_EQ(at(c.left + c.w - 1, c.top + c.h - 1), kBlue);
        if (c.left > 0) EXPECT_EQ(at(c.left - 1, c.top), kWhite);
        if (c.top > 0) EXPECT_EQ(at(c.left, c.top - 1), kWhite);
        if (c.left + c.w < 480) EXPECT_EQ(at(c.left + c.w, c.top), kWhite);
        if (c.top + c.h < 660) EXPECT_EQ(at(c.left, c.top + c.h), kWhite);
    }
}

TEST_F(PlacedPrint, PreviewGeometryCentresAndStoresTheRatios) {
    const Rect box{0, 0, 370, 460};
    PlacedPrintSettings s;  // defaults: 90 %, centred both ways
    PlacedLayout g = PlacedGeometry(box, 4800, 6600, 1000, 500, s);
    EXPECT_EQ(g.fit.page, (Rect{18, 0, 352, 460}));
    EXPECT_NEAR(g.imageScale, 0.334 * 0.9, 1e-12);
    EXPECT_EQ(g.image, (Rect{35, 155, 335, 305}));
    EXPECT_DOUBLE_EQ(s.xRatio, 17.0 / 334);
    EXPECT_DOUBLE_EQ(s.yRatio, 155.0 / 460);
    EXPECT_DOUBLE_EQ(s.size, 0.9);

    // Stored ratios give back the same place.
    PlacedPrintSettings again = s;
    EXPECT_EQ(PlacedGeometry(box, 4800, 6600, 1000, 500, again).image, g.image);

    // Centring one way keeps the other place.
    s.yRatio = 0.5;
    s.xRatio = -1.0;
    g = PlacedGeometry(box, 4800, 6600, 1000, 500, s);
    EXPECT_EQ(g.image, (Rect{35, 230, 335, 380}));
    EXPECT_DOUBLE_EQ(s.xRatio, 17.0 / 334);
    EXPECT_DOUBLE_EQ(s.yRatio, 0.5);

    // A landscape page fits the box's width.
    PlacedPrintSettings l{0.0, 0.0, 1.0, {}};
    g = PlacedGeometry(box, 6600, 4800, 1000, 500, l);
    EXPECT_EQ(g.fit.page, (Rect{0, 95, 370, 364}));
    EXPECT_EQ(g.image, (Rect{0, 95, 370, 280}));
}

// A move past an edge is held at the edge and the picture keeps its 300 × 150 size. Moving 100 to
// the right would put the right side at 435, so it stops at 352 with the left at 52. The two
// directions are limited separately.
TEST(DragImageRectTest, StaysInsideThePageFlushWithTheEdge) {
    const Rect page{18, 0, 352, 460};
    const Rect img{35, 155, 335, 305};
    struct Case {
        int dx, dy;
        Rect want;
    } cases[] = {
        {10, -20, {45, 135, 345, 285}},  {-100, 0, {18, 155, 318, 305}},  // past the left edge
        {100, 0, {52, 155, 352, 305}},                                    // past the right edge
        {0, -500, {35, 0, 335, 150}},                                     // past the top
        {-50, 400, {18, 310, 318, 460}},  // past the bottom and the left
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragImageRect(img, page, c.dx, c.dy), c.want) << c.dx << "," << c.dy;

    PlacedPrintSettings s;
    // Ratios are measured from the page and not the box, so a left side of 18 gives 0.
    RatiosFromImageRect(Rect{18, 310, 318, 460}, page, s);
    EXPECT_DOUBLE_EQ(s.xRatio, 0.0);
    EXPECT_DOUBLE_EQ(s.yRatio, 310.0 / 460);
}

TEST_F(PlacedPrint, PrnoutRoundTripsByteForByte) {
    // xRatio 0.25, yRatio 0.125, size 0.5, little-endian doubles.
    const std::uint8_t bytes[24] = {0, 0, 0,    0,    0, 0, 0xD0, 0x3F, 0, 0, 0,    0,
                                    0, 0, 0xC0, 0x3F, 0, 0, 0,    0,    0, 0, 0xE0, 0x3F};
    const std::string path = platform::WorkFile(kPlacedPrintFile);
    ASSERT_TRUE(platform::WriteWholeFile(path, bytes, sizeof bytes));
    PlacedPrintSettings s;
    ASSERT_TRUE(LoadPlacedPrintSettings(s));
    EXPECT_EQ(s.xRatio, 0.25);
    EXPECT_EQ(s.yRatio, 0.125);
    EXPECT_EQ(s.size, 0.5);
    platform::DeleteFile(path);
    ASSERT_TRUE(SavePlacedPrintSettings(s));
    EXPECT_EQ(FileBytes(), std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));

    // Odd values the dialog can store survive exactly.
    PlacedPrintSettings odd{17.0 / 334, 155.0 / 460, 0.37, {}};
    ASSERT_TRUE(SavePlacedPrintSettings(odd));
    EXPECT_EQ(FileBytes().size(), 24u);
    PlacedPrintSettings back;
    ASSERT_TRUE(LoadPlacedPrintSettings(back));
    EXPECT_EQ(std::memcmp(&back, &odd, sizeof odd), 0);
}

TEST_F(PlacedPrint, MissingShortOrDamagedPrnoutKeepsDefaults) {
    PlacedPrintSettings s;
    EXPECT_FALSE(LoadPlacedPrintSettings(s));
    EXPECT_EQ(s.xRatio, -1.0);
    EXPECT_EQ(s.yRatio, -1.0);
    EXPECT_EQ(s.size, 0.9);

    std::uint8_t full[24];
    SerializePlacedPrintSettings(PlacedPrintSettings{0.25, 0.125, 0.5, {}}, full);
    PlacedPrintSettings shortRead;
    ParsePlacedPrintSettings(full, 12, shortRead);  // xRatio only
    EXPECT_EQ(shortRead.xRatio, 0.25);
    EXPECT_EQ(shortRead.yRatio, -1.0);
    EXPECT_EQ(shortRead.size, 0.9);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::uint8_t bad[24];
    SerializePlacedPrintSettings(PlacedPrintSettings{nan, 1e300, 50.0, {}}, bad);
    PlacedPrintSettings damaged;
    ParsePlacedPrintSettings(bad, sizeof bad, damaged);
    EXPECT_EQ(damaged.xRatio, -1.0);
    EXPECT_EQ(damaged.yRatio, -1.0);
    EXPECT_EQ(damaged.size, 0.9);
}

// Follows a first use with no file: the defaults ask for centring, the layout turns that into
// ratios, and the save stores those ratios instead of -1.
TEST_F(PlacedPrint, DefaultsCloseWithTheCentredRatios) {
    PlacedPrintSettings s;
    LoadPlacedPrintSettings(s);
    PlacedGeometry(Rect{0, 0, 370, 460}, 4800, 6600, 1000, 500, s);
    ASSERT_TRUE(SavePlacedPrintSettings(s));
    PlacedPrintSettings back;
    ASSERT_TRUE(LoadPlacedPrintSettings(back));
    EXPECT_DOUBLE_EQ(back.xRatio, 17.0 / 334);
    EXPECT_DOUBLE_EQ(back.yRatio, 155.0 / 460);
    EXPECT_EQ(back.size, 0.9);
}

// An exact size in millimetres prints so at the device's resolution, keeps
// the picture's proportions (fitting inside both sides when both are given)
// and takes the place of the percentage; the resolution readout follows.
TEST(PlacedExactSize, ScaleFollowsTheMillimetresAtTheDeviceResolution) {
    struct Case {
        double widthMm, heightMm;
        int dpi;
        double printedWmm, printedHmm;
        int ppi;
    } cases[] = {
        {100, 0, 300, 100, 75, 102},   // 400 px over 100 mm
        {0, 75, 300, 100, 75, 102},    // the height alone
        {120, 75, 600, 100, 75, 102},  // both: the picture fits inside
        {50, 200, 1200, 50, 37.5, 203}, {254, 0, 72, 254, 190.5, 40},  // ten inches
    };
    for (const Case& c : cases) {
        PlacedPrintSettings s;
        s.size = 0.3;  // not used once an exact size is set
        s.exact = {c.widthMm, c.heightMm};
        const double scale = PlacedScale(100000, 100000, c.dpi, 400, 300, s);
        SCOPED_TRACE(c.widthMm);
        EXPECT_NEAR(scale * 400 / c.dpi * kMmPerInch, c.printedWmm, 0.01);
        EXPECT_NEAR(scale * 300 / c.dpi * kMmPerInch, c.printedHmm, 0.01);
        EXPECT_EQ(PrintedPpi(c.dpi, scale), c.ppi);
    }
    // Without a size, or without a known resolution, the percentage holds.
    PlacedPrintSettings pct;
    pct.size = 0.5;
    EXPECT_DOUBLE_EQ(PlacedScale(4800, 6600, 600, 400, 300, pct), 6.0);
    pct.exact.widthMm = 100;
    EXPECT_DOUBLE_EQ(PlacedScale(4800, 6600, 0, 400, 300, pct), 6.0);
    EXPECT_EQ(PlacedScale(4800, 6600, 600, 0, 300, pct), 0);
    EXPECT_EQ(PrintedPpi(0, 2.0), 0);
    EXPECT_EQ(PpiReadout(312), "約 312 ppi");
}

TEST_F(PlacedPrint, ExactSizeOnThePageAndInThePreview) {
    MakePicture(400, 300);
    PlacedPrintSettings s{0.0, 0.0, 0.9, {}};
    s.exact.widthMm = 50.8;  // two inches: 192 pixels at the raster page's 96 dpi
    RasterDevice d(800, 1100);
    ASSERT_EQ(d.LogPixelsX(), 96);
    ASSERT_TRUE(PlacedPrintPage(d, 800, 1100, pic, s));
    const QImage& page = d.Pages()[0];
    EXPECT_EQ(page.pixel(191, 143), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(192, 10), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(10, 144), qRgb(255, 255, 255));
    // The preview shows the same fraction of the page.
    const PlacedLayout g = PlacedGeometry({0, 0, 370, 460}, 800, 1100, 400, 300, s, 96);
    EXPECT_NEAR(g.image.Width(), 192 * g.fit.scale, 1.0);
    EXPECT_NEAR(g.image.Height(), 144 * g.fit.scale, 1.0);
}

}  // namespace
