/*
 * Moves one day's two schedule entries into an editable state and back into the month. Notes leave
 * the schedule as UTF-8 text, and the way back goes through the fixed Shift-JIS field, which does
 * the cutting. BeginScheduleEdit and AcceptScheduleEdit work on copies, so the month changes only
 * when the state is accepted.
 */
#include "printing/calendar/schedule_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sjis.h"

namespace printing {

std::string ScheduleEditTitle(int year, int month, int day) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d年%2d月%2d日の予定", year, month, day);
    return buf;
}

ScheduleEditState BeginScheduleEdit(const MonthSchedule& schedule, int year, int month, int day) {
    ScheduleEditState s;
    s.year = year;
    s.month = month;
    s.day = day;
    // A day outside 1..31 gives a state with empty entries, and AcceptScheduleEdit ignores the
    // same days.
    if (day < 1 || day > 31) return s;
    s.everyYear = schedule.days[day - 1].everyYear;
    s.thisMonth = schedule.days[day - 1].thisMonth;
    if (s.everyYear.hasText == 1) s.everyYearText = s.everyYear.NoteUtf8();
    if (s.thisMonth.hasText == 1) s.thisMonthText = s.thisMonth.NoteUtf8();
    return s;
}

std::string LimitNoteText(const std::string& utf8) {
    char field[kNoteBytes + 1];
    platform::PutSjisField(field, sizeof field, utf8);
    return platform::GetSjisField(field, sizeof field);
}

int NoteBytesLeft(const std::string& utf8) {
    return int(kNoteBytes) - int(platform::Utf8ToSjis(utf8).size());
}

std::string NoteRoomText(int bytesLeft) {
    const int left = std::max(0, bytesLeft);
    char buf[96];
    std::snprintf(buf, sizeof buf, "残り %d ﾊﾞｲﾄ（全角 %d 文字）", left, left / 2);
    return buf;
}

namespace {
void TakeNote(ScheduleEntry& e, const std::string& text) {
    platform::PutSjisField(e.note, sizeof e.note, text);
    // Set from the field after cutting, so flag and stored bytes agree.
    e.hasText = e.note[0] != '\0' ? 1 : 0;
}
}  // namespace

void AcceptScheduleEdit(const ScheduleEditState& state, MonthSchedule& schedule) {
    if (state.day < 1 || state.day > 31) return;
    DaySchedule& d = schedule.days[state.day - 1];
    // The whole entries go first to carry the holiday flags; TakeNote then replaces note and text
    // flag.
    d.everyYear = state.everyYear;
    d.thisMonth = state.thisMonth;
    TakeNote(d.everyYear, state.everyYearText);
    TakeNote(d.thisMonth, state.thisMonthText);
}

}  // namespace printing
