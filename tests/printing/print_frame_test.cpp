// The print frame over a scripted printer system: page size, setup, job
// opening, the job's steps and every message.
#include "printing/print_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/workdir.h"
#include "printing/printer_system.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;
using printtest::FakePrinterSystem;
using printtest::SettingsFor;

namespace {

// Runs the print frame against a scripted fake printer system and checks what it leaves behind.
// SetUp swaps the fake in and zeroes the page size; TearDown undoes both, because that state lives
// outside the fixture and would leak into later tests. A test fills in the fake's printers, dialog
// answer and failure flags, writes the printer file with Save when a saved choice matters, then
// calls the frame and compares page size, file bytes, messages and the fake's counters. The
// FitPageToPreview tests at the end are plain geometry and need no fixture.
class PrintFrame : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
        SetPrinterPageSize(0, 0);
        // The call hands back the system it replaces, kept so that TearDown can restore it.
        old_ = SetPrinterSystem(&sys);
    }
    void TearDown() override {
        // Must come before the fixture is destroyed, as sys is a member and the installed pointer
        // would otherwise dangle.
        SetPrinterSystem(old_);
        SetPrinterPageSize(0, 0);
        MirellTest::TearDown();
    }
    std::string FileBytes() {
        std::string s;
        platform::ReadWholeFile(platform::WorkFile(kPrinterFile), s);
        return s;
    }
    // A failed ASSERT here returns only from this helper: the failure is recorded, but the calling
    // test runs on.
    void Save(const std::string& device) { ASSERT_TRUE(SavePrintSettings(SettingsFor(device))); }
    // Reads the choice back through load and decode, so it also checks that the saved file is
    // usable. An empty string means that either step failed.
    std::string ChosenDevice() {
        PrintSettings s;
        PrinterChoice c;
        if (!LoadPrintSettings(s) || !DecodePrinterChoice(s, c)) return {};
        return c.device;
    }

    FakePrinterSystem sys;
    PrinterSystem* old_ = nullptr;
};

TEST_F(PrintFrame, PageSizeStaysZeroWithoutAnyPrinter) {
    SetPrinterSystem(nullptr);
    RefreshPrinterPageSize();
    EXPECT_FALSE(PrinterPageSize().Known());
    SetPrinterSystem(&sys);
    RefreshPrinterPageSize();
    EXPECT_EQ(PrinterPageSize().width, 0);
    EXPECT_EQ(PrinterPageSize().height, 0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PrintFrame, PageSizeFromSavedPrinterElseDefault) {
    sys.printers["A"] = {4800, 6600};
    sys.printers["B"] = {700, 500};
    sys.defaultName = "A";
    RefreshPrinterPageSize();
    EXPECT_EQ(PrinterPageSize().width, 4800);
    EXPECT_EQ(PrinterPageSize().height, 6600);
    EXPECT_TRUE(PrinterPageSize().Portrait());
    Save("B");
    RefreshPrinterPageSize();
    EXPECT_EQ(PrinterPageSize().width, 700);
    EXPECT_FALSE(PrinterPageSize().Portrait());
    // A printer no longer installed: silently the default one.
    Save("Gone");
    RefreshPrinterPageSize();
    EXPECT_EQ(PrinterPageSize().width, 4800);
    // No default either: the value is kept.
    sys.defaultName.clear();
    // 11 x 22 belongs to no scripted printer, so finding it afterwards proves the refresh wrote
    // nothing, neither zeros nor an old size.
    SetPrinterPageSize(11, 22);
    RefreshPrinterPageSize();
    EXPECT_EQ(PrinterPageSize().width, 11);
    EXPECT_TRUE(messages.messages.empty());
}

// Portrait needs a height strictly greater than the width, so 500 x 500 does not qualify.
TEST_F(PrintFrame, SquarePageIsLandscape) {
    SetPrinterPageSize(500, 500);
    EXPECT_FALSE(PrinterPageSize().Portrait());
}

TEST_F(PrintFrame, CancellingSetupLeavesThePrinterFileUnchanged) {
    sys.printers["A"] = {100, 200};
    Save("A");
    const std::string before = FileBytes();
    sys.dialogOk = false;
    // Differs from the saved "A", so a save made despite the cancel would show in the file bytes.
    sys.dialogChoice = "B";
    PrinterSetupCommand();
    EXPECT_EQ(sys.dialogsShown, 1);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(PrinterPropertiesButton());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PrintFrame, SetupOkSavesAndTakesThePageSize) {
    sys.printers["B"] = {640, 480};
    sys.dialogOk = true;
    sys.dialogChoice = "B";
    PrinterSetupCommand();
    EXPECT_EQ(ChosenDevice(), "B");
    EXPECT_EQ(PrinterPageSize().width, 640);
    EXPECT_EQ(sys.deletions, 1);  // the dialog's device is let go
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PrintFrame, SetupOkWithoutDeviceSavesButWarns) {
    sys.dialogOk = true;
    // This name is not among sys.printers, so the choice is accepted but no device comes with it.
    sys.dialogChoice = "NoDriver";
    PrinterSetupCommand();
    EXPECT_EQ(ChosenDevice(), "NoDriver");
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{kMsgNoPrinterDriver});
    EXPECT_EQ(messages.messages[0].icon, platform::MsgIcon::Warning);
    EXPECT_FALSE(PrinterPageSize().Known());
}

