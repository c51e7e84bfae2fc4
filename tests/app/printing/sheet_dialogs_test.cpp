// The report (172, 173), sticker-sheet (174) and contact-sheet (168) dialogs
// over a scripted printer system: what they open with, what their buttons
// do, what they print and what they store on closing.
#include "app/printing/sheet_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/printing/print_dialogs.h"
#include "formats/bmp.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "printing/print_frame.h"
#include "printing/report.h"
#include "resources/commands.h"
#include "tests/app/printing/print_window_fixture.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

class SheetDialogsTest : public QObject, printtest::PrintWindowFixture {
    Q_OBJECT
  private slots:
    // Needed before any window opens, and once is enough, because closing the window doesn't take
    // the factory away.
    void initTestCase() { InstallDisplay(); }
    void init();
    void cleanup();
    void commandsNeedAPrinterAndAPicture();
    void reportOpensFromTheMenuAndStoresFontAndAlignment();
    void reportLoadsTextAlignsAndPrintsStayingOpen();
    void reportEditorHandsBackAtMostWhatTheTextHolds();
    void multiImageRadiosFollowThePrinterKeepingTheChoice();
    void imageListPagesAndStoresItsKeys();

  private:
    void ShowPicture(int w, int h) {
        // One plain colour is enough here, as these tests check layout, text and stored settings
        // and not the picture's own pixels.
        ShowFilledPicture(w, h, [](int, int) { return MakeRgb(0, 0, 255); });
    }
    std::string Temp(const std::string& name) {
        // Puts scratch files in the fixture's private folder, which is replaced for each test, so
        // names can be reused between tests.
        return platform::JoinPath(folder_->dir.path().toStdString(), name);
    }
};

void SheetDialogsTest::init() {
    // One portrait and one landscape printer, so that a test can switch orientation through the
    // printer dialog. Office is the default.
    QVERIFY(OpenWindow(app::RegisterPrintCommands,
                       {{"Office", {4800, 6600}}, {"Wide", {6600, 4800}}}, "Office"));
}

void SheetDialogsTest::cleanup() { CloseWindow(); }

void SheetDialogsTest::commandsNeedAPrinterAndAPicture() {
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->CommandEnabled(cmd::kReportPrint));
    printing::SetPrinterPageSize(4800, 6600);
    // The page size is set but the document is still empty, so a printer alone must not enable the
    // command.
    QVERIFY(!frame_->CommandEnabled(cmd::kMultiPrint));
    ShowPicture(100, 50);
    QVERIFY(frame_->CommandEnabled(cmd::kReportPrint));
    QVERIFY(frame_->CommandEnabled(cmd::kMultiPrint));
    printing::SetPrinterPageSize(0, 0);
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->CommandEnabled(cmd::kReportPrint));
}

void SheetDialogsTest::reportOpensFromTheMenuAndStoresFontAndAlignment() {
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(400, 100);
    QString line;
    printing::ReportLayout layout;
    // Queued before the command because OnCommand() doesn't return until the modal dialog closes.
    // The lambda has to end with reject(), or the test would wait in the dialog.
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<app::ReportDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        line = dlg->PrinterLine()->text();
        layout = dlg->Layout();
        // Nothing has been stored yet in the fresh folder, so this is the alignment used without a
        // saved setting.
        QVERIFY(dlg->AlignButton(printing::DT_LEFT)->isChecked());
        QVERIFY(dlg->Text().sjis.empty());
        dlg->AlignButton(printing::DT_CENTER)->click();
        if (const char* shot = std::getenv("MIRELL_SHOT"))
            dlg->grab().save(QString::fromLocal8Bit(shot));
        dlg->reject();
    });
    frame_->OnCommand(cmd::kReportPrint);
    QCOMPARE(line, QStringLiteral("ﾌﾟﾘﾝﾀｰ:Office ﾎﾟｰﾄ:port: [4800 X 6600]"));
    // The 4800 × 6600 page is scaled to a height of 460: 4800 × 460 / 6600 is 334.5, cut to 334,
    // which makes the right edge 18 + 334 = 352. The text area is the lower half, from 230 down.
    QCOMPARE(layout.page, (printing::Rect{18, 0, 352, 460}));
    QCOMPARE(layout.text, (printing::Rect{18, 230, 352, 460}));
    // 60 bytes is the size of a Win32 LOGFONTA: five 4-byte numbers, eight single bytes and a
    // 32-byte face name.
    QCOMPARE(platform::FileSize(platform::WorkFile(printing::kReportFontFile)), 60);
    // The DT_ value itself is stored, and DT_CENTER is 1. The default of -1 is no alignment, so a
    // missing key would fail the check.
    QCOMPARE(platform::ProfileGetInt("REPORT", "TextAlign", -1), 1);
}

