// Page routines on the raster page: the picture transfer, the GDI rules for
// lines and shapes, and text placement with the Japanese faces.
#include "printing/qt/raster_device.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <string>

#include "image/document.h"
#include "platform/memory.h"
#include "printing/print_frame.h"
#include "printing/qt/font_map.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// White and black read the same whichever end of the word holds red, so they can be compared with
// PixelAt as well as with masked QImage pixels.
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;

// Starts inside out, so the first pixel taken sets all four edges through min and max: a lone
// pixel at (7, 9) gives 7, 9, 7, 9. As x is never negative, right stays -1 only when no pixel was
// taken.
struct Box {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
    bool Empty() const { return right < 0; }
};

// Bounds of every pixel that is not white.
Box Ink(const RasterDevice& d) {
    Box b;
    const QImage& img = d.Image();
    // The mask in the test drops QImage's alpha byte, so an opaque white pixel, 0xFFFFFFFF, still
    // counts as paper. Anything else is ink, down to the palest blended edge.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Counts exact matches only, so a pixel blended between two colours counts for neither. The
// comparison adds 0 or 1 to the sum.
int CountColour(const RasterDevice& d, Colour c) {
    int n = 0;
    for (int y = 0; y < d.VertRes(); ++y)
        for (int x = 0; x < d.HorzRes(); ++x) n += d.PixelAt(x, y) == c;
    return n;
}

// A negative height asks for a character height and a positive one for a cell height, as in GDI;
// the other fields keep the values of DefaultLogFont.
LOGFONTA Font(int height, const char* face = "ＭＳ 明朝") {
    LOGFONTA f = DefaultLogFont();
    f.lfHeight = height;
    SetFaceName(f, face);
    return f;
}

class RasterPage : public testenv::MirellTest {
  protected:
    // Qt needs its application object before fonts can be looked up or text drawn, so it is made
    // before a test builds a device.
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
    }
};

// The normal print page's steps: the picture from the top-left corner, then
// a one-pixel frame on its last printed row and column.
void FramedPicturePage(PrinterDevice& d, const image::ImageRecord& rec, double scale) {
    // A failed ASSERT returns from this helper only, and the calling test goes on to its own
    // checks.
    ASSERT_TRUE(BeginPrintPage(d));
    d.SetMapMode(MM_TEXT);
    d.SetStretchBltMode(COLORONCOLOR);
    PrintImageRecord(d, rec, 0, 0, scale);
    // Truncated to whole pixels: 10 × 5 at scale 12 gives 120 × 60, so the last printed column is
    // 119 and the last row 59.
    const int w = int(scale * rec.width), h = int(scale * rec.height);
    d.MoveTo(0, 0);
    // LineTo leaves out its end point, so each corner is painted by the line that starts there.
    // The last line stops short of (0, 0), which the first one has already painted; the four must
    // therefore follow one another in a closed ring.
    d.LineTo(w - 1, 0);
    d.LineTo(w - 1, h - 1);
    d.LineTo(0, h - 1);
    d.LineTo(0, 0);
    EndPrintPage(d);
}

