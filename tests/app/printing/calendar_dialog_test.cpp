// The calendar printing dialog (141) through its controls, offscreen: the
// command's enabling, the month spins, the schedule round trip through
// dialog 142, the colour dialog 143, the font buttons, the kind's enabling,
// printing one page and "戻る" writing the three stores.
#include "app/printing/calendar_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <functional>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/printing/desktop_printer_dialogs.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "printing/calendar/calendar_date.h"
#include "printing/calendar/calendar_settings.h"
#include "printing/calendar/schedule.h"
#include "printing/print_frame.h"
#include "printing/print_settings.h"
#include "printing/qt/qt_printer_system.h"
#include "resources/commands.h"
#include "tests/app/printing/print_window_fixture.h"
#include "tests/printing/printing_test_util.h"

// Qt Test calls the private slots in the order they are declared: initTestCase once at the start,
// then init and cleanup around each test. The helpers below them sit under a plain private
// section, so Qt Test does not run them as tests. QObject must stay the first base, as moc
// requires; the fixture supplies frame_, doc_, folder_ and the fake printer system sys_.
class CalendarDialogTest : public QObject, printtest::PrintWindowFixture {
    Q_OBJECT
  private slots:
    void initTestCase() { InstallDisplay(); }
    void init();
    void cleanup();
    void commandNeedsAPrinterAndAPicture();
    void opensOnTheSavedMonthWithItsControls();
    void monthSpinWrapsIntoTheNeighbouringYear();
    void typedValuesOutsideTheRangeAreNotTaken();
    void scheduleRoundTripThroughTheDayDialog();
    void longNotesAreRefusedVisiblyNotCutUnseen();
    void clicksOutsideTheMonthOpenNothing();
    void colourDialogSetsTheBackground();
    void fontButtonTakesFaceHeightAndColour();
    void styleKindDisablesFrameAndBinding();
    void styleDialogHandsBackItsFieldsOnlyOnOk();
    void printButtonPrintsOnePageAndStaysOpen();
    void pdfPrintsOfTwoMonthsAreBothKept();
    void backWritesScheduleSettingsAndKeys();

  private:
    // A 200 × 100 picture, red on the left half and blue on the right.
    void ShowPicture() {
        ShowFilledPicture(
            200, 100, [](int x, int) { return x < 100 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255); });
    }
    // Loads first and changes year and month alone, so the other saved settings stay as they were.
    // Call it before building the dialog, which takes its starting month from the saved settings.
    // A failed QVERIFY here leaves this helper, not the test that called it.
    static void SaveMonth(int year, int month) {
        printing::CalendarSettings s = printing::LoadCalendarSettings();
        s.year = year;
        s.month = month;
        QVERIFY(printing::SaveCalendarSettings(s));
    }
    // Runs `answer` on the modal dialog that `open` brings up.
    template <class Dialog>
    static bool Answer(const std::function<void()>& open,
                       const std::function<void(Dialog&)>& answer) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                seen = true;
                answer(*d);
            } else if (QWidget* w = QApplication::activeModalWidget()) {
                // A modal dialog of another type is closed, so that open() can return and the test
                // fails on false instead of hanging.
                w->close();
            }
        });
        open();
        return seen;
    }
    // Centre of a day's cell in the 336 × 280 preview (cells of 48 × 40).
    static QPoint DayPoint(int year, int month, int day) {
        const int cell = printing::DayOfWeek(year, month, 1) + day - 1;
        return QPoint(cell % 7 * 48 + 24, (1 + cell / 7) * 40 + 20);
    }
};

// Every test starts from a newly opened window with one printer, "Office", whose page is 980 ×
// 1405. If this check fails, Qt Test skips the test function.
void CalendarDialogTest::init() {
    QVERIFY(OpenWindow(app::RegisterCalendarCommand, {{"Office", {980, 1405}}}, "Office"));
}

// Runs after a failed test too, so the next init does not meet a window left open.
void CalendarDialogTest::cleanup() { CloseWindow(); }