// With the same dialog answer PrinterSetupCommand stores the choice; the properties button instead
// returns false and leaves the file as it was.
TEST_F(PrintFrame, PropertiesOkWithoutDeviceSavesNothing) {
    sys.printers["A"] = {100, 200};
    Save("A");
    const std::string before = FileBytes();
    sys.dialogOk = true;
    sys.dialogChoice = "NoDriver";
    EXPECT_FALSE(PrinterPropertiesButton());
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgNoPrinterDriver});
}

TEST_F(PrintFrame, PropertiesOkSavesAndUpdatesPageSizeUnlessAskedNotTo) {
    sys.printers["B"] = {300, 400};
    sys.dialogOk = true;
    sys.dialogChoice = "B";
    EXPECT_TRUE(PrinterPropertiesButton(false));  // the calendar dialog
    EXPECT_EQ(ChosenDevice(), "B");
    // The choice was saved, but passing false left the page size at the zeros from SetUp. The next
    // call, with the default argument, fills it in.
    EXPECT_FALSE(PrinterPageSize().Known());
    EXPECT_TRUE(PrinterPropertiesButton());
    EXPECT_EQ(PrinterPageSize().height, 400);
}

// The routine may get less than the device's full page. For a 200 x 300 printer the calendar path
// gets 198 x 295 and the two image paths 195 x 295, while the others get it whole.
TEST_F(PrintFrame, JobRunsTheRoutineWithThePathsPageSizeAndName) {
    sys.printers["A"] = {200, 300};
    Save("A");
    struct Case {
        PrintPath path;
        const char* name;
        int w, h;
    } cases[] = {
        {PrintPath::Normal, "Mirell", 200, 300},
        {PrintPath::Placed, "Mirell 印刷", 200, 300},
        {PrintPath::Calendar, "Mirell ｶﾚﾝﾀﾞｰ", 198, 295},
        {PrintPath::Report, "Mirell ﾚﾎﾟｰﾄ", 200, 300},
        {PrintPath::MultiImage, "Mirell 多重画像印刷", 195, 295},
        {PrintPath::ImageList, "Mirell 画像ﾘｽﾄ印刷", 195, 295},
    };
    for (const auto& c : cases) {
        int w = -1, h = -1;
        std::string docName;
        // Reset for each case so that the check for 1 counts a single job; the wait cursor
        // counters are not reset and so reach 6 after six jobs.
        sys.deletions = 0;
        EXPECT_TRUE(RunPrintJob(c.path, [&](PrinterDevice& d, int pw, int ph) {
            w = pw;
            h = ph;
            // The cast is unchecked and relies on the fake handing out TestDevice objects.
            docName = static_cast<printtest::TestDevice&>(d).DocumentName();
            ASSERT_TRUE(BeginPrintPage(d));
            EndPrintPage(d);
        }));
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
        EXPECT_EQ(docName, c.name);
        EXPECT_EQ(sys.deletions, 1) << "the device is deleted exactly once";
    }
    EXPECT_EQ(sys.waitCursorOn, 6);
    EXPECT_EQ(sys.waitCursorOff, 6);
    EXPECT_TRUE(messages.messages.empty());
}

