// Pictures in printed PDF files, as pdfimages lists them: each distinct
// picture once per document however often a page shows it, no larger than
// its printed size at the page's resolution, photos JPEG and drawings
// lossless, and the files within the sizes a print shop or a home printer
// driver takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image/image_record.h"
#include "platform/files.h"
#include "printing/calendar/calendar_pages.h"
#include "printing/calendar/calendar_state.h"
#include "printing/print_frame.h"
#include "printing/qt/page_picture.h"
#include "printing/qt/pdf_file.h"
#include "printing/sheets.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

struct PdfImage {
    int page = 0, width = 0, height = 0;
    std::string enc;
    int object = 0;
};

// A photo-like picture: smooth colour fields with fine texture, so that it
// has many colours and JPEG has real work to do.
void MakePhoto(image::ImageRecord& r, int w, int h, int seed) {
    testenv::MakeImage(r, w, h, [=](int x, int y) {
        std::uint32_t n = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^
                          std::uint32_t(seed) * 83492791u;
        n = (n ^ (n >> 13)) * 1274126177u;
        const int grain = int(n >> 28) - 8;
        auto c = [&](double v) { return std::uint8_t(std::clamp(int(v) + grain, 0, 255)); };
        const double fx = double(x) / w, fy = double(y) / h;
        return MakeRgb(c(60 + 150 * fx), c(90 + 120 * fy + 20 * std::sin(fx * 9 + seed)),
                       c(200 - 140 * fx * fy));
    });
}

class PdfPictures : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        if (!testenv::HaveTool("pdfimages")) GTEST_SKIP() << "pdfimages missing";
        printtest::EnsureQtApp();
    }
    // Prints the routine into a PDF file on A4 at `dpi` (5 mm margins).
    std::string Print(const std::string& name, int dpi, bool landscape, PrintPath path,
                      const PageRoutine& routine) {
        const std::string pdf = TempPath(name);
        PdfPageOptions o;
        o.dpi = dpi;
        o.landscape = landscape;
        PdfFilePrinter file(pdf, o);
        auto device = file.TakeDevice();
        EXPECT_TRUE(device);
        if (!device) return pdf;
        pageW_ = device->HorzRes() - JobOptionsOf(path).shrinkWidth;
        pageH_ = device->VertRes() - JobOptionsOf(path).shrinkHeight;
        EXPECT_TRUE(
            PrintOnDevice(std::move(device), DocumentName(path), routine, JobOptionsOf(path)));
        EXPECT_TRUE(file.Commit());
        return pdf;
    }
    std::vector<PdfImage> Images(const std::string& pdf) {
        const std::string out = TempPath("list.txt");
        std::vector<PdfImage> list;
        if (testenv::Run("pdfimages -list '" + pdf + "' > '" + out + "'") != 0) return list;
        std::string text;
        platform::ReadWholeFile(out, text);
        std::istringstream in(text);
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream f(line);
            PdfImage i;
            std::string num, type, colour, comp, bpc, interp;
            f >> i.page >> num >> type >> i.width >> i.height >> colour >> comp >> bpc >> i.enc >>
                interp >> i.object;
            if (type == "image") list.push_back(i);
        }
        return list;
    }
    static std::set<int> Objects(const std::vector<PdfImage>& list) {
        std::set<int> s;
        for (const PdfImage& i : list) s.insert(i.object);
        return s;
    }
    int pageW_ = 0, pageH_ = 0;
};

TEST_F(PdfPictures, ThirtyTwoStickersOfATwelveMegapixelPhotoAreOneSmallJpeg) {
    image::ImageRecord photo;
    MakePhoto(photo, 4000, 3000, 1);
    const int dpi = 600;
    const std::string pdf =
        Print("stickers.pdf", dpi, false, PrintPath::MultiImage,
              [&](PrinterDevice& d, int w, int h) { MultiImagePrintPage(d, w, h, photo, 32); });
    int columns, rows;
    CopyGridShape(32, columns, rows);
    const CopyGridLayout grid = CopyGrid({0, 0, pageW_, pageH_}, columns, rows, 4000, 3000);
    ASSERT_EQ(grid.pictures.size(), 32u);
    image::ClearImage(photo);
    const std::vector<PdfImage> images = Images(pdf);
    ASSERT_EQ(images.size(), 32u);  // 32 uses
    ASSERT_EQ(Objects(images).size(), 1u) << "one image object for the one picture";
    const PdfImage& i = images[0];
    EXPECT_EQ(i.enc, "jpeg");
    // No more than the printed size at the device's resolution, here capped
    // at what a photo print shows (300 ppi of 600).
    const int printedW = grid.pictures[0].Width(), printedH = grid.pictures[0].Height();
    EXPECT_LE(i.width, printedW);
    EXPECT_LE(i.height, printedH);
    EXPECT_NEAR(i.width, std::ceil(printedW * double(kPagePictureMaxPpi) / dpi), 1);
    EXPECT_NEAR(i.height, std::ceil(printedH * double(kPagePictureMaxPpi) / dpi), 1);
    EXPECT_LE(platform::FileSize(pdf), 5 * 1000 * 1000);
}

