// The style-specified calendar page (kind 5): one, two, six or twelve months
// below the picture or over it in a corner, as grids or in one row, or the
// desk calendar. The same routine draws the style dialog's preview, with the
// state's preview flag set: then it brackets no page, draws no white halos
// and draws its lines one pixel wide.
#pragma once

#include <vector>

#include "printing/calendar/calendar_pages.h"

namespace printing {

// The six fields the style settings dialog edits.
struct StyleFields {
    int monthsPerPage = 0;
    int datesOverImage = 0;
    int datesOverImagePosition = 0;
    int datesInOneRow = 0;
    int deskCalendar = 0;
    int deskCalendarStyle = 0;
    bool operator==(const StyleFields&) const = default;
};
StyleFields StyleFieldsOf(const CalendarSettings& s);
void SetStyleFields(CalendarSettings& s, const StyleFields& f);

// The style dialog's enabling, by its rules in order: the desk calendar is
// for one month and excludes dates over the picture and dates in one row;
// one row is for one or two months. A desk calendar that no longer applies
// (more than one month) is cleared in `f`.
struct StyleEnabling {
    bool desk = false;       // check "卓上ｶﾚﾝﾀﾞｰ形式"
    bool overImage = false;  // check "画像と日付けを重ねる"
    bool positions = false;  // the four corner radios
    bool oneRow = false;     // check "日付けを横一列にする"
    bool styles = false;     // the three desk style radios
};
StyleEnabling StyleDialogEnabling(StyleFields& f);

// Months per page for monthsPerPage 0..3.
int StyleMonthCount(const CalendarSettings& s);

// The picture's area and the months' block of a page not printed over the
// picture (the block is empty when the months go over the picture).
struct StyleAreas {
    Rect image;
    Rect block;
};
StyleAreas StyleLayout(const CalendarSettings& s, int pageW, int pageH);

// One part of a style page as the page routine placed it, in page pixels:
// the picture's printed rectangle, or the rectangle a calendar part was
// given (a month block or strip, the year title, a desk calendar's
// neighbour, its heading of the month shown, its days). Parts are listed in
// the order they are drawn, each before its drawing starts, so whatever a
// device draws after a part is listed and before the next belongs to it.
struct StylePart {
    enum class Kind { Picture, Title, Month, Strip, Neighbour, Heading, Days };
    Kind kind = Kind::Picture;
    Rect area;
    int month = 0;  // the month drawn (0 for the picture and the title)
};
using StyleParts = std::vector<StylePart>;

// StylePage, listing its parts into `parts` as it draws them.
bool StylePage(PrinterDevice& d, int pageW, int pageH, CalendarState& state,
               const CalendarPageInput& in, StyleParts* parts);

// The first month of a six-month page: January for a month shown up to
// June, else July.
int FirstOfHalfYear(int month);

// The desk calendar (one month, its neighbours small above it).
bool DeskCalendarPage(PrinterDevice& d, int pageW, int pageH, CalendarState& state,
                      const CalendarPageInput& in, StyleParts* parts = nullptr);

// The style dialog's page preview: the page shrunk into a box of
// boxW × boxH, keeping its proportion and centred.
Rect StylePreviewPage(int boxW, int boxH, int pageW, int pageH);

}  // namespace printing
