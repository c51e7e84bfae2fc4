// The calendar pages of the five standard kinds and the month preview of the
// calendar printing dialog. Plain functions of a printer device: the same
// code draws the preview on a raster page and the page on a printer or PDF.
#pragma once

#include <string>

#include "image/image_record.h"
#include "printing/calendar/calendar_state.h"
#include "printing/device.h"

namespace printing {

// The dialog's month preview box (static 1011), in screen pixels. The page
// fonts keep the proportion to the month grid they have in this box, so a
// page printed without the dialog (mirell-cli) uses the same size.
inline constexpr int kCalendarPreviewWidth = 336;
inline constexpr int kCalendarPreviewHeight = 280;

inline constexpr Colour kCalendarRed = 0x0000FF;   // RGB(255, 0, 0)
inline constexpr Colour kCalendarBlue = 0xFF0000;  // RGB(0, 0, 255)

// Each component halved.
Colour ShadowColour(Colour c);

// The three fonts a grid draws with.
struct CalendarFonts {
    LOGFONTA title, date, schedule;
};
// The dialog's fonts at their own heights (the preview).
CalendarFonts DialogFonts(const CalendarSettings& s);
// The dialog's fonts for a page: lfHeight × (pageH / 2) / (previewBoxHeight + 1),
// never 0 where it was not.
CalendarFonts PageFonts(const CalendarSettings& s, int pageH, int previewBoxHeight);

// What a calendar page draws besides the state.
struct CalendarPageInput {
    const image::ImageRecord* picture = nullptr;  // may be empty: no picture
    int previewBoxHeight = kCalendarPreviewHeight;
};

// The job's page routine (document "Mirell ｶﾚﾝﾀﾞｰ"): kind 5 to StylePage,
// portrait pages (pageW < pageH) to the portrait form, others to the
// landscape form. One page, bracketed by its own StartPage / EndPage. The
// state is as before afterwards (month, era, schedule). False when the page
// could not be started.
bool PrintCalendarPage(PrinterDevice& d, int pageW, int pageH, CalendarState& state,
                       const CalendarPageInput& in);
// The picture in the upper half, the month below.
bool StandardPortraitPage(PrinterDevice& d, int pageW, int pageH, CalendarState& state,
                          const CalendarPageInput& in);
// The picture on the left half, the month shown and the next one on the right.
bool StandardLandscapePage(PrinterDevice& d, int pageW, int pageH, CalendarState& state,
                           const CalendarPageInput& in);
// The style-specified page of kind 5 (style_page.h).
bool StylePage(PrinterDevice& d, int pageW, int pageH, CalendarState& state,
               const CalendarPageInput& in);

// Kind 0: coloured bands, black lines, in `r`.
void PlainMonthGrid(PrinterDevice& d, const Rect& r, const CalendarState& state,
                    const CalendarFonts& fonts);
// Kinds 1..4 on paper: shapes with shadows (none for kind 4).
void DecoratedMonthGrid(PrinterDevice& d, const Rect& r, const CalendarState& state,
                        const CalendarFonts& fonts);
// The month shown in the whole box of w × h pixels, the fonts at their own
// sizes.
void CalendarPreview(PrinterDevice& d, int w, int h, const CalendarState& state);

// The day under a point of the preview box, 0 for the header row and for
// cells outside the month.
int PreviewDayAt(int x, int y, int w, int h, const CalendarSettings& s);

// Where the picture lands in a box: fitted keeping its aspect, centred.
struct PicturePlace {
    int x = 0, y = 0, w = 0, h = 0;
    double scale = 0;
};
PicturePlace FitPictureInBox(const Rect& box, int width, int height);

// Page titles: "%s %d年 %d月" (era, era year, month) in Japanese; in English
// "%d %s  %4d" on portrait pages and "%s  %4d" on landscape pages.
std::string PortraitTitle(const CalendarState& state);
std::string LandscapeTitle(const CalendarState& state);

}  // namespace printing
