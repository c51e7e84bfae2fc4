// The calendar dialog's state: months changed through the schedule store,
// the spins' wrapping, damaged side files refused and replaced only on
// closing, failed saves that keep the old file.
#include "printing/calendar/calendar_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "image/bitmap_header.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// One 64-byte record of the schedule file: year, month and 0-based day index as 16-bit numbers at
// 0, 2 and 4, the holiday and has-text flags as 32-bit numbers at 8 and 12, the note from 16 on.
// Nothing is checked, so that records with bad values can be built. A note may have at most 48
// bytes (64 − 16); a shorter one is ended by the zeros already in the array.
std::string Record(int year, int month, int dayIndex, std::uint32_t holiday, const char* note) {
    std::uint8_t r[64] = {};
    image::PutU16(r, std::uint16_t(year));
    image::PutU16(r + 2, std::uint16_t(month));
    image::PutU16(r + 4, std::uint16_t(dayIndex));
    image::PutU32(r + 8, holiday);
    image::PutU32(r + 12, note[0] ? 1 : 0);
    std::memcpy(r + 16, note, std::strlen(note));
    return std::string(reinterpret_cast<char*>(r), 64);
}

class CalendarStateTest : public testenv::MirellTest {
  protected:
    // The name is resolved in the work folder in force at the call, so a test that switches
    // folders must switch back before it reads.
    std::string Read(const char* name) {
        std::string s;
        platform::ReadWholeFile(platform::WorkFile(name), s);
        return s;
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked failed but runs on.
    void Write(const char* name, const std::string& bytes) {
        ASSERT_TRUE(platform::WriteWholeFile(platform::WorkFile(name), bytes.data(), bytes.size()));
    }
    // Open comes first, since GoTo then replaces the month that the stored settings chose. GoTo's
    // result is not checked here.
    CalendarState Opened(int year, int month) {
        CalendarState st;
        st.Open();
        st.GoTo(year, month);
        return st;
    }
};

// Where `moved` is false, the target repeats the starting month.
struct StepCase {
    int year, month, steps;
    bool moved;
    int toYear, toMonth;
};

class MonthSteps : public CalendarStateTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MonthSteps, SpinWrapsIntoTheNeighbouringYearAndStopsAtTheEnds) {
    const StepCase c = GetParam();
    CalendarState st = Opened(c.year, c.month);
    EXPECT_EQ(st.Step(c.steps), c.moved);
    EXPECT_EQ(st.settings.year, c.toYear);
    EXPECT_EQ(st.settings.month, c.toMonth);
}

// December 2026 plus one gives January 2027 and the reverse; January 1900 and December 9999 are
// the ends, where Step returns false and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonthSteps,
    ::testing::Values(StepCase{2026, 12, 1, true, 2027, 1}, StepCase{2027, 1, -1, true, 2026, 12},
                      StepCase{2027, 6, 1, true, 2027, 7}, StepCase{9999, 12, 1, false, 9999, 12},
                      StepCase{1900, 1, -1, false, 1900, 1}, StepCase{1989, 1, 1, true, 1989, 2}));

TEST_F(CalendarStateTest, EraFollowsTheMonth) {
    // Heisei began on 8 January 1989, yet that January is still titled Shōwa 64; the new era shows
    // from February.
    CalendarState st = Opened(1989, 1);
    EXPECT_EQ(st.EraTitle(), "昭和 64年1月");
    st.Step(1);
    EXPECT_EQ(st.EraTitle(), "平成 1年2月");
    // Refused months, each out of range in year or month, must leave the state where it was.
    EXPECT_FALSE(st.GoTo(1899, 12));
    EXPECT_FALSE(st.GoTo(2000, 13));
    EXPECT_FALSE(st.GoTo(10000, 1));
    EXPECT_EQ(st.settings.year, 1989);
}

