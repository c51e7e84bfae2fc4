/*
 * Keeps the calendar's choices between runs, in two places: fonts, title language, Saturday flag,
 * month and colours in a binary file of fixed offsets, the layout options as single integer
 * settings listed in kKeys. Loading starts from defaults and today's month, lets the file replace
 * them only if CalendarFileSound accepts it, and then reads the integer settings in any case.
 * Saving writes both places. The weekday and month names used by the pages are here too.
 */
#include "printing/calendar/calendar_settings.h"

#include <ctime>

#include "image/bitmap_header.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/workdir.h"

namespace printing {

// Index 0 is Sunday, as DayOfWeek counts. A language other than 1 gives Japanese, and a day out of
// range gives an empty string, so callers never get null.
const char* WeekdayName(int language, int dayOfWeek) {
    static const char* const kJa[7] = {"日", "月", "火", "水", "木", "金", "土"};
    static const char* const kEn[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    if (dayOfWeek < 0 || dayOfWeek > 6) return "";
    return language == 1 ? kEn[dayOfWeek] : kJa[dayOfWeek];
}

const char* EnglishMonthName(int month) {
    static const char* const kNames[12] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    if (month < 1 || month > 12) return "";
    return kNames[month - 1];
}

namespace {

// Byte offsets of CALENDER.INF.
enum : std::size_t {
    // Each font takes 60 bytes and each later field 4, without gaps, so the last one ends at 216.
    // Files already saved depend on these offsets.
    kTitleFont = 0,
    kDateFont = 60,
    kScheduleFont = 120,
    kTitleLanguage = 180,
    kSaturdayHoliday = 184,
    kYear = 188,
    kMonth = 192,
    kWeekdayBack = 196,
    kDateBack = 200,
    kTitleColour = 204,
    kDateColour = 208,
    kScheduleColour = 212,
};

std::int32_t Get32(const std::uint8_t* p) { return std::int32_t(image::GetU32(p)); }

// Ties the range of the stored setting to the number of kinds, so one can't be changed without the
// other.
static_assert(platform::setting::kCalendarType.max == kCalendarKinds - 1);

// Pairs a stored setting with the member that holds it. Loading and saving both walk this table,
// so one new row covers both directions.
struct Key {
    const platform::IntSetting& setting;
    int CalendarSettings::*field;
};
const Key kKeys[] = {
    {platform::setting::kCalendarType, &CalendarSettings::kind},
    {platform::setting::kCalendarRectangle, &CalendarSettings::imageFrame},
    {platform::setting::kCalendarSpace, &CalendarSettings::bindingMargin},
    {platform::setting::kCalendarMonth12, &CalendarSettings::monthsPerPage},
    {platform::setting::kCalendarImageMarge, &CalendarSettings::datesOverImage},
    {platform::setting::kCalendarImageMargePos, &CalendarSettings::datesOverImagePosition},
    {platform::setting::kCalendarPrintDayStyle, &CalendarSettings::datesInOneRow},
    {platform::setting::kCalendarTable, &CalendarSettings::deskCalendar},
    {platform::setting::kCalendarTableStyle, &CalendarSettings::deskCalendarStyle},
};

}  // namespace

// SaveCalendarSettings passes a buffer it has not cleared, so a field added to the layout must be
// written here too.
void SerializeCalendarFile(const CalendarSettings& s, std::uint8_t out[kCalendarFileBytes]) {
    SerializeLogFont(s.titleFont, out + kTitleFont);
    SerializeLogFont(s.dateFont, out + kDateFont);
    SerializeLogFont(s.scheduleFont, out + kScheduleFont);
    image::PutU32(out + kTitleLanguage, std::uint32_t(s.titleLanguage));
    image::PutU32(out + kSaturdayHoliday, std::uint32_t(s.saturdayHoliday));
    image::PutU32(out + kYear, std::uint32_t(s.year));
    image::PutU32(out + kMonth, std::uint32_t(s.month));
    image::PutU32(out + kWeekdayBack, s.weekdayBackColour);
    image::PutU32(out + kDateBack, s.dateBackColour);
    image::PutU32(out + kTitleColour, s.titleColour);
    image::PutU32(out + kDateColour, s.dateColour);
    image::PutU32(out + kScheduleColour, s.scheduleColour);
}

void ParseCalendarFile(const std::uint8_t* data, std::size_t size, CalendarSettings& s) {
    // Fields are read one after the other; one the file does not hold whole
    // keeps its value, except the three trailing colours, which become 0.
    auto has = [&](std::size_t off, std::size_t len) { return off + len <= size; };
    if (has(kTitleFont, 60)) s.titleFont = ParseLogFont(data + kTitleFont);
    if (has(kDateFont, 60)) s.dateFont = ParseLogFont(data + kDateFont);
    if (has(kScheduleFont, 60)) s.scheduleFont = ParseLogFont(data + kScheduleFont);
    if (has(kTitleLanguage, 4)) s.titleLanguage = Get32(data + kTitleLanguage);
    if (has(kSaturdayHoliday, 4)) s.saturdayHoliday = Get32(data + kSaturdayHoliday);
    // The month lies after the year, so a file that holds the month holds both. They are taken as
    // a pair or not at all; a valid month with a bad year is ignored.
    if (has(kMonth, 4)) {
        // A month the dialogs could never show would index past the month tables.
        const int year = Get32(data + kYear);
        const int month = Get32(data + kMonth);
        if (year >= kMinCalendarYear && year <= kMaxCalendarYear && month >= 1 && month <= 12) {
            s.year = year;
            s.month = month;
        }
    }
    if (has(kWeekdayBack, 4)) s.weekdayBackColour = image::GetU32(data + kWeekdayBack);
    if (has(kDateBack, 4)) s.dateBackColour = image::GetU32(data + kDateBack);
    s.titleColour = has(kTitleColour, 4) ? image::GetU32(data + kTitleColour) : 0;
    s.dateColour = has(kDateColour, 4) ? image::GetU32(data + kDateColour) : 0;
    s.scheduleColour = has(kScheduleColour, 4) ? image::GetU32(data + kScheduleColour) : 0;
}

// The size test comes first because the reads below use fixed offsets. One bad field rejects the
// whole file, whereas ParseCalendarFile would skip just a bad month.
bool CalendarFileSound(const std::uint8_t* data, std::size_t size) {
    if (size != kCalendarFileBytes && size != kCalendarFileBytesEarlier) return false;
    for (std::size_t off : {kTitleFont, kDateFont, kScheduleFont}) {
        const LOGFONTA f = ParseLogFont(data + off);
        if (f.lfHeight < -1000 || f.lfHeight > 1000 || f.lfWeight < 0 || f.lfWeight > 1000)
            return false;
    }
    // Read as unsigned, so a stored -1 fails as well as a 2.
    const auto flag = [&](std::size_t off) { return image::GetU32(data + off) <= 1; };
    if (!flag(kTitleLanguage) || !flag(kSaturdayHoliday)) return false;
    const int year = Get32(data + kYear), month = Get32(data + kMonth);
    if (year < kMinCalendarYear || year > kMaxCalendarYear || month < 1 || month > 12) return false;
    // Runs to the actual size, so a shorter file is checked only for the colours it holds.
    for (std::size_t off = kWeekdayBack; off + 4 <= size; off += 4)
        if (image::GetU32(data + off) > 0xFFFFFF) return false;
    return true;
}

CalendarSettings LoadCalendarSettings() {
    CalendarSettings s;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    s.year = local.tm_year + 1900;
    s.month = local.tm_mon + 1;

    platform::File f =
        platform::File::Open(platform::WorkFile(kCalendarFile), platform::File::Mode::Read);
    if (f) {
        // One byte more than a full file: an overlong file then reads as kCalendarFileBytes + 1
        // and fails the size test, instead of passing as a cut-off full one.
        std::uint8_t buf[kCalendarFileBytes + 1] = {};
        const std::size_t n = f.Read(buf, sizeof buf);
        if (CalendarFileSound(buf, n))
            ParseCalendarFile(buf, n, s);
        else
            platform::AppMessage(kMsgCalendarFileDamaged, platform::MsgIcon::Warning);
    }
    for (const Key& k : kKeys) s.*k.field = platform::ReadSetting(k.setting);
    return s;
}

bool SaveCalendarSettings(const CalendarSettings& s) {
    std::uint8_t buf[kCalendarFileBytes];
    SerializeCalendarFile(s, buf);
    bool ok = platform::WriteWholeFile(platform::WorkFile(kCalendarFile), buf, sizeof buf,
                                       platform::Links::Refuse);
    // The write stands left of `&&`, so the remaining settings are still written after a failure.
    // The result is true only if the file and all settings were written.
    for (const Key& k : kKeys) ok = platform::WriteSetting(k.setting, s.*k.field) && ok;
    return ok;
}

}  // namespace printing
