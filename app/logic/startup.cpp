#include "app/logic/startup.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <set>
#include <utility>

#include "formats/format_table.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/workdir.h"
#include "platform/xdg.h"

namespace applogic {

using platform::File;

const std::string& ProbeText() {
    static const std::string text("\x8E\xCA\x90\x5E\xCB\xDE\xAD\xB1\xB0 MIRELL", 16);
    return text;
}

ProbeResult ProbeDirectory(const std::string& dir) {
    const std::string path = platform::JoinPath(dir, kProbeFileName);
    {
        // A link in the probe's place is treated like a folder we may not
        // write: the probe must never write through it.
        File f = File::Open(path, File::Mode::Write, platform::Links::Refuse);
        if (!f) return ProbeResult::CannotCreate;
        bool written = f.Write(ProbeText().data(), ProbeText().size()) == ProbeText().size();
        f.Close();
        if (!written) {
            platform::DeleteFile(path);
            return ProbeResult::Failed;
        }
    }
    char back[16] = {};
    File f = File::Open(path, File::Mode::Read, platform::Links::Refuse);
    bool same = f && f.Read(back, sizeof back) == sizeof back &&
                std::memcmp(back, ProbeText().data(), sizeof back) == 0;
    f.Close();
    platform::DeleteFile(path);
    return same ? ProbeResult::Ok : ProbeResult::Failed;
}

std::string OwnWorkDirectory() {
    const std::string data = platform::XdgHome(platform::XdgBase::Data);
    return data.empty() ? std::string() : platform::JoinPath(data, "Mirell");
}

bool ProbeAndSetWorkDirectory() {
    const std::string current = platform::StripTrailingSep(platform::CurrentDirectory());
    // The side files have a folder of their own, so that a start in a photo
    // folder (or in the home folder, from the desktop menu) puts no
    // catalogue or list file among the user's files. A work directory the
    // user already has is kept.
    const std::string own = OwnWorkDirectory();
    if (!own.empty()) platform::MakeDirectories(own);
    std::vector<std::string> tries;
    if (platform::HasSetting(platform::setting::kCurrentDir))
        tries.push_back(platform::ReadSetting(platform::setting::kCurrentDir));
    for (const std::string& d : {own, current})
        if (!d.empty() && (tries.empty() || tries.front() != d)) tries.push_back(d);
    // Only a folder that cannot be written at all passes to the next one; a
    // probe that reads back other bytes is a fault of the drive.
    for (const std::string& dir : tries) {
        const ProbeResult r = ProbeDirectory(dir);
        if (r == ProbeResult::CannotCreate) continue;
        if (r == ProbeResult::Failed) break;
        platform::SetWorkDirectory(dir);
        platform::WriteSetting(platform::setting::kCurrentDir, dir);
        return true;
    }
    platform::AppMessage(kProbeFailedMessage, platform::MsgIcon::Error);
    return false;
}

bool IsIntakeImage(const std::string& path) {
    const std::string ext = platform::SplitPath(path).ext;
    for (const formats::FormatRow& row : formats::FormatTable()) {
        if (!row.intake) continue;
        for (const formats::FormatExtension& e : row.extensions) {
            if (!(e.uses & formats::kDispatched)) continue;
            // Exactly as written or all in capitals; ".Jpg" stays out.
            const std::string lower = e.text;
            std::string upper = lower;
            for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
            for (const std::string& form : {lower, upper})
                if (ext.compare(0, form.size(), form) == 0 && ext.size() >= form.size())
                    return true;
        }
    }
    return false;
}

namespace {

void AddEntry(const std::string& path, int& counter) {
    lists::SetListEntry(counter, path);
    ++counter;
}

// Depth first, in the order the folder is enumerated. Each folder is
// entered once, so links that lead back up cannot make the walk endless.
// The walk goes by path and leaves the current directory alone, so
// relative folder arguments reach every level.
void Walk(const std::string& dir, int& counter, std::set<std::pair<dev_t, ino_t>>& seen) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !seen.insert({st.st_dev, st.st_ino}).second) return;
    for (const auto& e : platform::ListDirectory(dir)) {
        if (counter >= kMaxIntake) return;
        std::string full = platform::JoinPath(dir, e.name);
        if (IsIntakeImage(full)) {
            if (!platform::IsSideFileName(e.name)) AddEntry(full, counter);
        } else if (e.isDir) {
            Walk(full, counter, seen);
        }
    }
}

}  // namespace

int IntakePath(const std::string& path, int counter) {
    if (counter >= kMaxIntake) return counter;
    if (IsIntakeImage(path)) {
        if (!platform::IsSideFileName(platform::SplitPath(path).name())) AddEntry(path, counter);
    } else if (platform::IsDirectory(path)) {
        std::set<std::pair<dev_t, ino_t>> seen;
        Walk(path, counter, seen);
    }
    return counter;
}

int IntakeArguments(const std::vector<std::string>& args) {
    int counter = 0;
    for (const auto& a : args) {
        // Only '-' marks a switch: a leading '/' is an absolute path here.
        if (a.empty() || a[0] == '-') continue;
        if (counter >= kMaxIntake) break;
        counter = IntakePath(a, counter);
    }
    platform::WriteSetting(platform::setting::kDropFiles, counter);
    return counter;
}

std::string CompleteIntake(int n) {
    if (n <= 0) return std::string();
    platform::WriteSetting(platform::setting::kDropFiles, n);
    std::vector<std::string> entries;
    entries.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) entries.push_back(lists::GetListEntry(i));

    // The scratch file replaces whatever FLIST.INF held; the sort reads back
    // what it wrote, so the order is that of the stored (cut) records.
    const std::string scratch = platform::WorkFile(lists::kFListName);
    std::vector<std::string> records;
    if (lists::WriteRecords(scratch, entries) && lists::ReadRecords(scratch, records) &&
        records.size() == entries.size())
        entries = std::move(records);
    // Exchange sort on unsigned bytes: upper case sorts before lower case.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (std::strcmp(entries[i].c_str(), entries[j].c_str()) > 0)
                std::swap(entries[i], entries[j]);
    for (std::size_t i = 0; i < entries.size(); ++i) lists::SetListEntry(int(i), entries[i]);
    platform::DeleteFile(scratch);

    platform::WriteSetting(platform::setting::kOldFiles, 0);
    platform::DeleteFile(platform::WorkFile(lists::kCatalogueName));
    return lists::GetListEntry(0);
}

}  // namespace applogic