// Nothing refreshes the page size beforehand, so the 210 can only have been set by the report job
// itself.
TEST_F(PrintFrame, ReportJobTakesThePageSizeFromItsPrinter) {
    sys.printers["A"] = {210, 297};
    Save("A");
    EXPECT_TRUE(RunPrintJob(PrintPath::Report, [](PrinterDevice&, int, int) {}));
    EXPECT_EQ(PrinterPageSize().width, 210);
    EXPECT_TRUE(RunPrintJob(PrintPath::Normal, [](PrinterDevice&, int, int) {}));
}

TEST_F(PrintFrame, StalePrinterFallsBackToTheDefaultSilently) {
    sys.printers["Default"] = {50, 60};
    sys.defaultName = "Default";
    Save("Gone");
    EXPECT_TRUE(RunPrintJob(PrintPath::Normal, [](PrinterDevice&, int, int) {}));
    EXPECT_EQ(sys.lastDeviceName, "Default");
    EXPECT_TRUE(messages.messages.empty());
}

// The steps build on each other: the printer file and the default printer carry over, and only the
// messages are cleared between them.
TEST_F(PrintFrame, OpeningFailuresAndTheirMessages) {
    int runs = 0;
    auto routine = [&](PrinterDevice&, int, int) { ++runs; };

    // Saved printer whose device cannot be taken into use.
    sys.printers["Broken"] = {1, 1, DeviceStatus::Unusable};
    sys.printers["Default"] = {50, 60, DeviceStatus::NoDevice};
    sys.defaultName = "Default";
    Save("Broken");
    EXPECT_FALSE(RunPrintJob(PrintPath::Normal, routine));
    // The text shows which printer was tried: falling back to "Default", which has no device,
    // would have given kMsgNoPrinterDevice.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgNoPrinterCdc});
    EXPECT_EQ(messages.messages.back().icon, platform::MsgIcon::Warning);

    // No saved settings, the default printer's device cannot be made.
    messages.Clear();
    platform::DeleteFile(platform::WorkFile(kPrinterFile));
    EXPECT_FALSE(RunPrintJob(PrintPath::Placed, routine));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgNoPrinterDevice});

    // The same from a stale file.
    messages.Clear();
    Save("Gone");
    EXPECT_FALSE(RunPrintJob(PrintPath::Placed, routine));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgNoPrinterDevice});

    // The report path says nothing.
    messages.Clear();
    // The file still names "Gone" and the default still has no device, so the false result is the
    // only sign of failure.
    EXPECT_FALSE(RunPrintJob(PrintPath::Report, routine));
    EXPECT_TRUE(messages.messages.empty());

    // No printer at all: the document cannot be started.
    sys.defaultName.clear();
    EXPECT_FALSE(RunPrintJob(PrintPath::Calendar, routine));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgStartDoc});
    EXPECT_EQ(messages.messages.back().icon, platform::MsgIcon::Error);
    // Counted over the whole test, so the four earlier failures, which never got as far as
    // starting a document, refreshed nothing.
    EXPECT_EQ(sys.statusRefreshes, 1);
    EXPECT_EQ(runs, 0);
}

TEST_F(PrintFrame, StartDocFailureDeletesTheDeviceOnceAndRefreshesStatus) {
    sys.printers["A"] = {10, 10};
    sys.failStartDoc = true;
    Save("A");
    int runs = 0;
    EXPECT_FALSE(RunPrintJob(PrintPath::Normal, [&](PrinterDevice&, int, int) { ++runs; }));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(sys.deletions, 1);
    EXPECT_EQ(sys.statusRefreshes, 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgStartDoc});
}

