// Real printers: the PDF file printer and the CUPS test queue "MirellPDF"
// (scripts/start-cups.sh; skipped when absent).
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "formats/dispatch.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "printing/placed_print.h"
#include "printing/print_frame.h"
#include "printing/qt/printer_device.h"
#include "printing/qt/qt_printer_system.h"
#include "printing/report.h"
#include "tests/printing/printing_test_util.h"
#include "tests/printing/qt_printers_fixture.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

constexpr const char* kQueue = "MirellPDF";

using printtest::Ppm;
using printtest::ReadPpm;
using printtest::Slurp;

// Draws `pages` pages, each with a black rectangle over the page's second
// quarter (page i moves it i quarters to the right).
PageRoutine QuarterRectangles(int pages, int* width, int* height) {
    return [=](PrinterDevice& d, int w, int h) {
        *width = w;
        *height = h;
        for (int i = 0; i < pages; ++i) {
            if (!BeginPrintPage(d)) return;
            d.SetMapMode(MM_TEXT);
            d.SelectBrush(Brush{false, 0});
            d.Rectangle(w / 4 + i * w / 4, h / 4, w / 2 + i * w / 4, h / 2);
            d.SetBkMode(TRANSPARENT);
            LOGFONTA f = DefaultLogFont();
            f.lfHeight = -h / 40;
            d.SelectFont(f);
            d.TextOut(w / 10, h / 10, "ｶﾚﾝﾀﾞｰ 令和8年");
            EndPrintPage(d);
        }
    };
}

class QtPrinters : public printtest::QtPrintersTest {
  protected:
    static void ExpectA4(const std::string& info) {
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
            << info;
        EXPECT_NEAR(std::stod(m[1]), 595.3, 1.5) << info;
        EXPECT_NEAR(std::stod(m[2]), 841.9, 1.5) << info;
    }
    // The files of a spool folder with their times, taken before a job.
    using Spool = std::map<std::string, std::filesystem::file_time_type>;
    static std::filesystem::file_time_type Stamp(const std::string& path) {
        std::error_code ec;
        return std::filesystem::last_write_time(path, ec);
    }
    static Spool SpoolOf(const std::string& folder) {
        Spool s;
        for (const auto& e : platform::ListDirectory(folder))
            s[e.name] = Stamp(folder + "/" + e.name);
        return s;
    }
    // The spooler converts and writes the file in its own time: waits up to
    // a minute for a PDF whose name holds `needle`, new since `before` or
    // rewritten (cups-pdf names files after the job's title, so a later job
    // of the same title writes over an earlier one), with its pages. Its
    // pdfinfo text goes to `info`; "" when none came.
    std::string WaitForPdf(const std::string& folder, const Spool& before,
                           const std::string& needle, std::string& info) {
        std::string pdf;
        info.clear();
        for (int i = 0; i < 240 && info.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (pdf.empty())
                for (const auto& e : platform::ListDirectory(folder)) {
                    const std::string path = folder + "/" + e.name;
                    auto it = before.find(e.name);
                    const bool known = it != before.end() && it->second == Stamp(path);
                    if (!known && e.name.find(needle) != std::string::npos && e.name.size() > 4 &&
                        e.name.compare(e.name.size() - 4, 4, ".pdf") == 0)
                        pdf = path;
                }
            if (!pdf.empty() && Pages(PdfInfo(pdf)) > 0) info = PdfInfo(pdf);
        }
        return pdf;
    }
};

