#include "printing/calendar/calendar_date.h"

namespace printing {

int DaysInMonth(int year, int month) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
        default:
            return 31;
    }
}

int DayOfWeek(int year, int month, int day) {
    int y = year;
    int m = month;
    if (m < 3) {
        m += 12;
        --y;
    }
    int r = (y + y / 4 - y / 100 + y / 400 + (13 * m + 8) / 5 + day) % 7;
    return r < 0 ? r + 7 : r;
}

bool EraOf(int year, int month, std::string& name, int& eraYear) {
    struct Era {
        int firstYear, firstMonth;  // first month wholly in the era
        const char* name;
        int baseYear;  // era year = year − baseYear
    };
    // Newest first. 昭和 began on 25 December 1926, so 1926 is all 大正 15;
    // 平成 on 8 January 1989; 令和 on 1 May 2019.
    static constexpr Era kEras[] = {
        {2019, 5, "令和", 2018}, {1989, 2, "平成", 1988}, {1927, 1, "昭和", 1925},
        {1912, 8, "大正", 1911}, {1900, 1, "明治", 1867},
    };
    for (const Era& e : kEras) {
        if (year > e.firstYear || (year == e.firstYear && month >= e.firstMonth)) {
            name = e.name;
            eraYear = year - e.baseYear;
            return true;
        }
    }
    name.clear();
    eraYear = 0;
    return false;
}

namespace {

constexpr int Ymd(int y, int m, int d) { return y * 10000 + m * 100 + d; }

// The law came into force on 20 July 1948; the substitute holiday on
// 12 April 1973; the citizens' holiday on 27 December 1985; the 2007 rules
// on 1 January 2007.
constexpr int kLawStart = Ymd(1948, 7, 20);
constexpr int kSubstituteStart = Ymd(1973, 4, 12);
constexpr int kCitizensStart = Ymd(1985, 12, 27);
constexpr int kReform2007 = Ymd(2007, 1, 1);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long DaySerial(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
void FromSerial(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

int NthMonday(int year, int month, int n) {
    int first = 1 + (8 - DayOfWeek(year, month, 1)) % 7;
    return first + 7 * (n - 1);
}

// A named holiday (国民の祝日) of the law of its day, or a one-off holiday by
// special law (those count as named holidays for the rules built on them).
bool IsNamedHoliday(int y, int m, int d) {
    if (Ymd(y, m, d) < kLawStart) return false;
    switch (m) {
        case 1:  // 元日; 成人の日 on the 15th, the second Monday from 2000
            return d == 1 || d == (y < 2000 ? 15 : NthMonday(y, 1, 2));
        case 2:  // 建国記念の日 from 1967; 天皇誕生日 from 2020; 昭和天皇の大喪の礼
            return (d == 11 && y >= 1967) || (d == 23 && y >= 2020) || (y == 1989 && d == 24);
        case 3:  // 春分の日
            return d == VernalEquinoxDay(y);
        case 4:  // 天皇誕生日, みどりの日 from 1989, 昭和の日 from 2007; 1959 royal wedding
            return d == 29 || (y == 1959 && d == 10);
        case 5:  // 憲法記念日, こどもの日, みどりの日 from 2007; 2019 accession day
            return d == 3 || d == 5 || (d == 4 && y >= 2007) || (y == 2019 && d == 1);
        case 6:  // 1993 royal wedding
            return y == 1993 && d == 9;
        case 7:  // 海の日 from 1996, the third Monday from 2003; moved for the Olympics
            if (y == 2020) return d == 23 || d == 24;  // with スポーツの日
            if (y == 2021) return d == 22 || d == 23;
            if (y < 1996) return false;
            return d == (y < 2003 ? 20 : NthMonday(y, 7, 3));
        case 8:  // 山の日 from 2016
            if (y == 2020) return d == 10;
            if (y == 2021) return d == 8;
            return y >= 2016 && d == 11;
        case 9:  // 秋分の日; 敬老の日 from 1966, the third Monday from 2003
            if (d == AutumnalEquinoxDay(y)) return true;
            return y >= 1966 && d == (y < 2003 ? 15 : NthMonday(y, 9, 3));
        case 10:  // 体育の日 from 1966, the second Monday from 2000; 2019 enthronement
            if (y == 2019 && d == 22) return true;
            if (y < 1966 || y == 2020 || y == 2021) return false;
            return d == (y < 2000 ? 10 : NthMonday(y, 10, 2));
        case 11:  // 文化の日, 勤労感謝の日; 1990 enthronement
            return d == 3 || d == 23 || (y == 1990 && d == 12);
        case 12:  // 天皇誕生日 1989..2018
            return d == 23 && y >= 1989 && y <= 2018;
        default:
            return false;
    }
}

bool IsNamedHoliday(long serial) {
    int y, m, d;
    FromSerial(serial, y, m, d);
    return IsNamedHoliday(y, m, d);
}
int DayOfWeekSerial(long serial) {
    return int(((serial % 7) + 11) % 7);
}  // 1970-01-01 was a Thursday

// The standard approximation (valid 1900..2150; later years continue the last
// formula). Division of the leap-year term truncates as in the published form.
int EquinoxDay(int year, double base1900, double base1980, double base2100) {
    const double drift = 0.242194 * (year - 1980);
    if (year < 1980) return int(base1900 + drift - (year - 1983) / 4);
    if (year < 2100) return int(base1980 + drift - (year - 1980) / 4);
    return int(base2100 + drift - (year - 1980) / 4);
}

}  // namespace

int VernalEquinoxDay(int year) { return EquinoxDay(year, 20.8357, 20.8431, 21.8510); }
int AutumnalEquinoxDay(int year) { return EquinoxDay(year, 23.2588, 23.2488, 24.2488); }

int IsNationalHoliday(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
    const int date = Ymd(year, month, day);
    if (date < kLawStart) return 0;
    if (IsNamedHoliday(year, month, day)) return 1;
    const long today = DaySerial(year, month, day);

    // Substitute holiday.
    bool substitute = false;
    if (date >= kReform2007) {
        // The first day that is no named holiday after a Sunday holiday.
        for (long s = today - 1; IsNamedHoliday(s); --s) {
            if (DayOfWeekSerial(s) == 0) {
                substitute = true;
                break;
            }
        }
    } else {
        int py, pm, pd;
        FromSerial(today - 1, py, pm, pd);
        substitute = Ymd(py, pm, pd) >= kSubstituteStart && DayOfWeekSerial(today - 1) == 0 &&
                     IsNamedHoliday(py, pm, pd);
    }
    if (substitute) return 1;

    // Citizens' holiday: a day between two named holidays; until 2006 never a
    // Sunday (nor a substitute holiday, handled above).
    if (date >= kCitizensStart && IsNamedHoliday(today - 1) && IsNamedHoliday(today + 1)) {
        if (date >= kReform2007 || DayOfWeekSerial(today) != 0) return 1;
    }
    return 0;
}

}  // namespace printing
