// The calendar model: date rules against independent references, the
// schedule file and the calendar settings file.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "printing/calendar/calendar_date.h"
#include "printing/calendar/calendar_settings.h"
#include "printing/calendar/schedule.h"
#include "printing/calendar/schedule_edit.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// timegm works in UTC and fills tm_wday from the other fields, 0 being Sunday, so it gives a
// reference that shares no code with DayOfWeek. The span takes in 2000, a leap year, and 1900 and
// 2100, which are not, so a slip in the century rule shows up as a shift of one day.
TEST(CalendarDate, DayOfWeekAgreesWithTheCLibraryFrom1900To2100) {
    for (int y = 1900; y <= 2100; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                std::tm t{};
                t.tm_year = y - 1900;
                t.tm_mon = m - 1;
                t.tm_mday = d;
                // Noon keeps a valid date away from -1, which is both timegm's error value and the
                // second before 1970. The last day of 1969 gives -43200 here, while a time of
                // 23:59:59 on that day would look like a failure.
                t.tm_hour = 12;
                ASSERT_NE(timegm(&t), time_t(-1));
                ASSERT_EQ(DayOfWeek(y, m, d), t.tm_wday) << y << "-" << m << "-" << d;
            }
}

// Fixed answers that need no C library: 6 is Saturday and 1 is Monday.
TEST(CalendarDate, DayOfWeekWorkedExamples) {
    EXPECT_EQ(DayOfWeek(1997, 9, 27), 6);
    EXPECT_EQ(DayOfWeek(2000, 1, 1), 6);
    EXPECT_EQ(DayOfWeek(1900, 1, 1), 1);
}

// 1900 divides by 100 but not by 400, so its February has 28 days; 2000 divides by 400 and has 29.
// 1996 and 1997 cover the plain rule of four.
TEST(CalendarDate, MonthLengthsFollowTheGregorianLeapYear) {
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1996, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(1997, 2), 28);
    const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(DaysInMonth(2001, m), lengths[m - 1]) << m;
}

// One month and the era name and era year expected for it; the year counts from 1, not 0.
struct EraCase {
    int year, month;
    const char* name;
    int eraYear;
};

// A month in which the era changes still belongs to the old era: July 1912 is 明治 45 and 大正 1
// starts with August. Since 昭和 began in the last days of December 1926, its first whole month is
// January 1927, already year 2. The era year is the year minus the era's first year plus 1, so
// 2026 gives 2026 - 2019 + 1 = 8.
TEST(CalendarDate, EraOfNamesTheFirstMonthWhollyInTheEra) {
    const EraCase cases[] = {
        {1900, 1, "明治", 33},  {1912, 7, "明治", 45}, {1912, 8, "大正", 1},
        {1926, 12, "大正", 15}, {1927, 1, "昭和", 2},  {1988, 12, "昭和", 63},
        {1989, 1, "昭和", 64},  {1989, 2, "平成", 1},  {2018, 12, "平成", 30},
        {2019, 4, "平成", 31},  {2019, 5, "令和", 1},  {2019, 12, "令和", 1},
        {2020, 1, "令和", 2},   {2026, 6, "令和", 8},  {2100, 1, "令和", 82},
    };
    for (const auto& c : cases) {
        std::string name;
        // Starts at a value no era year can have, so an output left unset fails the comparison.
        int eraYear = -1;
        EXPECT_TRUE(EraOf(c.year, c.month, name, eraYear));
        EXPECT_EQ(name, c.name) << c.year << "/" << c.month;
        EXPECT_EQ(eraYear, c.eraYear) << c.year << "/" << c.month;
    }
    // The name starts non-empty so that the check below proves EraOf clears it when it returns
    // false. December 1899 is the month just before the supported range.
    std::string name = "x";
    int eraYear = 5;
    EXPECT_FALSE(EraOf(1899, 12, name, eraYear));
    EXPECT_TRUE(name.empty());
}

// The official list of national holidays (substitute and citizens' holidays
// included), written out by hand.
struct HolidayYear {
    int year;
    // Month and day pairs in ascending order. The test compares whole vectors, so a pair out of
    // order fails just as a wrong one does.
    std::vector<std::pair<int, int>> days;
};

