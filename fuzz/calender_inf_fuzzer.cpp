// CALENDER.INF: a file of any length; the month taken must stay showable.
#include <cstddef>
#include <cstdint>

#include "printing/calendar/calendar_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    printing::CalendarSettings s;
    s.year = 2026;
    s.month = 1;
    printing::ParseCalendarFile(data, size, s);
    if (s.year < 1900 || s.year > 9999 || s.month < 1 || s.month > 12) __builtin_trap();
    std::uint8_t out[printing::kCalendarFileBytes];
    printing::SerializeCalendarFile(s, out);
    return 0;
}
