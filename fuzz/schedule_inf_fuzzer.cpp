// Schedule.INF: loading a month from arbitrary records and saving it back
// over them (free-slot reuse); the month saved must load again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "printing/calendar/calendar_date.h"
#include "printing/calendar/schedule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int year = 1900 + data[0] * 31 % 8100;
    const int month = 1 + data[1] % 12;
    data += 2;
    size -= 2;
    printing::MonthSchedule s;
    printing::ParseMonthSchedule(data, size, year, month, s);
    auto file = printing::UpdateScheduleFile(data, size, s, year, month);
    if (file.size() % printing::kScheduleRecordBytes) __builtin_trap();
    printing::MonthSchedule back;
    printing::ParseMonthSchedule(file.data(), file.size(), year, month, back);
    for (int d = 1; d <= printing::DaysInMonth(year, month); ++d) {
        const auto& a = s.days[d - 1].thisMonth;
        const auto& b = back.days[d - 1].thisMonth;
        if ((a.holiday || a.hasText) &&
            (a.holiday != b.holiday || std::strcmp(a.note, b.note) != 0))
            __builtin_trap();
    }
    return 0;
}