// Each list has to be complete, because a holiday left out here is reported as one too many in the
// code. The years bring out the derived days: in 2019, 30 April and 2 May are holidays only
// because both neighbours are, and in 2020 the substitute for Sunday 3 May moves past the 4th and
// 5th to the 6th.
const HolidayYear kOfficial[] = {
    {1990,
     {{1, 1},
      {1, 15},
      {2, 11},
      {2, 12},
      {3, 21},
      {4, 29},
      {4, 30},
      {5, 3},
      {5, 4},
      {5, 5},
      {9, 15},
      {9, 23},
      {9, 24},
      {10, 10},
      {11, 3},
      {11, 12},
      {11, 23},
      {12, 23},
      {12, 24}}},
    {2000,
     {{1, 1},
      {1, 10},
      {2, 11},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {7, 20},
      {9, 15},
      {9, 23},
      {10, 9},
      {11, 3},
      {11, 23},
      {12, 23}}},
    {2007,
     {{1, 1},
      {1, 8},
      {2, 11},
      {2, 12},
      {3, 21},
      {4, 29},
      {4, 30},
      {5, 3},
      {5, 4},
      {5, 5},
      {7, 16},
      {9, 17},
      {9, 23},
      {9, 24},
      {10, 8},
      {11, 3},
      {11, 23},
      {12, 23},
      {12, 24}}},
    {2019, {{1, 1},  {1, 14},  {2, 11},  {3, 21}, {4, 29}, {4, 30}, {5, 1},  {5, 2},
            {5, 3},  {5, 4},   {5, 5},   {5, 6},  {7, 15}, {8, 11}, {8, 12}, {9, 16},
            {9, 23}, {10, 14}, {10, 22}, {11, 3}, {11, 4}, {11, 23}}},
    {2020,
     {{1, 1},
      {1, 13},
      {2, 11},
      {2, 23},
      {2, 24},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {5, 6},
      {7, 23},
      {7, 24},
      {8, 10},
      {9, 21},
      {9, 22},
      {11, 3},
      {11, 23}}},
    {2021,
     {{1, 1},
      {1, 11},
      {2, 11},
      {2, 23},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {7, 22},
      {7, 23},
      {8, 8},
      {8, 9},
      {9, 20},
      {9, 23},
      {11, 3},
      {11, 23}}},
    {2026,
     {{1, 1},
      {1, 12},
      {2, 11},
      {2, 23},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {5, 6},
      {7, 20},
      {8, 11},
      {9, 21},
      {9, 22},
      {9, 23},
      {10, 12},
      {11, 3},
      {11, 23}}},
    {2030,
     {{1, 1},
      {1, 14},
      {2, 11},
      {2, 23},
      {3, 20},
      {4, 29},
      {5, 3},
      {5, 4},
      {5, 5},
      {5, 6},
      {7, 15},
      {8, 11},
      {8, 12},
      {9, 16},
      {9, 23},
      {10, 14},
      {11, 3},
      {11, 4},
      {11, 23}}},
};

// Takes one HolidayYear as its parameter and holds no state, so each year runs and fails as a test
// of its own.
class OfficialHolidays : public ::testing::TestWithParam<HolidayYear> {};

// Walks the year in calendar order, which gives the pairs in the same ascending order as the list.
// Comparing the two vectors catches missing holidays and extra ones alike.
TEST_P(OfficialHolidays, EveryDayOfTheYearMatchesTheList) {
    const HolidayYear& h = GetParam();
    std::vector<std::pair<int, int>> got;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysInMonth(h.year, m); ++d)
            if (IsNationalHoliday(h.year, m, d)) got.push_back({m, d});
    EXPECT_EQ(got, h.days) << h.year;
}

// The year becomes the last part of the test name. googletest needs these names to be unique, so a
// year may appear only once in kOfficial.
INSTANTIATE_TEST_SUITE_P(Years, OfficialHolidays, ::testing::ValuesIn(kOfficial),
                         [](const auto& info) { return std::to_string(info.param.year); });

