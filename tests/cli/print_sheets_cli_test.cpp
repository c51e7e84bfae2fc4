// mirell-cli print-sheet, print-list and print-report: PDF files with the
// pages and text the page routines draw, usage errors, no file on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "tests/support/ppm.h"
#include "tests/support/test_env.h"

namespace {

// Produces PDFs from a small two-coloured picture or the colour samples and measures them from
// outside. The fixture runs the command and captures its streams; poppler's tools then give page
// counts, text, paper size and a rendering, from which the ink's distance to the paper edges is
// computed. A separate helper reads image positions from the drawing operations, which also shows
// what lies beyond the paper, where a rendering ends. Helpers reuse fixed temporary names, so each
// result belongs to the latest call, and a repeated print to the same PDF needs --overwrite.
class PrintCli : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        // A skip in SetUp also keeps the test body from running, so the tests can use both tools
        // without asking again.
        if (!testenv::HaveTool("pdfinfo") || !testenv::HaveTool("pdftotext"))
            GTEST_SKIP() << "poppler-utils missing";
        picture = TempPath("pic.bmp");
        image::ImageRecord r;
        // Each half has two channels at 0, so no pixel of the picture passes for white paper in
        // InkOf.
        testenv::MakeImage(r, 60, 40, [](int x, int) { return x < 30 ? 0xFFu : 0xFF0000u; });
        ASSERT_EQ(formats::WriteBmp(picture, r), formats::FileResult::Ok);
        image::ClearImage(r);
    }
    // The offscreen platform lets Qt start without a display. Both streams are truncated on each
    // run, so Err tells only about the last command.
    int Run(const std::string& args) {
        return testenv::Run("QT_QPA_PLATFORM=offscreen '" + std::string(MIRELL_CLI) + "' " + args +
                            " >'" + TempPath("out") + "' 2>'" + TempPath("err") + "'");
    }
    std::string Err() {
        std::string s;
        platform::ReadWholeFile(TempPath("err"), s);
        return s;
    }
    // Returns -1 when pdfinfo prints no page count, which no expected value matches. The 6 skips
    // "Pages:", and atoi skips the blanks after it.
    int Pages(const std::string& pdf) {
        testenv::Run("pdfinfo '" + pdf + "' > '" + TempPath("info") + "' 2>/dev/null");
        std::string info;
        platform::ReadWholeFile(TempPath("info"), info);
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    std::string Text(const std::string& pdf) {
        testenv::Run("pdftotext '" + pdf + "' '" + TempPath("text") + "'");
        std::string t;
        platform::ReadWholeFile(TempPath("text"), t);
        return t;
    }
    std::string Q(const std::string& s) { return "'" + s + "'"; }
    // Width and height of the first page in millimetres.
    bool PageMm(const std::string& pdf, double& w, double& h) {
        testenv::Run("pdfinfo '" + pdf + "' > '" + TempPath("info") + "' 2>/dev/null");
        std::string info;
        platform::ReadWholeFile(TempPath("info"), info);
        std::smatch m;
        // The numbers are points, 72 to the inch: 595.28 × 25.4 / 72 gives the 210 mm of A4. The
        // matches point into info, which has to stay alive until they are converted.
        if (!std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
            return false;
        w = std::stod(m[1]) * 25.4 / 72;
        h = std::stod(m[2]) * 25.4 / 72;
        return true;
    }
    // How far the ink of page 1 stays from each edge of the paper, in
    // millimetres (left, top, right, bottom), rendered at 200 dpi.
    struct Ink {
        // The -1 marks a page that could not be rendered or has no ink, so callers test left for
        // at least 0 before using the distances.
        double left = -1, top = -1, right = -1, bottom = -1;
    };
    Ink InkOf(const std::string& pdf) {
        Ink ink;
        const std::string prefix = TempPath("ink");
        // -singlefile leaves out the page number, so that the file is called exactly prefix plus
        // .ppm.
        if (testenv::Run("pdftoppm -r 200 -f 1 -l 1 -singlefile '" + pdf + "' '" + prefix + "'") !=
            0)
            return ink;
        std::ifstream f(prefix + ".ppm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        if (!(f >> magic >> w >> h >> maxval) || magic != "P6") return ink;
        // Exactly one whitespace character separates the header from the binary pixels. Skipping
        // more could swallow pixel bytes that happen to look like blanks.
        f.get();
        std::string rgb(std::size_t(w) * h * 3, '\0');
        f.read(rgb.data(), std::streamsize(rgb.size()));
        // The box starts inside out, so the first ink pixel sets all four sides, and r stays -1 if
        // there is none.
        int l = w, t = h, r = -1, b = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t o = (std::size_t(y) * w + x) * 3;
                // A pixel is paper only if all three channels are above 200, which ignores faint
                // smoothing at edges. The casts matter where char is signed: 255 would otherwise
                // compare as -1 and count as ink.
                if (std::uint8_t(rgb[o]) > 200 && std::uint8_t(rgb[o + 1]) > 200 &&
                    std::uint8_t(rgb[o + 2]) > 200)
                    continue;
                l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
            }
        if (r < 0) return ink;
        const double mm = 25.4 / 200;
        // Counts the blank pixels on each side, 0.127 mm apiece. With w = 1654 and the last ink
        // column r = 1613, 40 columns stay free on the right, or 5.08 mm.
        ink = {l * mm, t * mm, (w - 1 - r) * mm, (h - 1 - b) * mm};
        return ink;
    }
    std::string picture;
};

TEST_F(PrintCli, ListPrintsEveryPageOneAfterAnother) {
    std::string files;
    for (int i = 0; i < 10; ++i) files += " " + Q(picture);
    const std::string pdf = TempPath("list.pdf");
    ASSERT_EQ(Run("print-list --names --dpi 100 --pdf " + Q(pdf) + files), 0) << Err();
    // Ten pictures on three pages means four to a page by default: 4 + 4 + 2.
    EXPECT_EQ(Pages(pdf), 3);
    const std::string text = Text(pdf);
    EXPECT_NE(text.find("pic.bmp"), std::string::npos) << text;
    EXPECT_NE(text.find("60X40:"), std::string::npos) << text;
    // Now there is room for all ten on one page, and without --names the file name must not be
    // printed.
    ASSERT_EQ(Run("print-list --per-page 24 --dpi 100 --overwrite --pdf " + Q(pdf) + files), 0)
        << Err();
    EXPECT_EQ(Pages(pdf), 1);
    EXPECT_EQ(Text(pdf).find("pic.bmp"), std::string::npos);
}

TEST_F(PrintCli, SheetAndReport) {
    const std::string sheet = TempPath("sheet.pdf");
    ASSERT_EQ(Run("print-sheet --copies 16 --dpi 100 " + Q(picture) + " --pdf " + Q(sheet)), 0)
        << Err();
    EXPECT_EQ(Pages(sheet), 1);
    const std::string txt = TempPath("t.txt");
    // The text file is given in Shift_JIS with CRLF line ends, while pdftotext returns UTF-8, so
    // finding the lines shows that they were decoded.
    const std::string sjis = platform::Utf8ToSjis("はがきの文章\r\n二行目\r\n");
    ASSERT_TRUE(platform::WriteWholeFile(txt, sjis.data(), sjis.size()));
    const std::string report = TempPath("report.pdf");
    ASSERT_EQ(Run("print-report " + Q(picture) + " --text " + Q(txt) +
                  " --align centre --dpi 100 --pdf " + Q(report)),
              0)
        << Err();
    const std::string text = Text(report);
    const std::size_t a = text.find("はがきの文章"), b = text.find("二行目");
    // Both positions have to be real before they are compared, as npos is the largest value and
    // would make the order test meaningless.
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    EXPECT_LT(a, b);
}

TEST_F(PrintCli, AnExistingPdfIsReplacedOnlyWhenAsked) {
    const std::string pdf = TempPath("kept.pdf");
    const std::string before = "an earlier print";
    ASSERT_TRUE(platform::WriteWholeFile(pdf, before.data(), before.size()));
    const std::string cmds[] = {
        "print " + Q(picture),
        "print-sheet --copies 8 " + Q(picture),
        "print-list " + Q(picture),
        "print-report " + Q(picture),
        "calendar --year 2027 --month 1",
    };
    // All refusals come before the first replacement, because they compare against the original
    // text in the one shared file.
    for (const std::string& c : cmds) {
        EXPECT_EQ(Run(c + " --dpi 72 --pdf " + Q(pdf)), 1) << c;
        EXPECT_NE(Err().find("kept.pdf: exists (--overwrite replaces it)"), std::string::npos)
            << c << Err();
        std::string now;
        platform::ReadWholeFile(pdf, now);
        EXPECT_EQ(now, before) << c;
    }
    for (const std::string& c : cmds) {
        ASSERT_EQ(Run(c + " --dpi 72 --overwrite --pdf " + Q(pdf)), 0) << c << Err();
        EXPECT_EQ(Pages(pdf), 1) << c;
    }
    // Neither the refused nor the completed prints may leave a temporary file, recognised by
    // .mirell- in its name, beside the target.
    for (const auto& e : platform::ListDirectory(TempDir()))
        EXPECT_EQ(e.name.find(".mirell-"), std::string::npos) << e.name;
}

TEST_F(PrintCli, PhotoPapersHaveTheirSizes) {
    if (!testenv::HaveTool("pdfinfo")) GTEST_SKIP();
    struct Case {
        const char* paper;
        double w, h;
    } cases[] = {{"l", 89, 127},   {"2l", 127, 178}, {"postcard", 100, 148},  {"kg", 101.6, 152.4},
                 {"a4", 210, 297}, {"a3", 297, 420}, {"letter", 215.9, 279.4}};
    const std::string pdf = TempPath("paper.pdf");
    for (const Case& c : cases) {
        ASSERT_EQ(Run("print-sheet --copies 8 --dpi 72 --overwrite --paper " +
                      std::string(c.paper) + " " + Q(picture) + " --pdf " + Q(pdf)),
                  0)
            << c.paper << Err();
        double w = 0, h = 0;
        ASSERT_TRUE(PageMm(pdf, w, h)) << c.paper;
        // The tolerance of 0.3 mm is a little under one point (0.353 mm) and absorbs rounding of
        // the page size.
        EXPECT_NEAR(w, c.w, 0.3) << c.paper;
        EXPECT_NEAR(h, c.h, 0.3) << c.paper;
    }
    // Landscape turns the paper.
    ASSERT_EQ(Run("print-list --landscape --paper 2l --dpi 72 --pdf " + Q(TempPath("2l.pdf")) +
                  " " + Q(picture)),
              0)
        << Err();
    double w = 0, h = 0;
    ASSERT_TRUE(PageMm(TempPath("2l.pdf"), w, h));
    // The 2l paper is 127 × 178 upright, so landscape has to report the two sides exchanged.
    EXPECT_NEAR(w, 178, 0.3);
    EXPECT_NEAR(h, 127, 0.3);
}

// Every kind of page keeps its ink inside the margins asked for: 5 mm when
// none are given, the given ones otherwise (one value or four), and the
// paper's edge when borderless.
TEST_F(PrintCli, MarginsMoveEveryPageKindsInk) {
    if (!testenv::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
    const std::string kinds[] = {
        "print-sheet --copies 32 " + Q(picture),
        "print-sheet --copies 4 " + Q(picture),
        "print-list --names " + Q(picture) + " " + Q(picture) + " " + Q(picture) + " " + Q(picture),
        "print-report " + Q(picture),
        "calendar --year 2027 --month 2 --kind 0 --image " + Q(picture),
        "calendar --year 2027 --month 2 --kind 3 --landscape --image " + Q(picture),
        "calendar --year 2027 --month 2 --kind 5 --months 12 --image " + Q(picture),
    };
    const std::string pdf = TempPath("m.pdf");
    for (const std::string& k : kinds) {
        // Prints the current kind with the given options and measures it. The same PDF is
        // overwritten each time, which is fine because the measurements are returned as values.
        auto ink = [&](const std::string& opts) {
            EXPECT_EQ(Run(k + " --dpi 150 --overwrite " + opts + " --pdf " + Q(pdf)), 0)
                << k << opts << Err();
            return InkOf(pdf);
        };
        const Ink none = ink("--margins 0");
        const Ink byDefault = ink("");
        const Ink ten = ink("--margins 10");
        // Four values are taken as left, top, right and bottom, the order in which inside receives
        // them below. They are all different, so a mix-up of sides can show.
        const Ink four = ink("--margins 20,5,3,15");
        // Borderless is combined with a margin on purpose: the result has to match the print with
        // margins 0, so the 10 must have no effect.
        const Ink borderless = ink("--margins 10 --borderless");
        ASSERT_GE(none.left, 0) << k << ": no ink";
        // About three pixels of the 200 dpi rendering, to allow for smoothing and rounding at the
        // ink's edge.
        const double slack = 0.4;
        // Checks lower bounds only, since a layout may leave more space than the margin asks for.
        auto inside = [&](const Ink& i, double l, double t, double r, double b) {
            EXPECT_GE(i.left, l - slack) << k;
            EXPECT_GE(i.top, t - slack) << k;
            EXPECT_GE(i.right, r - slack) << k;
            EXPECT_GE(i.bottom, b - slack) << k;
        };
        inside(byDefault, 5, 5, 5, 5);
        inside(ten, 10, 10, 10, 10);
        inside(four, 20, 5, 3, 15);
        // Without margins the page's ink comes closer to the edge than 10 mm
        // somewhere, so the margins did move it; the page's own distance
        // from the printable area's left and top edge is kept.
        EXPECT_LT(std::min({none.left, none.top, none.right, none.bottom}), 10 - slack) << k;
        // Margins of 10 mm on both sides shrink a 210 mm width to 190, a factor of about 0.905.
        // Ink that stood 4 mm from the edge without margins is thus expected at 10 + 4 × 0.905 =
        // 13.6 mm.
        EXPECT_NEAR(ten.left, 10 + none.left * (1 - 20 / 210.0), 1.0) << k;
        EXPECT_NEAR(borderless.left, none.left, slack) << k;
        EXPECT_NEAR(borderless.top, none.top, slack) << k;
    }
}

// A placed print at an exact size measures so on the rendered page (within
// half a millimetre), centred in the printable area, whichever way the size
// is given; below 150 ppi the command warns.
TEST_F(PrintCli, PrintAtAnExactSizeMeasuresSoOnThePage) {
    if (!testenv::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
    const std::string photo = TempPath("photo.bmp");
    image::ImageRecord r;
    // Both colours are dark enough to count as ink over the whole area, so the measured ink is the
    // full picture.
    testenv::MakeImage(r, 400, 300, [](int x, int) { return x < 200 ? 0x202020u : 0x402000u; });
    ASSERT_EQ(formats::WriteBmp(photo, r), formats::FileResult::Ok);
    image::ClearImage(r);
    // The 4:3 picture makes each 100 mm width 75 mm high. Given 120 × 75 as a box, the height
    // decides and the width stays 100. At a width of 50 mm the 400 pixels give about 203 ppi,
    // which is above the warning limit.
    struct Case {
        const char* options;
        double w, h;
        bool warns;
    } cases[] = {
        {"--width 100", 100, 75, true},  // 400 pixels over 100 mm: 102 ppi
        {"--height 75", 100, 75, true},
        {"--width 120 --height 75", 100, 75, true},
        {"--width 3.937 --inches", 100, 75, true},
        {"--size 50", 100, 75, true},  // half of the 200 mm the page has room for
        {"--width 50", 50, 37.5, false},
    };
    const std::string pdf = TempPath("exact.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(Run("print " + std::string(c.options) + " --dpi 300 --overwrite " + Q(photo) +
                      " --pdf " + Q(pdf)),
                  0)
            << Err();
        const Ink ink = InkOf(pdf);
        ASSERT_GE(ink.left, 0) << "no ink";
        // The paper is A4, 210 × 297 mm, so what the blank edges leave over is the printed size.
        EXPECT_NEAR(210 - ink.left - ink.right, c.w, 0.5);
        EXPECT_NEAR(297 - ink.top - ink.bottom, c.h, 0.5);
        EXPECT_NEAR(ink.left, ink.right, 0.5);
        EXPECT_NEAR(ink.top, ink.bottom, 0.5);
        EXPECT_EQ(Err().find("102 ppi (below 150") != std::string::npos, c.warns) << Err();
    }
    // A size beyond the printable area is refused, naming the file.
    EXPECT_EQ(Run("print --height 290 --overwrite " + Q(photo) + " --pdf " + Q(pdf)), 1) << Err();
    EXPECT_NE(Err().find("photo.bmp: is larger than the printable area (200."), std::string::npos)
        << Err();
}

// Where each image of a page lies, in millimetres from the paper's
// bottom-left corner (tests/printing/pdf_image_boxes.py reads the page's
// drawing operations), and the paper's size.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Appends to boxes without emptying it, so a caller that reuses the vector clears it first. The
// paper size is set only when a media line is met, and false is returned when the script fails.
bool ImageBoxes(const std::string& pdf, const std::string& out, std::vector<Box>& boxes,
                double& paperW, double& paperH) {
    if (testenv::Run("/usr/bin/python3 '" + std::string(MIRELL_SOURCE_DIR) +
                     "/tests/printing/pdf_image_boxes.py' '" + pdf + "' > '" + out + "'") != 0)
        return false;
    std::ifstream f(out);
    const double mm = 25.4 / 72;
    for (std::string line; std::getline(f, line);) {
        std::istringstream in(line);
        // The script's output mixes one form of line that begins with "media" and gives the
        // paper's corners with lines of four bare numbers, one per image. Both are in points and
        // are converted here.
        if (line.rfind("media", 0) == 0) {
            std::string word;
            double x0, y0, x1, y1;
            in >> word >> x0 >> y0 >> x1 >> y1;
            paperW = (x1 - x0) * mm;
            paperH = (y1 - y0) * mm;
            continue;
        }
        Box b;
        in >> b.x0 >> b.y0 >> b.x1 >> b.y1;
        boxes.push_back({b.x0 * mm, b.y0 * mm, b.x1 * mm, b.y1 * mm});
    }
    return true;
}

// Borderless, the plain print fills the paper and reaches 1 mm past its
// edges (the side that fits reaches exactly that far, the other is cut);
// with margins it stays inside them.
TEST_F(PrintCli, BorderlessPlainPrintBleedsOneMillimetrePastThePaper) {
    const std::string pdf = TempPath("bleed.pdf");
    ASSERT_EQ(Run("print --borderless --paper l --dpi 300 " + Q(picture) + " --pdf " + Q(pdf)), 0)
        << Err();
    std::vector<Box> boxes;
    double w = 0, h = 0;
    ASSERT_TRUE(ImageBoxes(pdf, TempPath("boxes"), boxes, w, h));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(w, 89, 0.3);
    EXPECT_NEAR(h, 127, 0.3);
    const Box& b = boxes[0];
    // How far the image reaches beyond each paper edge: left, bottom, right, top. The origin is
    // the paper's lower left corner, so a negative x0 or y0 lies outside and its sign is turned.
    const double past[] = {-b.x0, -b.y0, b.x1 - w, b.y1 - h};
    for (double p : past) EXPECT_GE(p, 1.0 - 0.1);
    // The nearest side has to be 1 mm out, not merely at least that; a picture enlarged too far
    // would pass the loop above but fail here.
    EXPECT_NEAR(*std::min_element(std::begin(past), std::end(past)), 1.0, 0.15);
    // For a centred image the overhang is equal on both sides, so the two coordinates add up to
    // the paper's width: −1 + 90 = 89.
    EXPECT_NEAR(b.x0 + b.x1, w, 0.2);  // centred
    EXPECT_NEAR(b.y0 + b.y1, h, 0.2);

    boxes.clear();
    ASSERT_EQ(Run("print --paper l --dpi 300 --overwrite " + Q(picture) + " --pdf " + Q(pdf)), 0);
    ASSERT_TRUE(ImageBoxes(pdf, TempPath("boxes"), boxes, w, h));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].x0, 5, 0.1);
    // The 89 mm paper less the right margin of 5 mm; the picture fills the printable width of 79
    // mm.
    EXPECT_NEAR(boxes[0].x1, 84, 0.1);
    EXPECT_GE(boxes[0].y0, 5 - 0.1);
}

