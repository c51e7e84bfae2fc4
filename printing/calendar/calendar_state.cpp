/*
 * Keeps one month in memory and carries it to and from the schedule store as the user moves about.
 * Opening reads the settings first, because their year and month choose the schedule to load;
 * moving saves the month being left before the new one overwrites it; closing saves, flushes and
 * then writes the settings. The store hides whether months live in the file or, after a failed
 * check, in a memory buffer of the same record format.
 */
#include "printing/calendar/calendar_state.h"

#include <cstdio>
#include <cstring>

#include "image/bitmap_header.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/workdir.h"
#include "printing/calendar/calendar_date.h"

namespace printing {

bool ScheduleFileSound(const std::uint8_t* p, std::size_t size) {
    for (std::size_t off = 0; off + kScheduleRecordBytes <= size; off += kScheduleRecordBytes) {
        const std::uint8_t* r = p + off;
        // Read as signed 16 bits so that stored 0xFFFF equals the free-slot mark -1. A free slot
        // is skipped before its other fields are looked at, so leftovers there do no harm.
        const int year = std::int16_t(image::GetU16(r));
        if (year == kFreeSlotYear) continue;
        const int month = std::int16_t(image::GetU16(r + 2));
        const int dayIndex = std::int16_t(image::GetU16(r + 4));
        const std::uint32_t holiday = image::GetU32(r + 8), hasText = image::GetU32(r + 12);
        if (year != 0 && (year < kMinCalendarYear || year > kMaxCalendarYear)) return false;
        if (month < 1 || month > 12 || dayIndex < 0 || dayIndex > 30) return false;
        if (holiday > 1 || hasText > 1) return false;
        if (!std::memchr(r + 16, 0, 48)) return false;
    }
    return true;
}

bool ScheduleStore::Open() {
    damaged_ = false;
    held_.clear();
    std::string data;
    // A file that cannot be read is not treated as damaged, so Load and Save go on using the file
    // path.
    if (!platform::ReadWholeFile(platform::WorkFile(kScheduleFile), data)) return true;
    if (ScheduleFileSound(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()))
        return true;
    damaged_ = true;
    platform::AppMessage(kMsgScheduleFileDamaged, platform::MsgIcon::Warning);
    return false;
}

void ScheduleStore::Load(MonthSchedule& schedule, int year, int month) const {
    // held_ is empty after a failed check, so each month starts blank until it has been saved once
    // in this session.
    if (damaged_)
        ParseMonthSchedule(held_.data(), held_.size(), year, month, schedule);
    else
        LoadMonthSchedule(schedule, year, month);
}

bool ScheduleStore::Save(const MonthSchedule& schedule, int year, int month) {
    // Tested before damaged_, so a read-only store does not collect months in memory either.
    if (readOnly_) return true;
    if (damaged_) {
        // The new buffer is built from the old one, so months saved earlier in the session stay in
        // it.
        held_ = UpdateScheduleFile(held_.data(), held_.size(), schedule, year, month);
        return true;
    }
    if (SaveMonthSchedule(schedule, year, month)) return true;
    platform::AppMessage(kMsgScheduleNotSaved, platform::MsgIcon::Warning);
    return false;
}

bool ScheduleStore::Flush() {
    if (!damaged_ || readOnly_) return true;
    const std::string path = platform::WorkFile(kScheduleFile);
    const std::string backup = platform::WorkFile(kScheduleBackupFile);
    // The damaged file is kept beside: it may hold months worth recovering.
    platform::DeleteFile(backup);
    // The copy must succeed before the original is overwritten; || skips the write otherwise. On
    // either failure damaged_ and held_ stay set, so the months remain in memory and a later Flush
    // can try again.
    if (!platform::CopyFile(path, backup, true) ||
        !platform::WriteWholeFile(path, held_.data(), held_.size())) {
        platform::AppMessage(kMsgScheduleNotSaved, platform::MsgIcon::Warning);
        return false;
    }
    // From here on Load and Save work on the file again.
    damaged_ = false;
    held_.clear();
    return true;
}

void NextMonth(int& year, int& month) {
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

void PreviousMonth(int& year, int& month) {
    if (--month < 1) {
        month = 12;
        --year;
    }
}

void CalendarState::Open() {
    settings = LoadCalendarSettings();
    store.Open();
    store.Load(schedule, settings.year, settings.month);
    UpdateEra();
}

bool CalendarState::Close() {
    bool ok = store.Save(schedule, settings.year, settings.month);
    // Must follow Save, which for a damaged file puts the current month into the buffer that Flush
    // writes. Flush is the left operand so that it runs even when Save failed.
    ok = store.Flush() && ok;
    if (!SaveCalendarSettings(settings)) {
        platform::AppMessage(kMsgCalendarNotSaved, platform::MsgIcon::Warning);
        ok = false;
    }
    return ok;
}

bool CalendarState::GoTo(int year, int month) {
    if (year < kMinCalendarYear || year > kMaxCalendarYear || month < 1 || month > 12) return false;
    // Returning here also keeps unsaved edits, which a reload would overwrite.
    if (year == settings.year && month == settings.month) return true;
    // Needs the old year and month, so it runs before settings change; otherwise the schedule
    // would be filed under the new month.
    store.Save(schedule, settings.year, settings.month);
    settings.year = year;
    settings.month = month;
    UpdateEra();
    store.Load(schedule, year, month);
    return true;
}

bool CalendarState::Step(int months) {
    int y = settings.year, m = settings.month;
    // One of the two loops runs at most: -2 from January 2024 gives November 2023. The work is
    // done on copies, so when GoTo refuses the target the state is untouched.
    for (; months > 0; --months) NextMonth(y, m);
    for (; months < 0; ++months) PreviousMonth(y, m);
    return GoTo(y, m);
}

void CalendarState::UpdateEra() {
    if (!EraOf(settings.year, settings.month, eraName, eraYear)) eraYear = 0;
}

std::string CalendarState::EraTitle() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d年%d月", eraName.c_str(), eraYear, settings.month);
    return buf;
}

}  // namespace printing