TEST_F(PrintFrame, PageFailures) {
    sys.printers["A"] = {10, 10};
    Save("A");
    sys.failStartPage = true;
    int pagesDrawn = 0;
    auto twoPages = [&](PrinterDevice& d, int, int) {
        for (int i = 0; i < 2; ++i) {
            // Returns without EndPrintPage, since no page was begun.
            if (!BeginPrintPage(d)) return;  // the job ends at once
            ++pagesDrawn;
            EndPrintPage(d);
        }
    };
    // The result tells whether the job was opened, not whether its pages came out: it is true here
    // although no page was drawn.
    EXPECT_TRUE(RunPrintJob(PrintPath::Normal, twoPages));
    EXPECT_EQ(pagesDrawn, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgStartPage});
    EXPECT_EQ(messages.messages[0].icon, platform::MsgIcon::Error);

    messages.Clear();
    sys.failStartPage = false;
    sys.failEndPage = true;
    EXPECT_TRUE(RunPrintJob(PrintPath::Normal, twoPages));
    EXPECT_EQ(pagesDrawn, 2);  // goes on after a failed EndPage
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kMsgEndPage, kMsgEndPage}));
}

TEST_F(PrintFrame, PrinterLine) {
    sys.printers["MirellPDF"] = {4960, 7016};
    ASSERT_TRUE(SavePrintSettings(SettingsFor("MirellPDF", "cups-pdf:/")));
    RefreshPrinterPageSize();
    EXPECT_EQ(FormatPrinterLine(), "ﾌﾟﾘﾝﾀｰ:MirellPDF ﾎﾟｰﾄ:cups-pdf:/ [4960 X 7016]");
    platform::DeleteFile(platform::WorkFile(kPrinterFile));
    sys.defaultName = "MirellPDF";
    // With the file gone, the port comes from the default printer instead of the saved settings.
    EXPECT_EQ(FormatPrinterLine(), "ﾌﾟﾘﾝﾀｰ:MirellPDF ﾎﾟｰﾄ:port: [4960 X 7016]");
}

TEST(FitPageToPreview, WorkedExamples) {
    const Rect box{0, 0, 370, 460};
    PreviewFit p = FitPageToPreview(box, 4800, 6600);
    EXPECT_DOUBLE_EQ(p.scale, 460.0 / 6600);
    // The height decides: 4800 * 460 / 6600 is 334.5, cut to 334, and the 36 pixels left over put
    // the page at 18 to 352.
    EXPECT_EQ(p.page, (Rect{18, 0, 352, 460}));
    PreviewFit l = FitPageToPreview(box, 6600, 4800);
    EXPECT_DOUBLE_EQ(l.scale, 370.0 / 6600);
    // Here the width decides: 4800 * 370 / 6600 is 269.09, cut to 269, and half of the remaining
    // 191 is cut to 95, so the bottom is 364.
    EXPECT_EQ(l.page, (Rect{0, 95, 370, 364}));
}

TEST(FitPageToPreview, SquarePageIsFittedAsLandscape) {
    PreviewFit s = FitPageToPreview(Rect{0, 0, 300, 200}, 1000, 1000);
    EXPECT_DOUBLE_EQ(s.scale, 0.3);  // fitted to the width, not the height
    // The page becomes 300 high in a box of 200, so centring gives (200 - 300) / 2 = -50. The
    // rectangle can therefore reach outside the box.
    EXPECT_EQ(s.page, (Rect{0, -50, 300, 250}));
}

// 0 x 0 is what the page size holds while no printer is known, so the fit must yield scale 0
// rather than divide by it.
TEST(FitPageToPreview, PageWithoutSizeGivesAnEmptyRectangle) {
    PreviewFit z = FitPageToPreview(Rect{0, 0, 370, 460}, 0, 0);
    EXPECT_EQ(z.scale, 0.0);
    EXPECT_EQ(z.page, (Rect{0, 0, 0, 0}));
}

}  // namespace
