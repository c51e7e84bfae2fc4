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

void BuildFolderList(CMirellDoc& doc, const std::string& path) {
    doc.folderList.clear();
    doc.folderIndex = 0;
    // Absolute, because the folder becomes the current directory below.
    const std::string full = platform::AbsolutePath(path);
    platform::PathParts pp = platform::SplitPath(full);
    std::string dir = platform::StripTrailingSep(pp.dir);
    platform::SetCurrentDirectory(dir);
    for (const auto& e : platform::ListDirectory(dir)) {
        if (e.isDir) continue;
        if (!IsListedImage(platform::SplitPath(e.name).ext) || platform::IsSideFileName(e.name))
            continue;
        doc.folderList.push_back(platform::JoinPath(dir, e.name));
        if (int(doc.folderList.size()) == CMirellDoc::kMaxFolderList) break;
    }
    // Exchange sort, as the list has always been ordered: ties keep the
    // order this particular sort gives them.
    auto& v = doc.folderList;
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = i + 1; j < v.size(); ++j)
            if (platform::CompareNoCase(v[j], v[i]) < 0) std::swap(v[i], v[j]);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].size() >= full.size() &&
            platform::EqualsNoCase(v[i].c_str(), full.c_str(), full.size())) {
            doc.folderIndex = int(i);
            break;
        }
    }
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
