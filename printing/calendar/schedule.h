// The personal schedule of the calendar: per day an every-year entry and a
// this-month entry, kept in Schedule.INF (64-byte records, free slots
// reused), loaded and saved one month at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/calendar/calendar_settings.h"

namespace printing {

inline constexpr std::size_t kNoteBytes = 30;  // Shift-JIS bytes, without the NUL

struct ScheduleEntry {
    int holiday = 0;
    int hasText = 0;
    char note[kNoteBytes + 1] = {};  // Shift-JIS, NUL-terminated

    std::string NoteUtf8() const;
};

struct DaySchedule {
    ScheduleEntry everyYear;  // "全ての年に共通の予定"
    ScheduleEntry thisMonth;  // "この月だけの予定"
};

struct MonthSchedule {
    DaySchedule days[31];  // index = day − 1
};

inline constexpr const char* kScheduleFile = "Schedule.INF";
inline constexpr std::size_t kScheduleRecordBytes = 64;
inline constexpr std::int16_t kFreeSlotYear = -1;

// Clears the schedule, then fills it from Schedule.INF for the month. A
// missing file gives an empty schedule.
void LoadMonthSchedule(MonthSchedule& schedule, int year, int month);
// Frees the month's records (every-year and this year's) and writes the
// entries that carry a flag into the first free slots, appending when none
// is left. Every-year entries are kept for every day the month can have in
// any year, so a 29 February entry survives the saving of a common year's
// February. False when the file could not be written (it stays as it was).
bool SaveMonthSchedule(const MonthSchedule& schedule, int year, int month);
// The same on the file's bytes in memory.
void ParseMonthSchedule(const std::uint8_t* data, std::size_t size, int year, int month,
                        MonthSchedule& schedule);
std::vector<std::uint8_t> UpdateScheduleFile(const std::uint8_t* data, std::size_t size,
                                             const MonthSchedule& schedule, int year, int month);

enum class DayColour { Ordinary, Red, Blue };

// Red for Sundays, national holidays, Saturdays while Saturdays are
// holidays, and days whose entries carry the holiday flag; blue for other
// Saturdays; ordinary otherwise. For the settings' year and month.
DayColour ClassifyDay(const CalendarSettings& settings, const MonthSchedule& schedule, int day);

}  // namespace printing