// Most rows sit next to the year in which a rule starts, ends or changes, such as 11 February in
// 1966 and 1967. The derived days depend on weekdays: 4 May 2008 is a Sunday and the 5th is itself
// a holiday, so the substitute falls on the 6th. In 2009 the third Monday is 21 September and the
// equinox the 23rd, which makes the 22nd a holiday between them.
TEST(CalendarHolidays, LawOfEachPeriod) {
    struct Case {
        // The expected result is written as 0 or 1 and compared for equality, so a holiday has to
        // compare equal to 1, not merely be non-zero.
        int y, m, d, holiday;
        const char* why;
    } cases[] = {
        {1948, 5, 3, 0, "before the law"},
        {1948, 9, 23, 1, "first autumnal equinox under the law"},
        {1966, 9, 15, 1, "敬老の日 from 1966"},
        {1966, 2, 11, 0, "建国記念の日 only from 1967"},
        {1967, 2, 11, 1, "建国記念の日"},
        {1970, 5, 4, 0, "no substitute and no citizens' holiday before 1973"},
        {1973, 4, 30, 1, "first substitute holiday"},
        {1986, 5, 4, 0, "citizens' holiday not on a Sunday before 2007"},
        {1987, 5, 4, 1, "substitute for a Sunday 3 May"},
        {1988, 5, 4, 1, "citizens' holiday"},
        {1989, 2, 24, 1, "大喪の礼"},
        {1993, 6, 9, 1, "royal wedding"},
        {1959, 4, 10, 1, "royal wedding"},
        {1995, 7, 20, 0, "海の日 only from 1996"},
        {1996, 7, 20, 1, "海の日"},
        {1999, 1, 15, 1, "成人の日 on the 15th"},
        {2002, 9, 15, 1, "敬老の日 on the 15th"},
        {2003, 9, 15, 1, "third Monday"},
        {2003, 7, 21, 1, "third Monday of July"},
        {2006, 5, 4, 1, "citizens' holiday"},
        {2008, 5, 6, 1, "substitute after two holidays (2007 rule)"},
        {2009, 9, 22, 1, "citizens' holiday between 敬老の日 and 秋分の日"},
        {2015, 9, 22, 1, "citizens' holiday"},
        {2015, 8, 11, 0, "山の日 only from 2016"},
        {2016, 8, 11, 1, "山の日"},
        {2018, 12, 23, 1, "天皇誕生日 until 2018"},
        {2018, 12, 24, 1, "its substitute"},
        {2019, 12, 23, 0, "no emperor's birthday in 2019"},
        {2019, 2, 23, 0, "2/23 only from 2020"},
        {2020, 10, 12, 0, "スポーツの日 moved to July"},
        {2021, 7, 19, 0, "海の日 moved"},
        {2022, 7, 18, 1, "back to the third Monday"},
        {2022, 10, 10, 1, "スポーツの日 second Monday"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNationalHoliday(c.y, c.m, c.d), c.holiday)
            << c.y << "-" << c.m << "-" << c.d << ": " << c.why;
    // A day past the end of its month, or a month past 12, is simply no holiday; callers get 0
    // rather than an error.
    EXPECT_EQ(IsNationalHoliday(2021, 2, 30), 0);
    EXPECT_EQ(IsNationalHoliday(2021, 13, 1), 0);
}

// The equinox days move between neighbouring dates from year to year, so they are checked by
// themselves here. A wrong day would also shift the substitute and in-between holidays that depend
// on it.
TEST(CalendarHolidays, EquinoxesOfKnownYears) {
    // Vernal / autumnal equinox days in Japan.
    struct Case {
        // The spring value is a day of March, the autumn value a day of September.
        int y, spring, autumn;
    } cases[] = {
        {1960, 20, 23}, {1979, 21, 24}, {1980, 20, 23}, {1992, 20, 23}, {2012, 20, 22},
        {2016, 20, 22}, {2024, 20, 22}, {2025, 20, 23}, {2044, 20, 22},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VernalEquinoxDay(c.y), c.spring) << c.y;
        EXPECT_EQ(AutumnalEquinoxDay(c.y), c.autumn) << c.y;
    }
}