void SheetDialogsTest::reportLoadsTextAlignsAndPrintsStayingOpen() {
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(400, 100);
    const std::string txt = Temp("note.txt");
    const std::string utf8 = "旅の思い出\n二行目\n";
    QVERIFY(platform::WriteWholeFile(txt, utf8.data(), utf8.size()));
    app::ReportDialog dlg(*doc_, frame_.get());
    dlg.show();
    QVERIFY(dlg.LoadText(txt));
    // Loading also makes the file's folder the remembered report directory.
    QCOMPARE(printing::ReportDirectory(), folder_->dir.path().toStdString());
    QCOMPARE(dlg.Text().encoding, printing::TextEncoding::Utf8);
    printing::LOGFONTA big = dlg.Font();
    // In a LOGFONTA a negative height asks for a character height rather than a cell height. The
    // fixed value also gives the test something recognisable to find in the saved font at the end.
    big.lfHeight = -30;
    dlg.SetFont(big);
    // The preview shows the text in the lower half, at the right once aligned so.
    auto darkColumns = [&](int from, int to) {
        // Page and layout are fetched anew on each call, so a count taken after the alignment
        // click looks at the redrawn preview.
        const QImage& p = dlg.Preview()->Page();
        const printing::Rect& t = dlg.Layout().text;
        // Counts dark pixels, not columns, in the 38 rows from t.top + 2. Grey values under 100
        // count as text.
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = t.top + 2; y < t.top + 40; ++y) n += qGray(p.pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    const printing::Rect t = dlg.Layout().text;
    QVERIFY(darkColumns(t.left + 2, t.left + 60) > 0);
    dlg.AlignButton(printing::DT_RIGHT)->click();
    QCOMPARE(dlg.Align(), unsigned(printing::DT_RIGHT));
    // The lines are short, so once they are aligned right the strip at the left edge must be
    // completely empty.
    QCOMPARE(darkColumns(t.left + 2, t.left + 60), 0);
    QVERIFY(darkColumns(t.right - 60, t.right - 2) > 0);

    const int before = sys_.deletions;
    dlg.PrintOnePage();
    // The count was taken just before printing, so whatever opening the dialog and changing its
    // settings did to it is left out.
    QCOMPARE(sys_.deletions, before + 1);
    QCOMPARE(sys_.lastDocName, std::string("Mirell ﾚﾎﾟｰﾄ"));
    QVERIFY(dlg.isVisible());
    QVERIFY(folder_->sink.messages.empty());
    // Saved back in the encoding it came in.
    QVERIFY(dlg.SaveText(Temp("again.txt")));
    std::string back;
    platform::ReadWholeFile(Temp("again.txt"), back);
    // The bytes must match exactly, which covers the line ends as well as the encoding.
    QCOMPARE(back, utf8);
    // A binary file leaves the text as it was.
    QVERIFY(platform::WriteWholeFile(Temp("bin.txt"), "a\0b", 3));
    // The length 3 was passed explicitly because a C string would end at the zero byte. That byte
    // makes LoadText() refuse the file, with one message and the loaded text kept.
    QVERIFY(!dlg.LoadText(Temp("bin.txt")));
    QCOMPARE(printing::EditorTextOf(dlg.Text()), utf8);
    QCOMPARE(folder_->sink.messages.size(), std::size_t(1));
    dlg.reject();
    // DT_RIGHT is 2. Both this and the font height are read back from storage after closing.
    QCOMPARE(platform::ProfileGetInt("REPORT", "TextAlign", -1), 2);
    QCOMPARE(printing::LoadReportFont().lfHeight, -30);
}

void SheetDialogsTest::reportEditorHandsBackAtMostWhatTheTextHolds() {
    app::ReportTextDialog dlg("一行目\n二行目", nullptr);
    QCOMPARE(dlg.Text(), std::string("一行目\n二行目"));
    dlg.Editor()->setPlainText(QString(3000, QLatin1Char('x')));
    // Each x takes one byte, so the cut falls at exactly kReportTextMax characters.
    QCOMPARE(dlg.Text().size(), printing::kReportTextMax);
    dlg.Editor()->setPlainText(QString(1100, QChar(0x5B57)));  // 字: two bytes each
    QVERIFY(printing::ReportTextFromEditor(dlg.Text()).size() <= printing::kReportTextMax);
    // The limit counts the two-byte form of the text, not the UTF-8 that Text() returns, where
    // this character takes three bytes. The editor's own content is cut too, so the user sees what
    // will be kept.
    QCOMPARE(dlg.Editor()->toPlainText().size(), qsizetype(printing::kReportTextMax / 2));
}

void SheetDialogsTest::multiImageRadiosFollowThePrinterKeepingTheChoice() {
    printing::SetPrinterPageSize(4800, 6600);
    ShowPicture(100, 100);
    app::MultiImageDialog dlg(*doc_, frame_.get());
    dlg.show();
    QVERIFY(dlg.RadioButton(1)->isChecked());
    QCOMPARE(dlg.RadioButton(1)->text(), QStringLiteral("　８画像"));
    QCOMPARE(dlg.RadioButton(2)->text(), QStringLiteral("３２画像"));
    // The first choice means 8 pictures on a portrait page and 4 on a landscape one; the second
    // means 32 and 16.
    QCOMPARE(dlg.Copies(), 8);
    dlg.RadioButton(2)->click();
    QCOMPARE(dlg.Copies(), 32);
    // A landscape printer chosen in the printer dialog.
    sys_.dialogOk = true;
    // The scripted answer has to be in place before the click, because the printer dialog returns
    // at once with it.
    sys_.dialogChoice = "Wide";
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("ﾌﾟﾘﾝﾀのﾌﾟﾛﾊﾟﾃｨｰ")) b->click();
    QCOMPARE(printing::PrinterPageSize().width, 6600);
    QCOMPARE(dlg.RadioButton(1)->text(), QStringLiteral("　４画像"));
    QCOMPARE(dlg.RadioButton(2)->text(), QStringLiteral("１６画像"));
    // The selected position is kept, not the number: 32 pictures become 16 because the second
    // button stays checked.
    QVERIFY(dlg.RadioButton(2)->isChecked());
    QCOMPARE(dlg.Copies(), 16);
    dlg.PrintOnePage();
    QCOMPARE(sys_.lastDocName, std::string("Mirell 多重画像印刷"));
    QVERIFY(folder_->sink.messages.empty());
}

