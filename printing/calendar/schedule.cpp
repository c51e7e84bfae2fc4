/*
 * Translates between the 64-byte records of the schedule file and the in-memory schedule of one
 * month, and picks the colour of a day. Loading scans all whole records and sorts the matching
 * ones into every-year and this-month entries. Saving frees the month's records in a copy of the
 * file's bytes and refills free slots, which leaves other months' records where they are. The
 * parsing and updating steps work on plain bytes, so they serve a file and a memory buffer alike.
 */
#include "printing/calendar/schedule.h"

#include <cstring>
#include <vector>

#include "image/bitmap_header.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "printing/calendar/calendar_date.h"

namespace printing {

std::string ScheduleEntry::NoteUtf8() const { return platform::GetSjisField(note, sizeof note); }

namespace {

// Record layout.
enum : std::size_t {
    kYearOff = 0,
    kMonthOff = 2,
    kDayOff = 4,
    kHolidayOff = 8,
    kTextOff = 12,
    kNoteOff = 16
};

std::int16_t GetS16(const std::uint8_t* p) { return std::int16_t(image::GetU16(p)); }

// Clearing the whole record also removes the old note, not just the year.
void MakeFreeSlot(std::uint8_t* r) {
    std::memset(r, 0, kScheduleRecordBytes);
    image::PutU16(r + kYearOff, std::uint16_t(kFreeSlotYear));
}

void MakeRecord(std::uint8_t* r, int year, int month, int dayIndex, const ScheduleEntry& e) {
    // Zeroing first sets the unused bytes 6..7 and ends the note: at most 30 bytes are copied to
    // offset 16, so bytes 46..63 stay zero.
    std::memset(r, 0, kScheduleRecordBytes);
    image::PutU16(r + kYearOff, std::uint16_t(year));
    image::PutU16(r + kMonthOff, std::uint16_t(month));
    image::PutU16(r + kDayOff, std::uint16_t(dayIndex));
    image::PutU32(r + kHolidayOff, std::uint32_t(e.holiday));
    image::PutU32(r + kTextOff, std::uint32_t(e.hasText));
    std::memcpy(r + kNoteOff, e.note, strnlen(e.note, kNoteBytes));
}

// Longest the month is in any year.
int MaxDaysInMonth(int month) { return month == 2 ? 29 : DaysInMonth(2000, month); }

}  // namespace

void LoadMonthSchedule(MonthSchedule& schedule, int year, int month) {
    schedule = MonthSchedule{};
    std::string data;
    if (!platform::ReadWholeFile(platform::WorkFile(kScheduleFile), data)) return;
    ParseMonthSchedule(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), year, month,
                       schedule);
}

void ParseMonthSchedule(const std::uint8_t* p, std::size_t size, int year, int month,
                        MonthSchedule& schedule) {
    schedule = MonthSchedule{};
    for (std::size_t off = 0; off + kScheduleRecordBytes <= size; off += kScheduleRecordBytes) {
        const std::uint8_t* r = p + off;
        const int y = GetS16(r + kYearOff);
        // The month is compared before the year because every-year records carry year 0 and must
        // match in any year.
        if (y == kFreeSlotYear || GetS16(r + kMonthOff) != month) continue;
        const int dayIndex = GetS16(r + kDayOff);
        // days has 31 elements; an index from the file beyond them would write outside the array.
        if (dayIndex < 0 || dayIndex > 30) continue;
        ScheduleEntry* e = nullptr;
        // For May 2024, records with years 0 and 2024 and day index 2 both land in days[2], May 3,
        // in separate entries. If two records share year, month and day, the later one in the file
        // wins.
        if (y == 0)
            e = &schedule.days[dayIndex].everyYear;
        else if (y == year)
            e = &schedule.days[dayIndex].thisMonth;
        else
            continue;
        e->holiday = std::int32_t(image::GetU32(r + kHolidayOff));
        e->hasText = std::int32_t(image::GetU32(r + kTextOff));
        // At most kNoteBytes are copied into an array one byte longer, so the cleared last byte
        // always ends the string.
        std::memset(e->note, 0, sizeof e->note);
        std::memcpy(e->note, r + kNoteOff,
                    strnlen(reinterpret_cast<const char*>(r + kNoteOff), kNoteBytes));
    }
}

