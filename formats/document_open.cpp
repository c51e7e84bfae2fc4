#include <algorithm>
#include <utility>

#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "platform/files.h"
#include "platform/workdir.h"

namespace formats {

namespace {

bool IsListedImage(const std::string& ext) {
    for (const FormatRow& row : FormatTable()) {
        if (!row.folderList) continue;
        for (const FormatExtension& e : row.extensions)
            if ((e.uses & kDispatched) && ExtensionBeginsWith(ext, e.text)) return true;
    }
    return false;
}

}  // namespace

void CentreFolderWindow(CMirellDoc& doc, int at) {
    const int total = int(doc.folderAll.size());
    const int keep = std::min(total, CMirellDoc::kMaxFolderList);
    at = std::clamp(at, 0, std::max(total - 1, 0));
    const int start = std::clamp(at - keep / 2, 0, total - keep);
    doc.folderList.assign(doc.folderAll.begin() + start, doc.folderAll.begin() + start + keep);
    doc.folderStart = start;
    doc.folderIndex = keep ? at - start : 0;
}

void BuildFolderList(CMirellDoc& doc, const std::string& path) {
    doc.folderAll.clear();
    // Absolute, because the folder becomes the current directory below.
    const std::string full = platform::AbsolutePath(path);
    platform::PathParts pp = platform::SplitPath(full);
    std::string dir = platform::StripTrailingSep(pp.dir);
    platform::SetCurrentDirectory(dir);
    for (const auto& e : platform::ListDirectory(dir)) {
        if (e.isDir) continue;
        if (!IsListedImage(platform::SplitPath(e.name).ext) || platform::IsSideFileName(e.name))
            continue;
        doc.folderAll.push_back(platform::JoinPath(dir, e.name));
    }
    // Without case, as the list has always been ordered; names equal but for
    // case by their bytes, so every file has one place however the folder
    // hands them out.
    auto& v = doc.folderAll;
    std::sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        const int c = platform::CompareNoCase(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    int at = -1;
    for (std::size_t i = 0; i < v.size() && at < 0; ++i)
        if (v[i] == full) at = int(i);
    for (std::size_t i = 0; i < v.size() && at < 0; ++i)
        if (v[i].size() >= full.size() &&
            platform::EqualsNoCase(v[i].c_str(), full.c_str(), full.size()))
            at = int(i);
    // Not listed: the window at the folder's start, index 0, as before.
    CentreFolderWindow(doc, std::max(at, 0));
}

bool OpenDocument(CMirellDoc& doc, const std::string& given) {
    // Kept absolute: opening changes the current directory.
    const std::string path = platform::AbsolutePath(given);
    // Read aside: a file that fails to read must not cost the user the
    // picture on the screen and its unsaved edits.
    image::ImageRecord fresh;
    if (!LoadImage(path, fresh, true)) {
        image::ClearImage(fresh);
        return false;
    }
    AdoptOpenedPicture(doc, path, fresh);
    return true;
}

void AdoptOpenedPicture(CMirellDoc& doc, const std::string& path, image::ImageRecord& fresh) {
    image::ClearImage(doc.image);
    doc.image = fresh;  // the handles move over
    doc.image.display = nullptr;
    image::ResetImage(fresh);
    fresh.display = nullptr;
    doc.pathName = path;
    doc.lastLoadedPath = path;
    doc.fromClipboard = false;
    doc.modified = false;
    doc.sizeChanged = false;
    doc.wholeImage = false;
    BuildFolderList(doc, path);
}

}  // namespace formats