TEST_F(RasterPage, PictureIsStretchedFromTheTopLeftCornerOfTheBuffer) {
    image::ImageRecord rec;
    // 5 × 3 in a buffer of 8 × 4: the spare row and columns must not print.
    testenv::MakeImage(rec, 5, 3,
                       [](int x, int y) { return MakeRgb(40 * x + 10, 80 * y + 20, 200); });
    {
        // Rows are stored bottom up, so the start of the memory is the lowest row, y = 3, below
        // the picture's three. The inner scope gives up the lock before the picture is printed.
        platform::MemLockGuard<> p(rec.pixels);
        std::memset(p.get(), 0x33, std::size_t(rec.bufWidth) * 3);  // the spare row, in grey
    }
    RasterDevice d(100, 80);
    ASSERT_EQ(d.StartPage(), 1);
    d.SetStretchBltMode(COLORONCOLOR);
    // At scale 10 from (7, 9) the 5 × 3 picture must cover columns 7 to 56 and rows 9 to 38.
    ASSERT_TRUE(PrintImageRecord(d, rec, 7, 9, 10.0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Each of the 15 source pixels has its own colour, from (10, 20, 200) to (170, 180,
            // 200), so a shifted, mirrored or swapped block is noticed, and none is white.
            const Colour want = MakeRgb(40 * x + 10, 80 * y + 20, 200);
            // Opposite corners of each 10 × 10 block are read. For x = 4, y = 2 these are (47, 29)
            // and (56, 38), which pins both the block's place and its size.
            EXPECT_EQ(d.PixelAt(7 + 10 * x, 9 + 10 * y), want) << x << "," << y;
            EXPECT_EQ(d.PixelAt(7 + 10 * x + 9, 9 + 10 * y + 9), want) << x << "," << y;
        }
    // The nearest pixels outside on the left, the right and below must still be paper; the last
    // two would show a spare column or row that had been printed.
    EXPECT_EQ(d.PixelAt(6, 9), kWhite);
    EXPECT_EQ(d.PixelAt(57, 9), kWhite);
    EXPECT_EQ(d.PixelAt(7, 39), kWhite);
    Box ink = Ink(d);
    EXPECT_EQ(ink.left, 7);
    EXPECT_EQ(ink.top, 9);
    EXPECT_EQ(ink.right, 56);
    EXPECT_EQ(ink.bottom, 38);
    image::ClearImage(rec);
}

TEST_F(RasterPage, NormalPageFrameLiesOnTheLastPrintedRowAndColumn) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 10, 5, [](int, int) { return MakeRgb(0, 200, 0); });
    printtest::FakePrinterSystem sys;
    // The page is 120 × 200, so the width decides the fit: min(120 / 10, 200 / 5) = 12.
    sys.printers["P"] = {120, 200};
    // The fake lives on this test's stack, so the previous system has to be put back before the
    // test returns.
    PrinterSystem* old = SetPrinterSystem(&sys);
    ASSERT_TRUE(SavePrintSettings(printtest::SettingsFor("P")));
    std::vector<QImage> pages;
    // The device is reachable only inside the callback, so its finished pages are copied out
    // there, after EndPrintPage. The cast relies on the fake system handing out a RasterDevice.
    ASSERT_TRUE(RunPrintJob(PrintPath::Normal, [&](PrinterDevice& d, int w, int h) {
        const double fit = std::min(double(w) / rec.width, double(h) / rec.height);
        FramedPicturePage(d, rec, fit);
        pages = static_cast<RasterDevice&>(d).Pages();
    }));
    SetPrinterSystem(old);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& p = pages[0];
    auto at = [&](int x, int y) { return p.pixel(x, y) & 0xFFFFFF; };
    // Scale 12: 120 × 60, framed in black on its outermost pixels.
    for (QPoint c : {QPoint(0, 0), QPoint(119, 0), QPoint(119, 59), QPoint(0, 59), QPoint(60, 0),
                     QPoint(0, 30)})
        EXPECT_EQ(at(c.x(), c.y()), 0u) << c.x() << "," << c.y();
    // The middle keeps the picture's green, 200 = 0xC8, which shows the frame is not filled. Row
    // 60 is the first below the picture.
    EXPECT_EQ(at(60, 30), 0x00C800u);
    EXPECT_EQ(at(60, 60), 0xFFFFFFu);
    image::ClearImage(rec);
}