void SheetDialogsTest::imageListPagesAndStoresItsKeys() {
    printing::SetPrinterPageSize(6600, 4800);
    std::vector<std::string> files;
    image::ImageRecord r;
    testenv::MakeImage(
        r, 20, 10, [](int, int) { return MakeRgb(255, 0, 0); }, false);
    for (int i = 0; i < 10; ++i) {
        files.push_back(Temp("p" + std::to_string(i) + ".bmp"));
        QVERIFY(formats::WriteBmp(files.back(), r) == formats::FileResult::Ok);
    }
    // The record was needed just to write the ten files. The dialog is given a count and a
    // function that turns an index into a path.
    image::ClearImage(r);
    // The lambda refers to files, which is declared earlier and so outlives the dialog.
    app::ImageListPrintDialog dlg(10, frame_.get(), [&](int n) { return files[std::size_t(n)]; });
    dlg.show();
    QCOMPARE(dlg.PerPage(), 4);
    QVERIFY(dlg.NamesBox()->isChecked());
    QCOMPARE(dlg.First(), 0);
    dlg.NextButton()->click();
    QCOMPARE(dlg.First(), 4);
    QCOMPARE(dlg.Page().entries[0].name, std::string("p4.bmp"));
    dlg.CountButton(6)->click();
    QCOMPARE(dlg.PerPage(), 6);
    // Changing the count keeps the first picture, so the page now runs from 4 to 9 and its sixth
    // entry is the last of the ten.
    QCOMPARE(dlg.First(), 4);
    QVERIFY(dlg.Page().entries[5].Has());
    dlg.PreviousButton()->click();
    QCOMPARE(dlg.First(), 0);  // not −2
    dlg.PreviousButton()->click();
    QCOMPARE(dlg.First(), 0);
    // From 0 the first click goes to 6. A second would start at 12, past the ten pictures, so the
    // page stays and holds just four entries, 6 to 9.
    dlg.NextButton()->click();
    dlg.NextButton()->click();  // 4 + 6 ≥ 10: stays
    QCOMPARE(dlg.First(), 6);
    QVERIFY(!dlg.Page().entries[4].Has());
    dlg.CountButton(24)->click();
    // Still starting at 6: entry 3 is picture 9, and entry 4 would be picture 10, which doesn't
    // exist.
    QVERIFY(dlg.Page().entries[3].Has());
    QVERIFY(!dlg.Page().entries[4].Has());
    dlg.NamesBox()->setChecked(false);
    dlg.PrintOnePage();
    QCOMPARE(sys_.lastDocName, std::string("Mirell 画像ﾘｽﾄ印刷"));
    dlg.reject();
    // Both keys are written on closing, with -1 as a default that neither setting can be mistaken
    // for.
    QCOMPARE(platform::ProfileGetInt("IMAGELIST", "PrintImageCount", -1), 24);
    QCOMPARE(platform::ProfileGetInt("IMAGELIST", "FileNameFlag", -1), 0);
}

QTEST_MAIN(SheetDialogsTest)
#include "sheet_dialogs_test.moc"
