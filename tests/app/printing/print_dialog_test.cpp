// The normal and placed print commands on the main window, over a scripted
// printer system: enabling, the print dialog's outcomes, and dialog 156
// (opening place, slider, centring, dragging, PRNOUT.INF on closing).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/printing/print_dialogs.h"
#include "platform/files.h"
#include "printing/placed_print.h"
#include "printing/print_frame.h"
#include "resources/commands.h"
#include "resources/menu.h"
#include "tests/app/printing/print_window_fixture.h"
#include "tests/printing/printing_test_util.h"

using printing::Rect;

// Qt Test runs the private slots as tests in the order declared, except initTestCase, init and
// cleanup, which it calls itself. Each test gets a fresh window and scripted printers from the
// fixture base, so nothing set on sys_ or frame_ should be expected to last into the next test.
class PrintDialogTest : public QObject, printtest::PrintWindowFixture {
    Q_OBJECT
  private slots:
    void initTestCase() { InstallDisplay(); }
    void init();
    void cleanup();
    void printCommandsNeedAPrinterAndAPicture();
    void normalPrintSavesTheChoiceAndPrintsOnePage();
    void normalPrintWithoutDeviceWarnsAndSavesNothing();
    void placedDialogOpensCentredAndClosesWithTheRatios();
    void sliderCentringAndDragging();
    void printButtonPrintsAndKeepsTheDialogOpen();
    void exactSizeAndItsResolution();

  private:
    // The left half is red and the right half blue. The width and height matter more than the
    // colours, since the dialog's rectangles and resolutions below follow from them.
    void ShowPicture(int w, int h) {
        ShowFilledPicture(
            w, h, [w](int x, int) { return x < w / 2 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255); });
    }
    std::string Prnout() {
        std::string s;
        platform::ReadWholeFile(platform::WorkFile(printing::kPlacedPrintFile), s);
        return s;
    }
};

// The scripted system starts with one printer, Office, with a page of 4800 x 6600 pixels. A failed
// QVERIFY here makes Qt Test skip the test function, so no test runs without its window.
void PrintDialogTest::init() {
    QVERIFY(OpenWindow(app::RegisterPrintCommands, {{"Office", {4800, 6600}}}, "Office"));
}

void PrintDialogTest::cleanup() { CloseWindow(); }

void PrintDialogTest::printCommandsNeedAPrinterAndAPicture() {
    frame_->UpdateCommandUI();
    // Opening the window leaves the page size unknown, so even with a printer present the command
    // starts disabled.
    QVERIFY(!frame_->CommandEnabled(cmd::kPrint));
    printing::SetPrinterPageSize(4800, 6600);
    QVERIFY(!frame_->CommandEnabled(cmd::kPlacedPrint));  // no picture yet
    ShowPicture(100, 50);
    QVERIFY(frame_->CommandEnabled(cmd::kPrint));
    QVERIFY(frame_->CommandEnabled(cmd::kPlacedPrint));
    // A size of 0 x 0 means no known page. The picture is still open here, which shows that both
    // conditions are needed.
    printing::SetPrinterPageSize(0, 0);
    QVERIFY(!frame_->CommandEnabled(cmd::kPrint));
    QVERIFY(!frame_->CommandEnabled(cmd::kPlacedPrint));
}

void PrintDialogTest::normalPrintSavesTheChoiceAndPrintsOnePage() {
    // This page is a tenth of the size set on the next line, so the 480 x 660 checked below can
    // only come from the newly chosen printer.
    sys_.printers["Photo"] = {480, 660};
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(100, 50);
    sys_.dialogOk = true;
    sys_.dialogChoice = "Photo";
    frame_->OnCommand(cmd::kPrint);
    QCOMPARE(sys_.dialogsShown, 1);
    // One deletion means that the single device made for the job was also released.
    QCOMPARE(sys_.deletions, 1);
    QVERIFY(folder_->sink.messages.empty());
    printing::PrintSettings s;
    printing::PrinterChoice c;
    QVERIFY(printing::LoadPrintSettings(s) && printing::DecodePrinterChoice(s, c));
    QCOMPARE(c.device, std::string("Photo"));
    QCOMPARE(printing::PrinterPageSize().width, 480);
    QCOMPARE(printing::PrinterPageSize().height, 660);
    QCOMPARE(frame_->StatusPane(0)->text(), QString::fromUtf8(res::kReady));
}

