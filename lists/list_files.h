// The image list: the "DropFile%d" keys of section IMAGE in Mirell.INI, and
// the two hand-over files of the work directory that carry a list between a
// dialog and its consumer:
//
//   FLIST.INF   list folder dialog → the view command that opens the list window
//   CFLIST.INF  list window → batch conversion and renaming
//
// Both are a 32-bit little-endian count followed by that many 771-byte
// records, each one path, NUL-terminated and zero-padded. (Start-up and drop
// intake use FLIST.INF as a scratch file of bare records while they sort.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lists {

inline constexpr std::size_t kRecordSize = 771;
inline constexpr const char* kFListName = "FLIST.INF";
inline constexpr const char* kCFListName = "CFLIST.INF";
inline constexpr const char* kCatalogueName = "ListImage.BMP";
inline constexpr const char* kImageSection = "IMAGE";
inline constexpr const char* kNothingSelectedMessage =
    "選択された画像は１件も存在しません\n画像ﾘｽﾄの表示はｷｬﾝｾﾙされます";
inline constexpr const char* kReuseQuestion = "前回作成した画像一覧を再現しますか？";

// More entries than any list the program makes (intake stops at 999).
inline constexpr int kMaxListEntries = 9999;

// "DropFile<n>".
std::string DropFileKey(int n);
// The number of entries of the list: `ListFiles`, clamped to 0 …
// kMaxListEntries and to the DropFile keys Mirell.INI really holds (up to
// the first missing one), so a wrong count cannot make the list window
// read or size anything beyond them.
int ListedFileCount();
// The n-th list entry, read into 771 bytes; "**" when the key is missing.
std::string GetListEntry(int n);
bool SetListEntry(int n, const std::string& path);

// One record: the path (cut to 770 bytes), NUL, zeros to 771 bytes.
void PutRecord(std::uint8_t* record, const std::string& path);
std::string GetRecord(const std::uint8_t* record);

// Count + records, written so that the target is replaced only when complete.
bool WriteCountedList(const std::string& path, const std::vector<std::string>& entries);
// False when the file cannot be opened. A count beyond what the file holds
// reads as many records as there are; a negative count as none.
bool ReadCountedList(const std::string& path, std::vector<std::string>& entries);

// Bare records without a count (the intake's sort scratch).
bool WriteRecords(const std::string& path, const std::vector<std::string>& entries);
bool ReadRecords(const std::string& path, std::vector<std::string>& entries);

// Takes FLIST.INF of the work directory over into the keys: DropFile0 …
// DropFile(n−1), ListFiles = n, deletes FLIST.INF, OldFiles = 0, deletes the
// thumbnail catalogue. Returns n; with n = 0 (or no file) it shows
// kNothingSelectedMessage and changes nothing. The caller then opens the
// list window.
int TakeOverFList();

// When OldFiles > 0 and the user answers yes to kReuseQuestion: ListFiles =
// OldFiles, true (the list window opens on the existing keys and catalogue).
bool ReusePreviousList();

// CFLIST.INF from the list entries that are not marked missing, in order.
// `missing` may be shorter than `entries` (absent flags count as present).
bool WriteConversionList(const std::vector<std::string>& entries, const std::vector<bool>& missing);

// CFLIST.INF as the batch dialogs read it: refused, with a message naming
// the file, when it cannot be read or when its count and its length
// disagree (a lying count, records past the counted ones).
bool ReadConversionList(std::vector<std::string>& entries);
// The same check on the file's bytes, without a message.
bool ParseConversionList(const std::string& bytes, std::vector<std::string>& entries);
inline constexpr const char* kConversionListBroken =
    "変換ﾘｽﾄ CFLIST.INF の内容が正しくありません\n画像ﾘｽﾄを作成し直して下さい。";
inline constexpr const char* kConversionListMissing = "変換ﾘｽﾄ CFLIST.INF を読み込めません";

}  // namespace lists