// Adds the two conditions one at a time: a page size without a picture leaves the command
// disabled, both together enable it, and taking the page size away disables it again while the
// picture is still shown.
void CalendarDialogTest::commandNeedsAPrinterAndAPicture() {
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->CommandEnabled(cmd::kCalendarPrint));
    printing::SetPrinterPageSize(980, 1405);
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->CommandEnabled(cmd::kCalendarPrint));
    ShowPicture();
    QVERIFY(frame_->CommandEnabled(cmd::kCalendarPrint));
    bool opened =
        Answer<app::CalendarPrintDialog>([&] { frame_->OnCommand(cmd::kCalendarPrint); },
                                         [](app::CalendarPrintDialog& d) {
                                             // An environment variable may name an image file in
                                             // which to keep a picture of the open dialog. When it
                                             // is unset, nothing is written.
                                             if (const char* shot = std::getenv("MIRELL_SHOT"))
                                                 d.grab().save(QString::fromLocal8Bit(shot));
                                             // Back closes the modal dialog, which lets OnCommand
                                             // return; it also leaves the settings file that is
                                             // checked below.
                                             d.BackButton()->click();
                                         });
    QVERIFY(opened);
    QVERIFY(platform::FileExists(platform::WorkFile(printing::kCalendarFile)));
    // A page of 0 × 0 counts as having no printer.
    printing::SetPrinterPageSize(0, 0);
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->CommandEnabled(cmd::kCalendarPrint));
}

void CalendarDialogTest::opensOnTheSavedMonthWithItsControls() {
    // Starts from the loaded settings, so that what is not set here keeps its value, such as the
    // face behind FaceLabel(0) checked further down.
    printing::CalendarSettings s = printing::LoadCalendarSettings();
    s.year = 1989;
    s.month = 1;
    s.titleLanguage = 1;
    s.saturdayHoliday = 1;
    s.imageFrame = 0;
    s.kind = 2;
    printing::SetFaceName(s.dateFont, "ＭＳ ゴシック");
    QVERIFY(printing::SaveCalendarSettings(s));
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    QCOMPARE(dlg.YearEdit()->value(), 1989);
    QCOMPARE(dlg.MonthEdit()->value(), 1);
    // January 1989 lies on an era boundary: Showa 64 (1989 - 1925) ended on the 7th of that month.
    // The title goes by the era of the month's beginning.
    QCOMPARE(dlg.EraTitle()->text(), QStringLiteral("昭和 64年1月"));
    QVERIFY(dlg.English()->isChecked());
    QVERIFY(!dlg.Japanese()->isChecked());
    QVERIFY(dlg.SaturdayHoliday()->isChecked());
    QVERIFY(!dlg.ImageFrame()->isChecked());
    QCOMPARE(dlg.Kinds()->count(), 6);
    QCOMPARE(dlg.Kinds()->currentIndex(), 2);
    QCOMPARE(dlg.Kinds()->itemText(4), QStringLiteral("飾り無し（日付けのみ）"));
    // Only dateFont was given another face, so label 1 must show it while label 0 keeps the
    // earlier name. This pins which label belongs to which font.
    QCOMPARE(dlg.FaceLabel(0)->text(), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(dlg.FaceLabel(1)->text(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(dlg.Preview()->size(), QSize(337, 281));  // the box and its closing lines
    // Controls carry their numbers.
    QCOMPARE(dlg.objectName(), QStringLiteral("141"));
    // findChild matches both type and object name and gives null if either differs, so each
    // comparison ties an accessor to the number and to the kind of control.
    QCOMPARE(dlg.findChild<QSpinBox*>(QStringLiteral("1000")), dlg.YearEdit());
    QCOMPARE(dlg.findChild<QSpinBox*>(QStringLiteral("1019")), dlg.MonthEdit());
    QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("1012")), dlg.Kinds());
    QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("1011")), dlg.Preview());
    QCOMPARE(dlg.findChild<QCheckBox*>(QStringLiteral("1039")), dlg.BindingMargin());
    dlg.reject();
}