TEST_F(QtPrinters, PdfFilePrinterWritesThePagesDrawn) {
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    PrinterChoice c;
    c.driver = kPdfDriver;
    c.device = kPdfDevice;
    c.port = TempPath("out.pdf");
    Choose(c);
    RefreshPrinterPageSize();
    // A4 at 600 dpi, 5 mm from each edge kept free for a home printer.
    EXPECT_NEAR(PrinterPageSize().width, 4724, 4);
    EXPECT_NEAR(PrinterPageSize().height, 6783, 4);
    EXPECT_EQ(FormatPrinterLine().rfind("ﾌﾟﾘﾝﾀｰ:PDF ﾌｧｲﾙ ﾎﾟｰﾄ:" + c.port, 0), 0u);

    int w = 0, h = 0;
    ASSERT_TRUE(RunPrintJob(PrintPath::Calendar, QuarterRectangles(2, &w, &h)));

    // A second job: a 2 × 2 picture (red, green / blue, white from the top
    // left, in a 4 × 4 buffer) over the left half of the page's lower half.
    image::ImageRecord rec;
    testenv::MakeImage(rec, 2, 2, [](int x, int y) {
        static const ColorRef c[2][2] = {{MakeRgb(255, 0, 0), MakeRgb(0, 255, 0)},
                                         {MakeRgb(0, 0, 255), MakeRgb(255, 255, 255)}};
        return c[y][x];
    });
    PrinterChoice pic = c;
    pic.port = TempPath("picture.pdf");
    Choose(pic);
    ASSERT_TRUE(RunPrintJob(PrintPath::Normal, [&](PrinterDevice& d, int pw, int ph) {
        ASSERT_TRUE(BeginPrintPage(d));
        d.SetStretchBltMode(COLORONCOLOR);
        PrintImageRecord(d, rec, 0, ph / 2, double(pw / 2) / 2);
        EndPrintPage(d);
    }));
    image::ClearImage(rec);
    Ppm picture;
    ASSERT_TRUE(Render(pic.port, 1, picture));
    auto rgb = [&](double fx, double fy) {
        const int x = int(fx * picture.width), y = int(fy * picture.height);
        const std::size_t o = (std::size_t(y) * picture.width + x) * 3;
        return MakeRgb(std::uint8_t(picture.rgb[o]) > 128 ? 255 : 0,
                       std::uint8_t(picture.rgb[o + 1]) > 128 ? 255 : 0,
                       std::uint8_t(picture.rgb[o + 2]) > 128 ? 255 : 0);
    };
    const double k =
        double(PrinterPageSize().width) / PrinterPageSize().height;  // the picture is square
    EXPECT_EQ(rgb(0.125, 0.5 + 0.125 * k), MakeRgb(255, 0, 0));
    EXPECT_EQ(rgb(0.375, 0.5 + 0.125 * k), MakeRgb(0, 255, 0));
    EXPECT_EQ(rgb(0.125, 0.5 + 0.375 * k), MakeRgb(0, 0, 255));
    EXPECT_EQ(rgb(0.375, 0.5 + 0.375 * k), MakeRgb(255, 255, 255));
    EXPECT_EQ(rgb(0.625, 0.625), MakeRgb(255, 255, 255));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(w, PrinterPageSize().width - 2);
    EXPECT_EQ(h, PrinterPageSize().height - 5);
    const std::string info = PdfInfo(c.port);
    EXPECT_EQ(Pages(info), 2) << info;
    ExpectA4(info);
    Ppm p1, p2;
    ASSERT_TRUE(Render(c.port, 1, p1));
    ASSERT_TRUE(Render(c.port, 2, p2));
    EXPECT_LT(p1.Grey(0.375, 0.375), 40);
    EXPECT_GT(p1.Grey(0.625, 0.375), 215);
    EXPECT_GT(p2.Grey(0.375, 0.375), 215);
    EXPECT_LT(p2.Grey(0.625, 0.375), 40);
    EXPECT_GT(p1.Grey(0.75, 0.75), 215);
}

// A PDF job is written beside its file and takes the file's name only once
// the document has ended with its pages: while it runs, and after a job that
// printed nothing, the file there before is as it was; nothing is left over.
TEST_F(QtPrinters, PdfFileJobReplacesTheFileOnlyWhenWhole) {
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    PrinterChoice c;
    c.driver = kPdfDriver;
    c.device = kPdfDevice;
    c.port = TempPath("kept.pdf");
    Choose(c);
    const std::string before = "the print of last week";
    ASSERT_TRUE(platform::WriteWholeFile(c.port, before.data(), before.size()));
    auto content = [&] {
        std::string now;
        platform::ReadWholeFile(c.port, now);
        return now;
    };
    // A job that ends before its first page (as a page routine does when the
    // page cannot be started).
    EXPECT_TRUE(RunPrintJob(PrintPath::Normal, [](PrinterDevice&, int, int) {}));
    EXPECT_EQ(content(), before);
    std::string during;
    ASSERT_TRUE(RunPrintJob(PrintPath::Normal, [&](PrinterDevice& d, int w, int h) {
        ASSERT_TRUE(BeginPrintPage(d));
        d.Rectangle(0, 0, w / 2, h / 2);
        EndPrintPage(d);
        during = content();
    }));
    EXPECT_EQ(during, before);
    EXPECT_EQ(Pages(PdfInfo(c.port)), 1);
    for (const auto& e : platform::ListDirectory(TempDir()))
        EXPECT_EQ(e.name.find(".mirell-"), std::string::npos) << e.name;
}

