// mirell-cli holidays YEAR / era YEAR MONTH: the calendar's date rules, for
// checking them from outside and for scripts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/command.h"
#include "printing/calendar/calendar_date.h"

namespace {

// Declared ahead because the command objects below take the functions' addresses, while the
// function bodies name those objects in ParseArgs and UsageError.
int RunHolidays(const cli::Args& args);
int RunEra(const cli::Args& args);

const cli::CliCommand kHolidays("holidays", RunHolidays);
const cli::CliCommand kEra("era", RunEra);

int RunHolidays(const cli::Args& args) {
    int year = 0;
    cli::Parsed opt;
    if (!cli::ParseArgs(kHolidays, args, opt)) return cli::kExitUsage;
    if (opt.operands.size() != 1) return cli::UsageError(kHolidays);
    if (!cli::ParseInt(opt.operands[0], 1, 9999, year))
        return cli::UsageError(kHolidays, "YEAR must be 1..9999");
    // Walking months and then days prints the dates already sorted, one per line; a year without
    // holidays prints nothing and still returns 0.
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= printing::DaysInMonth(year, m); ++d)
            if (printing::IsNationalHoliday(year, m, d))
                std::printf("%04d-%02d-%02d\n", year, m, d);
    return 0;
}

// The month is required because an era can change within a year: April 2019 is Heisei, May 2019 is
// Reiwa.
int RunEra(const cli::Args& args) {
    int year = 0, month = 0;
    cli::Parsed opt;
    if (!cli::ParseArgs(kEra, args, opt)) return cli::kExitUsage;
    const std::vector<std::string>& v = opt.operands;
    if (v.size() != 2) return cli::UsageError(kEra);
    if (!cli::ParseInt(v[0], 1, 9999, year)) return cli::UsageError(kEra, "YEAR must be 1..9999");
    if (!cli::ParseInt(v[1], 1, 12, month)) return cli::UsageError(kEra, "MONTH must be 1..12");
    std::string name;
    int eraYear = 0;
    // The range checks accept years from 1 on, so a date with no era name is caught only here;
    // standard output then stays empty for a calling script.
    if (!printing::EraOf(year, month, name, eraYear)) {
        std::fprintf(stderr, "mirell-cli era: no era name before 1900\n");
        return 1;
    }
    std::printf("%s %d\n", name.c_str(), eraYear);
    return 0;
}

}  // namespace