void PrintDialogTest::normalPrintWithoutDeviceWarnsAndSavesNothing() {
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(100, 50);
    sys_.dialogOk = true;
    sys_.dialogChoice = "Gone";  // no device can be made for it
    frame_->OnCommand(cmd::kPrint);
    QCOMPARE(folder_->sink.Texts(), std::vector<std::string>{printing::kMsgNoPrinterDriver});
    QVERIFY(!platform::FileExists(platform::WorkFile(printing::kPrinterFile)));
    sys_.dialogOk = false;  // cancel: nothing at all
    folder_->sink.messages.clear();
    frame_->OnCommand(cmd::kPrint);
    QVERIFY(folder_->sink.messages.empty());
    // Neither the failed choice nor the cancelled dialog got as far as a device, so there was none
    // to release.
    QCOMPARE(sys_.deletions, 0);
}

void PrintDialogTest::placedDialogOpensCentredAndClosesWithTheRatios() {
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(1000, 500);
    QString line;
    Rect image;
    // The command runs the dialog modally and returns only once it is closed. The timer is
    // therefore queued first and fires inside the dialog's own event loop; its reject() is what
    // lets OnCommand return.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<app::PlacedPrintDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        line = dlg->PrinterLine()->text();
        image = dlg->Layout().image;
        QCOMPARE(dlg->SizeSlider()->value(), 90);
        // With MIRELL_SHOT set to a path, a picture of the dialog is saved there. The checks don't
        // depend on it.
        if (const char* shot = std::getenv("MIRELL_SHOT"))
            dlg->grab().save(QString::fromLocal8Bit(shot));
        dlg->reject();
    });
    frame_->OnCommand(cmd::kPlacedPrint);
    QCOMPARE(line, QStringLiteral("ﾌﾟﾘﾝﾀｰ:Office ﾎﾟｰﾄ:port: [4800 X 6600]"));
    // The preview page is 334 x 460 with its left edge at x = 18. At 90 % the 2:1 picture is 300 x
    // 150, leaving 17 on each side and 155 above and below: 18 + 17 = 35.
    QCOMPARE(image, (Rect{35, 155, 335, 305}));
    printing::PlacedPrintSettings back;
    QCOMPARE(Prnout().size(), std::size_t(24));
    QVERIFY(printing::LoadPlacedPrintSettings(back));
    // Ratios count from the page's edge, not the preview's: (35 - 18) / 334.
    QCOMPARE(back.xRatio, 17.0 / 334);
    QCOMPARE(back.yRatio, 155.0 / 460);
    QCOMPARE(back.size, 0.9);
}

void PrintDialogTest::sliderCentringAndDragging() {
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(1000, 500);
    app::PlacedPrintDialog dlg(*doc_, frame_.get());
    dlg.SizeSlider()->setValue(10);
    QCOMPARE(dlg.Settings().size, 0.1);
    // Back to 90 so that the 300 x 150 rectangle is there for the drags below.
    dlg.SizeSlider()->setValue(90);

    // Dragged past the page's left edge: flush with it.
    dlg.PressAt(QPoint(100, 200));
    QVERIFY(dlg.Dragging());
    // The pointer moved by -100, +50 from the press. The left edge would be 35 - 100 = -65 and is
    // held at the page's 18, while the top goes freely from 155 to 205.
    dlg.MoveTo(QPoint(0, 250));
    QCOMPARE(dlg.DragRect(), (Rect{18, 205, 318, 355}));
    // Releasing even further left gives the same place, and only now are the layout and the ratios
    // checked against the dragged rectangle.
    dlg.ReleaseAt(QPoint(-40, 250));
    QVERIFY(!dlg.Dragging());
    QCOMPARE(dlg.Layout().image, (Rect{18, 205, 318, 355}));
    QCOMPARE(dlg.Settings().xRatio, 0.0);
    QCOMPARE(dlg.Settings().yRatio, 205.0 / 460);

    // Centring across keeps the vertical place.
    dlg.CentreHorizontally()->click();
    QCOMPARE(dlg.Layout().image, (Rect{35, 205, 335, 355}));
    QCOMPARE(dlg.Settings().yRatio, 205.0 / 460);
    dlg.CentreVertically()->click();
    QCOMPARE(dlg.Layout().image, (Rect{35, 155, 335, 305}));

    // A press outside the picture starts nothing.
    dlg.PressAt(QPoint(5, 5));
    QVERIFY(!dlg.Dragging());
}

