// mirell-cli calendar: one calendar page into a PDF file through the page
// routine of the calendar dialog and the PDF file printer, for scripts and
// for checking a layout without the dialog. The page uses the default fonts
// and colours and an empty schedule, so it depends on the arguments alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "image/image_record.h"
#include "printing/calendar/calendar_date.h"
#include "printing/calendar/calendar_pages.h"
#include "printing/print_frame.h"
#include "printing/qt/qt_printer_system.h"
#include "processing/qt/gui_app.h"

namespace {

// Turns the arguments into calendar settings, opens a PDF device on the requested path and has the
// calendar's page routine draw one page on it. The run goes strictly forward: arguments, optional
// picture, Qt application, device, page. A usage error ends it before anything is loaded, and a
// failed step returns 1 before the later ones start. The picture is lent to the page routine by
// pointer, so it has to outlive the printing.
int RunCalendar(const cli::Args& args);
const cli::CliCommand kCalendar("calendar",
                                "calendar --year Y --month M [--kind 0-4] [--english] "
                                "[--saturday-holiday] [--landscape] [--image FILE] --pdf OUT.pdf",
                                RunCalendar);

// strtol alone would read "12x" as 12; the test of *end refuses that. errno is cleared first
// because strtol sets it on overflow but does not reset it. out is written only on success, so a
// refused value leaves the setting as it was.
bool ParseInt(const std::string& s, int lo, int hi, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

int RunCalendar(const cli::Args& args) {
    printing::CalendarState state;
    printing::CalendarSettings& s = state.settings;
    state.store.SetReadOnly(true);
    std::string imagePath, pdf;
    bool landscape = false, haveYear = false, haveMonth = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A value option that stands last fails its hasValue test and drops to the final else, so
        // args[++i] cannot run past the end.
        const bool hasValue = i + 1 < args.size();
        if (a == "--year" && hasValue) {
            if (!ParseInt(args[++i], printing::kMinCalendarYear, printing::kMaxCalendarYear,
                          s.year))
                return cli::UsageError(kCalendar, "YEAR must be 1900..9999");
            haveYear = true;
        } else if (a == "--month" && hasValue) {
            if (!ParseInt(args[++i], 1, 12, s.month))
                return cli::UsageError(kCalendar, "MONTH must be 1..12");
            haveMonth = true;
        } else if (a == "--kind" && hasValue) {
            if (!ParseInt(args[++i], 0, 4, s.kind))
                return cli::UsageError(kCalendar, "KIND must be 0..4");
        } else if (a == "--english") {
            s.titleLanguage = 1;
        } else if (a == "--saturday-holiday") {
            s.saturdayHoliday = 1;
        } else if (a == "--landscape") {
            landscape = true;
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
    // Waits for the end of the loop because --year and --month may come in either order; only here
    // are both final.
    state.UpdateEra();

    // Loaded before the device is created, so an unreadable picture ends the command before the
    // PDF path reaches the printer code.
    image::ImageRecord picture;
    if (!imagePath.empty() && !formats::LoadImage(imagePath, picture, false))
        return 1;  // the reader said why
    // From here on, each return clears the picture first.
    if (!processing::qt::EnsureGuiApplication()) {
        std::fprintf(stderr, "mirell-cli calendar: no graphics for the PDF printer\n");
        image::ClearImage(picture);
        return 1;
    }
    printing::PrinterChoice choice;
    choice.driver = printing::kPdfDriver;
    choice.device = printing::kPdfDevice;
    // The output path travels as the printer's port.
    choice.port = pdf;
    choice.orientation =
        landscape ? printing::devmode::DMORIENT_LANDSCAPE : printing::devmode::DMORIENT_PORTRAIT;
    std::unique_ptr<printing::PrinterDevice> device;
    if (printing::DesktopPrinters().CreateDevice(printing::EncodePrinterChoice(choice), device) !=
        printing::DeviceStatus::Ok) {
        std::fprintf(stderr, "mirell-cli calendar: cannot write %s\n", pdf.c_str());
        image::ClearImage(picture);
        return 1;
    }
    printing::CalendarPageInput in;
    in.picture = &picture;
    bool printed = false;
    // The device is moved away here and cannot be used afterwards.
    const bool ok = printing::PrintOnDevice(
        std::move(device), printing::DocumentName(printing::PrintPath::Calendar),
        [&](printing::PrinterDevice& d, int w, int h) {
            printed = printing::PrintCalendarPage(d, w, h, state, in);
        },
        printing::JobOptionsOf(printing::PrintPath::Calendar));
    image::ClearImage(picture);
    // printed starts false, so a job that ends without drawing the page also gives 1.
    return ok && printed ? 0 : 1;
}

}  // namespace
