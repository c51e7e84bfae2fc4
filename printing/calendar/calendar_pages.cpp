/*
 * Draws a month calendar on a printer device, as a full page with picture and title or as the
 * dialog's small preview. PrintCalendarPage picks the page routine, which scales the fonts, places
 * picture and title and hands a rectangle to MonthGrid for the plain or the decorated grid. Both
 * grids use 7 × 7 cells, weekday names on top, and take day positions from ForEachDay. Titles and
 * grids read month, era and schedule from one CalendarState, so these must agree before drawing.
 */
#include "printing/calendar/calendar_pages.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "printing/calendar/calendar_date.h"
#include "printing/placed_print.h"
#include "printing/print_frame.h"

namespace printing {

// Halving byte by byte keeps a low bit of one component from sliding into the next: 0x00FF00
// becomes 0x007F00.
Colour ShadowColour(Colour c) {
    const Colour r = (c & 0xFF) / 2, g = ((c >> 8) & 0xFF) / 2, b = ((c >> 16) & 0xFF) / 2;
    return r | (g << 8) | (b << 16);
}

CalendarFonts DialogFonts(const CalendarSettings& s) {
    return {s.titleFont, s.dateFont, s.scheduleFont};
}

// The height is cut toward zero and keeps its sign, which in a LOGFONT tells character height from
// cell height. With pageH 7000 and a box of 280 the factor is 3500 / 281, about 12.46, and a
// height of -12 becomes -149.
CalendarFonts PageFonts(const CalendarSettings& s, int pageH, int previewBoxHeight) {
    CalendarFonts f = DialogFonts(s);
    const double k = double(pageH / 2) / (previewBoxHeight + 1);
    for (LOGFONTA* lf : {&f.title, &f.date, &f.schedule}) {
        const int h = int(lf->lfHeight * k);
        // A font of height 0 would be the device's 10-point default.
        lf->lfHeight = h != 0 ? h : (lf->lfHeight < 0 ? -1 : lf->lfHeight > 0 ? 1 : 0);
    }
    return f;
}

namespace {

Colour HeaderColour(const CalendarSettings& s, int dayOfWeek) {
    return dayOfWeek == 0 ? kCalendarRed : dayOfWeek == 6 ? kCalendarBlue : s.titleColour;
}

Colour DayTextColour(const CalendarState& st, int day) {
    switch (ClassifyDay(st.settings, st.schedule, day)) {
        case DayColour::Red:
            return kCalendarRed;
        case DayColour::Blue:
            return kCalendarBlue;
        default:
            return st.settings.dateColour;
    }
}

// Calls `cell(day, column, row)` for every day of the month, row 1 being the
// first week (row 0 holds the weekday names).
void ForEachDay(const CalendarSettings& s, const std::function<void(int, int, int)>& cell) {
    // May 2019 starts on a Wednesday, so day 1 goes to column 3 of row 1 and day 5, the Sunday, to
    // column 0 of row 2. A 31-day month that starts on a Saturday reaches row 6, so the grids need
    // seven rows with the header.
    int column = DayOfWeek(s.year, s.month, 1), row = 1;
    for (int day = 1; day <= DaysInMonth(s.year, s.month); ++day) {
        cell(day, column, row);
        if (++column == 7) {
            column = 0;
            ++row;
        }
    }
}

void FillRect(PrinterDevice& d, int l, int t, int r, int b, Colour c) {
    d.SelectPen(Pen{false, 1, c});
    d.SelectBrush(Brush{false, c});
    d.Rectangle(l, t, r, b);
}

void Text(PrinterDevice& d, int x, int y, const std::string& text, Colour c) {
    d.SetTextColor(c);
    d.TextOut(x, y, text);
}

// The notes of a day, centred in its cell above `bottom`: the this-month
// note one line up, the every-year note two. A note longer than the cell is
// cut at the cell's edges, never drawn over its neighbours.
void Notes(PrinterDevice& d, const CalendarState& st, const CalendarFonts& fonts, int day,
           const Rect& cell, int bottom) {
    const DaySchedule& ds = st.schedule.days[day - 1];
    if (ds.everyYear.hasText != 1 && ds.thisMonth.hasText != 1) return;
    d.SelectFont(fonts.schedule);
    // The sign of lfHeight only tells how the height is measured, so the line step takes the
    // absolute value. A height of 0 gives no step; it is then measured, which needs the schedule
    // font selected first.
    int line = std::abs(fonts.schedule.lfHeight);
    if (line == 0) line = d.GetTextExtent("0").cy;
    d.SetBkMode(TRANSPARENT);
    d.SetTextColor(st.settings.scheduleColour);
    auto note = [&](const std::string& text, int lines) {
        // The box's top sets the line: with a bottom of 200 and a line of 20 the this-month note
        // starts at 180 and the every-year note at 160, even when it is the only one.
        Rect box{cell.left, bottom - lines * line, cell.right, cell.bottom};
        d.DrawText(text, box, DT_CENTER | DT_SINGLELINE);
    };
    if (ds.thisMonth.hasText == 1) note(ds.thisMonth.NoteUtf8(), 1);
    if (ds.everyYear.hasText == 1) note(ds.everyYear.NoteUtf8(), 2);
}

void Shape(PrinterDevice& d, int kind, int l, int t, int w, int h, Colour c) {
    if (kind < 1 || kind > 3) return;
    d.SelectPen(Pen{false, 1, c});
    d.SelectBrush(Brush{false, c});
    if (kind == 1)
        d.Rectangle(l, t, l + w, t + h);
    else if (kind == 2)
        d.Ellipse(l, t, l + w, t + h);
    else
        d.RoundRect(l, t, l + w, t + h, w / 5, h / 5);
}

// The decorated grid with its inset g and shadow offset s; `kind` 4 (or any
// other than 1..3) draws the names and numbers alone.
void ShapeGrid(PrinterDevice& d, const Rect& r, const CalendarState& st, const CalendarFonts& fonts,
               int kind, int g, int s) {
    const CalendarSettings& cs = st.settings;
    // hw and hh are half a cell. Shape, inset and shadow offset together fill one cell: for 1400 ×
    // 1050 with g = 7 and s = 14 the cell is 200 wide, the shape 179, and the shadow runs from 21
    // to 200, the cell's edge.
    const double hw = r.Width() / 14.0, hh = r.Height() / 14.0;
    const int sw = int(2 * hw) - s - g, sh = int(2 * hh) - s - g;
    // The step is cut to whole pixels once and then multiplied, so rows are evenly spaced but
    // drift up: at a height of 1000 the step is 142 and row 6 starts at 852, not 857.
    const int rowStep = int(2 * hh);
    d.SetBkMode(TRANSPARENT);
    d.SetTextAlign(TA_CENTER | TA_TOP);
    for (int i = 0; i < 7; ++i) {
        const int cx = r.left + int(i * 2 * hw);
        Shape(d, kind, cx + g + s, r.top + g + s, sw, sh, ShadowColour(cs.weekdayBackColour));
        Shape(d, kind, cx + g, r.top + g, sw, sh, cs.weekdayBackColour);
        d.SelectFont(fonts.title);
        Text(d, cx + g + sw / 2, r.top + g + int(hh / 2), WeekdayName(cs.titleLanguage, i),
             HeaderColour(cs, i));
    }
    ForEachDay(cs, [&](int day, int column, int row) {
        const int cx = r.left + int(column * 2 * hw), cy = r.top + row * rowStep;
        Shape(d, kind, cx + g + s, cy + g + s, sw, sh, ShadowColour(cs.dateBackColour));
        Shape(d, kind, cx + g, cy + g, sw, sh, cs.dateBackColour);
        // Notes leaves the schedule font selected, so the date font has to be selected again for
        // each day.
        d.SelectFont(fonts.date);
        Text(d, cx + g + sw / 2, cy + g, std::to_string(day), DayTextColour(st, day));
        Notes(d, st, fonts, day, Rect{cx + g, cy + g, cx + g + sw, cy + g + sh}, cy + g + sh);
    });
}

void MonthGrid(PrinterDevice& d, const Rect& r, const CalendarState& st,
               const CalendarFonts& fonts) {
    if (st.settings.kind >= 1 && st.settings.kind <= 4)
        DecoratedMonthGrid(d, r, st, fonts);
    else
        PlainMonthGrid(d, r, st, fonts);
}

void DrawPicture(PrinterDevice& d, const Rect& box, const CalendarPageInput& in, bool frame) {
    if (!in.picture || in.picture->Empty()) return;
    const PicturePlace p = FitPictureInBox(box, in.picture->width, in.picture->height);
    if (p.w <= 0 || p.h <= 0) return;
    d.SetMapMode(MM_TEXT);
    d.SetStretchBltMode(COLORONCOLOR);
    PrintImageRecord(d, *in.picture, p.x, p.y, p.scale);
    if (!frame) return;
    d.SelectPen(Pen{false, 1, 0});
    // The lines run on the picture's outermost pixels, hence the -1: a picture 400 wide at x = 100
    // has its right line at 499.
    d.MoveTo(p.x, p.y);
    d.LineTo(p.x + p.w - 1, p.y);
    d.LineTo(p.x + p.w - 1, p.y + p.h - 1);
    d.LineTo(p.x, p.y + p.h - 1);
    d.LineTo(p.x, p.y);
}

// The page title font: the title face at (int)((2u − u/2) × 0.8), in black.
LOGFONTA PageTitleFont(const CalendarSettings& s, double u) {
    // For u = 100 the height is (200 - 50) × 0.8 = 120. It is positive, so it means the full cell
    // height of a line, and StandardPortraitPage can use it as a distance. The floor of 1 avoids
    // 0, which would ask for a default size.
    LOGFONTA f = s.titleFont;
    f.lfHeight = int((2 * u - u / 2) * 0.8);
    if (f.lfHeight < 1) f.lfHeight = 1;
    return f;
}

void PageTitle(PrinterDevice& d, const LOGFONTA& font, unsigned align, int x, int y,
               const std::string& text) {
    d.SelectFont(font);
    d.SetTextAlign(align);
    d.SetBkMode(TRANSPARENT);
    Text(d, x, y, text, 0);
}

}  // namespace

PicturePlace FitPictureInBox(const Rect& box, int width, int height) {
    PicturePlace p;
    const int bw = box.Width(), bh = box.Height();
    p.scale = FitScale(bw, bh, width, height);
    p.w = int(p.scale * width);
    p.h = int(p.scale * height);
    p.x = p.w < bw ? box.left + (bw - p.w) / 2 : box.left;
    p.y = p.h < bh ? box.top + (bh - p.h) / 2 : box.top;
    return p;
}

std::string PortraitTitle(const CalendarState& st) {
    char buf[128];
    if (st.settings.titleLanguage == 1)
        std::snprintf(buf, sizeof buf, "%d %s  %4d", st.settings.month,
                      EnglishMonthName(st.settings.month), st.settings.year);
    else
        std::snprintf(buf, sizeof buf, "%s %d年 %d月", st.eraName.c_str(), st.eraYear,
                      st.settings.month);
    return buf;
}

std::string LandscapeTitle(const CalendarState& st) {
    if (st.settings.titleLanguage != 1) return PortraitTitle(st);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s  %4d", EnglishMonthName(st.settings.month),
                  st.settings.year);
    return buf;
}

