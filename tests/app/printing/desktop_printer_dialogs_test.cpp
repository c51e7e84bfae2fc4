// The desktop's printer dialog and the PDF file's save dialog, on the
// desktop's printers (the PDF file printer, so no queue is needed).
#include "app/printing/desktop_printer_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <regex>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "platform/workdir.h"
#include "printing/print_frame.h"
#include "printing/qt/qt_printer_system.h"
#include "tests/printing/printing_test_util.h"
#include "tests/printing/qt_printers_fixture.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// `pages` pages, each with a rectangle.
PageRoutine Drawn(int pages, int* width, int* height) {
    return [=](PrinterDevice& d, int w, int h) {
        *width = w;
        *height = h;
        for (int i = 0; i < pages; ++i) {
            if (!BeginPrintPage(d)) return;
            d.SetMapMode(MM_TEXT);
            d.SelectBrush(Brush{false, 0});
            d.Rectangle(w / 4, h / 4, w / 2, h / 2);
            EndPrintPage(d);
        }
    };
}
PageRoutine OnePage(int* width, int* height) { return Drawn(1, width, height); }

using printtest::Ppm;
using printtest::Slurp;

class DesktopPrinterDialogs : public printtest::QtPrintersTest {
  protected:
    void SetUp() override {
        QtPrintersTest::SetUp();
        app::InstallDesktopPrinterDialogs(sys_, nullptr);
    }
    void TearDown() override {
        app::OutputFileDialogDriver() = nullptr;
        QtPrintersTest::TearDown();
    }
    // The PDF file printer writing to `name` in the test's folder.
    PrinterChoice PdfFile(const std::string& name) {
        PrinterChoice c;
        c.driver = kPdfDriver;
        c.device = kPdfDevice;
        c.port = TempPath(name);
        return c;
    }
    // "ﾌﾟﾘﾝﾀの設定", with `fill` doing the user's part on the dialog before OK.
    static void RunSetup(const std::function<void(QDialog&)>& fill) {
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            fill(*dlg);
            dlg->accept();
        });
        closer.start(50);
        PrinterSetupCommand();
        closer.stop();
    }
};

// The desktop's printers as they are on a system without any queue.
class NoQueues : public QtPrinterSystem {
  public:
    bool DefaultPrinter(PrintSettings& out) override {
        out = EncodePrinterChoice(PdfStandIn());
        return true;
    }
};

TEST_F(DesktopPrinterDialogs, WithoutQueuesThePdfPrinterIsUsableAtOnceAndAsksForItsFile) {
    NoQueues none;
    app::InstallDesktopPrinterDialogs(none, nullptr);
    SetPrinterSystem(&none);
    // No printer setup visited: the print commands have a page at once.
    RefreshPrinterPageSize();
    EXPECT_TRUE(PrinterPageSize().Known());
    EXPECT_NEAR(PrinterPageSize().width, 4724, 4);  // A4 less 5 mm each side at 600 dpi
    // Each job asks where its file goes; cancelling prints nothing, silently.
    int asked = 0, w = 0, h = 0;
    std::string chosen = TempPath("calendar.pdf");
    app::OutputFileDialogDriver() = [&](QFileDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(RunPrintJob(PrintPath::Calendar, OnePage(&w, &h)));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.Texts().empty());
    app::OutputFileDialogDriver() = [&](QFileDialog& d) {
        ++asked;
        d.selectFile(QString::fromStdString(TempPath("calendar")));  // the suffix is added
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(RunPrintJob(PrintPath::Calendar, OnePage(&w, &h)));
    app::OutputFileDialogDriver() = nullptr;
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(platform::FileExists(chosen));
    // The choice is not kept: the next job asks again, nothing was saved.
    PrintSettings saved;
    EXPECT_FALSE(LoadPrintSettings(saved));
    SetPrinterSystem(&sys_);
}

TEST_F(DesktopPrinterDialogs, CancellingTheDesktopDialogLeavesThePrinterFileUnchanged) {
    PrinterChoice c = PdfFile("never.pdf");
    Choose(c);
    const std::string before = Slurp(platform::WorkFile(kPrinterFile));
    QString title;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = dlg->windowTitle();
            dlg->reject();
        }
    });
    closer.start(50);
    PrinterSetupCommand();
    closer.stop();
    EXPECT_EQ(title, QStringLiteral("ﾌﾟﾘﾝﾀの設定"));
    EXPECT_EQ(Slurp(platform::WorkFile(kPrinterFile)), before);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(platform::FileExists(c.port));
}

TEST_F(DesktopPrinterDialogs, AcceptingTheDesktopDialogKeepsTheChoiceAndItsBytes) {
    PrinterChoice c = PdfFile("chosen.pdf");
    c.resolution = 600;
    c.copies = 1;
    Choose(c);
    PrintSettings saved;
    ASSERT_TRUE(LoadPrintSettings(saved));
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->accept();
    });
    closer.start(50);
    PrinterSetupCommand();
    closer.stop();
    EXPECT_TRUE(messages.messages.empty());
    PrintSettings after;
    ASSERT_TRUE(LoadPrintSettings(after));
    PrinterChoice back;
    ASSERT_TRUE(DecodePrinterChoice(after, back));
    EXPECT_EQ(back.driver, kPdfDriver);
    EXPECT_EQ(back.port, c.port);
    EXPECT_EQ(after.devMode.size(), saved.devMode.size());
    EXPECT_NEAR(PrinterPageSize().width, 4724, 4);
}

