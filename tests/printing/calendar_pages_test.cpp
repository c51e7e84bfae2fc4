// The calendar pages on the raster page: the reference points of the
// portrait and landscape forms, the month grids and their colours, the
// preview's day mapping and the next-month visit of the landscape page.
#include "printing/calendar/calendar_pages.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <cmath>

#include "image/document.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "printing/calendar/calendar_date.h"
#include "printing/print_frame.h"
#include "printing/qt/pdf_file.h"
#include "printing/qt/raster_device.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;
constexpr Colour kGrey = 0xC0C0C0;
constexpr Colour kCream = 0xC8FFFF;

Colour Px(const QImage& img, int x, int y) {
    const QRgb p = img.pixel(x, y);
    return Colour(qRed(p)) | (Colour(qGreen(p)) << 8) | (Colour(qBlue(p)) << 16);
}

enum class Hue { Red, Blue, Dark, Other };
Hue HueOf(Colour c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (r > 160 && g < 90 && b < 90) return Hue::Red;
    if (b > 160 && r < 90 && g < 90) return Hue::Blue;
    if (r < 90 && g < 90 && b < 90) return Hue::Dark;
    return Hue::Other;
}

// Pixels of each hue inside [l, r) × [t, b).
struct InkCount {
    int red = 0, blue = 0, dark = 0;
    int Any() const { return red + blue + dark; }
};
InkCount Count(const QImage& img, int l, int t, int r, int b) {
    InkCount n;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) switch (HueOf(Px(img, x, y))) {
                case Hue::Red:
                    ++n.red;
                    break;
                case Hue::Blue:
                    ++n.blue;
                    break;
                case Hue::Dark:
                    ++n.dark;
                    break;
                default:
                    break;
            }
    return n;
}

// The months' grid cells as the page draws them: rect, then 2hw and 2hh.
struct Grid {
    int left, top;
    double cellW, cellH;
    // The inside of a cell's upper half (the day number's place), lines left out.
    InkCount Number(const QImage& img, int column, int row) const {
        const int l = left + int(column * cellW) + 2, r = left + int((column + 1) * cellW) - 2;
        const int t = top + int(row * cellH) + 1, b = top + int(row * cellH + cellH / 2);
        return Count(img, l, t, r, b);
    }
};

class CalendarPages : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
        state.settings.year = 2027;
        state.settings.month = 5;
        state.UpdateEra();
        // Left half red, right half blue.
        testenv::MakeImage(picture, 200, 100, [](int x, int) {
            return x < 100 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255);
        });
        in.picture = &picture;
    }
    void TearDown() override {
        image::ClearImage(picture);
        MirellTest::TearDown();
    }
    const QImage& Print(int w, int h) {
        device = std::make_unique<RasterDevice>(w, h);
        EXPECT_TRUE(PrintCalendarPage(*device, w, h, state, in));
        EXPECT_EQ(device->Pages().size(), 1u);
        return device->Pages().back();
    }
    // First row (from the top) in column x whose pixel is `c`.
    static int FirstRowOf(const QImage& img, int x, Colour c, int from = 0) {
        for (int y = from; y < img.height(); ++y)
            if (Px(img, x, y) == c) return y;
        return -1;
    }
    static int FirstColumnOf(const QImage& img, int y, Colour c, int from = 0) {
        for (int x = from; x < img.width(); ++x)
            if (Px(img, x, y) == c) return x;
        return -1;
    }

    CalendarState state;
    image::ImageRecord picture;
    CalendarPageInput in;
    std::unique_ptr<RasterDevice> device;
};