void PlainMonthGrid(PrinterDevice& d, const Rect& r, const CalendarState& st,
                    const CalendarFonts& fonts) {
    const CalendarSettings& s = st.settings;
    const double hw = r.Width() / 14.0, hh = r.Height() / 14.0;
    FillRect(d, r.left, r.top, r.right, r.bottom, s.dateBackColour);
    FillRect(d, r.left, r.top, r.right, r.top + int(2 * hh), s.weekdayBackColour);
    // FillRect leaves its own pen selected, so black has to be chosen after the bands are painted.
    d.SelectPen(Pen{false, 1, 0});
    for (int k = 0; k <= 7; ++k) {
        const int x = r.left + int(k * 2 * hw), y = r.top + int(k * 2 * hh);
        d.MoveTo(x, r.top);
        d.LineTo(x, r.bottom);
        d.MoveTo(r.left, y);
        d.LineTo(r.right, y);
    }
    d.SetBkMode(TRANSPARENT);
    d.SetTextAlign(TA_CENTER | TA_TOP);
    d.SelectFont(fonts.title);
    for (int i = 0; i < 7; ++i)
        Text(d, r.left + int(i * 2 * hw) + int(hw), r.top + int(hh / 2),
             WeekdayName(s.titleLanguage, i), HeaderColour(s, i));
    ForEachDay(s, [&](int day, int column, int row) {
        const int x = r.left + int(column * 2 * hw) + int(hw);
        d.SelectFont(fonts.date);
        Text(d, x, r.top + int(row * 2 * hh), std::to_string(day), DayTextColour(st, day));
        const Rect cell{r.left + int(column * 2 * hw), r.top + int(row * 2 * hh),
                        r.left + int((column + 1) * 2 * hw), r.top + int((row + 1) * 2 * hh)};
        Notes(d, st, fonts, day, cell, cell.bottom);
    });
}