// The helpers read and write the files in the work directory as raw bytes. That lets a test check
// the stored layout, or plant a damaged file, without going through the load and save functions it
// is testing.
class CalendarFiles : public testenv::MirellTest {
  protected:
    // The result of the read is not checked here; a test that relies on the contents checks their
    // size or bytes itself.
    std::string ReadFile(const std::string& name) {
        std::string s;
        platform::ReadWholeFile(platform::WorkFile(name), s);
        return s;
    }
    // ASSERT_ macros return from the function they stand in, which must therefore be void. A
    // failure here ends the helper and marks the test as failed, but the calling test runs on.
    void WriteFile(const std::string& name, const std::string& bytes) {
        platform::File f =
            platform::File::Open(platform::WorkFile(name), platform::File::Mode::Write);
        ASSERT_TRUE(f);
        ASSERT_EQ(f.Write(bytes.data(), bytes.size()), bytes.size());
    }
    // The text flag follows the stored note and not the argument, so Entry(1, "") is a holiday
    // without text. The note is held as Shift-JIS bytes, which is why the tests turn it back with
    // NoteUtf8 before comparing.
    static ScheduleEntry Entry(int holiday, const std::string& utf8) {
        ScheduleEntry e;
        e.holiday = holiday;
        platform::PutSjisField(e.note, sizeof e.note, utf8);
        e.hasText = e.note[0] ? 1 : 0;
        return e;
    }
    // Free slots count as records too, and the division drops a tail shorter than one record.
    int RecordCount() { return int(ReadFile(kScheduleFile).size() / kScheduleRecordBytes); }
    // A slot is free when its first two bytes, the year field, are both FF.
    int FreeSlots() {
        std::string s = ReadFile(kScheduleFile);
        int n = 0;
        // The bound keeps a short tail from being read as a slot. The casts below matter where
        // char is signed: a stored FF would then be -1 and never equal 0xFF.
        for (std::size_t off = 0; off + 64 <= s.size(); off += 64)
            if (std::uint8_t(s[off]) == 0xFF && std::uint8_t(s[off + 1]) == 0xFF) ++n;
        return n;
    }
};

TEST_F(CalendarFiles, MissingScheduleGivesAnEmptyMonth) {
    MonthSchedule s;
    // Set beforehand to prove that loading clears what the object held, even when there is no file
    // to read.
    s.days[3].thisMonth.holiday = 1;
    LoadMonthSchedule(s, 2026, 5);
    for (const auto& d : s.days) {
        EXPECT_EQ(
            d.everyYear.holiday + d.everyYear.hasText + d.thisMonth.holiday + d.thisMonth.hasText,
            0);
    }
}

// Pins down the 64-byte record: year, month and day index in the first 8 bytes, the holiday flag
// at 8, the text flag at 12 and the note in the 48 bytes from 16. Numbers are stored low byte
// first. Files already on disk depend on these offsets, so a change that fails here would misread
// them.
TEST_F(CalendarFiles, ScheduleRecordLayoutAndRoundTrip) {
    MonthSchedule s;
    const std::string thirty = "予定予定予定予定予定予定予定予";  // 15 kanji = 30 bytes
    // Makes sure the sample really is 30 bytes long, the longest note the editor lets through,
    // before the test relies on it.
    ASSERT_EQ(platform::Utf8ToSjis(thirty).size(), 30u);
    s.days[0].everyYear = Entry(1, "元日");
    s.days[9].thisMonth = Entry(0, thirty);
    ASSERT_TRUE(SaveMonthSchedule(s, 2026, 1));
    const std::string raw = ReadFile(kScheduleFile);
    ASSERT_EQ(raw.size(), 128u);
    // Every-year record first: year 0, month 1, day index 0, holiday 1, has-text 1.
    const std::string sjis = platform::Utf8ToSjis("元日");
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end at the first one and be empty.
    EXPECT_EQ(raw.substr(0, 16), std::string("\0\0\1\0\0\0\0\0\1\0\0\0\1\0\0\0", 16));
    EXPECT_EQ(raw.substr(16, sjis.size()), sjis);
    // The two kanji take 4 bytes, so the other 44 bytes of the field must be zero and not
    // leftovers from memory.
    EXPECT_EQ(raw.substr(16 + sjis.size(), 48 - sjis.size()), std::string(48 - sjis.size(), '\0'));
    // This-month record: year 2026 (0x07EA), day index 9, holiday 0.
    EXPECT_EQ(raw.substr(64, 16), std::string("\xEA\x07\1\0\x09\0\0\0\0\0\0\0\1\0\0\0", 16));

    MonthSchedule back;
    LoadMonthSchedule(back, 2026, 1);
    EXPECT_EQ(back.days[0].everyYear.holiday, 1);
    EXPECT_EQ(back.days[0].everyYear.NoteUtf8(), "元日");
    EXPECT_EQ(back.days[9].thisMonth.NoteUtf8(), thirty);
    EXPECT_EQ(back.days[9].thisMonth.hasText, 1);

    // The every-year entry is shown in other years, the this-month one is not.
    LoadMonthSchedule(back, 2031, 1);
    EXPECT_EQ(back.days[0].everyYear.NoteUtf8(), "元日");
    // The object still held this note from the load of 2026, so the check also shows that a load
    // clears entries with no match in the new month.
    EXPECT_EQ(back.days[9].thisMonth.hasText, 0);
    CalendarSettings cs;
    cs.year = 2031;
    cs.month = 1;
    LoadMonthSchedule(back, 2031, 1);
    back.days[0].everyYear.holiday = 0;
    back.days[1].everyYear.holiday = 1;  // 2 January 2031, a Thursday
    // Days are numbered from 1 here but stored from index 0, so day 2 looks at days[1]. A Thursday
    // can be red only through the entry; Friday the 3rd, without one, stays ordinary.
    EXPECT_EQ(ClassifyDay(cs, back, 2), DayColour::Red);
    EXPECT_EQ(ClassifyDay(cs, back, 3), DayColour::Ordinary);
}

