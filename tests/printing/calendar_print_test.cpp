// One calendar page end to end through the CUPS queue "MirellPDF"
// (scripts/start-cups.sh; skipped when absent): the job's page size, and the
// picture, weekday band and day cells where the page routine put them.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QPrinterInfo>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "image/document.h"
#include "platform/files.h"
#include "printing/calendar/calendar_pages.h"
#include "printing/print_frame.h"
#include "printing/qt/qt_printer_system.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

constexpr const char* kQueue = "MirellPDF";
// cups-pdf names a file after its job's title, each byte past ASCII written
// as "_" and three octal digits: "Mirell ｶﾚﾝﾀﾞｰ" begins so. Other tests'
// jobs running side by side have other names.
constexpr const char* kCalendarJobFile = "Mirell__357_275_266";

// Where cups-pdf puts this user's files, "" when into a home folder.
std::string CupsPdfFolder() {
    const passwd* pw = getpwuid(geteuid());
    const std::string user = pw ? pw->pw_name : "";
    std::string out = "/var/spool/cups-pdf/${USER}";
    std::ifstream conf("/etc/cups/cups-pdf.conf");
    for (std::string line; std::getline(conf, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex(R"(Out\s+(\S+)\s*)"))) out = m[1];
    }
    for (std::size_t at; (at = out.find("${USER}")) != std::string::npos;) out.replace(at, 7, user);
    if (out.find('$') != std::string::npos || out.find('~') != std::string::npos) return {};
    return out;
}

class CalendarThroughCups : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
        SetPrinterPageSize(0, 0);
        old_ = SetPrinterSystem(&sys_);
    }
    void TearDown() override {
        SetPrinterSystem(old_);
        SetPrinterPageSize(0, 0);
        MirellTest::TearDown();
    }
    QtPrinterSystem sys_;
    PrinterSystem* old_ = nullptr;
};

TEST_F(CalendarThroughCups, PortraitPageArrivesWithPictureAndMonth) {
    if (QPrinterInfo::printerInfo(QString::fromLatin1(kQueue)).isNull())
        GTEST_SKIP() << "no CUPS queue " << kQueue << " (scripts/start-cups.sh)";
    if (!testenv::HaveTool("pdfinfo") || !testenv::HaveTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    const std::string folder = CupsPdfFolder();
    if (folder.empty()) GTEST_SKIP() << "cups-pdf writes into a home folder";
    PrinterChoice c;
    c.driver = "CUPS";
    c.device = kQueue;
    c.port = "cups-pdf:/";
    c.paperSize = devmode::DMPAPER_A4;
    ASSERT_TRUE(SavePrintSettings(EncodePrinterChoice(c)));
    RefreshPrinterPageSize();
    ASSERT_TRUE(PrinterPageSize().Portrait());

    CalendarState state;
    state.settings.year = 2027;
    state.settings.month = 3;
    state.UpdateEra();
    image::ImageRecord picture;
    testenv::MakeImage(picture, 200, 100, [](int x, int) {
        return x < 100 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255);
    });
    CalendarPageInput in;
    in.picture = &picture;

    // cups-pdf names the file after the job's fixed title: a file counts once
    // it is new or rewritten.
    auto stamp = [&](const std::string& name) {
        std::error_code ec;
        return std::filesystem::last_write_time(folder + "/" + name, ec);
    };
    std::map<std::string, std::filesystem::file_time_type> before;
    for (const auto& e : platform::ListDirectory(folder)) before[e.name] = stamp(e.name);
    int pageW = 0, pageH = 0;
    ASSERT_TRUE(RunPrintJob(PrintPath::Calendar, [&](PrinterDevice& d, int w, int h) {
        pageW = w;
        pageH = h;
        EXPECT_TRUE(PrintCalendarPage(d, w, h, state, in));
    }));
    image::ClearImage(picture);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(pageW, PrinterPageSize().width - 2);
    EXPECT_EQ(pageH, PrinterPageSize().height - 5);

    std::string pdf;
    const std::string ppm = TempPath("page");
    bool rendered = false;
    for (int i = 0; i < 240 && !rendered; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (pdf.empty())
            for (const auto& e : platform::ListDirectory(folder)) {
                auto it = before.find(e.name);
                const bool known = it != before.end() && it->second == stamp(e.name);
                if (!known && e.name.find(kCalendarJobFile) != std::string::npos &&
                    e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".pdf") == 0)
                    pdf = folder + "/" + e.name;
            }
        rendered = !pdf.empty() && testenv::Run("pdftoppm -r 40 -singlefile '" + pdf + "' '" + ppm +
                                                "' 2>/dev/null") == 0;
    }
    ASSERT_TRUE(rendered) << "no new PDF in " << folder;
    std::ifstream f(ppm + ".ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    ASSERT_TRUE(f >> magic >> w >> h >> maxval);
    f.get();
    std::string rgb(std::size_t(w) * h * 3, '\0');
    ASSERT_TRUE(f.read(rgb.data(), std::streamsize(rgb.size())));
    auto at = [&](double fx, double fy) {
        const std::size_t o = (std::size_t(int(fy * h)) * w + int(fx * w)) * 3;
        return MakeRgb(std::uint8_t(rgb[o]), std::uint8_t(rgb[o + 1]), std::uint8_t(rgb[o + 2]));
    };
    auto near = [](ColorRef a, ColorRef b) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 40) return false;
        return true;
    };
    // The picture across the box's width, from 9 % to 42 % of the height.
    EXPECT_TRUE(near(at(0.2, 0.25), MakeRgb(255, 0, 0)));
    EXPECT_TRUE(near(at(0.8, 0.25), MakeRgb(0, 0, 255)));
    EXPECT_TRUE(near(at(0.5, 0.05), MakeRgb(255, 255, 255)));
    // Weekday band and day cells of the grid, 51.6 % to 98.4 % down.
    EXPECT_TRUE(near(at(0.06, 0.53), MakeRgb(192, 192, 192)));
    EXPECT_TRUE(near(at(0.06, 0.62), MakeRgb(255, 255, 200)));
    EXPECT_TRUE(near(at(0.5, 0.995), MakeRgb(255, 255, 255)));
    platform::DeleteFile(pdf);
}

}  // namespace