void DecoratedMonthGrid(PrinterDevice& d, const Rect& r, const CalendarState& st,
                        const CalendarFonts& fonts) {
    ShapeGrid(d, r, st, fonts, st.settings.kind, r.Height() / 150, r.Width() / 100);
}

void CalendarPreview(PrinterDevice& d, int w, int h, const CalendarState& st) {
    const Rect box{0, 0, w, h};
    const CalendarFonts fonts = DialogFonts(st.settings);
    const int kind = st.settings.kind;
    if (kind == 0) {
        PlainMonthGrid(d, box, st, fonts);
        return;
    }
    FillRect(d, 0, 0, w, h, 0xFFFFFF);
    // Kind 5 shows as kind 4 does, names and numbers alone. In a box of 336 × 280 the inset is 2
    // pixels and the shadow offset 5.
    ShapeGrid(d, box, st, fonts, kind <= 3 ? kind : 4, h / 100, w / 60);
}

// The inverse of ForEachDay, but with weeks counted from 0. In a 336 × 280 box the cells are 48 ×
// 40; for May 2019, whose day 1 is in column 3, the point (10, 90) is column 0 of week 1 and gives
// 0 + 7 - 3 + 1 = 5.
int PreviewDayAt(int x, int y, int w, int h, const CalendarSettings& s) {
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x >= w || y >= h) return 0;
    const double cellW = w / 7.0, cellH = h / 7.0;
    if (y < cellH) return 0;
    const int column = int(x / cellW), row = int((y - cellH) / cellH);
    const int day = column + 7 * row - DayOfWeek(s.year, s.month, 1) + 1;
    return day >= 1 && day <= DaysInMonth(s.year, s.month) ? day : 0;
}

