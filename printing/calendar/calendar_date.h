// Date rules of the Japanese calendar page: month lengths, the day of the
// week, the era of a month and the national holidays.
#pragma once

#include <string>

namespace printing {

// 28..31; Gregorian leap years.
int DaysInMonth(int year, int month);
// 0 (Sunday) .. 6 (Saturday), by Zeller's congruence (year ≥ 1).
int DayOfWeek(int year, int month, int day);

// Era name and year within the era of a month. A new era's name begins with
// the first month that lies wholly in it; the month of a change keeps the old
// name (so April 2019 is 平成31 and May 2019 令和1). Before 1900 there is no
// name: `name` becomes empty and the result is false.
bool EraOf(int year, int month, std::string& name, int& eraYear);

// 1 when the day is a holiday under the national holiday law as it stood on
// that day: the named holidays of each period (with the Monday rules of 2000
// and 2003 and the equinoxes by the standard approximation), the one-off
// holidays by special law, the substitute holiday (none before 12 April 1973,
// the Monday after a Sunday holiday until 2006, the next day that is no
// holiday from 2007) and the citizens' holiday between two holidays (from
// 27 December 1985). 0 otherwise, and for every day before 20 July 1948.
// Years after the last amendment follow today's law.
int IsNationalHoliday(int year, int month, int day);

// The day of March / September on which the equinox falls in Japan.
int VernalEquinoxDay(int year);
int AutumnalEquinoxDay(int year);

}  // namespace printing