TEST_F(PdfPictures, CalendarPagesStayWithinThreeMegabytes) {
    image::ImageRecord photo;
    MakePhoto(photo, 4000, 3000, 2);
    CalendarState state;
    state.store.SetReadOnly(true);
    state.settings.year = 2027;
    state.settings.month = 3;
    state.UpdateEra();
    CalendarPageInput in;
    in.picture = &photo;
    struct Kind {
        const char* name;
        int kind, months;
        bool landscape;
    } kinds[] = {
        {"portrait.pdf", 0, 0, false}, {"landscape.pdf", 0, 0, true}, {"twelve.pdf", 5, 3, false}};
    for (const Kind& k : kinds) {
        state.settings.kind = k.kind;
        state.settings.monthsPerPage = k.months;
        const std::string pdf = Print(k.name, 600, k.landscape, PrintPath::Calendar,
                                      [&](PrinterDevice& d, int w, int h) {
                                          EXPECT_TRUE(PrintCalendarPage(d, w, h, state, in));
                                      });
        const std::vector<PdfImage> images = Images(pdf);
        ASSERT_FALSE(images.empty()) << k.name;
        for (const PdfImage& i : images) EXPECT_EQ(i.enc, "jpeg") << k.name;
        EXPECT_LE(platform::FileSize(pdf), 3 * 1000 * 1000) << k.name;
    }
    image::ClearImage(photo);
}

// A drawing keeps its pixels (lossless); pictures that differ are images
// of their own, and pictures that are the same bytes share one.
TEST_F(PdfPictures, DrawingsStayLosslessAndEqualPicturesShareOneImage) {
    image::ImageRecord drawing, a, b, aAgain;
    testenv::MakeImage(drawing, 300, 200,
                       [](int x, int y) { return (x / 20 + y / 20) % 2 ? 0xFFFFFFu : 0xFF0000u; });
    MakePhoto(a, 600, 400, 3);
    MakePhoto(b, 600, 400, 4);
    MakePhoto(aAgain, 600, 400, 3);
    const std::string pdf =
        Print("mixed.pdf", 300, false, PrintPath::Normal, [&](PrinterDevice& d, int w, int h) {
            ASSERT_TRUE(BeginPrintPage(d));
            PrintImageRecord(d, drawing, 0, 0, 1.0);
            PrintImageRecord(d, a, 0, 300, 1.0);
            PrintImageRecord(d, b, 0, 800, 1.0);
            PrintImageRecord(d, aAgain, 0, 1300, 1.0);
            EndPrintPage(d);
        });
    for (image::ImageRecord* r : {&drawing, &a, &b, &aAgain}) image::ClearImage(*r);
    const std::vector<PdfImage> images = Images(pdf);
    ASSERT_EQ(images.size(), 4u);
    EXPECT_NE(images[0].enc, "jpeg");
    EXPECT_EQ(images[1].enc, "jpeg");
    EXPECT_EQ(images[2].enc, "jpeg");
    EXPECT_NE(images[1].object, images[2].object);
    EXPECT_EQ(images[1].object, images[3].object);
    // Printed at their own size: nothing to reduce.
    EXPECT_EQ(images[0].width, 300);
    EXPECT_EQ(images[1].width, 600);
}

// A document of many photos keeps only a few prepared at once; one met
// again after it was let go reaches the page again with its own pixels.
TEST_F(PdfPictures, PicturesLetGoMidDocumentComeBackWhole) {
    constexpr int kPhotos = 5;  // 1200 × 900 each: more than the pictures kept
    static_assert(std::size_t(kPhotos) * 1200 * 900 * 4 > PagePictures::kKeepBytes);
    std::vector<image::ImageRecord> photos(kPhotos);
    for (int k = 0; k < kPhotos; ++k) MakePhoto(photos[std::size_t(k)], 1200, 900, 10 + k);
    const std::string pdf =
        Print("many.pdf", 300, false, PrintPath::Normal, [&](PrinterDevice& d, int, int) {
            ASSERT_TRUE(BeginPrintPage(d));
            for (const image::ImageRecord& r : photos) PrintImageRecord(d, r, 0, 0, 1.0);
            PrintImageRecord(d, photos[0], 0, 1000, 1.0);
            EndPrintPage(d);
        });
    for (image::ImageRecord& r : photos) image::ClearImage(r);
    ASSERT_EQ(Images(pdf).size(), std::size_t(kPhotos) + 1);
    const std::string prefix = TempPath("many");
    ASSERT_EQ(testenv::Run("pdfimages '" + pdf + "' '" + prefix + "'"), 0);
    auto image = [&](int k) {
        char name[16];
        std::snprintf(name, sizeof name, "-%03d.ppm", k);
        std::string bytes;
        platform::ReadWholeFile(prefix + name, bytes);
        return bytes;
    };
    const std::string first = image(0);
    ASSERT_GT(first.size(), std::size_t(1200) * 900);
    EXPECT_EQ(image(kPhotos), first);
    EXPECT_NE(image(1), first);
}

}  // namespace