bool StandardPortraitPage(PrinterDevice& d, int pageW, int pageH, CalendarState& st,
                          const CalendarPageInput& in) {
    if (!BeginPrintPage(d)) return false;
    const CalendarSettings& s = st.settings;
    // u is 1/32 of the page height. For pageH 3200 it is 100 and the title 120 high: the picture
    // box ends at 1480, the title runs from 1530 to 1650, and the grid begins at 1650.
    const double u = (pageH / 2) / 16.0;
    const CalendarFonts fonts = PageFonts(s, pageH, in.previewBoxHeight);
    const LOGFONTA titleFont = PageTitleFont(s, u);
    const int titleHeight = titleFont.lfHeight;
    const int left = int(pageW / 28.0), right = int(pageW - pageW / 28.0);

    const Rect box{left, int(s.bindingMargin ? 2 * u : u), right, pageH / 2 - titleHeight};
    DrawPicture(d, box, in, s.imageFrame == 1);
    PageTitle(d, titleFont, TA_CENTER | TA_TOP, pageW / 2, pageH / 2 - titleHeight + int(u / 2),
              PortraitTitle(st));
    MonthGrid(d, Rect{left, pageH / 2 + int(u / 2), right, pageH - int(u / 2)}, st, fonts);
    EndPrintPage(d);
    return true;
}

bool StandardLandscapePage(PrinterDevice& d, int pageW, int pageH, CalendarState& st,
                           const CalendarPageInput& in) {
    if (!BeginPrintPage(d)) return false;
    CalendarSettings& s = st.settings;
    const int hw = pageW / 2;
    const double ux = hw / 14.0, u = (pageH / 2) / 16.0;
    // The title stands with its bottom on this line, where picture box and grid begin. It is about
    // 1.2 u high, so the 2 u above are enough for it.
    const int top = int(s.bindingMargin ? 3 * u : 2 * u);
    const CalendarFonts fonts = PageFonts(s, pageH, in.previewBoxHeight);
    const LOGFONTA titleFont = PageTitleFont(s, u);
    const int titleX = hw + (pageW - hw) / 2;
    const int left = hw + int(ux / 2), right = pageW - int(ux / 2);

    DrawPicture(d, Rect{int(ux / 2), top, int(hw - ux / 2), int(pageH - u / 2)}, in,
                s.imageFrame == 1);
    PageTitle(d, titleFont, TA_BOTTOM | TA_CENTER, titleX, top, LandscapeTitle(st));
    MonthGrid(d, Rect{left, top, right, pageH / 2}, st, fonts);

    // The next month with its own era and schedule; the month shown comes back
    // afterwards from memory, so a schedule that could not be saved is not lost.
    const int year = s.year, month = s.month;
    const MonthSchedule shown = st.schedule;
    st.store.Save(st.schedule, year, month);
    // `s` is a reference into `st`, so this moves the month that titles and grids read. Era and
    // schedule must follow before the second grid is drawn, or the new days would carry the old
    // month's notes.
    NextMonth(s.year, s.month);
    // Past the last allowed year the lower right half stays empty.
    const bool visit = s.year <= kMaxCalendarYear;
    if (visit) {
        st.UpdateEra();
        st.store.Load(st.schedule, s.year, s.month);
        PageTitle(d, titleFont, TA_BOTTOM | TA_CENTER, titleX, pageH / 2 + top, LandscapeTitle(st));
        MonthGrid(d, Rect{left, pageH / 2 + top, right, pageH}, st, fonts);
    }
    // Needed even when no second month was drawn, because NextMonth has already run on the
    // settings. Year and month go back before UpdateEra, which is passed no month and has to find
    // it in the state.
    s.year = year;
    s.month = month;
    st.UpdateEra();
    st.schedule = shown;
    EndPrintPage(d);
    return true;
}

bool PrintCalendarPage(PrinterDevice& d, int pageW, int pageH, CalendarState& st,
                       const CalendarPageInput& in) {
    if (st.settings.kind == 5) return StylePage(d, pageW, pageH, st, in);
    return pageW < pageH ? StandardPortraitPage(d, pageW, pageH, st, in)
                         : StandardLandscapePage(d, pageW, pageH, st, in);
}

}  // namespace printing
