// What the calendar printing dialog works on while it is open: the settings,
// the schedule of the month shown with its era, and the store the month
// schedules are loaded from and saved to. The page routines draw from it and
// visit other months through it; the dialog window only shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printing/calendar/calendar_settings.h"
#include "printing/calendar/schedule.h"

namespace printing {

inline constexpr const char* kMsgScheduleFileDamaged =
    "予定ファイル Schedule.INF が壊れているため読み込みませんでした。"
    "「戻る」で今回の予定に置き換え、元のファイルは Schedule.INF.bak に残します。";
inline constexpr const char* kMsgScheduleNotSaved =
    "予定ファイル Schedule.INF を書き込めませんでした。元のファイルはそのままです。";
inline constexpr const char* kMsgCalendarNotSaved =
    "カレンダーの設定 CALENDER.INF を書き込めませんでした。元のファイルはそのままです。";
inline constexpr const char* kScheduleBackupFile = "Schedule.INF.bak";

// True when every 64-byte record of Schedule.INF bytes is a free slot or an
// entry the dialog could have written (month 1..12, day index 0..30, year 0
// or 1900..9999, flags 0 or 1, a NUL inside the note field). A trailing part
// shorter than a record is not looked at.
bool ScheduleFileSound(const std::uint8_t* data, std::size_t size);

// Month schedules through Schedule.INF. A damaged file is reported once and
// never read: the months of this session are then kept in memory and replace
// it only at Flush (the dialog's "戻る"), the damaged file moved aside first.
class ScheduleStore {
  public:
    // Looks at the file; false (after the message) when it is damaged.
    bool Open();
    bool Damaged() const { return damaged_; }
    // A store that never writes (mirell-cli prints from the user's schedule).
    void SetReadOnly(bool on) { readOnly_ = on; }

    void Load(MonthSchedule& schedule, int year, int month) const;
    // False (after a message) when the file could not be written.
    bool Save(const MonthSchedule& schedule, int year, int month);
    // Writes what a damaged file held back; true when nothing was held.
    bool Flush();

  private:
    bool damaged_ = false;
    bool readOnly_ = false;
    std::vector<std::uint8_t> held_;  // the replacement of a damaged file
};

struct CalendarState {
    CalendarSettings settings;
    MonthSchedule schedule;  // of settings.year / settings.month
    std::string eraName;
    int eraYear = 0;
    ScheduleStore store;
    // Set only while the style settings dialog draws its preview through the
    // page routines.
    bool preview = false;

    // Settings from CALENDER.INF and the keys, the schedule of their month.
    void Open();
    // "戻る": the month schedule, CALENDER.INF and the keys. False when a
    // file could not be written (the old one stays, a message was shown).
    bool Close();

    // Saves the month being left, moves to the month, recomputes the era and
    // loads the new schedule. Months outside 1900-01..9999-12 are refused.
    bool GoTo(int year, int month);
    // One month forwards or backwards, across the year; stops at the ends.
    bool Step(int months);
    // Era of the month shown; "%s %d年%d月" of static 1006.
    void UpdateEra();
    std::string EraTitle() const;
};

// The month after / before, across the year boundary.
void NextMonth(int& year, int& month);
void PreviousMonth(int& year, int& month);

}  // namespace printing
