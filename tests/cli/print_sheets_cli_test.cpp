// mirell-cli print-sheet, print-list and print-report: PDF files with the
// pages and text the page routines draw, usage errors, no file on failure.
#include <gtest/gtest.h>

#include <string>

#include "formats/bmp.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "tests/support/test_env.h"

namespace {

// Makes PDF files with the three print commands in child processes and has pdfinfo and pdftotext
// read them back, so page counts and words are checked, not bytes. SetUp writes a small picture
// that the tests share, and skips them when either tool is missing. Run sends both outputs to
// fixed temporary files that the next Run overwrites, so Err belongs to the latest call. The last
// test pairs argument lists with exit statuses and makes sure that a failure leaves no file
// behind.
class PrintCli : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        if (!testenv::HaveTool("pdfinfo") || !testenv::HaveTool("pdftotext"))
            GTEST_SKIP() << "poppler-utils missing";
        picture = TempPath("pic.bmp");
        image::ImageRecord r;
        // The size matters later: the list test looks for 60X40: in the printed text.
        testenv::MakeImage(r, 60, 40, [](int x, int) { return x < 30 ? 0xFFu : 0xFF0000u; });
        ASSERT_EQ(formats::WriteBmp(picture, r), formats::FileResult::Ok);
        image::ClearImage(r);
    }
    int Run(const std::string& args) {
        // The offscreen platform lets Qt start without a display.
        return testenv::Run("QT_QPA_PLATFORM=offscreen '" + std::string(MIRELL_CLI) + "' " + args +
                            " >'" + TempPath("out") + "' 2>'" + TempPath("err") + "'");
    }
    std::string Err() {
        std::string s;
        platform::ReadWholeFile(TempPath("err"), s);
        return s;
    }
    // Gives -1 when pdfinfo prints no page line, as for a missing file, so a comparison with a
    // real count fails. The shell empties the info file at each call, so an older count cannot be
    // read. The 6 is the length of "Pages:", and atoi passes over the blanks that follow.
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
    // The text must not hold a single quote, which would end the shell word early.
    std::string Q(const std::string& s) { return "'" + s + "'"; }
    std::string picture;
};

TEST_F(PrintCli, ListPrintsEveryPageOneAfterAnother) {
    std::string files;
    for (int i = 0; i < 10; ++i) files += " " + Q(picture);
    const std::string pdf = TempPath("list.pdf");
    ASSERT_EQ(Run("print-list --names --dpi 100 --pdf " + Q(pdf) + files), 0) << Err();
    // Three pages for ten pictures means four to a page: 4 + 4 + 2.
    EXPECT_EQ(Pages(pdf), 3);
    const std::string text = Text(pdf);
    EXPECT_NE(text.find("pic.bmp"), std::string::npos) << text;
    EXPECT_NE(text.find("60X40:"), std::string::npos) << text;
    // Writes over the first PDF. With 24 to a page the ten pictures fit on one, and without
    // --names the file name must be gone from the text.
    ASSERT_EQ(Run("print-list --per-page 24 --dpi 100 --pdf " + Q(pdf) + files), 0) << Err();
    EXPECT_EQ(Pages(pdf), 1);
    EXPECT_EQ(Text(pdf).find("pic.bmp"), std::string::npos);
}

TEST_F(PrintCli, SheetAndReport) {
    const std::string sheet = TempPath("sheet.pdf");
    ASSERT_EQ(Run("print-sheet --copies 16 --dpi 100 " + Q(picture) + " --pdf " + Q(sheet)), 0)
        << Err();
    EXPECT_EQ(Pages(sheet), 1);
    const std::string txt = TempPath("t.txt");
    // The text file is Shift_JIS while pdftotext's output is searched as UTF-8, so the words are
    // found only if the command decoded them correctly.
    const std::string sjis = platform::Utf8ToSjis("はがきの文章\r\n二行目\r\n");
    ASSERT_TRUE(platform::WriteWholeFile(txt, sjis.data(), sjis.size()));
    const std::string report = TempPath("report.pdf");
    ASSERT_EQ(Run("print-report " + Q(picture) + " --text " + Q(txt) +
                  " --align centre --dpi 100 --pdf " + Q(report)),
              0)
        << Err();
    const std::string text = Text(report);
    const std::size_t a = text.find("はがきの文章"), b = text.find("二行目");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    // The order in the extracted text stands for the order of the lines on the page.
    EXPECT_LT(a, b);
}

TEST_F(PrintCli, UsageErrorsAndFailuresLeaveNoFile) {
    const std::string pdf = TempPath("none.pdf");
    // Status 2 is for wrong usage: a count that is not offered, such as 5, a missing --copies,
    // --pdf or picture, or an unknown option or value. The last two rows have proper arguments but
    // name absent files, and the statuses differ: 7 for the picture, 1 for the text.
    struct Case {
        std::string args;
        int rc;
    } cases[] = {
        {"print-sheet --copies 5 " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print-sheet " + Q(picture) + " --pdf " + Q(pdf), 2},
        {"print-sheet --copies 8 " + Q(picture), 2},
        {"print-list --per-page 5 --pdf " + Q(pdf) + " " + Q(picture), 2},
        {"print-list --pdf " + Q(pdf), 2},
        {"print-report " + Q(picture) + " --align middle --pdf " + Q(pdf), 2},
        {"print-report " + Q(picture) + " --bogus --pdf " + Q(pdf), 2},
        {"print-sheet --copies 8 " + Q(TempPath("absent.bmp")) + " --pdf " + Q(pdf), 7},
        {"print-report " + Q(picture) + " --text " + Q(TempPath("absent.txt")) + " --pdf " + Q(pdf),
         1},
    };
    // The rows share one target that none of them may create, so a file left by one row would fail
    // the rows after it as well.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.rc) << c.args << "\n" << Err();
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