// Stepping the month past December or January carries into the year, while stepping the year
// leaves the month alone. The spin boxes, the era title and the dialog's state must agree after
// each move.
void CalendarDialogTest::monthSpinWrapsIntoTheNeighbouringYear() {
    SaveMonth(2026, 12);
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    QTest::keyClick(dlg.MonthEdit(), Qt::Key_Up);
    QCOMPARE(dlg.YearEdit()->value(), 2027);
    QCOMPARE(dlg.MonthEdit()->value(), 1);
    // Reiwa years are the year less 2018, so 2027 gives 9.
    QCOMPARE(dlg.EraTitle()->text(), QStringLiteral("令和 9年1月"));
    // The first Down crosses back from January 2027 to December 2026, the second reaches November.
    QTest::keyClick(dlg.MonthEdit(), Qt::Key_Down);
    QTest::keyClick(dlg.MonthEdit(), Qt::Key_Down);
    QCOMPARE(dlg.YearEdit()->value(), 2026);
    QCOMPARE(dlg.MonthEdit()->value(), 11);
    dlg.YearEdit()->stepBy(1);
    QCOMPARE(dlg.State().settings.year, 2027);
    QCOMPARE(dlg.State().settings.month, 11);
    // The ends stop.
    dlg.State().GoTo(9999, 12);
    // Wrapping on from December would need the year 10000. The step is dropped as a whole: the
    // month stays 12 and does not turn to 1 within the same year.
    dlg.MonthEdit()->stepBy(1);
    QCOMPARE(dlg.State().settings.year, 9999);
    QCOMPARE(dlg.State().settings.month, 12);
    dlg.YearEdit()->stepBy(1);
    QCOMPARE(dlg.State().settings.year, 9999);
    dlg.reject();
}

// Typing reaches the state key by key, so a value can be taken before the user has finished. What
// is checked is the state, since that is what gets drawn and saved.
void CalendarDialogTest::typedValuesOutsideTheRangeAreNotTaken() {
    SaveMonth(2027, 4);
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    QSpinBox* month = dlg.MonthEdit();
    month->selectAll();
    QTest::keyClicks(month, QStringLiteral("13"));
    QCOMPARE(dlg.State().settings.month, 1);  // "1" was taken at once, "13" not
    month->selectAll();
    QTest::keyClicks(month, QStringLiteral("9"));
    QCOMPARE(dlg.State().settings.month, 9);
    QSpinBox* year = dlg.YearEdit();
    year->selectAll();
    // Every stage of this entry, 1, 18, 189 and 1899, lies below the lowest year, so the state
    // keeps 2027 throughout.
    QTest::keyClicks(year, QStringLiteral("1899"));
    QCOMPARE(dlg.State().settings.year, 2027);
    year->selectAll();
    // The stages 2, 20 and 203 are too small to count; the state moves when the fourth digit makes
    // 2030.
    QTest::keyClicks(year, QStringLiteral("2030"));
    QCOMPARE(dlg.State().settings.year, 2030);
    QCOMPARE(dlg.EraTitle()->text(), QStringLiteral("令和 12年9月"));
    dlg.reject();
}

void CalendarDialogTest::scheduleRoundTripThroughTheDayDialog() {
    SaveMonth(2027, 3);
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    // The window must be exposed before mouse events are sent at positions in the preview.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QWidget* preview = dlg.Preview();
    const QPoint tenth = DayPoint(2027, 3, 10);
    // Filled in by the answer and compared once the dialog has closed. A QCOMPARE that fails
    // inside the answer returns from the lambda alone, ahead of the call that closes the dialog.
    QString title;
    // A right click opens the day's dialog here; further down a left double click opens the same
    // one.
    QVERIFY(Answer<app::ScheduleEditDialog>(
        [&] { QTest::mouseClick(preview, Qt::RightButton, {}, tenth); },
        [&](app::ScheduleEditDialog& d) {
            title = d.Title()->text();
            d.EveryYearHoliday()->setChecked(true);
            d.EveryYearNote()->setText(QStringLiteral("結婚記念日"));
            d.ThisMonthNote()->setText(QStringLiteral("歯医者"));
            d.accept();
        }));
    QCOMPARE(title, QStringLiteral("2027年 3月10日の予定"));
    // The days array counts from 0, so the 10th is days[9].
    QCOMPARE(dlg.State().schedule.days[9].everyYear.holiday, 1);
    QCOMPARE(dlg.State().schedule.days[9].thisMonth.NoteUtf8(), std::string("歯医者"));

    // Cancel changes nothing.
    QVERIFY(Answer<app::ScheduleEditDialog>(
        [&] { QTest::mouseDClick(preview, Qt::LeftButton, {}, tenth); },
        [&](app::ScheduleEditDialog& d) {
            d.ThisMonthNote()->setText(QStringLiteral("取り消し"));
            d.reject();
        }));
    QCOMPARE(dlg.State().schedule.days[9].thisMonth.NoteUtf8(), std::string("歯医者"));

    // Away and back: the notes were saved on leaving.
    QTest::keyClick(dlg.MonthEdit(), Qt::Key_Up);
    // Stepping to April replaced the schedule held in the state, and April 10 has no note. The
    // March notes must therefore come from the file when the dialog steps back.
    QCOMPARE(dlg.State().schedule.days[9].thisMonth.hasText, 0);
    QTest::keyClick(dlg.MonthEdit(), Qt::Key_Down);
    QString everyYear, thisMonth;
    bool holiday = false;
    QVERIFY(Answer<app::ScheduleEditDialog>(
        [&] { QTest::mouseDClick(preview, Qt::LeftButton, {}, tenth); },
        [&](app::ScheduleEditDialog& d) {
            everyYear = d.EveryYearNote()->text();
            thisMonth = d.ThisMonthNote()->text();
            holiday = d.EveryYearHoliday()->isChecked();
            d.reject();
        }));
    QCOMPARE(everyYear, QStringLiteral("結婚記念日"));
    QCOMPARE(thisMonth, QStringLiteral("歯医者"));
    QVERIFY(holiday);
    // The every-year entry shows in another year too, the this-month one not.
    dlg.YearEdit()->stepBy(1);
    // This is March 2028: the every-year entry belongs to the month and day, the this-month entry
    // to March 2027 alone.
    QCOMPARE(dlg.State().schedule.days[9].everyYear.holiday, 1);
    QCOMPARE(dlg.State().schedule.days[9].thisMonth.hasText, 0);
    dlg.reject();
}