bool SaveMonthSchedule(const MonthSchedule& schedule, int year, int month) {
    const std::string path = platform::WorkFile(kScheduleFile);
    std::string old;
    // An existing file that cannot be read stops the save. Going on with empty bytes would replace
    // the file and lose every other month.
    if (platform::FileExists(path) && !platform::ReadWholeFile(path, old)) return false;
    const std::vector<std::uint8_t> file = UpdateScheduleFile(
        reinterpret_cast<const std::uint8_t*>(old.data()), old.size(), schedule, year, month);
    return platform::WriteWholeFile(path, file.data(), file.size(), platform::Links::Refuse);
}

std::vector<std::uint8_t> UpdateScheduleFile(const std::uint8_t* old, std::size_t size,
                                             const MonthSchedule& schedule, int year, int month) {
    // Whole records only: a short tail is never read, and a record appended
    // after it would be out of step with every later reader.
    std::vector<std::uint8_t> file(old, old + (size / kScheduleRecordBytes) * kScheduleRecordBytes);
    const std::size_t count = file.size() / kScheduleRecordBytes;

    // Freeing first makes deleted entries disappear and gives their slots back for the new ones.
    // Every-year records of the month go too, so the schedule passed in must hold them already, as
    // it does after loading this month; a blank one would erase them.
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* r = file.data() + i * kScheduleRecordBytes;
        const int y = GetS16(r + kYearOff);
        if (y != kFreeSlotYear && GetS16(r + kMonthOff) == month && (y == 0 || y == year))
            MakeFreeSlot(r);
    }

    std::size_t searchFrom = 0;  // slots before it are known to be taken
    auto put = [&](int y, int dayIndex, const ScheduleEntry& e) {
        // The flags decide: a note with both flags 0 is not stored.
        if (!e.holiday && !e.hasText) return;
        std::size_t n = file.size() / kScheduleRecordBytes;
        std::size_t i = searchFrom;
        while (i < n && GetS16(file.data() + i * kScheduleRecordBytes + kYearOff) != kFreeSlotYear)
            ++i;
        // With no free slot left, i equals the record count and the new record goes at the end.
        // resize may move the storage, which is why the record address is taken from file.data()
        // afresh afterwards.
        if (i == n) file.resize(file.size() + kScheduleRecordBytes);
        MakeRecord(file.data() + i * kScheduleRecordBytes, y, month, dayIndex, e);
        searchFrom = i + 1;
    };
    for (int d = 1; d <= MaxDaysInMonth(month); ++d) put(0, d - 1, schedule.days[d - 1].everyYear);
    // Stops at the month's real length: for February 2023 this pass ends at day 28, while the
    // every-year pass above ran to 29.
    for (int d = 1; d <= DaysInMonth(year, month); ++d)
        put(year, d - 1, schedule.days[d - 1].thisMonth);
    return file;
}

DayColour ClassifyDay(const CalendarSettings& settings, const MonthSchedule& schedule, int day) {
    const int dow = DayOfWeek(settings.year, settings.month, day);
    bool flagged = false;
    // Keeps day - 1 inside the array; a day outside 1..31 simply counts as not flagged.
    if (day >= 1 && day <= 31) {
        const DaySchedule& d = schedule.days[day - 1];
        flagged = d.everyYear.holiday == 1 || d.thisMonth.holiday == 1;
    }
    // Red is decided before blue, so a Saturday that is a national holiday or carries a holiday
    // flag comes out red even when saturdayHoliday is 0.
    if (dow == 0 || IsNationalHoliday(settings.year, settings.month, day) ||
        (dow == 6 && settings.saturdayHoliday == 1) || flagged)
        return DayColour::Red;
    return dow == 6 ? DayColour::Blue : DayColour::Ordinary;
}

}  // namespace printing