TEST_F(RasterPage, StretchDIBitsRefusesWhatItCannotRead) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 4, 4, [](int, int) { return kBlack; });
    {
        platform::MemLockGuard<> bits(rec.pixels);
        // The header describes the whole buffer, not just the picture in it, and its positive
        // height means rows stored bottom up.
        image::BitmapInfoHeader h{40, rec.bufWidth, rec.bufHeight, 1, 24, 0, 0, 0, 0, 0, 0};
        RasterDevice d(20, 20);
        // One byte less than the buffer holds: the data no longer covers what the header promises,
        // and 0 rows are reported.
        EXPECT_EQ(d.StretchDIBits(0, 0, 20, 20, 0, 0, 4, 4, bits.get(),
                                  platform::MemSize(rec.pixels) - 1, h),
                  0);
        // One thing is wrong per call, and the field is set right again afterwards, so each
        // refusal has a single cause.
        h.biBitCount = 8;
        EXPECT_EQ(
            d.StretchDIBits(0, 0, 20, 20, 0, 0, 4, 4, bits.get(), platform::MemSize(rec.pixels), h),
            0);
        h.biBitCount = 24;
        // The source starts at column 4, just past the last column, 3, so nothing is left after
        // cutting.
        EXPECT_EQ(
            d.StretchDIBits(0, 0, 20, 20, 4, 0, 4, 4, bits.get(), platform::MemSize(rec.pixels), h),
            0);
        // Must come before the accepted call below, which does draw: a refused call leaves the
        // page untouched.
        EXPECT_TRUE(Ink(d).Empty());
        // A source reaching past the bitmap is cut, the destination with it.
        EXPECT_EQ(
            d.StretchDIBits(0, 0, 20, 20, 2, 0, 4, 4, bits.get(), platform::MemSize(rec.pixels), h),
            4);
        // Of source columns 2 to 5 only 2 and 3 exist. Half the source leaves half of the 20
        // destination columns, 0 to 9, at an unchanged scale. The 4 returned above counts rows,
        // none of which were cut.
        Box ink = Ink(d);
        EXPECT_EQ(ink.left, 0);
        EXPECT_EQ(ink.right, 9);
    }
    image::ClearImage(rec);
}

TEST_F(RasterPage, ColorOnColorKeepsSourcePixelsHalftoneBlends) {
    image::ImageRecord rec;
    testenv::MakeImage(rec, 2, 1, [](int x, int) { return x ? kWhite : kBlack; });
    for (int mode : {COLORONCOLOR, HALFTONE}) {
        // The picture is stretched to 100 × 50 but the page has only 4 rows, so exactly 100 × 4 =
        // 400 pixels can be counted.
        RasterDevice d(100, 4);
        d.SetStretchBltMode(mode);
        PrintImageRecord(d, rec, 0, 0, 50.0);
        // Repeating source pixels leaves pure black and pure white only. Blending makes greys
        // where the two meet, and those fall out of this sum.
        const int pure = CountColour(d, kBlack) + CountColour(d, kWhite);
        if (mode == COLORONCOLOR)
            EXPECT_EQ(pure, 400);
        else
            EXPECT_LT(pure, 400);
    }
    image::ClearImage(rec);
}

TEST_F(RasterPage, LinesLeaveOutTheirEndPoint) {
    RasterDevice d(40, 40);
    d.MoveTo(10, 10);
    d.LineTo(20, 10);
    EXPECT_EQ(d.PixelAt(10, 10), kBlack);
    EXPECT_EQ(d.PixelAt(19, 10), kBlack);
    // The end point is still white here and turns black after the next LineTo, which starts from
    // it. That proves the current position moved to the end point although it was not drawn.
    EXPECT_EQ(d.PixelAt(20, 10), kWhite);
    d.LineTo(20, 30);  // from the current position
    EXPECT_EQ(d.PixelAt(20, 10), kBlack);
    EXPECT_EQ(d.PixelAt(20, 29), kBlack);
    EXPECT_EQ(d.PixelAt(20, 30), kWhite);
    // A three-pixel grey pen.
    d.SelectPen(Pen{false, 3, 0xC8C8C8});
    d.MoveTo(0, 35);
    d.LineTo(39, 35);
    // The wide pen is centred on its line: row 35 with a width of 3 covers rows 34 to 36.
    EXPECT_EQ(d.PixelAt(15, 34), 0xC8C8C8u);
    EXPECT_EQ(d.PixelAt(15, 36), 0xC8C8C8u);
    EXPECT_EQ(d.PixelAt(15, 38), kWhite);
}