// Printing January, then February, leaves both: each job offers a file named
// after the picture and the month in the folder the last one went to, and
// replacing a file is asked first.
TEST_F(DesktopPrinterDialogs, EachPdfJobAsksForItsFileAndKeepsTheEarlierOnes) {
    PrinterChoice c = PdfFile("printer.pdf");
    Choose(c);
    RefreshPrinterPageSize();
    ASSERT_TRUE(platform::MakeDirectories(TempPath("prints")));
    std::vector<std::string> offered;
    std::string answer;  // empty: take the offer; "-": cancel
    app::OutputFileDialogDriver() = [&](QFileDialog& d) {
        offered.push_back(QFile::encodeName(d.selectedFiles().value(0)).toStdString());
        if (answer == "-") return int(QDialog::Rejected);
        if (!answer.empty()) d.selectFile(QString::fromStdString(answer));
        return int(QDialog::Accepted);
    };
    struct NoDriver {
        ~NoDriver() { app::OutputFileDialogDriver() = nullptr; }
    } reset;
    int w = 0, h = 0;
    const std::string january = TempPath("prints/IMG_0012_2027-01.pdf");
    const std::string february = TempPath("prints/IMG_0012_2027-02.pdf");
    SetJobOutputName(JobOutputStem("/photos/IMG_0012.JPG", 2027, 1));
    answer = january;
    ASSERT_TRUE(RunPrintJob(PrintPath::Calendar, Drawn(1, &w, &h)));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], TempPath("IMG_0012_2027-01.pdf"));  // beside the printer's file
    SetJobOutputName(JobOutputStem("/photos/IMG_0012.JPG", 2027, 2));
    answer.clear();
    ASSERT_TRUE(RunPrintJob(PrintPath::Calendar, Drawn(2, &w, &h)));
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[1], february);  // the last folder
    EXPECT_EQ(Pages(PdfInfo(january)), 1);
    EXPECT_EQ(Pages(PdfInfo(february)), 2);
    EXPECT_TRUE(messages.messages.empty());

    // January again: asked first; No offers the dialog again, and cancelling
    // it there leaves the file as it was.
    const std::string before = Slurp(january);
    SetJobOutputName(JobOutputStem("/photos/IMG_0012.JPG", 2027, 1));
    messages.answers = {platform::MsgResult::No};
    answer = january;
    int dialogs = 0;
    app::OutputFileDialogDriver() = [&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(++dialogs == 1 ? january : ""));
        return int(dialogs == 1 ? QDialog::Accepted : QDialog::Rejected);
    };
    EXPECT_FALSE(RunPrintJob(PrintPath::Calendar, Drawn(3, &w, &h)));
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "IMG_0012_2027-01.pdf は既に存在します。\n上書きしますか？");
    EXPECT_EQ(Slurp(january), before);
    // Yes replaces it.
    messages.answers = {platform::MsgResult::Yes};
    dialogs = 0;
    ASSERT_TRUE(RunPrintJob(PrintPath::Calendar, Drawn(3, &w, &h)));
    EXPECT_EQ(Pages(PdfInfo(january)), 3);
    EXPECT_EQ(Pages(PdfInfo(february)), 2);
    SetJobOutputName("");
}