// A note is 30 Shift-JIS bytes: typing 24 Japanese characters keeps the
// first 15, the box says it is full, and what was kept is what is stored.
void CalendarDialogTest::longNotesAreRefusedVisiblyNotCutUnseen() {
    SaveMonth(2027, 3);
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QString typed = QStringLiteral("家族で箱根の温泉旅行に出発する日の朝七時集合厳守");
    // Guards the literal itself. All its characters are single UTF-16 units, so size() counts
    // characters: 24 of them need 48 bytes, well over the 30 allowed.
    QCOMPARE(typed.size(), 24);
    QString kept, room, roomBefore, latin;
    QVERIFY(Answer<app::ScheduleEditDialog>(
        [&] { QTest::mouseClick(dlg.Preview(), Qt::RightButton, {}, DayPoint(2027, 3, 5)); },
        [&](app::ScheduleEditDialog& d) {
            // Read before anything is typed, to show the untouched count: 30 bytes, or 15
            // characters of two bytes each.
            roomBefore = d.ThisMonthRoom()->text();
            // Key by key, as an input method hands over what was typed.
            for (const QChar ch : typed) {
                // The key code is 0 and the character travels in the event's text, which is what a
                // line edit inserts. QTest::keyClicks works from Latin-1 characters and would not
                // carry these.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(d.ThisMonthNote(), &press);
            }
            kept = d.ThisMonthNote()->text();
            room = d.ThisMonthRoom()->text();
            // Half-width letters take one byte each: thirty fit.
            QTest::keyClicks(d.EveryYearNote(),
                             QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));
            latin = d.EveryYearNote()->text();
            d.accept();
        }));
    QCOMPARE(roomBefore, QStringLiteral("残り 30 ﾊﾞｲﾄ（全角 15 文字）"));
    QCOMPARE(kept, typed.left(15));
    QCOMPARE(room, QString::fromUtf8(printing::kMsgNoteFull));
    // The 26 letters and the digits 0 to 3 make 30 bytes; the remaining six digits are refused.
    QCOMPARE(latin, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    // Compares the stored note with what the box showed, so a cut made later, on storing, would be
    // noticed. The 5th is days[4].
    QCOMPARE(dlg.State().schedule.days[4].thisMonth.NoteUtf8(), kept.toStdString());
    QCOMPARE(dlg.State().schedule.days[4].everyYear.NoteUtf8(), latin.toStdString());
    dlg.reject();
}