// Saving a month frees its old records in place and then fills free slots before the file grows.
// The record and slot counts together show this: the file keeps its three records while the number
// in use changes.
TEST_F(CalendarFiles, EmptiedMonthLeavesFreeSlotsThatTheNextSaveReuses) {
    MonthSchedule s;
    s.days[4].everyYear = Entry(1, "a");
    s.days[5].thisMonth = Entry(0, "b");
    // A holiday flag without text is enough for an entry to be stored, hence three records below.
    s.days[6].thisMonth = Entry(1, "");
    ASSERT_TRUE(SaveMonthSchedule(s, 2026, 3));
    ASSERT_EQ(RecordCount(), 3);

    MonthSchedule empty;
    empty.days[8].thisMonth.hasText = 0;
    std::strcpy(empty.days[8].thisMonth.note, "dropped");  // no flag: not stored
    ASSERT_TRUE(SaveMonthSchedule(empty, 2026, 3));
    // The file does not shrink; all three slots are merely marked free, the every-year one
    // included.
    EXPECT_EQ(RecordCount(), 3);
    EXPECT_EQ(FreeSlots(), 3);

    MonthSchedule other;
    other.days[0].thisMonth = Entry(0, "x");
    other.days[1].thisMonth = Entry(0, "y");
    ASSERT_TRUE(SaveMonthSchedule(other, 2026, 4));
    // April's two records go into two of March's three slots, leaving the size unchanged and one
    // slot free.
    EXPECT_EQ(RecordCount(), 3);
    EXPECT_EQ(FreeSlots(), 1);
    MonthSchedule march;
    // March must still be empty after its slots have been reused, so a record counts by its own
    // year and month and not by its position.
    LoadMonthSchedule(march, 2026, 3);
    for (const auto& d : march.days) EXPECT_EQ(d.thisMonth.hasText + d.everyYear.holiday, 0);
}

// Both entries fall on 1 June and differ only in the year, so a save that matched records by month
// alone would lose the 2025 note.
TEST_F(CalendarFiles, SavingKeepsOtherMonthsAndOtherYears) {
    MonthSchedule a;
    a.days[0].thisMonth = Entry(1, "2025");
    ASSERT_TRUE(SaveMonthSchedule(a, 2025, 6));
    MonthSchedule b;
    b.days[0].thisMonth = Entry(1, "2026");
    ASSERT_TRUE(SaveMonthSchedule(b, 2026, 6));
    MonthSchedule back;
    LoadMonthSchedule(back, 2025, 6);
    EXPECT_EQ(back.days[0].thisMonth.NoteUtf8(), "2025");
    LoadMonthSchedule(back, 2026, 6);
    EXPECT_EQ(back.days[0].thisMonth.NoteUtf8(), "2026");
}

// The every-year entry for day 29 sits at index 28, a day that February 2025 does not have.
// Loading and saving that month must carry it along, or it would be gone by the next leap year.
TEST_F(CalendarFiles, TwentyNinthOfFebruarySurvivesACommonYear) {
    MonthSchedule leap;
    leap.days[28].everyYear = Entry(1, "閏日");
    ASSERT_TRUE(SaveMonthSchedule(leap, 2024, 2));
    MonthSchedule common;
    LoadMonthSchedule(common, 2025, 2);
    // Gives the common year an entry of its own, so that its save has something to write besides
    // the leap-day record.
    common.days[0].thisMonth = Entry(0, "x");
    ASSERT_TRUE(SaveMonthSchedule(common, 2025, 2));
    MonthSchedule back;
    LoadMonthSchedule(back, 2028, 2);
    EXPECT_EQ(back.days[28].everyYear.NoteUtf8(), "閏日");
}

