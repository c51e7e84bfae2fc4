// Logic of the schedule edit dialog (dlg::kScheduleEdit, "予定編集") for one day;
// the widget shows and edits this state.
#pragma once

#include <string>

#include "printing/calendar/schedule.h"

namespace printing {

struct ScheduleEditState {
    int year = 0;
    int month = 0;
    int day = 0;
    ScheduleEntry everyYear;    // ctl::kScheduleEveryYear, ctl::kScheduleEveryYearText
    ScheduleEntry thisMonth;    // ctl::kScheduleThisMonth, ctl::kScheduleThisMonthText
    std::string everyYearText;  // UTF-8 shown in the edit boxes
    std::string thisMonthText;
};

// Static text ctl::kScheduleDate: "%4d年%2d月%2d日の予定".
std::string ScheduleEditTitle(int year, int month, int day);
// The day's two entries copied into the dialog; a note is shown only when
// its has-text flag is 1.
ScheduleEditState BeginScheduleEdit(const MonthSchedule& schedule, int year, int month, int day);
// What an edit box keeps of typed text: at most 30 Shift-JIS bytes, never
// half a character.
std::string LimitNoteText(const std::string& utf8);
// Shift-JIS bytes a note has room for after `utf8` (negative: too long);
// a character Shift-JIS cannot hold counts as the '?' it would become.
int NoteBytesLeft(const std::string& utf8);
// Under the note box: "残り 12 ﾊﾞｲﾄ（全角 6 文字）".
std::string NoteRoomText(int bytesLeft);
// Shown there when a keystroke or a paste would not fit.
inline constexpr const char* kMsgNoteFull = "予定は全角15文字（半角30文字）までです";

// "OK": both notes taken (limited as above), each has-text flag 1 when its
// note is non-empty, and the entries stored back into the day's slot.
// "ｷｬﾝｾﾙ" simply drops the state.
void AcceptScheduleEdit(const ScheduleEditState& state, MonthSchedule& schedule);

}  // namespace printing