// A picture with a colour profile reaches the PDF in sRGB, which the file
// declares as its output intent (PDF/A-1b): the rendered patches are
// ImageMagick's own conversion of them.
TEST_F(PrintCli, PrintedColoursAreSrgbWithItsOutputIntent) {
    if (!testenv::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
    const std::string data = std::string(MIRELL_SOURCE_DIR) + "/tests/data/colour/";
    testenv::Ppm want;
    ASSERT_TRUE(testenv::ReadPpm(data + "adobergb-patches.srgb.ppm", want));
    const std::string pdf = TempPath("colour.pdf");
    ASSERT_EQ(Run("print --dpi 150 " + Q(data + "adobergb-patches.jpg") + " --pdf " + Q(pdf)), 0)
        << Err();
    std::string bytes;
    platform::ReadWholeFile(pdf, bytes);
    // Found by a plain search of the file's bytes, so the output intent's dictionary has to be
    // stored uncompressed.
    EXPECT_NE(bytes.find("/OutputIntents"), std::string::npos);
    EXPECT_NE(bytes.find("/GTS_PDFA1"), std::string::npos);
    const std::string prefix = TempPath("colour");
    ASSERT_EQ(testenv::Run("pdftoppm -r 50 -singlefile '" + pdf + "' '" + prefix + "'"), 0);
    testenv::Ppm page;
    ASSERT_TRUE(testenv::ReadPpm(prefix + ".ppm", page));
    // The plain print: 5 mm in, the 24 pixels over the 200 mm of width.
    const double pxPerMm = 50 / 25.4;
    for (int py : {4, 12})
        for (int px : {6, 18}) {
            // Aims at the middle of a source pixel, which is 200 / 24 = 8.33 mm wide on paper. For
            // px = 6 that is 5 + 6.5 × 8.33 = 59.2 mm, or column 116 at 50 dpi. Pixels are square,
            // so the rows use the same scale.
            const int x = int((5 + (px + 0.5) * 200 / 24.0) * pxPerMm);
            const int y = int((5 + (py + 0.5) * 200 / 24.0) * pxPerMm);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(page.At(x, y, ch), want.At(px, py, ch), 3)
                    << px << "," << py << " channel " << ch;
        }
}

// Each file of a contact sheet reaches the page from its own profile: the
// images the PDF holds (each smaller than its cell, so not reduced) are
// ImageMagick's sRGB conversions of the files. One whose profile lcms2
// refuses is said once, naming the file, and goes with its numbers as they
// are.
TEST_F(PrintCli, ListPicturesComeFromTheirOwnProfiles) {
    if (!testenv::HaveTool("pdfimages") || !testenv::HaveTool("convert"))
        GTEST_SKIP() << "pdfimages or ImageMagick missing";
    const std::string data = std::string(MIRELL_SOURCE_DIR) + "/tests/data/colour/";
    // The Adobe RGB patches with the profile's signature spoilt.
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(data + "adobergb-patches.jpg", bytes));
    // The length 12 includes the closing zero of the marker's name. Two more bytes, the chunk's
    // number and the chunk count, come before the profile, and the signature "acsp" stands at byte
    // 36 of its header, hence 14 + 36.
    const std::size_t icc = bytes.find(std::string("ICC_PROFILE\0", 12));
    ASSERT_NE(icc, std::string::npos);
    ASSERT_EQ(bytes.compare(icc + 14 + 36, 4, "acsp"), 0);
    // Four bytes replace four, so the segment and profile lengths stay right and only the
    // signature is invalid.
    bytes.replace(icc + 14 + 36, 4, "nope");
    const std::string broken = TempPath("broken-profile.jpg");
    ASSERT_TRUE(platform::WriteWholeFile(broken, bytes.data(), bytes.size()));
    // ImageMagick decodes the broken file without converting it to sRGB, which gives the unchanged
    // numbers the print is expected to carry.
    ASSERT_EQ(testenv::Run("convert " + Q(broken) + " " + Q(TempPath("broken.ppm"))), 0);

    struct Case {
        std::string file, reference;
    } cases[] = {
        {data + "adobergb-patches.jpg", data + "adobergb-patches.srgb.ppm"},
        {data + "prophoto-patches.jpg", data + "prophoto-patches.srgb.ppm"},
        {data + "srgb-patches.bmp", data + "srgb-patches.bmp"},
        {broken, TempPath("broken.ppm")},
    };
    std::string files;
    for (const Case& c : cases) files += " " + Q(c.file);
    const std::string pdf = TempPath("colour-list.pdf");
    ASSERT_EQ(Run("print-list --per-page 4 --dpi 150 --pdf " + Q(pdf) + files), 0) << Err();
    const std::string err = Err();
    // The first and the last occurrence are the same, so the name appears at most once; the next
    // check shows that it is there at all.
    EXPECT_EQ(err.find("broken-profile.jpg"), err.rfind("broken-profile.jpg")) << err;
    EXPECT_NE(err.find("broken-profile.jpg\n色ﾌﾟﾛﾌｧｲﾙが読めません。sRGBとして印刷します。"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("adobergb-patches"), std::string::npos) << err;
    // pdfimages writes the images in the order the page draws them.
    const std::string prefix = TempPath("img");
    ASSERT_EQ(testenv::Run("pdfimages " + Q(pdf) + " " + Q(prefix)), 0);
    // Pairs the k-th extracted image with the k-th case, which relies on the files having been
    // passed in table order. The names count from 000.
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].file);
        char name[16];
        std::snprintf(name, sizeof name, "-%03zu.ppm", k);
        testenv::Ppm got, want;
        ASSERT_TRUE(testenv::ReadPpm(prefix + name, got));
        const std::string ref = TempPath("ref.ppm");
        // The reference may be a BMP or a PPM; converting it gives one format, and -depth 8 fixes
        // one byte per channel as in the extracted image.
        ASSERT_EQ(testenv::Run("convert " + Q(cases[k].reference) + " -depth 8 " + Q(ref)), 0);
        ASSERT_TRUE(testenv::ReadPpm(ref, want));
        // Differing sizes end the test here, before the loops use the reference's dimensions to
        // read both pictures.
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        // Keeps the largest difference and tests it once, instead of reporting each pixel that is
        // off.
        int worst = 0;
        for (int y = 0; y < want.height; ++y)
            for (int x = 0; x < want.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    worst = std::max(worst, std::abs(got.At(x, y, ch) - want.At(x, y, ch)));
        EXPECT_LE(worst, 3);
    }
}