// A record begins at a multiple of 64, so bytes left over at the end must not push later records
// out of step.
TEST_F(CalendarFiles, ShortTailIsIgnoredAndNotLeftInFrontOfNewRecords) {
    MonthSchedule s;
    s.days[2].thisMonth = Entry(1, "x");
    ASSERT_TRUE(SaveMonthSchedule(s, 2026, 7));
    // The file is now 74 bytes long: one whole record and a tail of 10 bytes.
    WriteFile(kScheduleFile, ReadFile(kScheduleFile) + std::string(10, '\x7F'));
    MonthSchedule back;
    LoadMonthSchedule(back, 2026, 7);
    EXPECT_EQ(back.days[2].thisMonth.holiday, 1);
    MonthSchedule more;
    more.days[3].thisMonth = Entry(1, "y");
    ASSERT_TRUE(SaveMonthSchedule(more, 2026, 8));
    // The new record starts at offset 64, over the tail, which gives 128 bytes. Appending at the
    // end would have given 138, with a record that no load could find.
    EXPECT_EQ(ReadFile(kScheduleFile).size(), 128u);
    LoadMonthSchedule(back, 2026, 8);
    EXPECT_EQ(back.days[3].thisMonth.NoteUtf8(), "y");
}

// Both records have year 0, a valid month and the holiday flag, so only the day index can keep
// them out. Used as it stands, 40 or -1 would reach outside the month's days.
TEST_F(CalendarFiles, RecordsWithBadDayIndexOrMonthAreSkipped) {
    std::string rec(64, '\0');
    rec[2] = 5;   // month 5
    rec[4] = 40;  // day index 40
    rec[8] = 1;
    std::string rec2(64, '\0');
    rec2[2] = 5;
    rec2[4] = char(0xFF);
    rec2[5] = char(0xFF);  // day index −1
    rec2[8] = 1;
    WriteFile(kScheduleFile, rec + rec2);
    MonthSchedule back;
    LoadMonthSchedule(back, 2026, 5);
    for (const auto& d : back.days) EXPECT_EQ(d.everyYear.holiday, 0);
}

// Red for a Sunday, a national holiday or a marked day wins over blue for a Saturday. The schedule
// object is not tied to a month, so the test can change the year under it and keep the same
// entries.
TEST_F(CalendarFiles, ClassifyDayColours) {
    CalendarSettings cs;
    cs.year = 2026;
    cs.month = 5;
    MonthSchedule s;
    EXPECT_EQ(ClassifyDay(cs, s, 3), DayColour::Red);       // Sunday and holiday
    EXPECT_EQ(ClassifyDay(cs, s, 6), DayColour::Red);       // substitute holiday
    EXPECT_EQ(ClassifyDay(cs, s, 9), DayColour::Blue);      // Saturday
    EXPECT_EQ(ClassifyDay(cs, s, 7), DayColour::Ordinary);  // Thursday
    cs.month = 5;
    cs.year = 2030;
    EXPECT_EQ(ClassifyDay(cs, s, 4), DayColour::Red);  // Saturday that is a holiday
    cs.year = 2026;
    // With this option on, an otherwise plain Saturday turns red like a holiday.
    cs.saturdayHoliday = 1;
    EXPECT_EQ(ClassifyDay(cs, s, 9), DayColour::Red);
    // Switched off again so that the red in the next check can come only from the entry at index
    // 8, which is day 9.
    cs.saturdayHoliday = 0;
    s.days[8].everyYear.holiday = 1;
    EXPECT_EQ(ClassifyDay(cs, s, 9), DayColour::Red);  // Saturday with an every-year holiday
    // A this-month holiday colours the day just as an every-year one does; index 6 is Thursday the
    // 7th.
    s.days[6].thisMonth.holiday = 1;
    EXPECT_EQ(ClassifyDay(cs, s, 7), DayColour::Red);
}

// With no settings file, the year and month come from today's local date and the rest from fixed
// defaults.
TEST_F(CalendarFiles, SettingsDefaultsWithoutFiles) {
    CalendarSettings s = LoadCalendarSettings();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(s.year, local.tm_year + 1900);
    EXPECT_EQ(s.month, local.tm_mon + 1);
    // In a Windows font description a negative height asks for a character height rather than a
    // cell height. The sign therefore has to be kept.
    EXPECT_EQ(s.titleFont.lfHeight, -10);
    EXPECT_EQ(s.titleFont.lfWeight, 600);
    // The Windows value for the Shift-JIS character set, which the Japanese face names need.
    EXPECT_EQ(s.titleFont.lfCharSet, 128);
    EXPECT_EQ(s.titleFont.lfPitchAndFamily, 0x22);
    EXPECT_EQ(FaceNameOf(s.dateFont), "ＭＳ 明朝");
    EXPECT_EQ(s.weekdayBackColour, 0xC0C0C0u);
    EXPECT_EQ(s.dateBackColour, 0xC8FFFFu);
    EXPECT_EQ(s.imageFrame, 1);
    EXPECT_EQ(s.kind, 0);
}