// A 980 × 1400 page: u = 700 / 16 = 43.75, title height (int)(1.2u) = 52;
// image box 35..945 × 43..648 (2u = 87 with the binding margin); the 2:1
// picture fits the width at 910 × 455; grid 35..945 × 721..1379, cells of
// 130 × 94.
TEST_F(CalendarPages, PortraitReferencePoints) {
    const QImage& page = Print(980, 1400);
    // Picture centred down the box: (605 − 455) / 2 = 75 below 43, framed.
    EXPECT_EQ(Px(page, 35, 118), kBlack);
    EXPECT_EQ(Px(page, 944, 572), kBlack);
    EXPECT_EQ(Px(page, 36, 117), kWhite);
    EXPECT_EQ(Px(page, 36, 573), kWhite);
    EXPECT_EQ(Px(page, 34, 300), kWhite);
    EXPECT_EQ(Px(page, 40, 300), MakeRgb(255, 0, 0));
    EXPECT_EQ(Px(page, 940, 300), MakeRgb(0, 0, 255));
    // The title, top-aligned at 648 + 21 = 669 and centred on 490.
    EXPECT_EQ(Count(page, 0, 574, 980, 669).Any(), 0);
    const InkCount title = Count(page, 390, 669, 590, 721);
    EXPECT_GT(title.dark, 50);
    EXPECT_EQ(Count(page, 0, 669, 300, 721).Any(), 0);
    EXPECT_EQ(Count(page, 680, 669, 980, 721).Any(), 0);
    // Vertical lines at 35 + k × 130, horizontal ones at 721 + (int)(k × 94).
    for (int x : {35, 165, 295, 425, 555, 685, 815}) EXPECT_EQ(Px(page, x, 760), kBlack) << x;
    for (int y : {721, 815, 909, 1003, 1097, 1191, 1285}) EXPECT_EQ(Px(page, 100, y), kBlack) << y;
    EXPECT_EQ(FirstColumnOf(page, 760, kBlack, 816), 945);
    EXPECT_EQ(FirstRowOf(page, 100, kBlack, 1286), 1379);
    // The weekday band and the day cells in their colours.
    EXPECT_EQ(Px(page, 36, 722), kGrey);
    EXPECT_EQ(Px(page, 164, 813), kGrey);
    EXPECT_EQ(Px(page, 36, 816), kCream);
    EXPECT_EQ(Px(page, 944, 1378), kCream);
    EXPECT_EQ(Px(page, 500, 1390), kWhite);
}

TEST_F(CalendarPages, BindingMarginMovesThePortraitPictureDown) {
    state.settings.bindingMargin = 1;
    const QImage& page = Print(980, 1400);
    // Box from 87: (561 − 455) / 2 = 53 below it.
    EXPECT_EQ(Px(page, 35, 140), kBlack);
    EXPECT_EQ(Px(page, 36, 139), kWhite);
    EXPECT_EQ(Px(page, 944, 594), kBlack);
}

TEST_F(CalendarPages, ImageFrameOffLeavesThePictureBare) {
    state.settings.imageFrame = 0;
    const QImage& page = Print(980, 1400);
    EXPECT_EQ(Px(page, 35, 118), MakeRgb(255, 0, 0));
    EXPECT_EQ(Px(page, 944, 572), MakeRgb(0, 0, 255));
}

struct MonthRows {
    int year, month;
    int firstColumn;
    int lastRow;  // row of the last day, 1 = first week
    int lastColumn;
};

class MonthShapes : public CalendarPages, public ::testing::WithParamInterface<MonthRows> {};

TEST_P(MonthShapes, DaysStartInTheirColumnAndFillTheirRows) {
    const MonthRows m = GetParam();
    state.settings.year = m.year;
    state.settings.month = m.month;
    state.UpdateEra();
    const QImage& page = Print(980, 1400);
    const Grid g{35, 721, 130, 94};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(g.Number(page, c, 1).Any() > 0, c >= m.firstColumn) << "first week " << c;
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(g.Number(page, c, m.lastRow).Any() > 0, c <= m.lastColumn) << "last week " << c;
    for (int row = m.lastRow + 1; row <= 6; ++row)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(g.Number(page, c, row).Any(), 0) << row << c;
}

INSTANTIATE_TEST_SUITE_P(Months, MonthShapes,
                         ::testing::Values(MonthRows{2015, 2, 0, 4, 6},   // four full rows
                                           MonthRows{2027, 5, 6, 6, 1},   // six rows
                                           MonthRows{2026, 8, 6, 6, 1},   // from a Saturday
                                           MonthRows{2027, 10, 5, 6, 0},  // 31 from a Friday
                                           MonthRows{2027, 2, 1, 5, 0}));

struct DayHue {
    int year, month, day;
    int holidayFlag;  // 1 every year, 2 this month only
    Hue hue;
    const char* why;
};

class DayColours : public CalendarPages, public ::testing::WithParamInterface<DayHue> {};