TEST_F(CalendarStateTest, LeavingAMonthSavesItsScheduleAndReturningShowsItAgain) {
    CalendarState st = Opened(2027, 3);
    platform::PutSjisField(st.schedule.days[9].thisMonth.note, kNoteBytes + 1, "歯医者");
    st.schedule.days[9].thisMonth.hasText = 1;
    st.schedule.days[12].everyYear.holiday = 1;
    st.Step(1);
    EXPECT_EQ(st.schedule.days[9].thisMonth.hasText, 0);
    // Two records of 64 bytes: the note on the 10th and the every-year holiday on the 13th.
    EXPECT_EQ(Read(kScheduleFile).size(), 128u);
    st.GoTo(2028, 3);
    EXPECT_EQ(st.schedule.days[12].everyYear.holiday, 1);  // every year
    EXPECT_EQ(st.schedule.days[9].thisMonth.hasText, 0);
    st.GoTo(2027, 3);
    EXPECT_EQ(st.schedule.days[9].thisMonth.NoteUtf8(), "歯医者");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CalendarStateTest, CloseWritesTheScheduleTheSettingsAndTheKeys) {
    CalendarState st = Opened(2030, 8);
    st.settings.kind = 3;
    st.settings.bindingMargin = 1;
    st.schedule.days[0].thisMonth.holiday = 1;
    ASSERT_TRUE(st.Close());
    // A fresh state can know these values only from what Close stored.
    CalendarState again;
    again.Open();
    EXPECT_EQ(again.settings.year, 2030);
    EXPECT_EQ(again.settings.month, 8);
    EXPECT_EQ(again.settings.kind, 3);
    EXPECT_EQ(again.settings.bindingMargin, 1);
    EXPECT_EQ(again.schedule.days[0].thisMonth.holiday, 1);
}

struct DamagedSchedule {
    const char* why;
    std::string bytes;
};

class DamagedSchedules : public CalendarStateTest,
                         public ::testing::WithParamInterface<DamagedSchedule> {};

TEST_P(DamagedSchedules, AreRefusedWholeAndReplacedOnlyOnClosing) {
    // A sound record of March 2027 in front of the damage: it must not show.
    const std::string file = Record(2027, 3, 4, 1, "ok") + GetParam().bytes;
    Write(kScheduleFile, file);
    CalendarState st = Opened(2027, 3);
    // Exactly one message, although the file is both opened and asked for March 2027.
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{kMsgScheduleFileDamaged});
    EXPECT_TRUE(st.store.Damaged());
    EXPECT_EQ(st.schedule.days[4].thisMonth.holiday, 0);
    // Months changed back and forth keep their entries, the file stays as it is.
    st.schedule.days[1].thisMonth.holiday = 1;
    // Leaving a month normally saves it. With a damaged file the entry has to survive in the state
    // alone, as the comparison of the file's bytes shows.
    st.Step(1);
    st.Step(-1);
    EXPECT_EQ(st.schedule.days[1].thisMonth.holiday, 1);
    EXPECT_EQ(Read(kScheduleFile), file);
    // Closing is what replaces the file: the damaged bytes go unchanged to the backup, and a sound
    // file takes their place.
    ASSERT_TRUE(st.Close());
    EXPECT_EQ(Read(kScheduleBackupFile), file);
    EXPECT_TRUE(ScheduleFileSound(reinterpret_cast<const std::uint8_t*>(Read(kScheduleFile).data()),
                                  Read(kScheduleFile).size()));
    MonthSchedule back;
    LoadMonthSchedule(back, 2027, 3);
    EXPECT_EQ(back.days[1].thisMonth.holiday, 1);
    // The holiday of the sound record in front is not carried over into the new file.
    EXPECT_EQ(back.days[4].thisMonth.holiday, 0);
}

