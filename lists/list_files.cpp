/*
 * Keeps the image list in numbered settings keys and carries it between parts of the program in
 * files of fixed-size records. TakeOverFList moves a hand-over file into the keys, while
 * WriteConversionList and ReadConversionList pass a list on to its next user. Files are built and
 * taken apart through PutRecord and GetRecord, so the record layout is kept in one place. The
 * readers differ in strictness: ReadCountedList takes what it can get, ParseConversionList accepts
 * only an exact length.
 */
#include "lists/list_files.h"

#include <algorithm>
#include <cstring>

#include "image/bitmap_header.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/workdir.h"

namespace lists {

// A stored path and a file record share one size, and the count setting shares its upper limit
// with the list; a change to one side alone stops the build.
static_assert(platform::setting::kListFiles.max == kMaxListEntries);
static_assert(platform::setting::kDropFile.bufferSize == kRecordSize);

using platform::File;

std::string DropFileKey(int n) { return "DropFile" + std::to_string(n); }

int ListedFileCount() {
    const int claimed =
        std::clamp(platform::ReadSetting(platform::setting::kListFiles), 0, kMaxListEntries);
    // With a count of 5 and DropFile3 missing the answer is 3, and keys after the gap are ignored.
    int n = 0;
    while (n < claimed && platform::HasSetting(platform::setting::kDropFile, n)) ++n;
    return n;
}

std::string GetListEntry(int n) { return platform::ReadSetting(platform::setting::kDropFile, n); }

bool SetListEntry(int n, const std::string& path) {
    return platform::WriteSetting(platform::setting::kDropFile, path, n);
}

// The record must have room for kRecordSize bytes. Clearing it first and copying one byte less at
// most guarantees the closing NUL.
void PutRecord(std::uint8_t* record, const std::string& path) {
    std::memset(record, 0, kRecordSize);
    std::memcpy(record, path.data(), std::min(path.size(), kRecordSize - 1));
}

// The search stops at the end of the record, so one without a NUL gives all its bytes instead of
// running into the next.
std::string GetRecord(const std::uint8_t* record) {
    const void* nul = std::memchr(record, 0, kRecordSize);
    std::size_t n = nul ? std::size_t(static_cast<const std::uint8_t*>(nul) - record) : kRecordSize;
    return std::string(reinterpret_cast<const char*>(record), n);
}

namespace {

// Nothing in the file tells whether it starts with a count, so each file has to be read by the
// counterpart of its writer. Three entries take 2313 bytes bare and 2317 with the count.
bool WriteList(const std::string& path, const std::vector<std::string>& entries, bool counted) {
    std::vector<std::uint8_t> buf((counted ? 4 : 0) + entries.size() * kRecordSize);
    std::uint8_t* p = buf.data();
    if (counted) {
        image::PutU32(p, std::uint32_t(entries.size()));
        p += 4;
    }
    for (const auto& e : entries) {
        PutRecord(p, e);
        p += kRecordSize;
    }
    // List files live in the work directory under fixed names.
    return platform::WriteWholeFile(path, buf.data(), buf.size(), platform::Links::Refuse);
}

}  // namespace

bool WriteCountedList(const std::string& path, const std::vector<std::string>& entries) {
    return WriteList(path, entries, true);
}

bool WriteRecords(const std::string& path, const std::vector<std::string>& entries) {
    return WriteList(path, entries, false);
}

bool ReadRecords(const std::string& path, std::vector<std::string>& entries) {
    entries.clear();
    std::string s;
    if (!platform::ReadWholeFile(path, s)) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    // Only whole records are taken: a file of 2000 bytes gives two, and the remaining 458 bytes
    // are dropped.
    for (std::size_t off = 0; off + kRecordSize <= s.size(); off += kRecordSize)
        entries.push_back(GetRecord(p + off));
    return true;
}

bool ReadCountedList(const std::string& path, std::vector<std::string>& entries) {
    entries.clear();
    std::string s;
    if (!platform::ReadWholeFile(path, s)) return false;
    // A file too short for a count reads as an empty list, not as a failure.
    if (s.size() < 4) return true;
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    std::int32_t count = std::int32_t(image::GetU32(p));
    std::size_t room = (s.size() - 4) / kRecordSize;
    // A count of 5 in a file of 1546 bytes gives the two records that fit.
    std::size_t n = count < 0 ? 0 : std::min(std::size_t(count), room);
    for (std::size_t i = 0; i < n; ++i) entries.push_back(GetRecord(p + 4 + i * kRecordSize));
    return true;
}

bool ParseConversionList(const std::string& s, std::vector<std::string>& entries) {
    entries.clear();
    if (s.size() < 4) return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::uint32_t count = image::GetU32(p);
    // Compared in 64 bits: a count near 2^32 must not wrap to a small size.
    if (count > 0x7FFFFFFFu || std::uint64_t(s.size()) != 4 + std::uint64_t(count) * kRecordSize)
        return false;
    // Comes after the length check, so the reservation is never larger than the data warrants.
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        entries.push_back(GetRecord(p + 4 + std::size_t(i) * kRecordSize));
    return true;
}

// On either failure the user gets a message and entries is left empty.
bool ReadConversionList(std::vector<std::string>& entries) {
    entries.clear();
    std::string s;
    if (!platform::ReadWholeFile(platform::WorkFile(kCFListName), s)) {
        platform::AppMessage(kConversionListMissing, platform::MsgIcon::Warning);
        return false;
    }
    if (!ParseConversionList(s, entries)) {
        platform::AppMessage(kConversionListBroken, platform::MsgIcon::Warning);
        return false;
    }
    return true;
}

int TakeOverFList() {
    std::vector<std::string> entries;
    const std::string flist = platform::WorkFile(kFListName);
    // The result is not needed: a file that cannot be read leaves entries empty and takes the same
    // way out as an empty list.
    ReadCountedList(flist, entries);
    if (entries.empty()) {
        platform::AppMessage(kNothingSelectedMessage);
        return 0;
    }
    // The keys and their count are written before the hand-over file is deleted. Keys from a
    // longer earlier list stay behind, and the new count keeps them out of use.
    for (std::size_t i = 0; i < entries.size(); ++i) SetListEntry(int(i), entries[i]);
    int n = int(entries.size());
    platform::WriteSetting(platform::setting::kListFiles, n);
    platform::DeleteFile(flist);
    // The old count and the catalogue belong to the previous list; with 0 here ReusePreviousList
    // will not offer it again.
    platform::WriteSetting(platform::setting::kOldFiles, 0);
    platform::DeleteFile(platform::WorkFile(kCatalogueName));
    return n;
}

// Only the count is restored, as the entries are still read from the keys. Without an old list the
// question is not asked.
bool ReusePreviousList() {
    int old = platform::ReadSetting(platform::setting::kOldFiles);
    if (old <= 0) return false;
    if (!platform::AskYesNo(kReuseQuestion)) return false;
    platform::WriteSetting(platform::setting::kListFiles, old);
    return true;
}

bool WriteConversionList(const std::vector<std::string>& entries,
                         const std::vector<bool>& missing) {
    std::vector<std::string> present;
    // The bound is tested before the flag is read. Entries a, b, c with the flags false, true give
    // a and c.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (i >= missing.size() || !missing[i]) present.push_back(entries[i]);
    return WriteCountedList(platform::WorkFile(kCFListName), present);
}

}  // namespace lists