// Margins set on the printer dialog's own tab are kept in Mirell.INI for
// the printer, shown again and put around every page; ﾌﾁなし prints to the
// paper's edge; a photo paper chosen there is the page's paper.
TEST_F(DesktopPrinterDialogs, MarginsOfThePrinterDialogHoldAcrossARestart) {
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm missing";
    PrinterChoice c = PdfFile("m.pdf");
    Choose(c);
    // Fills the dialog's tab (null: leaves it) and reads what it shows.
    struct Tab {
        double edges[4] = {-1, -1, -1, -1};
        bool borderless = false;
    };
    auto runSetup = [&](const Tab* set, int paperIndex) {
        Tab shown;
        RunSetup([&](QDialog& d) {
            static const char* const names[4] = {"marginLeft", "marginTop", "marginRight",
                                                 "marginBottom"};
            for (int i = 0; i < 4; ++i) {
                auto* e = d.findChild<QDoubleSpinBox*>(QString::fromLatin1(names[i]));
                if (!e) continue;
                shown.edges[i] = e->value();
                if (set) e->setValue(set->edges[i]);
            }
            if (auto* b = d.findChild<QCheckBox*>(QStringLiteral("borderless"))) {
                shown.borderless = b->isChecked();
                if (set) b->setChecked(set->borderless);
            }
            if (auto* paper = d.findChild<QComboBox*>(QStringLiteral("paperPreset")))
                paper->setCurrentIndex(paperIndex);
        });
        return shown;
    };
    // The PDF file printer starts at 5 mm.
    Tab first = runSetup(nullptr, 0);
    for (double e : first.edges) EXPECT_NEAR(e, 5.0, 0.05);
    Tab ten;
    for (double& e : ten.edges) e = 10;
    runSetup(&ten, 0);
    EXPECT_EQ(platform::ProfileGetString("PRINT", "MarginPrinter0", ""), kPdfDevice);
    EXPECT_EQ(platform::ProfileGetString("PRINT", "Margin0", ""), "100,100,100,100,0");
    platform::ProfileForgetCache();  // as after a restart
    SetPrinterPageSize(0, 0);
    RefreshPrinterPageSize();
    EXPECT_NEAR(PrinterPageSize().width, 4488, 4);  // 190 mm at 600 dpi
    Tab again = runSetup(nullptr, 0);
    for (double e : again.edges) EXPECT_NEAR(e, 10.0, 0.05);
    EXPECT_FALSE(again.borderless);

    // A page's corner lands 10 mm in from the paper's.
    std::string target = TempPath("ten.pdf");
    app::OutputFileDialogDriver() = [&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(target));
        return int(QDialog::Accepted);
    };
    struct NoDriver {
        ~NoDriver() { app::OutputFileDialogDriver() = nullptr; }
    } reset;
    auto corner = [](PrinterDevice& d, int w, int h) {
        ASSERT_TRUE(BeginPrintPage(d));
        d.SelectBrush(Brush{false, 0});
        d.Rectangle(0, 0, w, h);
        EndPrintPage(d);
    };
    ASSERT_TRUE(RunPrintJob(PrintPath::Normal, corner));
    Ppm page;
    ASSERT_TRUE(Render(target, 1, page));  // 50 dpi: 10 mm are 19.7 pixels
    EXPECT_GT(page.Grey(18.0 / page.width, 0.5), 200);
    EXPECT_LT(page.Grey(21.5 / page.width, 0.5), 60);
    EXPECT_GT(page.Grey(0.5, 18.0 / page.height), 200);
    EXPECT_LT(page.Grey(0.5, 21.5 / page.height), 60);

    // Borderless on L判: the page is the paper, ink to its edge.
    Tab edge = ten;
    edge.borderless = true;
    runSetup(&edge, 1);
    target = TempPath("l.pdf");
    ASSERT_TRUE(RunPrintJob(PrintPath::Normal, corner));
    const std::string info = PdfInfo(target);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
        << info;
    EXPECT_NEAR(std::stod(m[1]) * 25.4 / 72, 89, 0.3);
    EXPECT_NEAR(std::stod(m[2]) * 25.4 / 72, 127, 0.3);
    ASSERT_TRUE(Render(target, 1, page));
    EXPECT_LT(page.Grey(0.5 / page.width, 0.5), 60);
    EXPECT_LT(page.Grey(0.5, 0.5 / page.height), 60);
    EXPECT_TRUE(runSetup(nullptr, 0).borderless);
}

// The printer profile and its rendering intent are chosen on the printer
// dialog's own tab, kept in Mirell.INI and shown again; an emptied field
// means sRGB again.
TEST_F(DesktopPrinterDialogs, PrinterProfileIsChosenInThePrinterDialogAndKept) {
    PrinterChoice c = PdfFile("p.pdf");
    Choose(c);
    struct Shown {
        QString profile;
        int intent = -1;
    };
    auto runSetup = [&](const QString* profile, int intent) {
        Shown shown;
        RunSetup([&](QDialog& dlg) {
            auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("printerProfile"));
            auto* box = dlg.findChild<QComboBox*>(QStringLiteral("printerIntent"));
            if (edit) {
                shown.profile = edit->text();
                if (profile) {
                    edit->clear();
                    QTest::keyClicks(edit, *profile);
                }
            }
            if (box) {
                shown.intent = box->currentIndex();
                if (intent >= 0) box->setCurrentIndex(intent);
            }
        });
        return shown;
    };
    const Shown first = runSetup(nullptr, -1);
    EXPECT_EQ(first.profile, QString());
    EXPECT_EQ(first.intent, 0);
    const QString adobe = QStringLiteral("/usr/share/color/icc/colord/AdobeRGB1998.icc");
    runSetup(&adobe, 1);
    EXPECT_EQ(platform::ProfileGetString("COLOR", "PrinterProfile", ""), adobe.toStdString());
    EXPECT_EQ(platform::ProfileGetInt("COLOR", "PrinterIntent", -1), 1);
    platform::ProfileForgetCache();  // as after a restart
    const Shown again = runSetup(nullptr, -1);
    EXPECT_EQ(again.profile, adobe);
    EXPECT_EQ(again.intent, 1);
    const QString none;
    runSetup(&none, 0);
    EXPECT_EQ(platform::ReadSetting(platform::setting::kPrinterProfile), "");
    EXPECT_EQ(platform::ReadSetting(platform::setting::kPrinterIntent), 0);
}

}  // namespace