TEST_F(RasterPage, ShapesCoverLeftToRightMinusOne) {
    RasterDevice d(60, 60);
    const Colour red = 0x0000FF;
    d.SelectBrush(Brush{false, red});
    // Right and bottom are exclusive and the outline lies inside them: 10 to 20 by 10 to 15 paints
    // columns 10 to 19 and rows 10 to 14.
    d.Rectangle(10, 10, 20, 15);
    Box ink = Ink(d);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 10);
    EXPECT_EQ(ink.right, 19);
    EXPECT_EQ(ink.bottom, 14);
    EXPECT_EQ(d.PixelAt(10, 10), kBlack);  // outline in the pen
    EXPECT_EQ(d.PixelAt(15, 12), red);     // inside in the brush

    // Without a pen the figure is a pixel smaller each way.
    RasterDevice n(60, 60);
    // The first field of Pen and Brush means "none": true here switches the outline off, false
    // elsewhere gives a solid one.
    n.SelectPen(Pen{true});
    n.SelectBrush(Brush{false, red});
    n.Rectangle(10, 10, 20, 15);
    ink = Ink(n);
    // Columns 10 to 18 and rows 10 to 13, one less than the 19 and 14 reached with a pen.
    EXPECT_EQ(ink.right, 18);
    EXPECT_EQ(ink.bottom, 13);
    EXPECT_EQ(n.PixelAt(10, 10), red);

    RasterDevice e(60, 60);
    e.SelectBrush(Brush{false, red});
    e.Ellipse(10, 20, 50, 40);
    ink = Ink(e);
    // Checked as limits, not exact edges, since a curve need not put ink on the outermost pixel of
    // each side.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 49);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 39);
    EXPECT_EQ(e.PixelAt(30, 30), red);
    EXPECT_EQ(e.PixelAt(11, 21), kWhite);  // outside the curve

    RasterDevice r(60, 60);
    r.SelectBrush(Brush{false, red});
    r.RoundRect(10, 10, 50, 50, 16, 16);
    // The 16 × 16 corner ellipse gives a radius of 8, so the corner pixel stays paper while the
    // middle of the top edge, at x = 30, lies on the straight part.
    EXPECT_EQ(r.PixelAt(10, 10), kWhite);  // the corner is rounded off
    EXPECT_EQ(r.PixelAt(30, 10), kBlack);
    EXPECT_EQ(r.PixelAt(30, 30), red);
    ink = Ink(r);
    EXPECT_EQ(ink.right, 49);
    EXPECT_EQ(ink.bottom, 49);
}