// cups-pdf names a file after its job's title, each byte past ASCII written
// as "_" and three octal digits: "Mirell 印刷" and "Mirell ﾚﾎﾟｰﾄ" begin so.
// Jobs of tests running side by side are told apart by these.
constexpr const char* kPlacedJobFile = "Mirell__345_215_260";
constexpr const char* kReportJobFile = "Mirell__357_276_232";

// Where the cups-pdf back end puts files of this user, or "" when it would
// write into a home folder (then the test does not print).
std::string CupsPdfFolder() {
    const passwd* pw = getpwuid(geteuid());
    const std::string user = pw ? pw->pw_name : "";
    std::string out = "/var/spool/cups-pdf/${USER}";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    for (std::string line; std::getline(conf, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(Out\s+(\S+)\s*)"))) out = m[1];
    }
    const std::string key = "${USER}";
    for (std::size_t at; (at = out.find(key)) != std::string::npos;)
        out.replace(at, key.size(), user);
    if (out.find('$') != std::string::npos || out.find('~') != std::string::npos) return {};
    return out;
}

TEST_F(QtPrinters, CupsQueueJobArrivesAsAPdf) {
    if (QPrinterInfo::printerInfo(QString::fromLatin1(kQueue)).isNull())
        GTEST_SKIP() << "no CUPS queue " << kQueue << " (scripts/start-cups.sh)";
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    const std::string folder = CupsPdfFolder();
    if (folder.empty())
        GTEST_SKIP() << "cups-pdf writes into a home folder (scripts/start-cups.sh)";

    // What the dialog would save for the queue: its name and device URI.
    QPrinter queue(QPrinterInfo::printerInfo(QString::fromLatin1(kQueue)),
                   QPrinter::HighResolution);
    const PrinterChoice seen = ChoiceOfPrinter(queue);
    EXPECT_EQ(seen.device, kQueue);
    EXPECT_EQ(seen.port, "cups-pdf:/");

    PrinterChoice c;
    c.driver = "CUPS";
    c.device = kQueue;
    c.port = seen.port;
    c.paperSize = devmode::DMPAPER_A4;
    Choose(c);
    RefreshPrinterPageSize();
    ASSERT_TRUE(PrinterPageSize().Known());
    EXPECT_TRUE(PrinterPageSize().Portrait());
    EXPECT_NE(FormatPrinterLine().find("ﾌﾟﾘﾝﾀｰ:MirellPDF ﾎﾟｰﾄ:cups-pdf:/ ["), std::string::npos);

    const std::string token =
        "MirellTest" + std::to_string(getpid()) + "x" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
    int w = 0, h = 0;
    const Spool before = SpoolOf(folder);
    ASSERT_TRUE(RunPrintJob(token, QuarterRectangles(1, &w, &h), JobOptions{}));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(w, PrinterPageSize().width);

    std::string info;
    const std::string pdf = WaitForPdf(folder, before, token, info);
    ASSERT_FALSE(info.empty()) << "no PDF for " << token << " in " << folder;
    EXPECT_EQ(Pages(info), 1) << info;
    ExpectA4(info);
    Ppm page;
    ASSERT_TRUE(Render(pdf, 1, page));
    EXPECT_LT(page.Grey(0.375, 0.375), 40);
    EXPECT_GT(page.Grey(0.75, 0.75), 215);
    platform::DeleteFile(pdf);
}

TEST_F(QtPrinters, PlacedPictureLandsWhereChosenThroughTheCupsQueue) {
    if (QPrinterInfo::printerInfo(QString::fromLatin1(kQueue)).isNull())
        GTEST_SKIP() << "no CUPS queue " << kQueue << " (scripts/start-cups.sh)";
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    const std::string folder = CupsPdfFolder();
    if (folder.empty())
        GTEST_SKIP() << "cups-pdf writes into a home folder (scripts/start-cups.sh)";
    PrinterChoice c;
    c.driver = "CUPS";
    c.device = kQueue;
    c.port = "cups-pdf:/";
    c.paperSize = devmode::DMPAPER_A4;
    Choose(c);
    RefreshPrinterPageSize();
    ASSERT_TRUE(PrinterPageSize().Portrait());
    const double w = PrinterPageSize().width, h = PrinterPageSize().height;

    // 200 × 100, left half red, right half blue: on a portrait page the
    // width decides, so at size 0.5 it covers half the page's width.
    image::ImageRecord rec;
    testenv::MakeImage(rec, 200, 100, [](int x, int) {
        return x < 100 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255);
    });
    const PlacedPrintSettings placed{0.5, 0.25, 0.5, {}};
    // cups-pdf names the file after the job's title, the fixed "Mirell 印刷",
    // so a later job overwrites an earlier one: a file counts once it is new
    // or rewritten.
    const Spool before = SpoolOf(folder);
    ASSERT_TRUE(PlacedPrintJob(rec, placed));
    image::ClearImage(rec);
    EXPECT_TRUE(messages.messages.empty());

    std::string info;
    const std::string pdf = WaitForPdf(folder, before, kPlacedJobFile, info);
    ASSERT_FALSE(info.empty()) << "no new PDF in " << folder;
    EXPECT_EQ(Pages(info), 1) << info;
    Ppm page;
    ASSERT_TRUE(Render(pdf, 1, page));
    auto rgb = [&](double fx, double fy) {
        const int x = int(fx * page.width), y = int(fy * page.height);
        const std::size_t o = (std::size_t(y) * page.width + x) * 3;
        return MakeRgb(std::uint8_t(page.rgb[o]) > 128 ? 255 : 0,
                       std::uint8_t(page.rgb[o + 1]) > 128 ? 255 : 0,
                       std::uint8_t(page.rgb[o + 2]) > 128 ? 255 : 0);
    };
    const double mid = 0.25 + (w / 8) / h;  // the picture's middle row
    EXPECT_EQ(rgb(0.625, mid), MakeRgb(255, 0, 0));
    EXPECT_EQ(rgb(0.875, mid), MakeRgb(0, 0, 255));
    EXPECT_EQ(rgb(0.45, mid), MakeRgb(255, 255, 255));                         // left of it
    EXPECT_EQ(rgb(0.625, 0.22), MakeRgb(255, 255, 255));                       // above it
    EXPECT_EQ(rgb(0.625, 0.25 + (w / 4) / h + 0.03), MakeRgb(255, 255, 255));  // below it
    const std::string png = TempPath("placed");
    testenv::Run("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + png + "'");
    if (const char* keep = std::getenv("MIRELL_KEEP_PRINT"))
        testenv::Run("cp '" + png + ".png' '" + keep + "'");
    platform::DeleteFile(pdf);
}

// The printer and paper's profile of Mirell.INI reaches what a queue
// prints: an sRGB picture's patches arrive as ImageMagick converts them to
// it (colord's Adobe RGB standing in for a printer). Without one, and with
// one that is missing or that lcms2 refuses (said once, naming it), the
// numbers go as they are; a PDF file is sRGB whatever the printer profile.
TEST_F(QtPrinters, PrinterProfileConvertsThePicturesAQueuePrints) {
    const std::string adobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    if (QPrinterInfo::printerInfo(QString::fromLatin1(kQueue)).isNull())
        GTEST_SKIP() << "no CUPS queue " << kQueue << " (scripts/start-cups.sh)";
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    if (!platform::FileExists(adobe)) GTEST_SKIP() << adobe << " missing (colord-data)";
    const std::string folder = CupsPdfFolder();
    if (folder.empty())
        GTEST_SKIP() << "cups-pdf writes into a home folder (scripts/start-cups.sh)";
    const std::string data = std::string(MIRELL_SOURCE_DIR) + "/tests/data/colour/";
    image::ImageRecord rec;
    ASSERT_TRUE(formats::LoadImage(data + "srgb-patches.bmp", rec, false));
    Ppm converted;
    ASSERT_TRUE(ReadPpm(data + "srgb-patches.adobergb.ppm", converted));
    const std::string broken = TempPath("broken.icc");
    const std::string junk(600, 'x');
    ASSERT_TRUE(platform::WriteWholeFile(broken, junk.data(), junk.size()));
    const std::string gone = TempPath("gone.icc");

    struct Case {
        bool queue;
        std::string profile;
        int intent;
        bool convert;
        std::string refused;  // the profile named in the one message
    } cases[] = {
        {true, "", 0, false, ""},         {true, adobe, 0, true, ""},
        {true, adobe, 1, true, ""},       {true, gone, 0, false, gone},
        {true, broken, 0, false, broken}, {false, adobe, 0, false, ""},
    };
    // The quadrants' middles: the picture is 24 × 16, in blocks of 12 × 8.
    const int px[] = {6, 18, 6, 18}, py[] = {4, 4, 12, 12};
    const int stored[4][3] = {{60, 160, 60}, {200, 40, 90}, {20, 60, 230}, {60, 160, 60}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.profile + (k.queue ? " through the queue" : " into a PDF file"));
        platform::WriteSetting(platform::setting::kPrinterProfile, k.profile);
        platform::WriteSetting(platform::setting::kPrinterIntent, k.intent);
        PrinterChoice c;
        if (k.queue) {
            c.driver = "CUPS";
            c.device = kQueue;
            c.port = "cups-pdf:/";
        } else {
            c.driver = kPdfDriver;
            c.device = kPdfDevice;
            c.port = TempPath("file.pdf");
        }
        c.paperSize = devmode::DMPAPER_A4;
        Choose(c);
        messages.Clear();
        const std::string token =
            "MirellColour" + std::to_string(getpid()) + "x" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
        const Spool before = k.queue ? SpoolOf(folder) : Spool{};
        // The picture over the middle half of the page's width, a quarter down.
        double w = 0, h = 0;
        ASSERT_TRUE(RunPrintJob(
            token,
            [&](PrinterDevice& d, int pw, int ph) {
                w = pw, h = ph;
                ASSERT_TRUE(BeginPrintPage(d));
                PrintImageRecord(d, rec, pw / 4, ph / 4, (pw / 2) / 24.0);
                EndPrintPage(d);
            },
            JobOptions{}));
        if (k.refused.empty()) {
            EXPECT_TRUE(messages.messages.empty());
        } else {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, k.refused + kPrinterProfileRefusedText);
        }
        std::string pdf = c.port, info;
        if (k.queue) pdf = WaitForPdf(folder, before, token, info);
        ASSERT_FALSE(pdf.empty()) << "no PDF for " << token << " in " << folder;
        Ppm page;
        ASSERT_TRUE(Render(pdf, 1, page));
        if (k.queue) platform::DeleteFile(pdf);
        // Fractions of the printable area stand for the paper's: the blocks
        // are far wider than a queue's unprintable edge.
        ASSERT_GT(w, 0);
        for (int i = 0; i < 4; ++i) {
            const double fx = 0.25 + 0.5 * (px[i] + 0.5) / 24;
            const double fy = 0.25 + (w / 2) * (py[i] + 0.5) / 24 / h;
            const int x = int(fx * page.width), y = int(fy * page.height);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(page.At(x, y, ch),
                            k.convert ? converted.At(px[i], py[i], ch) : stored[i][ch], 3)
                    << "block " << i << " channel " << ch;
        }
    }
    image::ClearImage(rec);
}