TEST_F(PrintCli, UsageErrorsAndFailuresLeaveNoFile) {
    const std::string pdf = TempPath("none.pdf");
    // Status 2 is for arguments that are wrong in themselves, such as 5 copies, an unknown paper
    // or a margin of 51. Status 1 means a well-formed request that could not be carried out, like
    // a width of 300 mm or a missing text file, and 7 a picture that cannot be opened.
    struct Case {
        std::string args;
        int rc;
    } cases[] = {
        {"print-sheet --copies 5 " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print --size 50 --width 100 " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print --inches " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print --size 5 " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print --width 0 " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print --width 300 " + Q(picture) + " --pdf " + Q(pdf), 1},  // wider than A4
        {"print-sheet " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print-sheet --copies 8 " + Q(picture), 2},
        {"print-list --per-page 5 --pdf " + Q(pdf) + " " + Q(picture), 2},
        {"print-list --pdf " + Q(pdf), 2},
        {"print-report " + Q(picture) + " --align middle --pdf " + Q(pdf), 2},
        {"print-report " + Q(picture) + " --bogus --pdf " + Q(pdf), 2},
        {"print-sheet --copies 8 --paper b5 " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print-list --margins 10,10 --pdf " + Q(pdf) + " " + Q(picture), 2},
        {"print-report --margins -1 " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"calendar --year 2027 --month 1 --margins 51 --pdf " + Q(pdf), 2},
        {"print-sheet --copies 8 " + Q(TempPath("absent.bmp")) + " --pdf " + Q(pdf), 7},
        {"print-report " + Q(picture) + " --text " + Q(TempPath("absent.txt")) + " --pdf " + Q(pdf),
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.rc) << c.args << "\n" << Err();
        // All rows aim at the same PDF, so a file left by one of them would also make the
        // following rows fail.
        EXPECT_FALSE(platform::FileExists(pdf)) << c.args;
    }
    // A folder that cannot take the file.
    EXPECT_EQ(
        Run("print-sheet --copies 8 " + Q(picture) + " --pdf " + Q(TempPath("no/such/dir/x.pdf"))),
        1);
    // No temporary file is left beside the target.
    for (const auto& e : platform::ListDirectory(TempDir()))
        EXPECT_EQ(e.name.find(".mirell-"), std::string::npos) << e.name;
}

}  // namespace