TEST_F(RasterPage, JapaneseFacesMapToInstalledFonts) {
    const QStringList mincho = FamiliesForFace(Font(-10, "ＭＳ 明朝"));
    ASSERT_FALSE(mincho.isEmpty());
    // The list is in order of preference, so the first entry is the one that counts.
    EXPECT_EQ(mincho.first(), QStringLiteral("IPAMincho"));
    EXPECT_EQ(FamiliesForFace(Font(-10, "ＭＳ Ｐゴシック")).first(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(FamiliesForFace(Font(-10, "MS Gothic")).first(), QStringLiteral("IPAGothic"));
    // Other names are tried first, then a face of their kind by the words in
    // the name, whatever the (swiss) family bits say.
    const QStringList brush = FamiliesForFace(Font(-10, "HG正楷書体-PRO"));
    // Stops the test before brush[1] is read from a list that is too short.
    ASSERT_GE(brush.size(), 2);
    EXPECT_EQ(brush[0], QStringLiteral("HG正楷書体-PRO"));
    EXPECT_EQ(brush[1], QStringLiteral("IPAMincho"));
    RasterDevice d(200, 100);
    d.SelectFont(Font(-40, "ＭＳ ゴシック"));
    // QFontInfo tells which font was really chosen, not which was asked for. A machine may lack
    // the first choice, so either family passes.
    const QString family = QFontInfo(d.CurrentFont()).family();
    EXPECT_TRUE(family.contains(QStringLiteral("IPA")) || family.contains(QStringLiteral("Noto")))
        << family.toStdString();
    d.SetBkMode(TRANSPARENT);
    ASSERT_TRUE(d.TextOut(10, 10, "日本"));
    EXPECT_FALSE(Ink(d).Empty());
}

TEST_F(RasterPage, FontHeightsFollowTheGdiRules) {
    RasterDevice d(100, 100);
    d.SelectFont(Font(-40));
    // A negative height measures the character without the space above it, so the cell around it
    // may be taller but not shorter than 40.
    const Size em = d.GetTextExtent("日");
    EXPECT_GE(em.cy, 40);  // a character height of 40: the cell is taller
    EXPECT_LE(em.cy, 64);
    EXPECT_GE(em.cx, 36);
    d.SelectFont(Font(40));
    const Size cell = d.GetTextExtent("日");
    EXPECT_NEAR(cell.cy, 40, 2);
    // The same number as a cell height has to hold that extra space too, so the glyph comes out
    // smaller and narrower.
    EXPECT_LT(cell.cx, em.cx);
}

// A positive height is a cell height: a cell taller than asked would reach
// into the next band of a page laid out edge to edge, small sizes above all.
TEST_F(RasterPage, CellsNeverGrowPastTheAskedHeight) {
    RasterDevice d(100, 100);
    for (const char* face : {"ＭＳ 明朝", "ＭＳ ゴシック", "Arial"})
        for (int height : {3, 4, 5, 6, 7, 9, 11, 13, 17, 24, 33, 40, 97}) {
            d.SelectFont(Font(height, face));
            const Size cell = d.GetTextExtent("2026年");
            // The upper limit has no tolerance. The lower one, in whole numbers, keeps a far too
            // small font from passing: 3 allows 2 to 3, and 97 allows 64 to 97.
            EXPECT_LE(cell.cy, height) << face << " " << height;
            EXPECT_GE(cell.cy, height * 2 / 3) << face << " " << height;
        }
}

// The text names the case in failure messages, since the flags alone are hard to read.
struct AlignCase {
    unsigned align;
    const char* what;
};

TEST_F(RasterPage, TextAlignmentPlacesTheReferencePoint) {
    for (auto c :
         {AlignCase{TA_LEFT | TA_TOP, "left top"}, AlignCase{TA_CENTER | TA_TOP, "centre top"},
          AlignCase{TA_RIGHT | TA_BOTTOM, "right bottom"},
          AlignCase{TA_CENTER | TA_BASELINE, "centre baseline"}}) {
        RasterDevice d(300, 200);
        d.SelectFont(Font(-40));
        d.SetBkMode(TRANSPARENT);
        d.SetTextAlign(c.align);
        // Measured with the font already selected, because the limits below are only right for the
        // size that is drawn.
        const Size ext = d.GetTextExtent("日曜");
        d.TextOut(150, 100, "日曜");
        Box ink = Ink(d);
        ASSERT_FALSE(ink.Empty()) << c.what;
        // TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24) that of TA_BOTTOM
        // (8). The wider flag is therefore compared in full and first; a plain bit test would take
        // centred text for right-aligned.
        if ((c.align & TA_CENTER) == TA_CENTER) {
            // The tolerance of 4 allows for unequal blank space at the two sides of the glyphs.
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 150, 4) << c.what;
        } else if (c.align & TA_RIGHT) {
            EXPECT_LE(ink.right, 150) << c.what;
            EXPECT_GE(ink.left, 150 - ext.cx) << c.what;
        } else {
            EXPECT_GE(ink.left, 150) << c.what;
        }
        if ((c.align & TA_BASELINE) == TA_BASELINE) {
            // Glyphs stand on the baseline: the ink begins above row 100 and must come down to
            // about that row, though it may dip below it.
            EXPECT_LT(ink.top, 100) << c.what;
            EXPECT_GT(ink.bottom, 95) << c.what;
        } else if (c.align & TA_BOTTOM) {
            EXPECT_LE(ink.bottom, 100) << c.what;
        } else {
            EXPECT_GE(ink.top, 100) << c.what;
            EXPECT_LE(ink.bottom, 100 + ext.cy) << c.what;
        }
    }
}

TEST_F(RasterPage, TextColourAndBackgroundMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        RasterDevice d(200, 80);
        // With the whole page black, white can only come from the text's own background and pure
        // red only from its glyphs.
        d.SelectBrush(Brush{false, kBlack});
        d.Rectangle(0, 0, 200, 80);
        d.SelectFont(Font(-30));
        d.SetTextColor(0x0000FF);
        d.SetBkMode(mode);
        d.TextOut(10, 10, "予定");
        EXPECT_EQ(CountColour(d, kWhite) > 0, mode == OPAQUE) << mode;
        EXPECT_GT(CountColour(d, 0x0000FF), 0) << mode;
    }
}