// The settings live in two places: dates, fonts and colours in a binary file of 216 bytes, and the
// kind, frame and similar choices under the CALENDER section of the profile. Both must be written
// and read for the round trip to hold.
TEST_F(CalendarFiles, SettingsRoundTripAndFileLayout) {
    CalendarSettings s = LoadCalendarSettings();
    s.year = 1997;
    s.month = 9;
    s.titleLanguage = 1;
    s.saturdayHoliday = 1;
    s.titleColour = 0x0000FF;
    s.dateColour = 0x00FF00;
    s.scheduleColour = 0xFF0000;
    SetFaceName(s.scheduleFont, "ＭＳ ゴシック");
    s.kind = 5;
    s.monthsPerPage = 3;
    s.deskCalendarStyle = 2;
    s.imageFrame = 0;
    ASSERT_TRUE(SaveCalendarSettings(s));
    const std::string raw = ReadFile(kCalendarFile);
    ASSERT_EQ(raw.size(), 216u);
    // Year and month are 4-byte integers, low byte first: 1997 is 0x07CD and is stored as CD 07 00
    // 00.
    EXPECT_EQ(raw.substr(188, 8), std::string("\xCD\x07\0\0\x09\0\0\0", 8));
    // The three text colours are the last 12 bytes, at 204, 208 and 212, with the title colour
    // first.
    EXPECT_EQ(raw.substr(204, 4), std::string("\xFF\0\0\0", 4));
    // The fallback of -1 differs from each value saved, so a key that was never written fails the
    // check. The section and key names must be kept exactly as spelled, or stored settings are no
    // longer found.
    EXPECT_EQ(platform::ProfileGetInt("CALENDER", "Type", -1), 5);
    EXPECT_EQ(platform::ProfileGetInt("CALENDER", "Month12", -1), 3);
    EXPECT_EQ(platform::ProfileGetInt("CALENDER", "Rectangle", -1), 0);
    EXPECT_EQ(platform::ProfileGetInt("CALENDER", "TableCalenderStyle", -1), 2);

    CalendarSettings back = LoadCalendarSettings();
    EXPECT_EQ(back.year, 1997);
    EXPECT_EQ(back.month, 9);
    EXPECT_EQ(back.titleLanguage, 1);
    EXPECT_EQ(back.saturdayHoliday, 1);
    EXPECT_EQ(back.scheduleColour, 0xFF0000u);
    EXPECT_EQ(FaceNameOf(back.scheduleFont), "ＭＳ ゴシック");
    EXPECT_EQ(back.kind, 5);
    EXPECT_EQ(back.imageFrame, 0);
    EXPECT_EQ(back.deskCalendarStyle, 2);
}

// A file of 204 bytes ends just before the three text colours. It must still load, with those
// colours set to 0 and the other fields taken from the file.
TEST_F(CalendarFiles, EarlierLayoutOf204BytesZerosTheMissingColours) {
    CalendarSettings s = LoadCalendarSettings();
    s.year = 2001;
    s.month = 2;
    // Non-zero, so the zeros expected below cannot have come from the saved values.
    s.titleColour = s.dateColour = s.scheduleColour = 0x123456;
    s.dateBackColour = 0x010203;
    ASSERT_TRUE(SaveCalendarSettings(s));
    WriteFile(kCalendarFile, ReadFile(kCalendarFile).substr(0, 204));
    CalendarSettings back = LoadCalendarSettings();
    EXPECT_EQ(back.year, 2001);
    EXPECT_EQ(back.dateBackColour, 0x010203u);
    EXPECT_EQ(back.titleColour, 0u);
    EXPECT_EQ(back.dateColour, 0u);
    EXPECT_EQ(back.scheduleColour, 0u);
}

