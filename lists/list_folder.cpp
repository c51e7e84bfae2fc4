/*
 * Turns a folder and a format choice into the names a picture dialog lists, and stores the chosen
 * names as full paths. The format table is condensed once into labels with patterns, and a
 * position in that vector is the index ListFolderImages takes. Folder contents are not cached: the
 * listing functions read the directory again at every call. To move about, a caller passes an item
 * from ListSubfolders to EnterSubfolder and lists the result.
 */
#include "lists/list_folder.h"

#include <algorithm>

#include "formats/format_table.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/workdir.h"

namespace lists {

const std::vector<ListFormat>& ListFormats() {
    static const std::vector<ListFormat> formats = [] {
        std::vector<const formats::FormatRow*> rows;
        for (const formats::FormatRow& row : formats::FormatTable())
            if (row.listPosition > 0) rows.push_back(&row);
        // Stable, so rows that share a position keep their table order.
        std::stable_sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
            return a->listPosition < b->listPosition;
        });
        std::vector<ListFormat> out{{"全てのﾌｫｰﾏｯﾄ", {}}};
        // The image list's own entry lists no files; it keeps its place
        // after the five old formats, the newer ones follow it.
        constexpr int kMirellPosition = 6;
        bool mirell = false;
        for (const formats::FormatRow* row : rows) {
            // With rows at positions 1 to 5 and then 6, "Mirell" lands at index 6 and row 6 at
            // index 7, as index 0 is the entry for all formats.
            if (!mirell && row->listPosition >= kMirellPosition) {
                out.push_back({"Mirell", {}});
                mirell = true;
            }
            ListFormat f{row->listLabel, {}};
            for (const formats::FormatExtension& e : row->extensions)
                if (e.uses & formats::kListed) f.patterns.push_back(formats::ExtensionPattern(e));
            // The front entry is looked up again for each row, as push_back may move the vector's
            // elements. This copy must also come before f is moved away below.
            out.front().patterns.insert(out.front().patterns.end(), f.patterns.begin(),
                                        f.patterns.end());
            out.push_back(std::move(f));
        }
        // No row reached the position, so the entry closes the list instead.
        if (!mirell) out.push_back({"Mirell", {}});
        return out;
    }();
    return formats;
}

std::string InitialListFolder() {
    // "*" (what the dialog itself once stored) and the open dialogs' " " both
    // name no folder: the current one.
    std::string dir = platform::ReadSetting(platform::setting::kImageDir);
    if (dir == "*" || !platform::IsDirectory(dir)) return platform::CurrentDirectory();
    return platform::StripTrailingSep(dir);
}

namespace {
// Names equal but for case are ordered by their bytes, "A.bmp" before "a.bmp", so the result
// doesn't depend on the order the directory was read in.
bool LessNoCase(const std::string& a, const std::string& b) {
    int c = platform::CompareNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
}
}  // namespace

std::vector<std::string> ListSubfolders(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::ListDirectory(folder))
        if (e.isDir) names.push_back(e.name);
    std::sort(names.begin(), names.end(), LessNoCase);
    // Inserted after the sort, which would otherwise give it a place among the names.
    if (platform::StripTrailingSep(folder) != "/") names.insert(names.begin(), "[..]");
    return names;
}

std::string EnterSubfolder(const std::string& folder, const std::string& item) {
    if (item == "[..]") {
        std::string dir = platform::StripTrailingSep(folder);
        std::size_t slash = dir.rfind(platform::kSep);
        if (slash == std::string::npos) return dir;
        // "/a/b" gives "/a". For "/a" the separator is at 0 and the part before it is empty, so
        // the root is returned by name.
        return slash == 0 ? std::string(1, platform::kSep) : dir.substr(0, slash);
    }
    return platform::JoinPath(folder, item);
}

std::vector<std::string> ListFolderImages(const std::string& folder, int formatIndex) {
    std::vector<std::string> out;
    const auto& formats = ListFormats();
    if (formatIndex < 0 || formatIndex >= int(formats.size())) return out;
    auto entries = platform::ListDirectory(folder);
    for (const std::string& pattern : formats[std::size_t(formatIndex)].patterns) {
        const std::string ext = pattern.substr(1);  // ".bmp"
        std::vector<std::string> hits;
        for (const auto& e : entries) {
            // A name no longer than the extension, such as ".bmp" itself, is skipped; this also
            // keeps the pointer below from starting before the name.
            if (e.isDir || e.name.size() <= ext.size() || platform::IsSideFileName(e.name))
                continue;
            if (platform::EqualsNoCase(e.name.c_str() + e.name.size() - ext.size(), ext.c_str(),
                                       ext.size()))
                hits.push_back(e.name);
        }
        std::sort(hits.begin(), hits.end(), LessNoCase);
        out.insert(out.end(), hits.begin(), hits.end());
    }
    return out;
}

std::string ImageCountLabel(int count) { return "画像ﾘｽﾄ [" + std::to_string(count) + "]"; }

// "/pics" and "/pics/" both give "/pics/a.bmp", and "/" gives "/a.bmp". The result reports on the
// list only; the setting has been written by then.
bool WriteFolderSelection(const std::string& folder,
                          const std::vector<std::string>& selectedNames) {
    platform::WriteSetting(platform::setting::kImageDir, folder);
    std::string dir = folder;
    if (!dir.empty() && dir.back() == platform::kSep) dir.pop_back();  // the root becomes ""
    std::vector<std::string> records;
    records.reserve(selectedNames.size());
    for (const auto& name : selectedNames) records.push_back(dir + platform::kSep + name);
    return WriteCountedList(platform::WorkFile(kFListName), records);
}

}  // namespace lists
