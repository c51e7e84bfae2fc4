// Window-side use of the start-up logic. Kept small and self-contained: the
// intake rules are those of the command line and of dropped files alike.
#include "app/intake.h"

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/sjis.h"
#include "platform/workdir.h"

namespace app {

namespace {

// With the count starting at 0, the entries run from DropFile0 to DropFile998; further paths are
// skipped.
constexpr int kMaxIntake = 999;
// Size of one scratch record and the limit given when an entry is read: up to 770 bytes of path
// and a closing zero.
constexpr std::size_t kRecord = 771;

// Tests a directory by doing what the program needs there: it writes a short text, reads it back,
// compares and deletes the file. A failed open, a short write or a difference gives false.
bool ProbeIn(const std::string& dir) {
    const std::string probe = platform::Utf8ToSjis("写真ﾋﾞｭｱｰ MIRELL");
    const std::string path = platform::JoinPath(dir, "Current.tmp");
    {
        // f lives only in this block, so it is gone before the file is read back. After a short
        // write it is closed by hand, ahead of the delete.
        platform::File f = platform::File::Open(path, platform::File::Mode::Write);
        if (!f) return false;
        if (f.Write(probe.data(), probe.size()) != probe.size()) {
            f.Close();
            platform::DeleteFile(path);
            return false;
        }
    }
    std::string back;
    const bool same = platform::ReadWholeFile(path, back) && back == probe;
    platform::DeleteFile(path);
    return same;
}

// Compares only the first four or five characters, and only in all lower or all upper case: ".JPG"
// matches, ".Jpg" does not. ".jpeg" needs the second table, as its first four characters are
// ".jpe".
bool IsIntakeImage(const std::string& ext) {
    static const char* four[] = {".bmp", ".BMP", ".jpg", ".JPG", ".tif", ".TIF",
                                 ".gif", ".GIF", ".tga", ".TGA"};
    static const char* five[] = {".jpeg", ".JPEG", ".tiff", ".TIFF"};
    for (const char* e : four)
        if (ext.compare(0, 4, e) == 0 && ext.size() >= 4) return true;
    for (const char* e : five)
        if (ext.compare(0, 5, e) == 0 && ext.size() >= 5) return true;
    return false;
}

// The path goes straight to the profile under the next free number; CompleteIntake later reads it
// back from there.
void Add(const std::string& path, IntakeCounter& c) {
    platform::ProfileWriteString("IMAGE", "DropFile" + std::to_string(c.count), path);
    ++c.count;
}

void Walk(const std::string& dir, IntakeCounter& c) {
    for (const auto& e : platform::ListDirectory(dir)) {
        // Tested for each entry, so once the limit is reached the nested calls all unwind without
        // adding more.
        if (c.count >= kMaxIntake) return;
        const std::string full = platform::JoinPath(dir, e.name);
        if (IsIntakeImage(platform::SplitPath(e.name).ext)) {
            Add(full, c);
        } else if (e.isDir) {
            Walk(full, c);
        }
    }
}

}  // namespace

// Tries the stored directory first, then the current one, which is also the default when nothing
// is stored. The one that passes is written back, so a fallback replaces a stored directory that
// failed. On false no work directory has been set.
bool ProbeWorkDirectory() {
    std::string fallback = platform::StripTrailingSep(platform::CurrentDirectory());
    std::string candidate = platform::ProfileGetString("DIRECTORY", "CurrentDir", fallback);
    std::string work;
    if (ProbeIn(candidate)) work = candidate;
    else if (ProbeIn(fallback)) work = fallback;
    if (work.empty()) {
        platform::AppMessage(
            "作業領域の為のﾄﾞﾗｲﾌﾞにﾌｧｲﾙを作成出来ません。\nﾌﾟﾛｸﾞﾗﾑの実行を中止します。");
        return false;
    }
    platform::SetWorkDirectory(work);
    platform::ProfileWriteString("DIRECTORY", "CurrentDir", work);
    return true;
}

// One counter must serve all paths of an intake, since its count numbers the entries. A directory
// is walked with its subdirectories.
void IntakePath(const std::string& path, IntakeCounter& c) {
    if (c.count >= kMaxIntake) return;
    const auto pp = platform::SplitPath(path);
    if (IsIntakeImage(pp.ext)) {
        Add(path, c);
    } else if (platform::IsDirectory(path)) {
        Walk(path, c);
        // Relies on ProbeWorkDirectory having set the work directory before.
        platform::SetCurrentDirectory(platform::WorkDirectory());
    }
}

// Ends an intake: n is the final count of the counter. The n entries are read, sorted and written
// back under the same keys, which makes DropFile0 the lowest path.
void CompleteIntake(int n) {
    platform::ProfileWriteInt("IMAGE", "DropFiles", n);
    // The list is sorted through the scratch file, as the list files are
    // laid out: fixed 771-byte records.
    std::vector<std::string> list;
    for (int i = 0; i < n; ++i)
        list.push_back(platform::ProfileGetString("IMAGE", "DropFile" + std::to_string(i), "**", kRecord));
    const std::string scratch = platform::WorkFile("FLIST.INF");
    {
        platform::File f = platform::File::Open(scratch, platform::File::Mode::Write);
        if (f) {
            std::vector<char> rec(kRecord, 0);
            for (const auto& s : list) {
                std::fill(rec.begin(), rec.end(), 0);
                // Copies at most 770 bytes into a cleared record, so a zero always ends it; a
                // 10-byte path is followed by 761 zeros.
                std::memcpy(rec.data(), s.data(), std::min(s.size(), kRecord - 1));
                f.Write(rec.data(), rec.size());
            }
        }
    }
    // Byte order of unsigned bytes: upper case sorts before lower case.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (std::strcmp(list[i].c_str(), list[j].c_str()) > 0) std::swap(list[i], list[j]);
    for (int i = 0; i < n; ++i)
        platform::ProfileWriteString("IMAGE", "DropFile" + std::to_string(i), list[std::size_t(i)]);
    platform::DeleteFile(scratch);
    platform::ProfileWriteString("IMAGE", "OldFiles", "0");
    // The stored thumbnails belong to the previous list and would not match the new one.
    platform::DeleteFile(platform::WorkFile("ListImage.BMP"));
}

std::string FirstIntakePath() {
    return platform::ProfileGetString("IMAGE", "DropFile0", "**", kRecord);
}

}  // namespace app