void PrintDialogTest::printButtonPrintsAndKeepsTheDialogOpen() {
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(100, 50);
    app::PlacedPrintDialog dlg(*doc_, frame_.get());
    // Shown without a modal loop, so the test can click its buttons directly.
    dlg.show();
    const int before = sys_.deletions;  // opening looked at the printer
    dlg.PrintButton()->click();
    QCOMPARE(sys_.deletions, before + 1);
    QCOMPARE(sys_.lastDeviceName, std::string("Office"));
    QVERIFY(dlg.isVisible());
    QVERIFY(folder_->sink.messages.empty());
    QVERIFY(!platform::FileExists(platform::WorkFile(printing::kPlacedPrintFile)));
    // Printing alone wrote no placement file; closing does, even through reject().
    dlg.reject();
    QCOMPARE(Prnout().size(), std::size_t(24));
}

// The size in millimetres (or inches) instead of the slider, the height
// following the picture, the resolution it prints at in the warning colour
// below 150 ppi, and the choice kept for the next opening. The scripted
// printer has 96 dpi: 4800 pixels are 1270 mm.
void PrintDialogTest::exactSizeAndItsResolution() {
    ShowPicture(1000, 500);
    auto isWarning = [](QLabel* l) {
        return l->palette().color(QPalette::WindowText) == QColor(200, 0, 0);
    };
    {
        // The block destroys this dialog before the second one opens, which must then get its
        // values from what was kept.
        app::PlacedPrintDialog dlg(*doc_, frame_.get());
        QVERIFY(!dlg.ExactSize()->isChecked());
        QVERIFY(!dlg.ExactWidth()->isEnabled());
        // 90 % of the page's 4800 pixels: 4320 pixels for 1000, 22 ppi.
        QCOMPARE(dlg.Resolution()->text(), QStringLiteral("約 22 ppi"));
        QVERIFY(isWarning(dlg.Resolution()));
        dlg.ExactSize()->setChecked(true);
        QVERIFY(!dlg.SizeSlider()->isEnabled());
        // 4320 pixels at 96 dpi are 45 inches, or 1143 mm.
        QCOMPARE(dlg.ExactWidth()->value(), 1143.0);  // what the slider printed
        dlg.ExactWidth()->setValue(100);
        QCOMPARE(dlg.ExactHeight()->value(), 50.0);
        // 1000 pixels over 100 / 25.4 = 3.94 inches.
        QCOMPARE(dlg.Resolution()->text(), QStringLiteral("約 254 ppi"));
        QVERIFY(!isWarning(dlg.Resolution()));
        // 100 mm on the page of 1270 mm in the 334-pixel preview: 26 pixels.
        QCOMPARE(dlg.Layout().image.Width(), 26);
        // Editing the height works backwards: at 2:1, 25 mm high makes 50 mm wide.
        dlg.ExactHeight()->setValue(25);
        QCOMPARE(dlg.Settings().exact.widthMm, 50.0);
        QCOMPARE(dlg.ExactWidth()->value(), 50.0);
        QCOMPARE(dlg.Resolution()->text(), QStringLiteral("約 508 ppi"));
        // Changing the unit changes only what is shown. 50 mm reads as 1.97 inches, but the
        // setting stays exactly 50; converting the rounded value back would give 50.04.
        dlg.Unit()->setCurrentIndex(1);
        QCOMPARE(dlg.ExactWidth()->value(), 1.97);
        QCOMPARE(dlg.Settings().exact.widthMm, 50.0);
        dlg.reject();
    }
    app::PlacedPrintDialog again(*doc_, frame_.get());
    QVERIFY(again.ExactSize()->isChecked());
    QCOMPARE(again.Unit()->currentIndex(), 1);
    QCOMPARE(again.Settings().exact.widthMm, 50.0);
    // Unchecking drops the exact width and returns to the slider's 90 %, hence 22 ppi again.
    again.ExactSize()->setChecked(false);
    QVERIFY(again.SizeSlider()->isEnabled());
    QVERIFY(!again.Settings().exact.Set());
    QCOMPARE(again.Resolution()->text(), QStringLiteral("約 22 ppi"));
    again.reject();
}

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(PrintDialogTest)
#include "print_dialog_test.moc"
