// mirell-cli calendar: one calendar page into a PDF file through the page
// routine of the calendar dialog and the PDF file printer, for scripts and
// for checking a layout without the dialog (kind 5 with the style
// dialog's fields). The page uses the default fonts
// and colours and an empty schedule, so it depends on the arguments alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/command.h"
#include "cli/outputs.h"
#include "cli/qt/page_options.h"
#include "formats/dispatch.h"
#include "image/image_record.h"
#include "image/metadata.h"
#include "printing/calendar/calendar_date.h"
#include "printing/calendar/calendar_pages.h"
#include "printing/print_frame.h"

namespace {

// Turns the option list into calendar settings, checks them as a whole, and only then loads the
// optional picture and prints one page. main() calls RunCalendar through kCalendar with the
// arguments after the command name. The options may come in any order, so rules that join several
// of them wait until the loop has ended. The page routine draws on a device taken from the PDF
// printer, and Commit() comes last, after the drawing has succeeded. The picture is held from
// loading to the end of printing, and later failures clear it before returning.
int RunCalendar(const cli::Args& args);
const cli::CliCommand kCalendar("calendar", RunCalendar);

int RunCalendar(const cli::Args& args) {
    printing::CalendarState state;
    printing::CalendarSettings& s = state.settings;
    state.store.SetReadOnly(true);
    cli::Parsed opt;
    if (!cli::ParseArgs(kCalendar, args, opt)) return cli::kExitUsage;
    if (!opt.operands.empty()) return cli::UsageError(kCalendar, "takes no " + opt.operands[0]);
    const std::string imagePath = opt.Text("--image"), pdf = opt.Text("--pdf");
    if (const int refused = cli::CheckSingleOutput(
            "calendar", imagePath.empty() ? std::vector<std::string>{} : std::vector{imagePath},
            pdf, opt.Flag("--follow-links")))
        return refused;
    printing::PdfPageOptions page;
    std::string why;
    if (!cli::PageOptionsOf(opt, true, page, why)) return cli::UsageError(kCalendar, why);
    s.year = int(opt.Int("--year"));
    s.month = int(opt.Int("--month"));
    if (opt.Has("--kind")) s.kind = int(opt.Int("--kind"));
    if (opt.Flag("--english")) s.titleLanguage = 1;
    if (opt.Flag("--saturday-holiday")) s.saturdayHoliday = 1;
    bool styleAsked = false;
    if (opt.Has("--months")) {
        const std::string v = opt.Text("--months");
        s.monthsPerPage = v == "1" ? 0 : v == "2" ? 1 : v == "6" ? 2 : 3;
        styleAsked = true;
    }
    if (opt.Has("--over-image")) {
        const std::string v = opt.Text("--over-image");
        s.datesOverImagePosition = v == "tl" ? 0 : v == "bl" ? 1 : v == "tr" ? 2 : 3;
        s.datesOverImage = 1;
        styleAsked = true;
    }
    if (opt.Flag("--one-row")) {
        s.datesInOneRow = 1;
        styleAsked = true;
    }
    if (opt.Has("--desk")) {
        s.deskCalendarStyle = int(opt.Int("--desk")) - 1;
        s.deskCalendar = 1;
        styleAsked = true;
    }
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
    image::Metadata md;
    if (!imagePath.empty() && !formats::LoadImage(imagePath, picture, false, nullptr, &md))
        return 1;  // the reader said why
    printing::SetJobPictureProfile(md.icc);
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
