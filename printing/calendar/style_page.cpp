/*
 * Draws the calendar page for printing and for the style preview: a picture with one, two, six or
 * twelve months over or below it, or a desk calendar page. StylePage chooses the route,
 * StyleLayout divides the page, and the picture is drawn before the months so that they can lie on
 * top of it. The drawing routines read month, era and schedule from the shared CalendarState, so
 * another month has to be put there by MonthVisits before it is drawn. With st.preview set, the
 * page is neither begun nor ended, halos are left out and lines are thinner.
 */
#include "printing/calendar/style_page.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "printing/calendar/calendar_date.h"
#include "printing/placed_print.h"
#include "printing/print_frame.h"

namespace printing {

namespace {

constexpr Colour kLightGrey = 0xC8C8C8;  // RGB(200, 200, 200): the marks
constexpr Colour kMiniGrey = 0xC0C0C0;   // the neighbours' month numbers

using Kind = StylePart::Kind;

// Draws nothing: it notes where a part of the page lies for callers that passed a list. Printing
// without a list passes null, and the call then does nothing.
void Place(StyleParts* parts, Kind kind, const Rect& area, int month = 0) {
    if (parts) parts->push_back(StylePart{kind, area, month});
}

// The height is kept at 1 or more because GDI takes an lfHeight of 0 as a request for its default
// size, which would put large text into a tiny block.
LOGFONTA Sized(const LOGFONTA& base, int height) {
    LOGFONTA f = base;
    f.lfHeight = std::max(1, height);
    return f;
}

Colour DayColourOf(const CalendarState& st, int day) {
    switch (ClassifyDay(st.settings, st.schedule, day)) {
        case DayColour::Red:
            return kCalendarRed;
        case DayColour::Blue:
            return kCalendarBlue;
        default:
            return st.settings.dateColour;
    }
}

// The name row goes by the weekday alone: Sunday red, Saturday blue, whatever the Saturday setting
// or the entries say. Numbers take their colour from ClassifyDay through DayColourOf, so a number
// can be red under a blue name.
Colour NameColourOf(const CalendarSettings& s, int dow) {
    return dow == 0 ? kCalendarRed : dow == 6 ? kCalendarBlue : s.titleColour;
}

// Text at (x, y) in the current font and alignment; over the picture first
// in white at every offset of −r..r (a halo that keeps it readable), unless
// previewing.
void Say(PrinterDevice& d, const CalendarState& st, int x, int y, const std::string& text, Colour c,
         int halo = 0) {
    d.SetBkMode(TRANSPARENT);
    if (halo > 0 && !st.preview) {
        d.SetTextColor(0xFFFFFF);
        // A halo of 2 puts 24 white copies around the text, the 5 by 5 offsets without the middle
        // one, which the coloured text covers. The white copies have to come first or they would
        // paint over it.
        for (int dy = -halo; dy <= halo; ++dy)
            for (int dx = -halo; dx <= halo; ++dx)
                if (dx || dy) d.TextOut(x + dx, y + dy, text);
    }
    d.SetTextColor(c);
    d.TextOut(x, y, text);
}

void Line(PrinterDevice& d, const CalendarState& st, int x0, int y0, int x1, int y1, Colour c) {
    d.SelectPen(Pen{false, st.preview ? 1 : 3, c});
    d.MoveTo(x0, y0);
    d.LineTo(x1, y1);
}

// The English label carries the month name, as in "May 2024", while the Japanese one is the year
// alone, as in "2024年". Both use the month currently in st, so a visited month gets its own year.
std::string YearLabel(const CalendarState& st) {
    char buf[64];
    if (st.settings.titleLanguage == 1)
        std::snprintf(buf, sizeof buf, "%s %4d", EnglishMonthName(st.settings.month),
                      st.settings.year);
    else
        std::snprintf(buf, sizeof buf, "%d年", st.settings.year);
    return buf;
}

// Draws `draw` for another month with its era and schedule, the month shown
// saved first and given back afterwards from memory.
class MonthVisits {
  public:
    explicit MonthVisits(CalendarState& st)
        : st_(st), year_(st.settings.year), month_(st.settings.month), shown_(st.schedule) {
        // The members already hold the year, month and schedule at this point. The result of Save
        // is not needed for the way back, since the destructor restores the month from shown_ and
        // not from the file.
        st_.store.Save(st_.schedule, year_, month_);
    }
    // Runs on every way out of the drawing routines, early returns included. Year and month go
    // back before UpdateEra, which works out the era of the month the settings name.
    ~MonthVisits() {
        st_.settings.year = year_;
        st_.settings.month = month_;
        st_.UpdateEra();
        st_.schedule = shown_;
    }
    bool Visit(int year, int month) {
        // The check stands before the first assignment, so a refused year leaves the state as it
        // was and the caller skips that month. This happens at the ends of the range, for example
        // for the month before January 1900.
        if (year < kMinCalendarYear || year > kMaxCalendarYear) return false;
        st_.settings.year = year;
        st_.settings.month = month;
        st_.UpdateEra();
        // The month shown comes from memory, so its entries are right even if the store did not
        // write them. In a page of six or twelve months it is visited like the others and takes
        // this branch.
        if (year == year_ && month == month_)
            st_.schedule = shown_;
        else
            st_.store.Load(st_.schedule, year, month);
        return true;
    }
    int Year() const { return year_; }
    int Month() const { return month_; }

