/*
 * Builds the open and store dialogs' filter lines from the format table and carries out the store
 * once a name is chosen. The store patterns serve both to preselect a filter and to check the
 * chosen extension, so the two agree on what can be stored. StoreAfterDialog writes its settings
 * in stages around the checks, so a refused name leaves the remembered folder and extension as
 * they were. That remembered extension later feeds DefaultStoreName and StoreFilterIndex.
 */
#include "app/logic/store_logic.h"

#include <sys/stat.h>

#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"

namespace app {

namespace {

// "*.bmp", "*.tif", …: the store dialog's lines, in order.
std::vector<std::string> StorePatterns() {
    std::vector<std::string> out;
    for (const formats::FormatRow& row : formats::FormatTable()) {
        if (!row.writer) continue;
        for (const formats::FormatExtension& e : row.extensions)
            if (e.uses & formats::kStored) out.push_back(formats::ExtensionPattern(e));
    }
    return out;
}

std::string FilterText(const formats::FormatRow& row, const formats::FormatExtension& e) {
    return std::string(row.displayName) + "(" + formats::ExtensionPattern(e) + ")";
}

}  // namespace

// An extension with a reader and the dispatched flag gets a line of its own and joins the combined
// one. One marked kOpenAllOnly without that only adds its pattern to the combined line.
std::vector<std::string> OpenFilterTexts() {
    std::string all;
    std::vector<std::string> lines;
    for (const formats::FormatRow& row : formats::FormatTable()) {
        for (const formats::FormatExtension& e : row.extensions) {
            const bool own = (e.uses & formats::kDispatched) && row.reader;
            if (!own && !(e.uses & formats::kOpenAllOnly)) continue;
            all += (all.empty() ? "" : " ") + formats::ExtensionPattern(e);
            if (own) lines.push_back(FilterText(row, e));
        }
    }
    // Put in front last, because its pattern list is complete only after the loop.
    lines.insert(lines.begin(), "全種画像ﾌｫｰﾏｯﾄ (" + all + ")");
    return lines;
}

// Walks the table with the same conditions and order as StorePatterns; StoreFilterIndex counts on
// line i here matching pattern i there.
std::vector<std::string> StoreFilterTexts() {
    std::vector<std::string> lines;
    for (const formats::FormatRow& row : formats::FormatTable()) {
        if (!row.writer) continue;
        for (const formats::FormatExtension& e : row.extensions)
            if (e.uses & formats::kStored) lines.push_back(FilterText(row, e));
    }
    return lines;
}

// Only the stem is kept, without the folder: "/p/a.jpg" with "*.bmp " loses the star, then the
// blank, and gives "a.bmp".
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
    const std::vector<std::string> patterns = StorePatterns();
    // compare stops at the end of saveExt, so a shorter or empty value is simply unequal and needs
    // no length check.
    for (std::size_t i = 0; i < patterns.size(); ++i)
        if (saveExt.compare(0, patterns[i].size(), patterns[i]) == 0) return int(i) + 1;
    return 0;
}

bool StorePatternAccepted(const std::string& pattern) {
    for (const std::string& p : StorePatterns())
        if (pattern.size() >= p.size() && pattern.compare(0, p.size(), p) == 0) return true;
    return false;
}

StoreResult StoreAfterDialog(CMirellDoc& doc, const std::string& path, int quality,
                             bool interlace) {
    // Both keys are written before the checks, so they are kept even when the name is refused.
    platform::WriteSetting(platform::setting::kJpegQuality, quality);
    platform::WriteSetting(platform::setting::kGifInterlace, interlace);
    const auto pp = platform::SplitPath(path);
    const std::string dir = platform::StripTrailingSep(pp.dir);
    // The pattern has the form StorePatterns gives. A name without an extension becomes a bare
    // "*", which begins with no pattern and is refused.
    const std::string pattern = "*" + pp.ext;
    if (!StorePatternAccepted(pattern)) {
        platform::AppMessage(
            "格納する画像ﾌｧｲﾙを示す拡張子が適切ではありません\n画像の格納をｷｬﾝｾﾙします");
        return StoreResult::Refused;
    }
    // The user chose the name, so a link there to a photo is written through
    // as before; a link that leads nowhere would make a file in a place the
    // user never saw.
    struct stat st;
    // lstat looks at the link itself and stat follows it, so only a link whose target cannot be
    // reached is refused. A new name fails lstat and goes on.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
        platform::AppMessage(path + "\n" + kDanglingLinkText, platform::MsgIcon::Warning);
        return StoreResult::Refused;
    }
    // Written ahead of the image, so folder and extension are remembered even if the write fails.
    // A longer form such as "*.tiff" is kept whole and still finds its filter by prefix.
    platform::WriteSetting(platform::setting::kImageSaveDir, dir);
    platform::WriteSetting(platform::setting::kImageSaveExt, pattern);
    // The photo keeps what it carries; a picture that carries nothing is
    // stored as it always was.
    formats::MetadataPolicy policy;
    // The setting says keep and the policy says strip, hence the negation.
    policy.strip = !platform::ReadSetting(platform::setting::kKeepMetadata);
    if (!formats::SaveImage(path, doc.image, interlace, quality, nullptr, nullptr, &doc.metadata,
                            policy)) {
        platform::AppMessage("画像の格納に失敗しました");
        return StoreResult::WriteFailed;
    }
    return StoreResult::Written;
}

}  // namespace app