TEST_P(DayColours, DayNumbersAreDrawnInTheirColour) {
    const DayHue c = GetParam();
    state.settings.year = c.year;
    state.settings.month = c.month;
    state.UpdateEra();
    if (c.holidayFlag == 1) state.schedule.days[c.day - 1].everyYear.holiday = 1;
    if (c.holidayFlag == 2) state.schedule.days[c.day - 1].thisMonth.holiday = 1;
    const QImage& page = Print(980, 1400);
    const int first = DayOfWeek(c.year, c.month, 1);
    const int cell = first + c.day - 1;
    const InkCount n = Grid{35, 721, 130, 94}.Number(page, cell % 7, 1 + cell / 7);
    ASSERT_GT(n.Any(), 10) << c.why;
    switch (c.hue) {
        case Hue::Red:
            EXPECT_TRUE(n.red > 10 && n.blue == 0 && n.dark < n.red / 4) << c.why;
            break;
        case Hue::Blue:
            EXPECT_TRUE(n.blue > 10 && n.red == 0 && n.dark < n.blue / 4) << c.why;
            break;
        default:
            EXPECT_TRUE(n.dark > 10 && n.red == 0 && n.blue == 0) << c.why;
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Year2027, DayColours,
    ::testing::Values(DayHue{2027, 3, 22, 0, Hue::Red, "substitute for the Sunday equinox"},
                      DayHue{2027, 5, 4, 0, Hue::Red, "みどりの日 on a Tuesday"},
                      DayHue{2027, 2, 23, 0, Hue::Red, "天皇誕生日"},
                      DayHue{2027, 7, 19, 0, Hue::Red, "海の日, third Monday"},
                      DayHue{2027, 3, 13, 1, Hue::Red, "Saturday, every-year holiday flag"},
                      DayHue{2027, 3, 10, 2, Hue::Red, "Wednesday, this month's holiday flag"},
                      DayHue{2027, 3, 20, 0, Hue::Blue, "plain Saturday"},
                      DayHue{2027, 3, 21, 0, Hue::Red, "Sunday"},
                      DayHue{2027, 3, 19, 0, Hue::Dark, "plain Friday"},
                      DayHue{2027, 1, 15, 0, Hue::Dark, "no longer 成人の日"}));

TEST_F(CalendarPages, SaturdaysAsHolidaysTurnRed) {
    state.settings.year = 2027;
    state.settings.month = 3;
    state.settings.saturdayHoliday = 1;
    state.UpdateEra();
    const QImage& page = Print(980, 1400);
    const InkCount n = Grid{35, 721, 130, 94}.Number(page, 6, 3);  // 20 March
    EXPECT_GT(n.red, 10);
    EXPECT_EQ(n.blue, 0);
}

// A 1400 × 980 page: hw 700, ux 50, u 30.625, top 2u = 61 (3u = 91 with the
// binding margin); image box 25..675 × 61..964; months 725..1375 ×
// 61..490 and 551..980, cells of 92.857 × 61.286.
TEST_F(CalendarPages, LandscapeReferencePointsAndTheNextMonth) {
    state.settings.year = 2026;
    state.settings.month = 12;
    state.UpdateEra();
    // January 2027's own schedule: a this-month holiday on Wednesday the 20th.
    MonthSchedule january;
    january.days[19].thisMonth.holiday = 1;
    ASSERT_TRUE(SaveMonthSchedule(january, 2027, 1));
    // December's, unsaved: a note of the dialog's.
    state.schedule.days[4].thisMonth.holiday = 1;
    const MonthSchedule shownBefore = state.schedule;
    const std::string eraBefore = state.eraName;

    const QImage& page = Print(1400, 980);
    // The 2:1 picture fits the width (650 × 325), centred down 61..964.
    const int y = 61 + (903 - 325) / 2;
    EXPECT_EQ(Px(page, 25, y), kBlack);
    EXPECT_EQ(Px(page, 26, y - 1), kWhite);
    EXPECT_EQ(Px(page, 674, y + 324), kBlack);
    // Both grids' lines.
    for (int x : {725, 817, 910, 1003, 1096, 1189, 1282}) {
        EXPECT_EQ(Px(page, x, 100), kBlack) << x;
        EXPECT_EQ(Px(page, x, 600), kBlack) << x;
    }
    for (int y1 : {61, 122, 183, 244, 306, 367, 428}) EXPECT_EQ(Px(page, 740, y1), kBlack) << y1;
    for (int y2 : {551, 612, 673, 734, 796, 857, 918}) EXPECT_EQ(Px(page, 740, y2), kBlack) << y2;
    // Titles stand on the grids' tops.
    EXPECT_GT(Count(page, 950, 30, 1150, 61).dark, 30);
    EXPECT_GT(Count(page, 950, 520, 1150, 551).dark, 30);
    EXPECT_EQ(Count(page, 700, 491, 1400, 515).Any(), 0);

    const Grid dec{725, 61, 650 / 7.0, 429 / 7.0}, jan{725, 551, 650 / 7.0, 429 / 7.0};
    EXPECT_GT(dec.Number(page, 6, 1).red, 10);  // 5 December, flagged in the dialog
    EXPECT_GT(jan.Number(page, 5, 1).red, 10);  // 1 January
    EXPECT_GT(jan.Number(page, 1, 3).red, 10);  // 11 January, 成人の日
    EXPECT_GT(jan.Number(page, 3, 4).red, 10);  // 20 January, January's own schedule
    EXPECT_GT(jan.Number(page, 0, 6).red, 10);  // 31 January: a sixth row
    EXPECT_EQ(dec.Number(page, 3, 3).red, 0);   // 16 December

    // The month shown is back with its schedule and era; December was saved.
    EXPECT_EQ(state.settings.year, 2026);
    EXPECT_EQ(state.settings.month, 12);
    EXPECT_EQ(state.eraName, eraBefore);
    EXPECT_EQ(std::memcmp(&state.schedule, &shownBefore, sizeof shownBefore), 0);
    MonthSchedule saved;
    LoadMonthSchedule(saved, 2026, 12);
    EXPECT_EQ(saved.days[4].thisMonth.holiday, 1);
}

TEST_F(CalendarPages, BindingMarginMovesBothLandscapeMonthsDown) {
    state.settings.bindingMargin = 1;
    const QImage& page = Print(1400, 980);
    EXPECT_EQ(FirstRowOf(page, 740, kBlack, 62), 91);
    EXPECT_EQ(FirstRowOf(page, 740, kBlack, 492), 581);
    EXPECT_NE(Px(page, 740, 61), kBlack);
}

TEST_F(CalendarPages, DecoratedGridsDrawShapesAndShadows) {
    for (int kind : {1, 2, 3, 4}) {
        state.settings.kind = kind;
        const QImage& page = Print(980, 1400);
        // Cell (0, 0) of the weekday band: inset g = 658 / 150 = 4, shadow s = 9;
        // the shape is 130 − 13 = 117 × 94 − 13 = 81.
        const Colour centre = Px(page, 35 + 4 + 20, 721 + 4 + 40);
        const Colour shadowOnly = Px(page, 35 + 4 + 117 + 4, 721 + 4 + 60);
        if (kind == 4) {
            EXPECT_EQ(centre, kWhite) << kind;
            EXPECT_EQ(shadowOnly, kWhite) << kind;
        } else {
            EXPECT_EQ(centre, kGrey) << kind;
            EXPECT_EQ(shadowOnly, 0x606060u) << kind;
        }
        // No grid lines on decorated pages.
        EXPECT_NE(Px(page, 165, 1300), kBlack) << kind;
    }
}

TEST_F(CalendarPages, NotesStandAboveTheCellBottom) {
    state.settings.year = 2027;
    state.settings.month = 3;
    platform::PutSjisField(state.schedule.days[9].thisMonth.note, kNoteBytes + 1, "会議");
    state.schedule.days[9].thisMonth.hasText = 1;
    platform::PutSjisField(state.schedule.days[9].everyYear.note, kNoteBytes + 1, "誕生日");
    state.schedule.days[9].everyYear.hasText = 1;
    const QImage& page = Print(980, 1400);
    // 10 March 2027: column 3, row 2; the cell ends at 721 + 282 = 1003 and
    // the notes' font is 10 × 700 / 281 = 24 pixels.
    const int l = 35 + 390 + 2, r = 35 + 520 - 2;
    EXPECT_GT(Count(page, l, 1003 - 24, r, 1003).dark, 20);
    EXPECT_GT(Count(page, l, 1003 - 48, r, 1003 - 24).dark, 20);
    // A note without its has-text flag is not drawn.
    state.schedule.days[9].everyYear.hasText = 0;
    const QImage& again = Print(980, 1400);
    EXPECT_EQ(Count(again, l, 1003 - 48, r, 1003 - 26).dark, 0);
}

TEST_F(CalendarPages, TitlesInBothLanguages) {
    state.settings.year = 1997;
    state.settings.month = 9;
    state.UpdateEra();
    EXPECT_EQ(PortraitTitle(state), "平成 9年 9月");
    EXPECT_EQ(state.EraTitle(), "平成 9年9月");
    state.settings.titleLanguage = 1;
    EXPECT_EQ(PortraitTitle(state), "9 September  1997");
    EXPECT_EQ(LandscapeTitle(state), "September  1997");
}

TEST_F(CalendarPages, PageFontsKeepThePreviewsProportion) {
    state.settings.dateFont.lfHeight = -12;
    state.settings.scheduleFont.lfHeight = 9;
    state.settings.titleFont.lfHeight = -1;
    const CalendarFonts f = PageFonts(state.settings, 7011, 280);
    EXPECT_EQ(f.date.lfHeight, -149);  // −12 × 3505 / 281 = −149.68
    EXPECT_EQ(f.schedule.lfHeight, 112);
    EXPECT_EQ(f.title.lfHeight, -12);
    // A tiny page never turns a height into the device default.
    EXPECT_EQ(PageFonts(state.settings, 40, 280).title.lfHeight, -1);
    EXPECT_EQ(ShadowColour(0xC8FFFF), 0x647F7Fu);
}

TEST_F(CalendarPages, PreviewMapsPointsToDays) {
    // May 2027 starts on a Saturday; a 336 × 280 box has cells of 48 × 40.
    const CalendarSettings& s = state.settings;
    EXPECT_EQ(PreviewDayAt(300, 10, 336, 280, s), 0);   // weekday names
    EXPECT_EQ(PreviewDayAt(10, 50, 336, 280, s), 0);    // before the 1st
    EXPECT_EQ(PreviewDayAt(290, 41, 336, 280, s), 1);   // Saturday of the first week
    EXPECT_EQ(PreviewDayAt(0, 80, 336, 280, s), 2);     // first cell of the second week
    EXPECT_EQ(PreviewDayAt(50, 279, 336, 280, s), 31);  // sixth week, Monday
    EXPECT_EQ(PreviewDayAt(100, 279, 336, 280, s), 0);  // after the 31st
    EXPECT_EQ(PreviewDayAt(336, 100, 336, 280, s), 0);  // outside the box
}

TEST_F(CalendarPages, PreviewFollowsTheKind) {
    RasterDevice box(kCalendarPreviewWidth, kCalendarPreviewHeight);
    CalendarPreview(box, 336, 280, state);
    EXPECT_EQ(box.PixelAt(48, 20), kBlack);  // a line of the plain grid
    EXPECT_EQ(box.PixelAt(2, 2), kGrey);
    state.settings.kind = 1;
    CalendarPreview(box, 336, 280, state);
    // Inset 280 / 100 = 2 and shadow 336 / 60 = 5 on a white box.
    EXPECT_EQ(box.PixelAt(1, 1), kWhite);
    EXPECT_EQ(box.PixelAt(4, 4), kGrey);
    EXPECT_EQ(box.PixelAt(48 - 3, 30), 0x606060u);
    for (int kind : {4, 5}) {
        state.settings.kind = kind;
        CalendarPreview(box, 336, 280, state);
        EXPECT_EQ(box.PixelAt(4, 4), kWhite) << kind;
        EXPECT_EQ(box.PixelAt(48, 100), kWhite) << kind;
    }
}

TEST_F(CalendarPages, StyleKindGoesToTheStylePage) {
    state.settings.kind = 5;
    const QImage& page = Print(980, 1400);
    // One month below the picture: block height (int)(1400 × 0.4) = 560 from
    // y = 840, no lines of the standard grid.
    EXPECT_NE(Px(page, 165, 760), kBlack);
    EXPECT_GT(Count(page, 0, 840, 980, 1400).Any(), 100);
    EXPECT_EQ(state.settings.kind, 5);
}

TEST_F(CalendarPages, MissingOrExtremePicturesLeaveTheGrid) {
    image::ClearImage(picture);
    const QImage& bare = Print(980, 1400);
    EXPECT_EQ(Count(bare, 0, 0, 980, 648).Any(), 0);
    EXPECT_EQ(Px(bare, 165, 760), kBlack);
    for (auto [w, h] : {std::pair{1, 4000}, std::pair{4000, 1}}) {
        testenv::MakeImage(
            picture, w, h, [](int, int) { return MakeRgb(0, 0, 0); }, false);
        const QImage& page = Print(980, 1400);
        // Nothing of the picture below its box.
        EXPECT_EQ(Count(page, 0, 649, 980, 669).Any(), 0) << w;
        image::ClearImage(picture);
    }
}

TEST_F(CalendarPages, FacesThatAreNotInstalledFallBackToJapaneseOnes) {
    RasterDevice d(100, 100);
    LOGFONTA f = DefaultLogFont();
    SetFaceName(f, "Nowhere Sans 3000");
    f.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    d.SelectFont(f);
    const QFontInfo info(d.CurrentFont());
    EXPECT_NE(info.family(), QStringLiteral("Nowhere Sans 3000"));
    EXPECT_TRUE(QFontMetrics(d.CurrentFont()).inFontUcs4(0x65E5)) << info.family().toStdString();
    EXPECT_TRUE(QFontMetrics(d.CurrentFont()).inFontUcs4(0x4E88)) << info.family().toStdString();
}

// A note longer than its day's cell is cut at the cell's edges on the
// printed page, never drawn over the neighbouring days: the PDF page is
// rendered and no pixel of the notes' colour lies outside the noted cells.
TEST_F(CalendarPages, LongNotesStayInsideTheirCellsOnThePrintedPage) {
    if (!testenv::HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm missing";
    state.settings.year = 2027;
    state.settings.month = 3;
    state.settings.scheduleColour = 0x00FF00;  // green: nothing else on the page is
    state.settings.dateBackColour = kWhite;
    state.settings.weekdayBackColour = kWhite;
    const int days[] = {10, 17};  // a Wednesday and the one below it
    for (int day : days) {
        ScheduleEntry& e = state.schedule.days[day - 1].thisMonth;
        platform::PutSjisField(e.note, kNoteBytes + 1, "あいうえおかきくけこさしすせそ");
        e.hasText = 1;
        ScheduleEntry& y = state.schedule.days[day - 1].everyYear;
        platform::PutSjisField(y.note, kNoteBytes + 1, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
        y.hasText = 1;
    }
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        state.settings.kind = kind;
        const std::string pdf = TempPath("notes.pdf");
        PdfPageOptions o;
        o.dpi = 100;
        o.overwrite = true;
        PdfFilePrinter file(pdf, o);
        auto device = file.TakeDevice();
        ASSERT_TRUE(device);
        const int dpi = device->LogPixelsX();
        int pageW = 0, pageH = 0;
        const Rect grid{100, 100, 100 + 7 * 90, 100 + 7 * 60};  // cells of 90 × 60
        CalendarFonts fonts = DialogFonts(state.settings);
        fonts.date.lfHeight = 20;
        fonts.schedule.lfHeight = 18;  // a note of 30 bytes is four cells wide
        ASSERT_TRUE(PrintOnDevice(std::move(device), "notes",
                                  [&](PrinterDevice& d, int w, int h) {
                                      pageW = w;
                                      pageH = h;
                                      ASSERT_TRUE(BeginPrintPage(d));
                                      if (kind == 0)
                                          PlainMonthGrid(d, grid, state, fonts);
                                      else
                                          DecoratedMonthGrid(d, grid, state, fonts);
                                      EndPrintPage(d);
                                  },
                                  {}));
        ASSERT_TRUE(file.Commit());
        const std::string prefix = TempPath("notes");
        ASSERT_EQ(testenv::Run("pdftoppm -r " + std::to_string(dpi) + " -singlefile '" + pdf +
                               "' '" + prefix + "'"),
                  0);
        printtest::Ppm page;
        ASSERT_TRUE(printtest::ReadPpm(prefix + ".ppm", page));
        // The page's origin is the printable area's corner, the margins
        // alike on every side.
        const int left = (page.width - pageW) / 2, top = (page.height - pageH) / 2;
        int inside = 0, outside = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const int r = page.At(x, y, 0), g = page.At(x, y, 1), b = page.At(x, y, 2);
                if (!(g > 120 && g - r > 60 && g - b > 60)) continue;
                const int gx = x - left - grid.left, gy = y - top - grid.top;
                // Day 10 is column 3 of week 2, day 17 the cell below; one
                // pixel of anti-aliasing is allowed at the edges.
                const bool inCell =
                    gx >= 3 * 90 - 1 && gx <= 4 * 90 && gy >= 2 * 60 - 1 && gy <= 4 * 60;
                ++(inCell ? inside : outside);
            }
        EXPECT_GT(inside, 100) << "the notes were drawn";
        EXPECT_EQ(outside, 0);
    }
}

}  // namespace
