// mirell-cli calendar from the outside: usage errors for what the dialog
// would not take, and one page of PDF in the orientation asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

// Runs the calendar command as a child command and judges it by its exit status, the text in err
// and the PDF it leaves behind. The fixture puts the command name before the arguments, and Info
// hands back what pdfinfo says about a finished PDF. Refused arguments must leave no PDF; accepted
// ones are measured with the poppler tools, which read page size, rendered pixels and word boxes
// independently of the program. The tests that need those tools skip themselves when one is
// missing.
class CliCalendar : public clitest::CliTest {
  protected:
    int Cli(const std::string& args) { return CliTest::Cli("calendar " + args); }
    // The exit status of pdfinfo is not looked at: if it fails, the returned text lacks the lines
    // the caller searches for, and the caller's matches fail.
    std::string Info(const std::string& pdf) {
        testenv::Run("pdfinfo '" + pdf + "' >'" + TempPath("info") + "' 2>/dev/null");
        std::string s;
        platform::ReadWholeFile(TempPath("info"), s);
        return s;
    }
};

TEST_F(CliCalendar, RefusesWhatTheDialogWouldNotTake) {
    const std::string pdf = TempPath("out.pdf");
    // Several rows hold values that are fine elsewhere and are refused for their combination:
    // --months 12 and --over-image tl pass with --kind 5 in the last test, but not without that
    // kind or together with --desk.
    for (const char* args :
         {"--year 1899 --month 1", "--year 10000 --month 1", "--year 2027 --month 0",
          "--year 2027 --month 13", "--year 20x7 --month 1", "--year 2027 --month 1 --kind 6",
          "--year 2027 --month 1 --kind -1", "--year 2027", "--month 3",
          "--year 2027 --month 1 --colour red", "--year 2027 --month 1 --months 12",
          "--year 2027 --month 1 --kind 5 --months 3", "--year 2027 --month 1 --kind 5 --desk 4",
          "--year 2027 --month 1 --kind 5 --months 2 --desk 1",
          "--year 2027 --month 1 --kind 5 --over-image tl --desk 1",
          "--year 2027 --month 1 --kind 5 --months 6 --one-row",
          "--year 2027 --month 1 --kind 5 --over-image middle", "--year 2027 --month 1 --paper b5",
          "--year 2027 --month 1 --dpi 10"}) {
        EXPECT_EQ(Cli(std::string(args) + " --pdf '" + pdf + "'"), 2) << args;
        EXPECT_NE(err.find("usage: mirell-cli calendar"), std::string::npos) << args;
        // The rows share one path, so a PDF left by one row would also fail the rows after it.
        EXPECT_FALSE(platform::FileExists(pdf)) << args;
    }
    EXPECT_EQ(Cli("--year 2027 --month 1"), 2);  // no output named
    // Well-formed arguments with an image that does not exist give status 1, a failed run, and not
    // 2, a usage error.
    EXPECT_EQ(
        Cli("--year 2027 --month 1 --image '" + TempPath("none.bmp") + "' --pdf '" + pdf + "'"), 1);
    EXPECT_FALSE(platform::FileExists(pdf));
}

TEST_F(CliCalendar, OnePageInTheOrientationAskedFor) {
    if (!testenv::HaveTool("pdfinfo") || !testenv::HaveTool("pdftoppm"))
        GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    struct Case {
        const char* args;
        // A4 is 210 x 297 mm, and 210 / 25.4 * 72 gives 595.3; landscape swaps the two.
        double width, height;  // points
    } cases[] = {
        {"--year 2027 --month 3", 595.3, 841.9},
        {"--year 2026 --month 12 --kind 3 --english --saturday-holiday --landscape", 841.9, 595.3},
    };
    for (const Case& c : cases) {
        const std::string pdf = TempPath("cal.pdf");
        ASSERT_EQ(Cli(std::string(c.args) + " --pdf '" + pdf + "'"), 0) << c.args << err;
        const std::string info = Info(pdf);
        // The match keeps iterators into info, so info has to be a named string that outlives it.
        std::smatch m;
        // The newline in the pattern keeps a count such as 10 from passing as 1.
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+1\n)"))) << info;
        ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+))")))
            << info;
        EXPECT_NEAR(std::stod(m[1]), c.width, 1.5) << c.args;
        EXPECT_NEAR(std::stod(m[2]), c.height, 1.5) << c.args;
        // Something drawn in the month's half of the page (grid or shapes).
        ASSERT_EQ(
            testenv::Run("pdftoppm -r 20 -gray -singlefile '" + pdf + "' '" + TempPath("g") + "'"),
            0);
        std::ifstream f(TempPath("g") + ".pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        ASSERT_TRUE(f >> magic >> w >> h >> maxval);
        // One whitespace byte separates the PGM header from the pixels; left unread, it would
        // shift the whole picture by a byte.
        f.get();
        std::string grey(std::size_t(w) * h, '\0');
        ASSERT_TRUE(f.read(grey.data(), std::streamsize(grey.size())));
        const bool landscape = c.width > c.height;
        int marked = 0;
        // The half examined is the right one in landscape and the lower one in portrait.
        for (int y = landscape ? 0 : h / 2; y < h; ++y)
            for (int x = landscape ? w / 2 : 0; x < w; ++x)
                marked += std::uint8_t(grey[std::size_t(y) * w + x]) < 230;
        // A fortieth of the page is a twentieth of the half examined, roughly 965 pixels here.
        EXPECT_GT(marked, w * h / 40) << c.args;
        platform::DeleteFile(pdf);
    }
}

// Weekday names and day numbers stay legible however many months share a
// page: no word of a calendar page is drawn below 6 pt (pdftotext's word
// boxes are at least the type's size tall), on A4 and on the small L paper.
TEST_F(CliCalendar, NoTextBelowSixPointsOnAnyPage) {
    if (!testenv::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
    const std::string pdf = TempPath("small.pdf");
    const std::string pages[] = {"--kind 5 --months 12",
                                 "--kind 5 --months 12 --paper l",
                                 "--kind 5 --months 6 --paper l",
                                 "--kind 5 --months 12 --over-image tl --paper l",
                                 "--kind 0 --paper l",
                                 "--kind 5 --desk 1 --paper l"};
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        ASSERT_EQ(Cli("--year 2027 --month 4 --dpi 300 " + page + " --pdf '" + pdf + "'"), 0)
            << err;
        const std::string html = TempPath("words.html");
        ASSERT_EQ(testenv::Run("pdftotext -bbox '" + pdf + "' '" + html + "'"), 0);
        std::string text;
        platform::ReadWholeFile(html, text);
        // Groups 1 to 4 are the box and group 5 the word, so the height below is group 4 minus
        // group 2.
        const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        int words = 0;
        // Starts above any real height; a page without words would leave it there and pass the
        // size check, which is why the words are counted too.
        double least = 1e9;
        std::string smallest;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), word);
             it != std::sregex_iterator(); ++it) {
            const double h = std::stod((*it)[4]) - std::stod((*it)[2]);
            ++words;
            if (h < least) least = h, smallest = (*it)[5];
        }
        EXPECT_GT(words, 30);
        // The 0.05 allows for rounding in the printed coordinates.
        EXPECT_GE(least, 6.0 - 0.05) << "\"" << smallest << "\"";
        std::remove(pdf.c_str());
    }
}

}  // namespace
