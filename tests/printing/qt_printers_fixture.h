// What the tests of the real printers share (the PDF file printer and the
// CUPS queue, here and through the desktop's dialogs in tests/app/printing):
// a Qt printer system installed for each test with the page size forgotten,
// the print choice saved, and the PDF read back through poppler.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/files.h"
#include "printing/print_frame.h"
#include "printing/qt/qt_printer_system.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

namespace printtest {

inline std::string Slurp(const std::string& path) {
    std::string s;
    platform::ReadWholeFile(path, s);
    return s;
}

class QtPrintersTest : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        EnsureQtApp();
        printing::SetPrinterPageSize(0, 0);
        old_ = printing::SetPrinterSystem(&sys_);
    }
    void TearDown() override {
        printing::SetPrinterSystem(old_);
        printing::SetPrinterPageSize(0, 0);
        MirellTest::TearDown();
    }
    void Choose(const printing::PrinterChoice& c) {
        ASSERT_TRUE(printing::SavePrintSettings(printing::EncodePrinterChoice(c)));
    }
    static bool HavePoppler() {
        return testenv::HaveTool("pdfinfo") && testenv::HaveTool("pdftoppm");
    }
    std::string PdfInfo(const std::string& pdf) {
        const std::string out = TempPath("info.txt");
        if (testenv::Run("pdfinfo '" + pdf + "' > '" + out + "' 2>/dev/null") != 0) return {};
        return Slurp(out);
    }
    static int Pages(const std::string& info) {
        std::smatch m;
        return std::regex_search(info, m, std::regex(R"(Pages:\s+([0-9]+))")) ? std::stoi(m[1])
                                                                              : -1;
    }
    // Page `page` at 50 dpi.
    bool Render(const std::string& pdf, int page, Ppm& ppm) {
        const std::string prefix = TempPath("page");
        const std::string p = std::to_string(page);
        if (testenv::Run("pdftoppm -r 50 -f " + p + " -l " + p + " -singlefile '" + pdf + "' '" +
                         prefix + "'") != 0)
            return false;
        return ReadPpm(prefix + ".ppm", ppm);
    }

    printing::QtPrinterSystem sys_;
    printing::PrinterSystem* old_ = nullptr;
};

}  // namespace printtest