void CalendarDialogTest::clicksOutsideTheMonthOpenNothing() {
    SaveMonth(2027, 5);  // from a Saturday to a Monday of the sixth week
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // One point for each kind of place without a day: the weekday row at the top, the first column
    // of the first week, ahead of Saturday the 1st, and the third column of the sixth week, after
    // Monday the 31st.
    for (QPoint p : {QPoint(300, 10), QPoint(24, 60), QPoint(120, 260)}) {
        const bool opened = Answer<app::ScheduleEditDialog>(
            [&] { QTest::mouseClick(dlg.Preview(), Qt::RightButton, {}, p); },
            [](app::ScheduleEditDialog& d) { d.reject(); });
        // The message gives the coordinates, as the three points share this one check.
        QVERIFY2(!opened, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
    dlg.reject();
}

void CalendarDialogTest::colourDialogSetsTheBackground() {
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    QString part;
    QVERIFY(Answer<app::CalendarColourDialog>(
        [&] { dlg.WeekdayColourButton()->click(); },
        [&](app::CalendarColourDialog& d) {
            // Slider 0 is red, 1 is green and 2 is blue; the saved weekday background starts with
            // a red of 0xC0.
            QCOMPARE(d.Slider(0)->value(), 0xC0);
            d.Slider(0)->setValue(10);
            d.Slider(1)->setValue(20);
            d.Slider(2)->setValue(30);
            QCOMPARE(d.Value(2)->text(), QStringLiteral("30"));
            // Colours are stored with red in the lowest byte: 10, 20, 30 become 0x0A, 0x14, 0x1E
            // and so 0x1E140A. Reading the number as RGB would swap red and blue.
            QCOMPARE(d.Colour(), printing::Colour(0x1E140A));
            d.Swatch()->repaint();
            QCOMPARE(d.Swatch()->grab().toImage().pixelColor(20, 20), QColor(10, 20, 30));
            d.accept();
        }));
    QCOMPARE(dlg.State().settings.weekdayBackColour, printing::Colour(0x1E140A));
    // The preview's weekday band in the new colour.
    QCOMPARE(dlg.Preview()->grab().toImage().pixelColor(3, 3), QColor(10, 20, 30));
    QVERIFY(Answer<app::CalendarColourDialog>([&] { dlg.DateColourButton()->click(); },
                                              [&](app::CalendarColourDialog& d) {
                                                  d.Slider(0)->setValue(0);
                                                  d.reject();
                                              }));
    // The slider was moved to 0 but the dialog was cancelled, so the red byte, the lowest, is
    // still 0xFF.
    QCOMPARE(dlg.State().settings.dateBackColour, printing::Colour(0xC8FFFF));
    dlg.reject();
}

void CalendarDialogTest::fontButtonTakesFaceHeightAndColour() {
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    QString offered;
    // Replaces the font dialog by a function that receives the current font and colour, may change
    // both, and returns true for OK or false for cancel. No modal window opens, so Answer is not
    // needed here.
    dlg.SetFontChooser([&](QFont& font, QColor& colour, QWidget*) {
        offered = font.families().value(0);
        font = QFont(QStringLiteral("IPAGothic"));
        font.setPixelSize(14);
        font.setWeight(QFont::Bold);
        colour = QColor(0, 128, 0);
        return true;
    });
    dlg.FontButton(2)->click();
    QCOMPARE(offered, QStringLiteral("IPAMincho"));  // installed stand-in for ＭＳ 明朝
    // A reference into the dialog's live settings, not a copy.
    const printing::LOGFONTA& lf = dlg.State().settings.scheduleFont;
    QCOMPARE(QString::fromStdString(printing::FaceNameOf(lf)), QStringLiteral("IPAGothic"));
    // A negative lfHeight gives the character height in pixels rather than the cell height, so 14
    // pixels are stored as -14. Charset 128 below is Shift-JIS, which the Japanese face names and
    // notes need.
    QCOMPARE(lf.lfHeight, -14);
    QCOMPARE(lf.lfWeight, 700);
    QCOMPARE(lf.lfCharSet, std::uint8_t(128));
    QCOMPARE(dlg.State().settings.scheduleColour, printing::Colour(0x008000));
    QCOMPARE(dlg.FaceLabel(2)->text(), QStringLiteral("IPAGothic"));
    // The installed face offered for "ＭＳ 明朝" kept: the stored name stays.
    dlg.SetFontChooser([](QFont&, QColor&, QWidget*) { return true; });
    // The chooser says OK without touching the font. The dialog must notice that the offered
    // substitute was kept; otherwise the saved face would become the substitute's name on a
    // machine that lacks the original. Height and weight come through unchanged as well.
    dlg.FontButton(1)->click();
    QCOMPARE(dlg.FaceLabel(1)->text(), QStringLiteral("ＭＳ 明朝"));
    QCOMPARE(dlg.State().settings.dateFont.lfHeight, -10);
    QCOMPARE(dlg.State().settings.dateFont.lfWeight, 600);
    // Cancelled: nothing changes.
    dlg.SetFontChooser([](QFont& font, QColor&, QWidget*) {
        // The font is altered and then cancelled, which shows that the dialog goes by the return
        // value and drops the changed font.
        font = QFont(QStringLiteral("IPAPGothic"));
        return false;
    });
    dlg.FontButton(0)->click();
    QCOMPARE(dlg.FaceLabel(0)->text(), QStringLiteral("ＭＳ 明朝"));
    // Rejecting does not undo the font chosen earlier: the settings file read below already holds
    // it.
    dlg.reject();
    // Written back in CALENDER.INF.
    QCOMPARE(
        QString::fromStdString(printing::FaceNameOf(printing::LoadCalendarSettings().scheduleFont)),
        QStringLiteral("IPAGothic"));
}

// Kind 5 is the one laid out by the style dialog, so choosing it enables that button and disables
// the frame and binding boxes. Kind 3 afterwards shows that the switch works in both directions.
void CalendarDialogTest::styleKindDisablesFrameAndBinding() {
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    QVERIFY(!dlg.StyleButton()->isEnabled());
    QVERIFY(dlg.ImageFrame()->isEnabled());
    dlg.Kinds()->setCurrentIndex(5);
    QCOMPARE(dlg.State().settings.kind, 5);
    QVERIFY(dlg.StyleButton()->isEnabled());
    QVERIFY(!dlg.ImageFrame()->isEnabled());
    QVERIFY(!dlg.BindingMargin()->isEnabled());
    dlg.Kinds()->setCurrentIndex(3);
    QVERIFY(dlg.BindingMargin()->isEnabled());
    QVERIFY(!dlg.StyleButton()->isEnabled());
    dlg.reject();
}

void CalendarDialogTest::styleDialogHandsBackItsFieldsOnlyOnOk() {
    printing::SetPrinterPageSize(980, 1405);
    ShowPicture();
    SaveMonth(2026, 12);
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    dlg.Kinds()->setCurrentIndex(5);
    // A copy from before the style dialog opens, compared byte by byte afterwards, because the
    // dialog draws real calendar pages for its preview and must leave the month's schedule as it
    // was.
    const printing::MonthSchedule before = dlg.State().schedule;
    bool previewed = false;
    QVERIFY(Answer<app::CalendarStyleDialog>(
        [&] { dlg.StyleButton()->click(); },
        [&](app::CalendarStyleDialog& d) {
            QCOMPARE(d.objectName(), QStringLiteral("187"));
            // The page of the job's printer, (980 − 2) × (1405 − 5), in the box.
            QCOMPARE(d.PageRect().Height(), 240);
            // The page is 978 × 1400 and is scaled to the box height of 240: 978 * 240 / 1400 =
            // 167.6, cut to 167.
            QCOMPARE(d.PageRect().Width(), 167);
            QVERIFY(d.Desk()->isEnabled());
            // The choices that depend on another one start disabled: the desk style waits for
            // Desk, the position for OverImage.
            QVERIFY(!d.DeskStyle(0)->isEnabled());
            QVERIFY(!d.Position(0)->isEnabled());
            d.OverImage()->click();
            QVERIFY(d.Position(3)->isEnabled());
            d.Position(3)->click();
            d.Months(2)->click();  // six months: no desk, no single row
            QVERIFY(!d.Desk()->isEnabled());
            QVERIFY(!d.OneRow()->isEnabled());
            // Going back to the first month count makes Desk available again after six months had
            // disabled it. The position picked above outlasts the second click on OverImage: 3 is
            // still handed back at the end.
            d.Months(0)->click();
            d.OverImage()->click();
            d.Desk()->click();  // the desk calendar shuts out the others
            QVERIFY(!d.OverImage()->isEnabled());
            QVERIFY(!d.OneRow()->isEnabled());
            QVERIFY(d.DeskStyle(2)->isEnabled());
            d.DeskStyle(2)->click();
            const QImage shot = d.Page()->grab().toImage();
            const printing::Rect r = d.PageRect();
            // Counts the pixels in the page that are not white. More than 100 means the preview
            // really drew something, without fixing how it looks.
            int ink = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    ink += shot.pixel(x, y) != qRgb(255, 255, 255);
            previewed = ink > 100;
            d.accept();
        }));
    QVERIFY(previewed);
    // OK copies the style fields into the settings. The checks after it cover what must not come
    // along: the kind, the month, the schedule and the state's preview flag.
    const printing::StyleFields f = printing::StyleFieldsOf(dlg.State().settings);
    QCOMPARE(f.monthsPerPage, 0);
    QCOMPARE(f.deskCalendar, 1);
    QCOMPARE(f.deskCalendarStyle, 2);
    QCOMPARE(f.datesOverImagePosition, 3);
    QCOMPARE(dlg.State().settings.kind, 5);
    QCOMPARE(dlg.State().settings.month, 12);
    QVERIFY(std::memcmp(&dlg.State().schedule, &before, sizeof before) == 0);
    QVERIFY(!dlg.State().preview);
    // Cancel keeps them.
    QVERIFY(Answer<app::CalendarStyleDialog>([&] { dlg.StyleButton()->click(); },
                                             [&](app::CalendarStyleDialog& d) {
                                                 d.Desk()->click();
                                                 d.Months(3)->click();
                                                 d.reject();
                                             }));
    QCOMPARE(printing::StyleFieldsOf(dlg.State().settings), f);
    // Printing kind 5 goes through the style page and keeps the dialog's month.
    const int jobs = sys_.deletions;
    dlg.PrintButton()->click();
    QVERIFY(sys_.deletions > jobs);
    QCOMPARE(dlg.State().settings.month, 12);
    dlg.BackButton()->click();
    // The default of -1 tells a key that was never written from a stored 0. Back is what put the
    // style fields there.
    QCOMPARE(platform::ProfileGetInt("CALENDER", "TableCalender", -1), 1);
    QCOMPARE(platform::ProfileGetInt("CALENDER", "TableCalenderStyle", -1), 2);
    QCOMPARE(platform::ProfileGetInt("CALENDER", "ImageMargePos", -1), 3);
}

void CalendarDialogTest::printButtonPrintsOnePageAndStaysOpen() {
    printing::SetPrinterPageSize(980, 1405);
    ShowPicture();
    SaveMonth(2026, 12);
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    // Set in memory alone, so its survival shows that printing neither reloads nor clears the
    // schedule on screen.
    dlg.State().schedule.days[0].thisMonth.holiday = 1;
    const int before = sys_.deletions;
    dlg.PrintButton()->click();
    QCOMPARE(sys_.deletions, before + 1);
    QVERIFY(dlg.isVisible());
    // Printing must not have raised a message.
    QVERIFY(folder_->sink.messages.empty());
    QCOMPARE(dlg.MonthEdit()->value(), 12);
    QCOMPARE(dlg.State().schedule.days[0].thisMonth.holiday, 1);
    // A landscape printer: the page visits January and saves December first.
    sys_.printers["Office"] = {1405, 980};
    dlg.PrintButton()->click();
    QCOMPARE(sys_.deletions, before + 2);
    // Read into a separate schedule from the file. The mark was set only in memory, so finding it
    // here proves that printing saved December before moving to January.
    printing::MonthSchedule saved;
    printing::LoadMonthSchedule(saved, 2026, 12);
    QCOMPARE(saved.days[0].thisMonth.holiday, 1);
    // After visiting January the dialog must be back on December, in its state and in its title
    // alike.
    QCOMPARE(dlg.State().settings.month, 12);
    QCOMPARE(dlg.EraTitle()->text(), QStringLiteral("令和 8年12月"));
    dlg.reject();
}

// The PDF file printer, January then February through the dialog: each
// "印刷" asks for its file in a real file dialog, offering the picture's
// name and the month, so the second print does not replace the first.
void CalendarDialogTest::pdfPrintsOfTwoMonthsAreBothKept() {
    // The real Qt printer system stands in for the fake one. It is local to this test, so the
    // global pointer has to be set back to sys_ before the function returns.
    printing::QtPrinterSystem desktop;
    app::InstallDesktopPrinterDialogs(desktop, frame_.get());
    printing::SetPrinterSystem(&desktop);
    printing::PrinterChoice c;
    c.driver = printing::kPdfDriver;
    c.device = printing::kPdfDevice;
    // The port holds a file path as well, but the name chosen in the file dialog wins; the last
    // checks make sure this file was never created.
    c.port = folder_->Path("Mirell.pdf");
    QVERIFY(printing::SavePrintSettings(printing::EncodePrinterChoice(c)));
    // Must follow saving the choice, since the page size is taken from the printer that is now
    // selected.
    printing::RefreshPrinterPageSize();
    ShowPicture();
    // Supplies the base name offered for the PDF. The picture itself was made in memory, and this
    // path is not opened here.
    doc_->pathName = "/photos/IMG_0012.JPG";
    SaveMonth(2027, 1);
    QStringList offered;
    // A repeating timer, unlike the single shot in Answer, because two prints bring up two file
    // dialogs one after the other. It looks for one every 30 ms.
    QTimer accepter;
    QObject::connect(&accepter, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            offered << QFileInfo(d->selectedFiles().value(0)).fileName();
            // QFileDialog declares accept() as protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        }
    });
    accepter.start(30);
    {
        // The block destroys the dialog before the printer system is changed back.
        app::CalendarPrintDialog dlg(*doc_, frame_.get());
        dlg.show();
        dlg.PrintButton()->click();
        // Setting the value moves the dialog to February 2027, which must show in the second file
        // name.
        dlg.MonthEdit()->setValue(2);
        dlg.PrintButton()->click();
        dlg.reject();
    }
    accepter.stop();
    printing::SetPrinterSystem(&sys_);
    QCOMPARE(offered, QStringList({QStringLiteral("IMG_0012_2027-01.pdf"),
                                   QStringLiteral("IMG_0012_2027-02.pdf")}));
    QVERIFY(platform::FileSize(folder_->Path("IMG_0012_2027-01.pdf")) > 0);
    // The style settings measure the page and ask for no file.
    printing::SetPrinterSystem(&desktop);
    offered.clear();
    accepter.start(30);
    {
        app::CalendarPrintDialog dlg(*doc_, frame_.get());
        app::CalendarStyleDialog style(*doc_, dlg.State(),
                                       printing::StyleFieldsOf(dlg.State().settings), &dlg);
        style.show();
        // At 30 ms a turn, the timer gets several chances to catch a file dialog, so an empty list
        // below means that none appeared.
        QTest::qWait(100);
        QCOMPARE(style.PageRect().Width() > 0, true);
        style.reject();
        dlg.reject();
    }
    accepter.stop();
    printing::SetPrinterSystem(&sys_);
    QVERIFY(offered.isEmpty());
    QVERIFY(platform::FileSize(folder_->Path("IMG_0012_2027-02.pdf")) > 0);
    QVERIFY(!platform::FileExists(c.port));
    QVERIFY(folder_->sink.messages.empty());
}

void CalendarDialogTest::backWritesScheduleSettingsAndKeys() {
    SaveMonth(2027, 6);
    // Without an earlier schedule file, what is read at the end can only have been written by this
    // dialog.
    platform::DeleteFile(platform::WorkFile(printing::kScheduleFile));
    app::CalendarPrintDialog dlg(*doc_, frame_.get());
    dlg.show();
    dlg.Kinds()->setCurrentIndex(1);
    dlg.BindingMargin()->setChecked(true);
    dlg.SaturdayHoliday()->setChecked(true);
    dlg.English()->setChecked(true);
    QTest::keyClick(dlg.MonthEdit(), Qt::Key_Up);
    // July 7, since the Up key has just moved the dialog on from June. So far the mark exists in
    // memory only.
    dlg.State().schedule.days[6].thisMonth.holiday = 1;
    // Before Back, either no schedule file exists yet or the settings still name June.
    QVERIFY(!platform::FileExists(platform::WorkFile(printing::kScheduleFile)) ||
            printing::LoadCalendarSettings().month == 6);
    dlg.BackButton()->click();
    QVERIFY(!dlg.isVisible());
    const printing::CalendarSettings back = printing::LoadCalendarSettings();
    QCOMPARE(back.year, 2027);
    QCOMPARE(back.month, 7);
    QCOMPARE(back.saturdayHoliday, 1);
    QCOMPARE(back.titleLanguage, 1);
    // The kind and the binding margin go to the profile, not just to the settings file.
    // "Rectangle" is the picture frame, which this test leaves at its initial 1.
    QCOMPARE(platform::ProfileGetInt("CALENDER", "Type", -1), 1);
    QCOMPARE(platform::ProfileGetInt("CALENDER", "Space", -1), 1);
    QCOMPARE(platform::ProfileGetInt("CALENDER", "Rectangle", -1), 1);
    printing::MonthSchedule july;
    printing::LoadMonthSchedule(july, 2027, 7);
    QCOMPARE(july.days[6].thisMonth.holiday, 1);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include has to follow the
// class because Q_OBJECT is used inside a .cpp file.
QTEST_MAIN(CalendarDialogTest)
#include "calendar_dialog_test.moc"
