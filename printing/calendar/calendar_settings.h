// Calendar settings: fonts, colours, options and the month shown. Kept in
// CALENDER.INF in the work directory and in section CALENDER of Mirell.INI.
#pragma once

#include <cstdint>
#include <string>

#include "printing/device.h"

namespace printing {

struct CalendarSettings {
    int year = 0;
    int month = 0;
    LOGFONTA titleFont = DefaultLogFont();
    LOGFONTA dateFont = DefaultLogFont();
    LOGFONTA scheduleFont = DefaultLogFont();
    int titleLanguage = 0;  // 0 Japanese, 1 English
    int saturdayHoliday = 0;
    Colour weekdayBackColour = 0xC0C0C0;
    Colour dateBackColour = 0xC8FFFF;  // RGB(255, 255, 200)
    Colour titleColour = 0;
    Colour dateColour = 0;
    Colour scheduleColour = 0;
    // Section CALENDER.
    int kind = 0;  // 0..5
    int imageFrame = 1;
    int bindingMargin = 0;
    int monthsPerPage = 0;  // 0..3: 1, 2, 6, 12 months
    int datesOverImage = 0;
    int datesOverImagePosition = 0;  // 0..3
    int datesInOneRow = 0;
    int deskCalendar = 0;
    int deskCalendarStyle = 0;  // 0..2
};

inline constexpr const char* kCalendarFile = "CALENDER.INF";
inline constexpr std::size_t kCalendarFileBytes = 216;

inline constexpr int kCalendarKinds = 6;
inline constexpr std::size_t kCalendarFileBytesEarlier = 204;  // without the three text colours

inline constexpr const char* kMsgCalendarFileDamaged =
    "カレンダーの設定ファイル CALENDER.INF が壊れているため読み込みませんでした。"
    "既定の設定で開き、「戻る」で書き直します。";
inline constexpr int kMinCalendarYear = 1900;
inline constexpr int kMaxCalendarYear = 9999;

// Weekday names by day of week 0 (Sunday)..6; language 0 Japanese, 1 English.
const char* WeekdayName(int language, int dayOfWeek);
// "January".."December" for 1..12.
const char* EnglishMonthName(int month);

// The 216 bytes of CALENDER.INF for the settings, and the settings from the
// bytes of a file of any length: fields it holds whole are taken, the others
// keep their values, except that the three trailing colours become 0 (a
// 204-byte file of the earlier layout). The year and month are taken only as
// a valid month of 1900..9999.
void SerializeCalendarFile(const CalendarSettings& s, std::uint8_t out[kCalendarFileBytes]);
void ParseCalendarFile(const std::uint8_t* data, std::size_t size, CalendarSettings& s);

// True for a file of one of the two layouts (216 or 204 bytes) whose fields
// the dialog could have written: a month of 1900..9999, language and
// Saturday flag 0 or 1, colours of 24 bits, font heights and weights a font
// dialog gives.
bool CalendarFileSound(const std::uint8_t* data, std::size_t size);

// Year and month from the local clock, then CALENDER.INF if present (its
// year and month replace today's when they are a valid month of
// 1900..9999), then the nine CALENDER keys (values outside their ranges fall
// back to the defaults). A file that is not sound is reported and not read
// at all: the defaults stand until the dialog writes the file again.
CalendarSettings LoadCalendarSettings();
// Writes CALENDER.INF whole and the nine keys. False when the file could not
// be written (the one in place stays as it was).
bool SaveCalendarSettings(const CalendarSettings& s);

}  // namespace printing