TEST_F(RasterPage, DrawTextBreaksLinesAlignsAndClips) {
    RasterDevice d(300, 300);
    d.SelectFont(Font(-20));
    // One line's height, the unit in which the results of DrawText are checked below.
    const int lineH = d.GetTextExtent("A").cy;
    Rect calc{10, 10, 10, 10};
    // DT_CALCRECT measures and rewrites the rectangle without drawing. Each CR LF pair is one
    // break, so there are three lines, and the width is that of the longest, the first.
    EXPECT_EQ(d.DrawText("一行目\r\n二\r\n三行", calc, DT_CALCRECT), 3 * lineH);
    EXPECT_EQ(calc.bottom - calc.top, 3 * lineH);
    EXPECT_EQ(calc.right - calc.left, d.GetTextExtent("一行目").cx);

    // Right alignment: each line ends at the right edge.
    Rect r{0, 0, 200, 100};
    d.SetBkMode(TRANSPARENT);
    d.DrawText("右", r, DT_RIGHT);
    Box ink = Ink(d);
    // This also shows that measuring drew nothing: ink from the text at x = 10 would make the left
    // edge fail.
    EXPECT_LE(ink.right, 199);
    EXPECT_GT(ink.left, 150);

    // Clipped to the rectangle unless DT_NOCLIP.
    RasterDevice c(300, 100);
    c.SelectFont(Font(-40));
    c.SetBkMode(TRANSPARENT);
    // Smaller than a single glyph of height 40, so the text has to be cut on the right as well as
    // at the bottom.
    Rect small{0, 0, 30, 20};
    c.DrawText("長い文章です", small, DT_LEFT);
    ink = Ink(c);
    EXPECT_LE(ink.right, 29);
    EXPECT_LE(ink.bottom, 19);
    RasterDevice nc(300, 100);
    nc.SelectFont(Font(-40));
    nc.SetBkMode(TRANSPARENT);
    nc.DrawText("長い文章です", small, DT_LEFT | DT_NOCLIP);
    EXPECT_GT(Ink(nc).right, 100);

    // Word breaking keeps every line inside the width.
    Rect wrap{0, 0, 100, 300};
    // Fourteen characters of about 20 pixels need some 280, far more than the width of 100, so
    // there must be more than one line.
    EXPECT_GT(d.DrawText("長い文章を折り返して書きます", wrap, DT_CALCRECT | DT_WORDBREAK), lineH);
    EXPECT_LE(wrap.right, 100);
}

TEST_F(RasterPage, PagesAreKeptAndTheNextPageStartsWhite) {
    RasterDevice d(20, 20);
    ASSERT_EQ(d.StartDoc("doc"), 1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(d.StartPage(), 1);
        // In the second round this proves that the first page's black is gone from the working
        // image.
        EXPECT_TRUE(Ink(d).Empty());
        d.SelectBrush(Brush{false, kBlack});
        // The bar is 5 pixels wide on the first page and 10 on the second, so column 7 tells the
        // two stored pages apart.
        d.Rectangle(0, 0, 5 + 5 * i, 5);
        ASSERT_EQ(d.EndPage(), 1);
    }
    ASSERT_EQ(d.Pages().size(), 2u);
    EXPECT_EQ(d.Pages()[0].pixel(7, 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(d.Pages()[1].pixel(7, 2) & 0xFFFFFF, 0u);
}

}  // namespace