  private:
    CalendarState& st_;
    int year_, month_;
    MonthSchedule shown_;
};

// One line at the bottom of `box` in the current font, cut at the box's
// edges: a long note never reaches into its neighbour's place.
void SayIn(PrinterDevice& d, Rect box, const std::string& text, Colour c, unsigned align) {
    d.SetBkMode(TRANSPARENT);
    d.SetTextColor(c);
    // DT_BOTTOM takes effect only together with DT_SINGLELINE. Leaving out DT_NOCLIP is what makes
    // the box cut the text.
    d.DrawText(text, box, align | DT_SINGLELINE | DT_BOTTOM);
}

// Column 0 is Sunday. In a month that begins on a Friday (5), day 3 gives 5 + 2 = 7, which is
// column 0 here and week 1 in WeekOf. Both read year and month from the settings, so they follow
// the month being visited.
int ColumnOf(const CalendarSettings& s, int day) {
    return (DayOfWeek(s.year, s.month, 1) + day - 1) % 7;
}
// The largest value is 5: a 31-day month beginning on a Saturday gives (6 + 30) / 7. The grids
// therefore have to leave room for six weeks under the names.
int WeekOf(const CalendarSettings& s, int day) {
    return (DayOfWeek(s.year, s.month, 1) + day - 1) / 7;
}

// Grid of a month over the picture: names at the top, numbers a row high,
// every text haloed.
void OverImageGrid(PrinterDevice& d, const Rect& r, const CalendarState& st) {
    const CalendarSettings& s = st.settings;
    // Seven rows hold the names and up to six weeks. With a height of 700 a row is 100, the names
    // are 30 high, the first week starts at 40 and a sixth week ends at 640. A box under 7 pixels
    // either way gives a zero column or row and is left empty.
    const int col = r.Width() / 7, row = r.Height() / 7;
    if (col <= 0 || row <= 0) return;
    d.SetTextAlign(TA_CENTER | TA_TOP);
    d.SelectFont(Sized(s.titleFont, int(row * 0.3)));
    for (int i = 0; i < 7; ++i)
        Say(d, st, r.left + i * col + col / 2, r.top, WeekdayName(s.titleLanguage, i),
            NameColourOf(s, i), 2);
    d.SelectFont(Sized(s.dateFont, row));
    const int first = r.top + int(row * 0.4);
    for (int day = 1; day <= DaysInMonth(s.year, s.month); ++day)
        Say(d, st, r.left + ColumnOf(s, day) * col + col / 2, first + WeekOf(s, day) * row,
            std::to_string(day), DayColourOf(st, day), 2);
}

// Grid of a month on white paper, optionally with the notes and the grey
// angles that mark each name and number.
void BelowImageGrid(PrinterDevice& d, const Rect& r, const CalendarState& st, bool notes,
                    bool marks) {
    const CalendarSettings& s = st.settings;
    const int col = r.Width() / 7, row = r.Height() / 7;
    if (col <= 0 || row <= 0) return;
    // Text sizes come from the shorter side and not from the row height, so in a tall, narrow
    // block the numbers shrink with the columns. Names take 0.3 of this value, numbers 0.7 and
    // notes 0.1.
    const int e = std::min(r.Width(), r.Height()) / 8;
    auto mark = [&](int x, int y) {
        if (!marks) return;
        Line(d, st, x, y, x, y + int(row * 0.4), kLightGrey);
        Line(d, st, x, y, x + int(col * 0.8), y, kLightGrey);
    };
    d.SetTextAlign(TA_CENTER | TA_TOP);
    // All marks are drawn before the first text, so names and numbers lie on top of the grey
    // lines. Each angle starts at the upper left corner of its cell.
    for (int i = 0; i < 7; ++i) mark(r.left + i * col, r.top);
    const int first = r.top + int(row * 0.4);
    for (int day = 1; day <= DaysInMonth(s.year, s.month); ++day)
        mark(r.left + ColumnOf(s, day) * col, first + WeekOf(s, day) * row);
    d.SetTextAlign(TA_CENTER | TA_TOP);
    d.SelectFont(Sized(s.titleFont, int(e * 0.3)));
    for (int i = 0; i < 7; ++i)
        Say(d, st, r.left + i * col + col / 2, r.top, WeekdayName(s.titleLanguage, i),
            NameColourOf(s, i));
    d.SelectFont(Sized(s.dateFont, int(e * 0.7)));
    for (int day = 1; day <= DaysInMonth(s.year, s.month); ++day)
        Say(d, st, r.left + ColumnOf(s, day) * col + col / 2, first + WeekOf(s, day) * row,
            std::to_string(day), DayColourOf(st, day));
    if (!notes) return;
    d.SelectFont(Sized(s.scheduleFont, int(e * 0.1)));
    d.SetTextAlign(TA_CENTER | TA_BOTTOM);
    for (int day = 1; day <= DaysInMonth(s.year, s.month); ++day) {
        const DaySchedule& ds = st.schedule.days[day - 1];
        const int x = r.left + ColumnOf(s, day) * col + col / 2;
        const int bottom = first + (WeekOf(s, day) + 1) * row;
        const int left = x - col / 2, top = bottom - row;
        // Both notes stand at the bottom of the day's cell, one above the other. With a row of
        // 100, this month's note ends at 100 and the every-year note at 80, so the two lines keep
        // apart while the note font is lower than a fifth of a row.
        if (ds.thisMonth.hasText == 1)
            SayIn(d, Rect{left, top, left + col, bottom}, ds.thisMonth.NoteUtf8(), s.scheduleColour,
                  DT_CENTER);
        if (ds.everyYear.hasText == 1)
            SayIn(d, Rect{left, top, left + col, bottom - int(row * 0.2)}, ds.everyYear.NoteUtf8(),
                  s.scheduleColour, DT_CENTER);
    }
}

enum class BlockMode { OverFew, OverMany, BelowMany, BelowFew };

// One month as a block: its number (and for one or two months the year
// label) beside or above its grid.
void MonthBlock(PrinterDevice& d, const Rect& r, const CalendarState& st, BlockMode mode,
                StyleParts* parts) {
    const CalendarSettings& s = st.settings;
    Place(parts, Kind::Month, r, s.month);
    const int H = r.Height(), U = H / 13, W = r.Width();
    if (H <= 0 || W <= 0) return;
    const std::string number = std::to_string(s.month);
    if (mode == BlockMode::BelowFew) {
        // The division comes first, so a height of 450 gives a band of 100 for the number and
        // leaves 350 to the grid. Under 9 pixels the quotient is 0 and the band is held at 1.
        const int numberH = std::max(1, H / 9 * 2);
        BelowImageGrid(d, Rect{r.left, r.top + numberH, r.right, r.bottom}, st, true, false);
        const int x = r.left + W / 14, y = r.top + numberH;
        d.SetTextAlign(TA_LEFT | TA_BOTTOM);
        d.SelectFont(Sized(s.titleFont, numberH));
        // The extent is that of the font selected at the moment, so it has to be taken before the
        // smaller label font is chosen. The label then starts a fourteenth of the block's width
        // after the number, on the same bottom line.
        const int numberW = d.GetTextExtent(number).cx;
        Say(d, st, x, y, number, 0);
        d.SelectFont(Sized(s.titleFont, numberH / 2));
        Say(d, st, x + numberW + W / 14, y, YearLabel(st), 0);
        return;
    }
    const bool over = mode == BlockMode::OverFew || mode == BlockMode::OverMany;
    // The left quarter is for the number, the rest for the grid. With a width of 400 the grid
    // starts at 100 and is 300 wide, and the number ends at 85, a twentieth of the grid's width
    // before it.
    const int m = r.left + W / 4;
    const Rect grid{m, r.top, r.right, r.bottom};
    if (over)
        OverImageGrid(d, grid, st);
    else
        BelowImageGrid(d, grid, st, false, false);
    // A block under 13 pixels has no room for a legible number beside its grid.
    if (U == 0) return;
    // The number's height counts in thirteenths of the block: seven of them for BelowMany and four
    // for the other two modes that get here, times 0.7. A block 130 high gives about 49 or 28.
    // Font and alignment are set again below because the grid has left its own behind.
    const int numberH = std::max(1, int(U * (mode == BlockMode::BelowMany ? 7 : 4) * 0.7));
    const int x = m - (r.right - m) / 20;
    const Colour c = over ? 0x808080 : 0;
    d.SetTextAlign(TA_RIGHT | TA_TOP);
    d.SelectFont(Sized(s.titleFont, numberH));
    Say(d, st, x, r.top, number, c, over ? 2 : 0);
    if (mode == BlockMode::OverFew) {
        d.SelectFont(Sized(s.titleFont, H / 26));
        Say(d, st, x, r.top + numberH, YearLabel(st), c, 2);
    }
}

// One month in a single row. The label area (5 of 37 parts of the width) is
// on the left for the first month and on the right for the second. Decided
// here: the month number (the strip's height) and the year label (0.4 of
// it, bottom-aligned with the strip) stand side by side in that area, so
// neither leaves the strip nor meets the next strip or the page's edge.
void MonthStrip(PrinterDevice& d, const Rect& r, const CalendarState& st, bool second, bool over,
                StyleParts* parts) {
    const CalendarSettings& s = st.settings;
    Place(parts, Kind::Strip, r, s.month);
    const int h = r.Height(), W = r.Width();
    if (h <= 0 || W <= 0) return;
    const int labelW = W * 5 / 37;
    const int daysLeft = second ? r.left : r.left + labelW;
    // Kept as a fraction so that rounding does not add up along the row. A width of 3700 has a
    // label area of 500 and cells of about 103.2, which puts the centre of day 31 at 3148 from the
    // first cell's edge. The width is for 31 days, so a shorter month leaves its last cells blank.
    const double cell = (W - labelW) / 31.0;
    const int dayHalo = over ? 2 : 0, labelHalo = over ? 4 : 0;
    d.SetTextAlign(TA_CENTER | TA_TOP);
    for (int day = 1; day <= DaysInMonth(s.year, s.month); ++day) {
        const int x = daysLeft + int((day - 1) * cell + cell / 2);
        // The strip is split in height: the weekday name takes the upper 0.3 and the number the
        // lower 0.7, which is why the font changes twice for each day.
        d.SelectFont(Sized(s.titleFont, int(h * 0.3)));
        Say(d, st, x, r.top, WeekdayName(s.titleLanguage, DayOfWeek(s.year, s.month, day)),
            NameColourOf(s, DayOfWeek(s.year, s.month, day)), dayHalo);
        d.SelectFont(Sized(s.dateFont, int(h * 0.7)));
        Say(d, st, x, r.top + int(h * 0.3), std::to_string(day), DayColourOf(st, day), dayHalo);
    }
    const Colour c = over ? 0x808080 : 0;
    const int gap = std::max(1, labelW / 20);
    const std::string number = std::to_string(s.month), label = YearLabel(st);
    const LOGFONTA numberFont = Sized(s.titleFont, h), labelFont = Sized(s.titleFont, int(h * 0.4));
    d.SelectFont(numberFont);
    // Measured while the number's font is selected; both branches need the width after they have
    // switched to the label font.
    const int numberW = d.GetTextExtent(number).cx;
    if (!second) {
        // Here the texts run leftwards from the days: the number ends one gap before the first
        // cell and the label one gap before the number. With a label area of 500 the gap is 25 and
        // the number ends at 475. The second strip mirrors this on the right, with the number
        // first.
        const int x = r.left + labelW - gap;
        d.SetTextAlign(TA_RIGHT | TA_TOP);
        Say(d, st, x, r.top, number, c, labelHalo);
        d.SelectFont(labelFont);
        d.SetTextAlign(TA_RIGHT | TA_BOTTOM);
        Say(d, st, x - numberW - gap, r.bottom, label, c, labelHalo);
    } else {
        const int x = r.right - labelW + gap;
        d.SetTextAlign(TA_LEFT | TA_TOP);
        Say(d, st, x, r.top, number, c, labelHalo);
        d.SelectFont(labelFont);
        d.SetTextAlign(TA_LEFT | TA_BOTTOM);
        Say(d, st, x + numberW + gap, r.bottom, label, c, labelHalo);
    }
}

// The title band: `width` from x, `height` from y.
void YearTitle(PrinterDevice& d, const CalendarState& st, int x, int y, int width, int height,
               bool over, Colour c, StyleParts* parts) {
    // The recorded part is the whole band, even where the text is shorter.
    Place(parts, Kind::Title, Rect{x, y, x + width, y + height});
    char buf[64];
    if (st.settings.titleLanguage == 1)
        std::snprintf(buf, sizeof buf, "     %d CALENDAR", st.settings.year);
    else
        std::snprintf(buf, sizeof buf, "     %d年　カレンダー", st.settings.year);
    d.SelectFont(Sized(st.settings.titleFont, height));
    d.SetTextAlign(TA_LEFT | TA_TOP);
    d.SetBkMode(TRANSPARENT);
    if (over && !st.preview) {
        d.SetTextColor(0xFFFFFF);
        for (int dy = -4; dy < 4; ++dy)
            for (int dx = -4; dx < 4; ++dx) d.TextOut(x + dx, y + dy, buf);
    }
    d.SetTextColor(c);
    d.TextOut(x, y, buf);
}

// Six months from `firstMonth` side by side in `row`, each its own block.
void SixBlocks(PrinterDevice& d, const Rect& row, CalendarState& st, MonthVisits& v, int firstMonth,
               BlockMode mode, StyleParts* parts) {
    // Rounded down, so up to 5 pixels at the right of the row stay free. v.Year() is the year the
    // visits began with, and callers pass 1 or 7 as the first month, so all six stay inside that
    // year.
    const int w = row.Width() / 6;
    for (int i = 0; i < 6; ++i) {
        if (!v.Visit(v.Year(), firstMonth + i)) continue;
        MonthBlock(d, Rect{row.left + i * w, row.top, row.left + (i + 1) * w, row.bottom}, st, mode,
                   parts);
    }
}

void NextOf(int& y, int& m) { NextMonth(y, m); }

void BelowImageMonths(PrinterDevice& d, const Rect& R, CalendarState& st, StyleParts* parts) {
    const CalendarSettings& s = st.settings;
    const int count = StyleMonthCount(s);
    const int W = R.Width(), H = R.Height();
    // From here on s follows each visit, since it refers to the settings inside st. The month
    // after is therefore worked out from v before any visit, and the half year below is asked of v
    // too.
    MonthVisits v(st);
    int ny = v.Year(), nm = v.Month();
    NextOf(ny, nm);
    if (s.datesInOneRow && count <= 2) {
        int k = W / 37, L = W;
        int gap = int(k * 0.1);
        // A strip is 37 times as wide as high; when the height is short, both shrink together. Two
        // strips need the gap and 2.5 strip heights: with a width of 7400 and a height of 200, k
        // falls from 200 to 72 and the length to 2664. The strips then lie at 20..92 and 128..200,
        // which just fills the area.
        if (count == 1 && H < gap + k) {
            k = H - gap;
            L = int(k * 37);
        }
        if (count == 2 && H < int(gap + 2.5 * k)) {
            k = int((H - gap) / 2.5);
            L = int(k * 37);
        }
        if (k <= 0) return;
        MonthStrip(d, Rect{R.left, R.top + gap, R.left + L, R.top + gap + k}, st, false, false,
                   parts);
        if (count == 2 && v.Visit(ny, nm)) {
            const int top = R.top + gap + int(1.5 * k);
            MonthStrip(d, Rect{R.left, top, R.left + L, top + k}, st, true, false, parts);
        }
        return;
    }
    switch (count) {
        case 1:
            MonthBlock(d, R, st, BlockMode::BelowFew, parts);
            break;
        case 2: {
            // Dividing by 2.1 instead of 2 leaves a space between the blocks: a width of 2100
            // gives two of about 1000 with 100 between them. The second is set from the right
            // edge.
            const int q = int(W / 2.1);
            MonthBlock(d, Rect{R.left, R.top, R.left + q, R.bottom}, st, BlockMode::BelowFew,
                       parts);
            if (v.Visit(ny, nm))
                MonthBlock(d, Rect{R.right - q, R.top, R.right, R.bottom}, st, BlockMode::BelowFew,
                           parts);
            break;
        }
        default: {
            // The title takes the upper fifth and the blocks share the rest, in one row for six
            // months and in two equal rows for twelve.
            const int t = int(H * 0.2);
            YearTitle(d, st, R.left, R.top, W, t, false, 0, parts);
            if (count == 6) {
                // Six months means the half year that holds the month shown, so September gives
                // July to December.
                SixBlocks(d, Rect{R.left, R.top + t, R.right, R.bottom}, st, v,
                          FirstOfHalfYear(v.Month()), BlockMode::BelowMany, parts);
            } else {
                const int rowH = (H - t) / 2;
                SixBlocks(d, Rect{R.left, R.top + t, R.right, R.top + t + rowH}, st, v, 1,
                          BlockMode::BelowMany, parts);
                SixBlocks(d, Rect{R.left, R.top + t + rowH, R.right, R.top + t + 2 * rowH}, st, v,
                          7, BlockMode::BelowMany, parts);
            }
        }
    }
}

void OverImageMonths(PrinterDevice& d, const Rect& img, CalendarState& st, StyleParts* parts) {
    const CalendarSettings& s = st.settings;
    const int count = StyleMonthCount(s);
    const int l = img.left, t = img.top, r = img.right, bm = img.bottom;
    // The margin is a thirtieth of the picture's shorter side, and the months keep this far from
    // its edges. In the pages of six and twelve months it is also the height of the title band.
    const int e = std::min(r - l, bm - t) / 30;
    const int f = (r - l) - 2 * e, h = (bm - t) - 2 * e;
    if (f <= 0 || h <= 0) return;
    // The position counts down the left side and then the right: 0 is top left, 1 bottom left, 2
    // top right and 3 bottom right.
    const bool left = s.datesOverImagePosition == 0 || s.datesOverImagePosition == 1;
    const bool top = s.datesOverImagePosition == 0 || s.datesOverImagePosition == 2;
    MonthVisits v(st);
    int ny = v.Year(), nm = v.Month();
    NextOf(ny, nm);
    if (s.datesInOneRow && count <= 2) {
        int k = f / 37, width = f;
        if (count == 1 && h < k) {
            k = h;
            width = int(h * 37);
        }
        if (count == 2 && 2.5 * k > h) {
            k = int(h / 2.5);
            width = int(k * 37);
        }
        if (k <= 0) return;
        // Strips start at the left margin for all four positions, and of the setting only top or
        // bottom counts here. The pages of six and twelve months below do the same.
        const int x = l + e;
        if (count == 1) {
            const int y = top ? t + e : bm - e - k;
            MonthStrip(d, Rect{x, y, x + width, y + k}, st, false, true, parts);
            return;
        }
        // At the bottom, room is kept for both strips, 2.5 k in all, so the second one ends at the
        // margin. It is kept even when the second month is refused.
        const int y1 = top ? t + e : bm - e - int(1.5 * k) - k;
        MonthStrip(d, Rect{x, y1, x + width, y1 + k}, st, false, true, parts);
        if (v.Visit(ny, nm)) {
            const int y2 = y1 + int(1.5 * k);
            MonthStrip(d, Rect{x, y2, x + width, y2 + k}, st, true, true, parts);
        }
        return;
    }
    if (count <= 2) {
        // A block is 0.65 times as high as wide. One month on a usable width of 1200 is 600 by
        // 390; if only 260 are free in height, it becomes 400 by 260. Two months are placed by
        // their total width, so the pair stays inside the margin on the right as well.
        int W = count == 1 ? f / 2 : f / 3, H = int(W * 0.65);
        if (h < H) {
            H = h;
            W = int(h / 0.65);
        }
        const int total = count * W;
        const int x = left ? l + e : r - e - total;
        const int y = top ? t + e : bm - e - H;
        MonthBlock(d, Rect{x, y, x + W, y + H}, st, BlockMode::OverFew, parts);
        if (count == 2 && v.Visit(ny, nm))
            MonthBlock(d, Rect{x + W, y, x + 2 * W, y + H}, st, BlockMode::OverFew, parts);
        return;
    }
    // Height of all rows as a share of the width, twice as much for twelve months because they
    // take two rows. A usable width of 3000 gives 324 or 649. If the title band and the rows do
    // not fit, the height is cut to what is left and the width follows by the same ratio.
    const double ratio = count == 6 ? 0.1083 : 0.2166;
    int height = int(f * ratio), width = f;
    if (e + height > h) {
        height = h - e;
        width = int((h - e) / ratio);
    }
    if (height <= 0) return;
    const int x = l + e;
    // The title band lies directly above the rows in both cases. At the top it pushes the rows
    // down by its height; at the bottom the rows end at the margin and the title goes above them.
    const int rowsTop = top ? t + 2 * e : bm - e - height;
    const int titleTop = top ? t + e : rowsTop - e;
    const Colour titleColour = count == 6 ? 0x323232 : 0x646464;
    YearTitle(d, st, x, titleTop, width, e, true, titleColour, parts);
    if (count == 6) {
        SixBlocks(d, Rect{x, rowsTop, x + width, rowsTop + height}, st, v,
                  FirstOfHalfYear(v.Month()), BlockMode::OverMany, parts);
    } else {
        const int rowH = height / 2;
        SixBlocks(d, Rect{x, rowsTop, x + width, rowsTop + rowH}, st, v, 1, BlockMode::OverMany,
                  parts);
        SixBlocks(d, Rect{x, rowsTop + rowH, x + width, rowsTop + 2 * rowH}, st, v, 7,
                  BlockMode::OverMany, parts);
    }
}

// The picture fitted into `area`, centred; its printed rectangle (the area
// itself when there is no picture, so that months over it still have room).
Rect PlacePicture(PrinterDevice& d, const Rect& area, const CalendarPageInput& in,
                  StyleParts* parts) {
    // No picture, an empty one or one that fits to nothing leaves the area undrawn and records no
    // part.
    if (!in.picture || in.picture->Empty()) return area;
    const PicturePlace p = FitPictureInBox(area, in.picture->width, in.picture->height);
    if (p.w <= 0 || p.h <= 0) return area;
    const Rect printed{p.x, p.y, p.x + p.w, p.y + p.h};
    Place(parts, Kind::Picture, printed);
    d.SetMapMode(MM_TEXT);
    d.SetStretchBltMode(COLORONCOLOR);
    PrintImageRecord(d, *in.picture, p.x, p.y, p.scale);
    return printed;
}

}  // namespace

StyleFields StyleFieldsOf(const CalendarSettings& s) {
    // The values go in by position, so their order has to match the members of StyleFields.
    return {s.monthsPerPage, s.datesOverImage, s.datesOverImagePosition,
            s.datesInOneRow, s.deskCalendar,   s.deskCalendarStyle};
}

void SetStyleFields(CalendarSettings& s, const StyleFields& f) {
    s.monthsPerPage = f.monthsPerPage;
    s.datesOverImage = f.datesOverImage;
    s.datesOverImagePosition = f.datesOverImagePosition;
    s.datesInOneRow = f.datesInOneRow;
    s.deskCalendar = f.deskCalendar;
    s.deskCalendarStyle = f.deskCalendarStyle;
}

// Changes f as well as reading it: a desk calendar exists only for one month per page, so its flag
// is cleared when more months are chosen. While it is on, the picture, position and one-row
// controls are disabled but their values in f are kept and come back into use when it is switched
// off.
StyleEnabling StyleDialogEnabling(StyleFields& f) {
    StyleEnabling e;
    const bool one = f.monthsPerPage == 0, fewMonths = f.monthsPerPage <= 1;
    e.desk = one;
    e.oneRow = fewMonths;
    e.positions = f.datesOverImage != 0;
    if (one) e.desk = e.styles = f.datesInOneRow == 0;
    if (!f.deskCalendar || !one) {
        f.deskCalendar = 0;
        e.overImage = true;
        e.positions = f.datesOverImage != 0;
        e.oneRow = fewMonths;
        e.styles = false;
    } else {
        e.overImage = e.positions = e.oneRow = false;
        e.styles = true;
    }
    return e;
}

int StyleMonthCount(const CalendarSettings& s) {
    static const int kCounts[4] = {1, 2, 6, 12};
    // A value outside 0..3 is taken as the nearest end, so the index stays inside the table.
    return kCounts[std::clamp(s.monthsPerPage, 0, 3)];
}

int FirstOfHalfYear(int month) { return month <= 6 ? 1 : 7; }

StyleAreas StyleLayout(const CalendarSettings& s, int a, int b) {
    StyleAreas out;
    if (s.datesOverImage) {
        // The block is not set here; StylePage draws the months into the picture's rectangle in
        // this case.
        out.image = Rect{0, 0, a, b};
        return out;
    }
    const int count = StyleMonthCount(s);
    int g = 0, w = a;
    if (s.datesInOneRow && count <= 2) {
        g = int(b * (count == 1 ? 0.05 : 0.1));
        out.image = Rect{0, 0, a, b - g};
        out.block = Rect{0, b - g, a, b};
        return out;
    }
    switch (count) {
        case 1:
            // The block's height follows from the width at 0.6 per month, but may take no more
            // than a share of the page. A page of 1000 by 2000 gives 600 at full width. At 1000 by
            // 1000 the limit of 400 applies, the width becomes 666 and the block lies centred at
            // 167..833. The other cases do the same with a half or a sixth of the width for each
            // month.
            g = int(a * 0.6);
            if (int(b * 0.4) < g) {
                g = int(b * 0.4);
                w = int(g / 0.6);
            }
            break;
        case 2:
            g = int(a / 2 * 0.6);
            if (int(b * 0.3) < g) {
                g = int(b * 0.3);
                w = int(g / 0.6) * 2;
            }
            break;
        case 6:
            g = int(a / 6 * 0.6);
            if (int(b * 0.2) < g) {
                g = int(b * 0.2);
                w = int(g / 0.6) * 6;
            }
            break;
        default:
            // Two rows of six, so the height is doubled here and halved again when the width is
            // worked back from the limit.
            g = 2 * int(a / 6 * 0.6);
            if (int(b * 0.2) < g) {
                g = int(b * 0.2);
                w = int(g / 2 / 0.6) * 6;
            }
    }
    // Keeps the left edge of the centred block from going below 0.
    w = std::min(w, a);
    out.image = Rect{0, 0, a, b - g};
    out.block = Rect{(a - w) / 2, b - g, (a - w) / 2 + w, b};
    return out;
}

Rect StylePreviewPage(int boxW, int boxH, int pageW, int pageH) {
    // Leaves before a scale is taken from a page without size. After that one scale serves both
    // sides, which keeps the page's proportions in the box.
    if (pageW <= 0 || pageH <= 0) return Rect{};
    const double scale = FitScale(boxW, boxH, pageW, pageH);
    const int w = int(scale * pageW), h = int(scale * pageH);
    const int x = (boxW - w) / 2, y = (boxH - h) / 2;
    return Rect{x, y, x + w, y + h};
}

bool DeskCalendarPage(PrinterDevice& d, int pageW, int pageH, CalendarState& st,
                      const CalendarPageInput& in, StyleParts* parts) {
    // In the preview the test stops before BeginPrintPage, and EndPrintPage at the end is held
    // back by the same flag, so the two stay paired.
    if (!st.preview && !BeginPrintPage(d)) return false;
    PlacePicture(d, Rect{0, 0, pageW / 2, pageH}, in, parts);
    const CalendarSettings& s = st.settings;
    const int style = std::clamp(s.deskCalendarStyle, 0, 2);
    const double v = pageH / 20.0;
    // The two small months frame the heading. A page 2400 wide gives months of 400 by 272, the
    // previous one at 1260..1660 and the next at 2000..2400, and the heading has the space between
    // them.
    const int mw = pageW / 6, mh = int(mw * 0.68), y0 = int(v);
    const int x0 = pageW / 2 + pageW / 40;
    {
        // The inner block ends before the month shown is drawn, because the destructor of visits
        // puts year, month, era and schedule back. Without it the heading and the days below would
        // be those of the last neighbour visited.
        MonthVisits visits(st);
        auto mini = [&](int year, int month, int left) {
            if (!visits.Visit(year, month)) return;
            Place(parts, Kind::Neighbour, Rect{left, y0, left + mw, y0 + mh}, month);
            d.SelectFont(Sized(s.titleFont, mh));
            d.SetTextAlign(TA_CENTER | TA_TOP);
            // The large grey number is drawn before the grid so that the small names and days lie
            // over it.
            Say(d, st, left + mw / 2, y0, std::to_string(month), kMiniGrey);
            BelowImageGrid(d, Rect{left, y0, left + mw, y0 + mh}, st, false, true);
        };
        int py = visits.Year(), pm = visits.Month(), ny = py, nm = pm;
        PreviousMonth(py, pm);
        NextMonth(ny, nm);
        mini(py, pm, x0);
        mini(ny, nm, pageW - mw);
    }
    // The month shown.
    const int y1 = y0 + mh + mh / 4;
    Place(parts, Kind::Heading, Rect{x0 + mw, y0, pageW - mw, y1}, s.month);
    d.SetTextAlign(TA_CENTER | TA_TOP);
    d.SelectFont(Sized(s.titleFont, mh));
    Say(d, st, (x0 + pageW) / 2, y0, std::to_string(s.month), 0);
    d.SelectFont(Sized(s.titleFont, mh / 4));
    Say(d, st, (x0 + pageW) / 2, y0 + mh, YearLabel(st), 0);
    Place(parts, Kind::Days, Rect{x0, y1, pageW, pageH}, s.month);
    const int days = DaysInMonth(s.year, s.month);
    if (style == 2) {
        BelowImageGrid(d, Rect{x0, y1, pageW, pageH}, st, true, true);
    } else {
        // Style 1 one list of days, style 2 two columns of 16 and 15.
        const int rows = style == 0 ? 32 : 17;
        // One row more than a column has days: 32 for up to 31, 17 for 16. With 1600 left under
        // the heading a single list has rows of 50, and day 31 stands on the line at 1550, clear
        // of the bottom edge.
        const double r = double(pageH - y1) / rows;
        const double k = style == 0 ? 0.5 : 0.35;
        const LOGFONTA nameFont = Sized(s.titleFont, int(r * k));
        const LOGFONTA numberFont = Sized(s.dateFont, int(style == 0 ? r : r * 0.7));
        const LOGFONTA noteFont = Sized(s.scheduleFont, int(r * (style == 0 ? 0.6 : k)));
        d.SelectFont(numberFont);
        // Widths come from sample texts and not from each day's own, so numbers, names and notes
        // line up down the column. Each sample is measured with the font it will be drawn in.
        const int numberW = d.GetTextExtent(style == 0 ? "*30*" : "30").cx;
        d.SelectFont(nameFont);
        const int nameW = d.GetTextExtent(style == 0 ? "*SUN*" : "SUN*").cx;
        const int perColumn = style == 0 ? days : 16;
        const int columnW = style == 0 ? pageW - x0 : (pageW - x0) / 2;
        for (int day = 1; day <= days; ++day) {
            // In two columns day 16 is column 0, row 16 and day 17 is column 1, row 1. A single
            // list has as many rows as the month has days, so its column stays 0. Rows count from
            // 1 because y is the line under the day.
            const int column = (day - 1) / perColumn, index = (day - 1) % perColumn + 1;
            // A 3-pixel pen reaches a pixel past its end points: stop short
            // of the page's edge.
            const int left = x0 + column * columnW, right = std::min(left + columnW, pageW - 2);
            const int y = std::min(y1 + int(r * index), pageH - 2);
            Line(d, st, left, y, right, y, kLightGrey);
            const int dow = DayOfWeek(s.year, s.month, day);
            char num[8];
            std::snprintf(num, sizeof num, "%2d", day);
            d.SetTextAlign(TA_CENTER | TA_BOTTOM);
            d.SelectFont(numberFont);
            Say(d, st, left + numberW / 2, y, num, DayColourOf(st, day));
            d.SelectFont(nameFont);
            Say(d, st, left + numberW + nameW / 2, y, WeekdayName(s.titleLanguage, dow),
                NameColourOf(s, dow));
            const DaySchedule& ds = st.schedule.days[day - 1];
            const int notesLeft = left + numberW + nameW;
            d.SelectFont(noteFont);
            d.SetTextAlign(TA_LEFT | TA_BOTTOM);
            // Each note keeps to its half of the line.
            const int middle = notesLeft + (right - notesLeft) / 2, top = y - int(r) - 1;
            // The every-year note takes the left half and this month's note the right one. A
            // missing note leaves its half blank; the other does not spread into it.
            if (ds.everyYear.hasText == 1)
                SayIn(d, Rect{notesLeft, top, middle, y}, ds.everyYear.NoteUtf8(), s.scheduleColour,
                      DT_LEFT);
            if (ds.thisMonth.hasText == 1)
                SayIn(d, Rect{middle, top, right, y}, ds.thisMonth.NoteUtf8(), s.scheduleColour,
                      DT_LEFT);
        }
    }
    if (!st.preview) EndPrintPage(d);
    return true;
}

bool StylePage(PrinterDevice& d, int pageW, int pageH, CalendarState& st,
               const CalendarPageInput& in) {
    return StylePage(d, pageW, pageH, st, in, nullptr);
}

bool StylePage(PrinterDevice& d, int pageW, int pageH, CalendarState& st,
               const CalendarPageInput& in, StyleParts* parts) {
    const CalendarSettings& s = st.settings;
    // The desk calendar flag counts only with one month per page; with more it may still be set in
    // the settings and is passed over here.
    if (s.monthsPerPage == 0 && s.deskCalendar)
        return DeskCalendarPage(d, pageW, pageH, st, in, parts);
    if (!st.preview && !BeginPrintPage(d)) return false;
    const StyleAreas areas = StyleLayout(s, pageW, pageH);
    Rect printed = PlacePicture(d, areas.image, in, parts);
    // A picture too thin to carry the months (a sliver of an extreme aspect
    // ratio) gets them over the whole page instead, where they stay legible.
    const int least = std::min(pageW, pageH) / 4;
    // On a page of 2000 by 3000 the least size is 500, so a picture printed 2000 by 300 sends the
    // months to the full picture area, which is the whole page when dates go over the picture.
    // Months below the picture do not use this rectangle.
    if (printed.Width() < least || printed.Height() < least) printed = areas.image;
    if (s.datesOverImage)
        OverImageMonths(d, printed, st, parts);
    else
        BelowImageMonths(d, areas.block, st, parts);
    if (!st.preview) EndPrintPage(d);
    return true;
}

}  // namespace printing
