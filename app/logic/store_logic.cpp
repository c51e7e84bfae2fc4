#include "app/logic/store_logic.h"

#include <cstring>

#include "formats/dispatch.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace app {

namespace {
constexpr const char* kPatterns[] = {"*.bmp", "*.tif", "*.jpg", "*.gif", "*.tga"};
}

std::string DefaultStoreName(const CMirellDoc& doc, const std::string& saveExt) {
    std::string path = doc.pathName;
    if (platform::SplitPath(path).name().empty()) path = doc.lastLoadedPath;
    std::string ext = saveExt;
    if (!ext.empty() && ext[0] == '*') ext.erase(0, 1);
    // The key's default is a blank: no extension then.
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    while (!ext.empty() && ext.front() == ' ') ext.erase(0, 1);
    return platform::SplitPath(path).stem + ext;
}

int StoreFilterIndex(const std::string& saveExt) {
    for (int i = 0; i < 5; ++i)
        if (saveExt.compare(0, 5, kPatterns[i]) == 0) return i + 1;
    return 0;
}

StoreResult StoreAfterDialog(CMirellDoc& doc, const std::string& path, int quality,
                             bool interlace) {
    platform::ProfileWriteInt("IMAGEPARA", "JPEG", quality);
    platform::ProfileWriteInt("IMAGEPARA", "GIF", interlace ? 1 : 0);
    const auto pp = platform::SplitPath(path);
    const std::string dir = platform::StripTrailingSep(pp.dir);
    const std::string pattern = "*" + pp.ext;
    bool accepted = false;
    for (const char* p : kPatterns)
        if (pattern.compare(0, 5, p) == 0 && pattern.size() >= 5) accepted = true;
    if (!accepted) {
        platform::AppMessage(
            "格納する画像ﾌｧｲﾙを示す拡張子が適切ではありません\n画像の格納をｷｬﾝｾﾙします");
        return StoreResult::Refused;
    }
    platform::ProfileWriteString("DIRECTORY", "ImageSaveDir", dir);
    platform::ProfileWriteString("DIRECTORY", "ImageSaveExt", pattern);
    if (!formats::SaveImage(path, doc.image, interlace, quality)) {
        platform::AppMessage("画像の格納に失敗しました");
        return StoreResult::WriteFailed;
    }
    return StoreResult::Written;
}

}  // namespace app