// One field is wrong in each record. Day indexes end at 30, and the last note has 31 + 17 = 48
// bytes, filling its field with no room for the NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSchedules,
    ::testing::Values(DamagedSchedule{"month 13", Record(2027, 13, 0, 1, "")},
                      DamagedSchedule{"day index 31", Record(2027, 3, 31, 1, "")},
                      DamagedSchedule{"year 1234", Record(1234, 3, 0, 1, "")},
                      DamagedSchedule{"flag 7", Record(2027, 3, 0, 7, "")},
                      DamagedSchedule{"note without NUL", Record(2027, 3, 0, 0,
                                                                 "0123456789012345678901234567890"
                                                                 "01234567890123456")}));

TEST_F(CalendarStateTest, FreeSlotsAndAShortTailAreSound) {
    // A year of 0xFFFF marks a free slot. The 10 bytes after the two records are too few for a
    // third and do not count as damage; year 0 with day index 28, 29 February, is accepted too.
    std::string free(64, '\0');
    free[0] = free[1] = char(0xFF);
    const std::string file = Record(0, 2, 28, 1, "閏日") + free + std::string(10, 'x');
    EXPECT_TRUE(ScheduleFileSound(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

// `size` is the number of bytes written to the file; offset 0 means that no field is overwritten
// and the length alone is wrong.
struct DamagedSettings {
    const char* why;
    std::size_t size;
    std::size_t offset;  // 32-bit field overwritten
    std::uint32_t value;
};

class DamagedSettingsFiles : public CalendarStateTest,
                             public ::testing::WithParamInterface<DamagedSettings> {};

TEST_P(DamagedSettingsFiles, AreNotReadAtAll) {
    const DamagedSettings c = GetParam();
    // Loaded before the test writes a file, so these are the defaults that a refused file must
    // give again.
    CalendarSettings s = LoadCalendarSettings();
    const int thisYear = s.year;
    // Values unlike the defaults, so that a file read even in part would show in the checks below.
    s.year = 2001;
    s.month = 2;
    s.saturdayHoliday = 1;
    // The 40 spare zero bytes let the "long" case write more than the form holds.
    std::uint8_t bytes[kCalendarFileBytes + 40] = {};
    SerializeCalendarFile(s, bytes);
    if (c.offset) image::PutU32(bytes + c.offset, c.value);
    Write(kCalendarFile, std::string(reinterpret_cast<char*>(bytes), c.size));
    const CalendarSettings back = LoadCalendarSettings();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kMsgCalendarFileDamaged}) << c.why;
    EXPECT_EQ(back.year, thisYear) << c.why;
    EXPECT_EQ(back.saturdayHoliday, 0) << c.why;
}

// A LOGFONTA takes 60 bytes with its height first and its weight at 16, hence 60 for one font's
// height and 120 + 16 for another's weight. 0x01000000 is the first value past 24 bits.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettingsFiles,
    ::testing::Values(DamagedSettings{"short", 150, 0, 0}, DamagedSettings{"long", 230, 0, 0},
                      DamagedSettings{"title language 7", 216, 180, 7},
                      DamagedSettings{"month 0", 216, 192, 0},
                      DamagedSettings{"colour beyond 24 bits", 216, 200, 0x01000000},
                      DamagedSettings{"font height", 216, 60, 0x7FFFFFFF},
                      DamagedSettings{"font weight", 204, 120 + 16, 5000}));

TEST_F(CalendarStateTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    CalendarState st = Opened(2027, 4);
    // The first Close leaves a good file to compare with after the failed one.
    ASSERT_TRUE(st.Close());
    const std::string before = Read(kCalendarFile);
    // Files cannot be written into a work folder that has gone away.
    st.settings.kind = 2;
    const std::string dir = platform::WorkDirectory();
    platform::SetWorkDirectory(dir + "/missing-folder");
    EXPECT_FALSE(st.Close());
    // Set back before Read, which would otherwise look in the missing folder.
    platform::SetWorkDirectory(dir);
    EXPECT_EQ(Read(kCalendarFile), before);
    EXPECT_NE(std::find(messages.Texts().begin(), messages.Texts().end(), kMsgCalendarNotSaved),
              messages.Texts().end());
}

}  // namespace
