// The desktop's printer dialog and the PDF file's save dialog, on the
// desktop's printers (the PDF file printer, so no queue is needed).
#include "app/printing/desktop_printer_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>

#include "platform/files.h"
#include "platform/workdir.h"
#include "printing/print_frame.h"
#include "printing/qt/qt_printer_system.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

std::string Slurp(const std::string& path) {
    std::string s;
    platform::ReadWholeFile(path, s);
    return s;
}

// One page with a rectangle.
PageRoutine OnePage(int* width, int* height) {
    return [=](PrinterDevice& d, int w, int h) {
        *width = w;
        *height = h;
        if (!BeginPrintPage(d)) return;
        d.SetMapMode(MM_TEXT);
        d.SelectBrush(Brush{false, 0});
        d.Rectangle(w / 4, h / 4, w / 2, h / 2);
        EndPrintPage(d);
    };
}

class DesktopPrinterDialogs : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
        SetPrinterPageSize(0, 0);
        app::InstallDesktopPrinterDialogs(sys_, nullptr);
        old_ = SetPrinterSystem(&sys_);
    }
    void TearDown() override {
        app::OutputFileDialogDriver() = nullptr;
        SetPrinterSystem(old_);
        SetPrinterPageSize(0, 0);
        MirellTest::TearDown();
    }
    void Choose(const PrinterChoice& c) { ASSERT_TRUE(SavePrintSettings(EncodePrinterChoice(c))); }

    QtPrinterSystem sys_;
    PrinterSystem* old_ = nullptr;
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
    EXPECT_NEAR(PrinterPageSize().width, 4960, 4);  // A4 at 600 dpi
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
    PrinterChoice c;
    c.driver = kPdfDriver;
    c.device = kPdfDevice;
    c.port = TempPath("never.pdf");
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
    PrinterChoice c;
    c.driver = kPdfDriver;
    c.device = kPdfDevice;
    c.port = TempPath("chosen.pdf");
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
    EXPECT_NEAR(PrinterPageSize().width, 4960, 4);
}

}  // namespace