// cups-pdf distils the page again through PostScript, which loses the
// fonts' Unicode names: the glyphs and their order stay. A consistent
// one-to-one map from the expected characters to the glyphs read shows that
// the text is there, line by line, in order. The subset's first glyph reads
// back as a blank, so the text to check starts with one to spare ("＊").
bool SameGlyphPattern(const std::vector<std::string>& expected, const std::string& text) {
    auto lines = [](const QString& all) {
        std::vector<QList<uint>> out;
        for (QString line : all.split(QLatin1Char('\n'))) {
            line = line.simplified();  // pdftotext ends a page with a form feed
            line.remove(QLatin1Char(' '));
            line.remove(QChar(0x3000));
            if (!line.isEmpty()) out.push_back(line.toUcs4());
        }
        return out;
    };
    QString want;
    for (const std::string& e : expected) want += QString::fromStdString(e) + QLatin1Char('\n');
    const auto a = lines(want), b = lines(QString::fromStdString(text));
    if (a.size() != b.size()) return false;
    std::map<uint, uint> to, from;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        for (qsizetype k = 0; k < a[i].size(); ++k) {
            const uint x = a[i][k], y = b[i][k];
            if ((to.count(x) && to[x] != y) || (from.count(y) && from[y] != x)) return false;
            to[x] = y;
            from[y] = x;
        }
    }
    return true;
}

