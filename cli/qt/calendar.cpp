// mirell-cli calendar: one calendar page into a PDF file through the page
// routine of the calendar dialog and the PDF file printer, for scripts and
// for checking a layout without the dialog (kind 5 with the style
// dialog's fields). The page uses the default fonts
// and colours and an empty schedule, so it depends on the arguments alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/command.h"
#include "cli/qt/page_options.h"
#include "formats/dispatch.h"
#include "image/image_record.h"
#include "printing/calendar/calendar_date.h"
#include "printing/calendar/calendar_pages.h"
#include "printing/print_frame.h"

namespace {

int RunCalendar(const cli::Args& args);
const cli::CliCommand kCalendar("calendar", RunCalendar);

int RunCalendar(const cli::Args& args) {
    printing::CalendarState state;
    printing::CalendarSettings& s = state.settings;
    state.store.SetReadOnly(true);
    std::string imagePath, pdf;
    bool haveYear = false, haveMonth = false, styleAsked = false;
    printing::PdfPageOptions page;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        std::string why;
        const cli::PageOption taken = cli::ParsePageOption(args, i, page, why);
        if (taken == cli::PageOption::Bad) return cli::UsageError(kCalendar, why);
        if (taken == cli::PageOption::Taken) continue;
        if (a == "--year" && hasValue) {
            if (!cli::ParseInt(args[++i], printing::kMinCalendarYear, printing::kMaxCalendarYear,
                               s.year))
                return cli::UsageError(kCalendar, "YEAR must be 1900..9999");
            haveYear = true;
        } else if (a == "--month" && hasValue) {
            if (!cli::ParseInt(args[++i], 1, 12, s.month))
                return cli::UsageError(kCalendar, "MONTH must be 1..12");
            haveMonth = true;
        } else if (a == "--kind" && hasValue) {
            if (!cli::ParseInt(args[++i], 0, 5, s.kind))
                return cli::UsageError(kCalendar, "KIND must be 0..5");
        } else if (a == "--months" && hasValue) {
            const std::string& v = args[++i];
            s.monthsPerPage = v == "1" ? 0 : v == "2" ? 1 : v == "6" ? 2 : v == "12" ? 3 : -1;
            if (s.monthsPerPage < 0)
                return cli::UsageError(kCalendar, "MONTHS must be 1, 2, 6 or 12");
            styleAsked = true;
        } else if (a == "--over-image" && hasValue) {
            const std::string& v = args[++i];
            s.datesOverImagePosition = v == "tl"   ? 0
                                       : v == "bl" ? 1
                                       : v == "tr" ? 2
                                       : v == "br" ? 3
                                                   : -1;
            if (s.datesOverImagePosition < 0)
                return cli::UsageError(kCalendar, "the corner must be tl, bl, tr or br");
            s.datesOverImage = 1;
            styleAsked = true;
        } else if (a == "--one-row") {
            s.datesInOneRow = 1;
            styleAsked = true;
        } else if (a == "--desk" && hasValue) {
            if (!cli::ParseInt(args[++i], 1, 3, s.deskCalendarStyle))
                return cli::UsageError(kCalendar, "the desk style must be 1, 2 or 3");
            s.deskCalendarStyle -= 1;
            s.deskCalendar = 1;
            styleAsked = true;
        } else if (a == "--english") {
            s.titleLanguage = 1;
        } else if (a == "--saturday-holiday") {
            s.saturdayHoliday = 1;
        } else if (a == "--image" && hasValue) {
            imagePath = args[++i];
        } else if (a == "--pdf" && hasValue) {
            pdf = args[++i];
        } else {
            return cli::UsageError(kCalendar, "unknown or incomplete option '" + a + "'");
        }
    }
    if (!haveYear || !haveMonth || pdf.empty())
        return cli::UsageError(kCalendar, "--year, --month and --pdf are needed");
    // The style dialog's rules: the desk calendar is one month, without dates
    // over the picture or in one row; one row is for one or two months.
    if (styleAsked && s.kind != 5) return cli::UsageError(kCalendar, "style options need --kind 5");
    if (s.deskCalendar && (s.monthsPerPage != 0 || s.datesOverImage || s.datesInOneRow))
        return cli::UsageError(kCalendar,
                               "--desk is one month, not over the picture or in one row");
    if (s.datesInOneRow && s.monthsPerPage > 1)
        return cli::UsageError(kCalendar, "--one-row is for one or two months");
    state.UpdateEra();

    image::ImageRecord picture;
    if (!imagePath.empty() && !formats::LoadImage(imagePath, picture, false))
        return 1;  // the reader said why
    printing::CalendarPageInput in;
    in.picture = &picture;
    const int rc = cli::PrintIntoPdf(kCalendar.name, pdf, page, printing::PrintPath::Calendar,
                                     [&](printing::PrinterDevice& d, int w, int h) {
                                         return printing::PrintCalendarPage(d, w, h, state, in);
                                     });
    image::ClearImage(picture);
    return rc;
}

}  // namespace