// An impossible month discards the year as well: 2001 is valid by itself, but the pair falls back
// to today's date.
TEST_F(CalendarFiles, ImpossibleMonthOrKeysFallBack) {
    CalendarSettings s = LoadCalendarSettings();
    const int thisYear = s.year;
    s.year = 2001;
    s.month = 13;
    ASSERT_TRUE(SaveCalendarSettings(s));
    // Written after the save because SaveCalendarSettings writes Type itself and would replace the
    // bad value.
    platform::ProfileWriteInt("CALENDER", "Type", 9);
    platform::ProfileWriteInt("CALENDER", "ImageMargePos", -1);
    CalendarSettings back = LoadCalendarSettings();
    EXPECT_EQ(back.year, thisYear);
    EXPECT_GE(back.month, 1);
    EXPECT_LE(back.month, 12);
    EXPECT_EQ(back.kind, 0);
    EXPECT_EQ(back.datesOverImagePosition, 0);
}

// Language 0 is Japanese and 1 English; weekdays count from Sunday as 0, matching DayOfWeek, and
// months from 1. An out-of-range month gives an empty string and not a null pointer, which
// EXPECT_STREQ would tell apart.
TEST(CalendarNames, WeekdayAndMonthNames) {
    EXPECT_STREQ(WeekdayName(0, 0), "日");
    EXPECT_STREQ(WeekdayName(0, 6), "土");
    EXPECT_STREQ(WeekdayName(1, 3), "WED");
    EXPECT_STREQ(EnglishMonthName(9), "September");
    EXPECT_STREQ(EnglishMonthName(13), "");
}

// The dialog edits a separate state that BeginScheduleEdit fills from one day, and
// AcceptScheduleEdit copies it back. Dropping the state is all that Cancel needs. The title pads
// month and day to two places with a space.
TEST(ScheduleEdit, DialogTakesNotesOnlyOnOk) {
    EXPECT_EQ(ScheduleEditTitle(2026, 5, 3), "2026年 5月 3日の予定");
    MonthSchedule s;
    // The note bytes stay in place while the flag is 0, so BeginScheduleEdit has to go by the flag
    // and show an empty text.
    platform::PutSjisField(s.days[2].everyYear.note, sizeof s.days[2].everyYear.note, "古い");
    s.days[2].everyYear.hasText = 0;  // hidden: the flag says there is none
    s.days[2].thisMonth.holiday = 1;
    ScheduleEditState st = BeginScheduleEdit(s, 2026, 5, 3);
    EXPECT_EQ(st.everyYearText, "");
    EXPECT_EQ(st.thisMonth.holiday, 1);
    st.everyYear.holiday = 1;
    st.everyYearText = "誕生日";
    st.thisMonthText = "";
    // Cancel: the state is dropped, nothing changed.
    EXPECT_EQ(s.days[2].everyYear.holiday, 0);
    AcceptScheduleEdit(st, s);
    EXPECT_EQ(s.days[2].everyYear.holiday, 1);
    EXPECT_EQ(s.days[2].everyYear.hasText, 1);
    EXPECT_EQ(s.days[2].everyYear.NoteUtf8(), "誕生日");
    // An empty text clears the text flag but leaves the holiday flag alone; the two are
    // independent.
    EXPECT_EQ(s.days[2].thisMonth.hasText, 0);
    EXPECT_EQ(s.days[2].thisMonth.holiday, 1);
}

// The limit counts Shift-JIS bytes, not characters. Fifteen kanji fill it exactly, so the
// sixteenth goes.
TEST(ScheduleEdit, NotesAreCutToThirtyBytesWithoutSplittingACharacter) {
    const std::string sixteen = "一二三四五六七八九十一二三四五六";  // 32 bytes
    EXPECT_EQ(LimitNoteText(sixteen), "一二三四五六七八九十一二三四五");
    // One ASCII byte and 15 kanji make 31 bytes. Cutting at 30 would keep half of the last kanji,
    // so the result stops at 29 bytes.
    EXPECT_EQ(LimitNoteText("a一二三四五六七八九十一二三四五"), "a一二三四五六七八九十一二三四");
    MonthSchedule s;
    // Day 31 is the last slot, index 30.
    ScheduleEditState st = BeginScheduleEdit(s, 2026, 1, 31);
    st.thisMonthText = sixteen;
    AcceptScheduleEdit(st, s);
    // Accepting applies the limit as well, so text that skipped LimitNoteText still fits the note
    // with its closing zero.
    EXPECT_EQ(std::strlen(s.days[30].thisMonth.note), 30u);
}

}  // namespace