TEST_F(QtPrinters, ReportPageThroughTheCupsQueueHoldsItsTextInOrder) {
    if (QPrinterInfo::printerInfo(QString::fromLatin1(kQueue)).isNull())
        GTEST_SKIP() << "no CUPS queue " << kQueue << " (scripts/start-cups.sh)";
    if (!HavePoppler() || !testenv::HaveTool("pdftotext")) GTEST_SKIP() << "poppler missing";
    const std::string folder = CupsPdfFolder();
    if (folder.empty())
        GTEST_SKIP() << "cups-pdf writes into a home folder (scripts/start-cups.sh)";
    PrinterChoice c;
    c.driver = "CUPS";
    c.device = kQueue;
    c.port = "cups-pdf:/";
    c.paperSize = devmode::DMPAPER_A4;
    Choose(c);
    RefreshPrinterPageSize();
    ASSERT_TRUE(PrinterPageSize().Portrait());
    image::ImageRecord rec;
    testenv::MakeImage(rec, 300, 200, [](int, int) { return MakeRgb(0, 0, 255); });
    const Spool before = SpoolOf(folder);
    LOGFONTA font = DefaultLogFont();
    font.lfHeight = -14;
    const std::string text = platform::Utf8ToSjis("＊写真の文章\r\nSecond line\r\n真の三行目");
    ASSERT_TRUE(ReportPrintJob(rec, font, DT_LEFT, text, 460));
    image::ClearImage(rec);
    EXPECT_TRUE(messages.messages.empty());

    std::string info;
    const std::string pdf = WaitForPdf(folder, before, kReportJobFile, info);
    ASSERT_FALSE(info.empty()) << "no new PDF in " << folder;
    EXPECT_EQ(Pages(info), 1) << info;
    const std::string txt = TempPath("report.txt");
    ASSERT_EQ(testenv::Run("pdftotext -layout '" + pdf + "' '" + txt + "'"), 0);
    EXPECT_TRUE(SameGlyphPattern({"写真の文章", "Second line", "真の三行目"}, Slurp(txt)))
        << Slurp(txt);
    // The picture fills the upper half's middle, the text sits below it.
    Ppm page;
    ASSERT_TRUE(Render(pdf, 1, page));
    EXPECT_LT(page.Grey(0.5, 0.25), 120);
    EXPECT_GT(page.Grey(0.5, 0.9), 215);
    platform::DeleteFile(pdf);
}

