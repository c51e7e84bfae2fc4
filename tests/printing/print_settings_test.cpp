// PRINTER.INF: the two blocks byte for byte, and what the system reads of them.
#include "printing/print_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

class PrinterFile : public testenv::MirellTest {
  protected:
    std::string Read() {
        std::string s;
        platform::ReadWholeFile(platform::WorkFile(kPrinterFile), s);
        return s;
    }
    void Write(const std::string& bytes) {
        platform::File f =
            platform::File::Open(platform::WorkFile(kPrinterFile), platform::File::Mode::Write);
        ASSERT_TRUE(f);
        ASSERT_EQ(f.Write(bytes.data(), bytes.size()), bytes.size());
    }
    static std::string U32(std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    }
    // A DEVMODE as a driver leaves it: public part, 20 private bytes, then 12
    // more bytes of block the memory manager rounded up to.
    static std::string DriverDevMode() {
        std::string m(148 + 20 + 12, '\0');
        std::memcpy(&m[0], "Office Laser", 12);
        m[32] = 0x01;
        m[33] = 0x04;  // spec version 0x0401
        m[36] = char(148);
        m[37] = 0;  // dmSize
        m[38] = 20;
        m[39] = 0;  // dmDriverExtra
        m[40] = 0x03;
        m[41] = 0x01;  // orientation, paper size, copies
        m[44] = 2;     // landscape
        m[46] = 13;    // JIS B5
        m[54] = 3;     // copies
        for (int i = 0; i < 32; ++i) m[148 + i] = char(0xA0 + i);
        return m;
    }
    static std::string DriverDevNames() {
        std::string n(8, '\0');
        n[0] = 8;
        n += "winspool";
        n += '\0';
        n[2] = char(n.size());
        n += "Office Laser";
        n += '\0';
        n[4] = char(n.size());
        n += "ipp://printer.local/ipp/print";
        n += '\0';
        n[6] = 1;
        n += std::string("\x11\x22\x33", 3);  // surplus
        return n;
    }
};

TEST_F(PrinterFile, RoundTripIsByteForByteIncludingSurplusBytes) {
    const std::string m = DriverDevMode(), n = DriverDevNames();
    const std::string file = U32(std::uint32_t(m.size())) + m + U32(std::uint32_t(n.size())) + n;
    Write(file);
    PrintSettings s;
    ASSERT_TRUE(LoadPrintSettings(s));
    EXPECT_EQ(s.devMode.size(), m.size());
    EXPECT_EQ(s.devNames.size(), n.size());
    ASSERT_TRUE(SavePrintSettings(s));
    EXPECT_EQ(Read(), file);

    PrinterChoice c;
    ASSERT_TRUE(DecodePrinterChoice(s, c));
    EXPECT_EQ(c.driver, "winspool");
    EXPECT_EQ(c.device, "Office Laser");
    EXPECT_EQ(c.port, "ipp://printer.local/ipp/print");
    EXPECT_TRUE(c.isDefault);
    EXPECT_EQ(c.orientation, devmode::DMORIENT_LANDSCAPE);
    EXPECT_EQ(c.paperSize, devmode::DMPAPER_B5);
    EXPECT_EQ(c.copies, 3);

    // Choosing the same printer with the same options changes no byte;
    // changing an option touches only that field.
    PrintSettings again = EncodePrinterChoice(c, &s);
    EXPECT_EQ(again, s);
    c.copies = 2;
    PrintSettings changed = EncodePrinterChoice(c, &s);
    ASSERT_EQ(changed.devMode.size(), s.devMode.size());
    for (std::size_t i = 0; i < s.devMode.size(); ++i) {
        if (i != devmode::kCopies) {
            EXPECT_EQ(changed.devMode[i], s.devMode[i]) << i;
        }
    }
    EXPECT_EQ(changed.devMode[devmode::kCopies], 2);
    EXPECT_EQ(changed.devNames, s.devNames);
}

TEST_F(PrinterFile, MissingFileLeavesTheHolderUntouched) {
    PrintSettings s{{1, 2, 3}, {4}};
    EXPECT_FALSE(LoadPrintSettings(s));
    EXPECT_EQ(s.devMode, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(PrinterFile, ShortOrLyingFilesAreReadAsFarAsTheyGo) {
    // N1 claims 4 GiB: the block is cut to the file, never allocated whole.
    Write(U32(0xFFFFFFF0u) + "abc");
    PrintSettings s;
    ASSERT_TRUE(LoadPrintSettings(s));
    EXPECT_LE(s.devMode.size(), 7u);
    EXPECT_EQ(std::string(s.devMode.begin(), s.devMode.begin() + 3), "abc");
    EXPECT_TRUE(s.devNames.empty());
    PrinterChoice c;
    EXPECT_FALSE(DecodePrinterChoice(s, c));

    // Offsets past the block's end read as empty strings.
    std::string n(8, '\0');
    n[0] = char(200);
    n[2] = char(250);
    n[4] = char(255);
    Write(U32(0) + U32(8) + n);
    ASSERT_TRUE(LoadPrintSettings(s));
    EXPECT_FALSE(DecodePrinterChoice(s, c));
}

TEST_F(PrinterFile, FreshBlocksFollowThePublicLayouts) {
    PrinterChoice c;
    c.driver = "CUPS";
    c.device = "MirellPDF";
    c.port = "cups-pdf:/";
    c.copies = 2;
    c.paperSize = devmode::DMPAPER_USER;
    c.paperWidth = 1000;
    c.paperLength = 1480;
    PrintSettings s = EncodePrinterChoice(c);
    ASSERT_EQ(s.devMode.size(), devmode::kStructBytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.devMode.data())), "MirellPDF");
    EXPECT_EQ(s.devMode[devmode::kSize], 148);
    EXPECT_EQ(s.devMode[devmode::kSpecVersion + 1], 0x04);
    const std::uint32_t fields = s.devMode[40] | (s.devMode[41] << 8);
    EXPECT_EQ(fields & 0x10F, 0x10Fu);  // orientation, paper size, length, width, copies
    const std::string names(s.devNames.begin(), s.devNames.end());
    EXPECT_EQ(names, std::string("\x08\0\x0D\0\x17\0\0\0CUPS\0MirellPDF\0cups-pdf:/\0", 34));
    PrinterChoice back;
    ASSERT_TRUE(DecodePrinterChoice(s, back));
    EXPECT_EQ(back.paperWidth, 1000);
    EXPECT_EQ(back.paperLength, 1480);
    EXPECT_EQ(back.copies, 2);

    // Another printer gets fresh blocks: the old driver's bytes do not travel.
    PrintSettings driver{std::vector<std::uint8_t>(200, 0x5A), s.devNames};
    std::memcpy(driver.devMode.data(), "MirellPDF", 10);
    c.device = "Other";
    PrintSettings other = EncodePrinterChoice(c, &driver);
    EXPECT_EQ(other.devMode.size(), devmode::kStructBytes);
}

}  // namespace