TEST_F(QtPrinters, UnknownQueueGivesNoDevice) {
    PrinterChoice c;
    c.driver = "CUPS";
    c.device = "NoSuchQueueHere";
    std::unique_ptr<PrinterDevice> d;
    EXPECT_EQ(sys_.CreateDevice(EncodePrinterChoice(c), d), DeviceStatus::NoDevice);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(sys_.CreateDevice(PrintSettings{}, d), DeviceStatus::NoDevice);
}

TEST(QtPrinterHelpers, DesktopPrintersAreInstalledOnce) {
    PrinterSystem* before = SetPrinterSystem(nullptr);
    QtPrinterSystem& a = DesktopPrinters();
    EXPECT_EQ(CurrentPrinterSystem(), &a);
    SetPrinterSystem(nullptr);
    EXPECT_EQ(&DesktopPrinters(), &a);  // installed on the first call only
    SetPrinterSystem(before);
}

TEST(QtPrinterHelpers, DeviceUriLosesItsCredentials) {
    EXPECT_EQ(StripUriCredentials("ipp://alice:secret@printer.local:631/ipp/print"),
              "ipp://printer.local:631/ipp/print");
    EXPECT_EQ(StripUriCredentials("smb://bob@server/queue"), "smb://server/queue");
    EXPECT_EQ(StripUriCredentials("cups-pdf:/"), "cups-pdf:/");
    EXPECT_EQ(StripUriCredentials("ipp://host/p@x"), "ipp://host/p@x");
}

TEST(QtPrinterHelpers, PaperNumbers) {
    EXPECT_EQ(DmPaperOf(QPageSize(QPageSize::A4)), devmode::DMPAPER_A4);
    EXPECT_EQ(DmPaperOf(QPageSize(QPageSize::JisB5)), devmode::DMPAPER_B5);
    EXPECT_EQ(DmPaperOf(QPageSize(QPageSize::Postcard)), devmode::DMPAPER_JAPANESE_POSTCARD);
    const QPageSize user = PageSizeOfDm(devmode::DMPAPER_USER, 1000, 1480);
    EXPECT_NEAR(user.size(QPageSize::Millimeter).width(), 100, 0.1);
    EXPECT_EQ(DmPaperOf(QPageSize(QSizeF(123, 77), QPageSize::Millimeter)), devmode::DMPAPER_USER);
}

}  // namespace
