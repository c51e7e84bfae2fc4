/*
 * Turns a picture into a BMP in the program's data folder and asks the desktop to show it.
 * ApplyWallpaper runs the whole path: it writes the file through WriteWallpaperFile, then hands
 * its path to SetDesktopWallpaper, and reports whichever step failed. The order matters, since the
 * desktop is given only a path and the file must already be there. The two settings are kept apart
 * from this and are passed in by the caller.
 */
#include "wallpaper/wallpaper.h"

#include <cstdlib>

#include "formats/bmp.h"
#include "formats/colour.h"
#include "formats/dispatch.h"
#include "formats/io.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/xdg.h"
#include "processing/geometry.h"

namespace wallpaper {

namespace {

std::string Fill(std::string pattern, const std::string& a, const std::string& b = {}) {
    std::size_t at = pattern.find("%s");
    if (at != std::string::npos) pattern.replace(at, 2, a);
    // The search resumes after the inserted text, so a "%s" inside a file name is not filled in.
    // With "KDE Plasma" put at 0 it goes on from 10.
    at = pattern.find("%s", at == std::string::npos ? 0 : at + a.size());
    if (at != std::string::npos) pattern.replace(at, 2, b);
    return pattern;
}
}  // namespace

WallpaperSettings LoadWallpaperSettings() {
    WallpaperSettings s;
    // Any stored value other than 0 counts as 1.
    s.colorCount = platform::ReadSetting(platform::setting::kWallpaperColours) ? 1 : 0;
    s.screen = platform::ReadSetting(platform::setting::kWallpaperScreen) ? 1 : 0;
    return s;
}

void SaveWallpaperSettings(const WallpaperSettings& s) {
    platform::WriteSetting(platform::setting::kWallpaperColours, s.colorCount != 0);
    platform::WriteSetting(platform::setting::kWallpaperScreen, s.screen != 0);
}

std::string WallpaperFolder() {
    const std::string data = platform::XdgHome(platform::XdgBase::Data);
    // Without a data folder the file goes under /tmp. The folder is made on each call, so asking
    // for the path also prepares it.
    const std::string dir = data.empty() ? "/tmp/Mirell" : platform::JoinPath(data, "Mirell");
    platform::MakeDirectories(dir);
    return dir;
}

std::string WallpaperPath() { return platform::JoinPath(WallpaperFolder(), kWallpaperFile); }

bool WriteWallpaperFile(const image::ImageRecord& picture, const WallpaperSettings& s, int screenW,
                        int screenH, const std::string& path, const image::Metadata* md) {
    // Also keeps the divisions below from meeting a zero size.
    if (picture.Empty()) return false;
    image::ImageRecord scaled, srgb;
    // Points at whichever image is to be written and owns nothing; `scaled` and `srgb` hold pixels
    // of their own and are cleared at the end.
    const image::ImageRecord* out = &picture;
    if (s.screen && screenW > 0 && screenH > 0) {
        // Each direction has its own factor, so the proportions may change: 320 × 240 on 1920 ×
        // 1080 gives 6 and 4.5.
        const double xs = double(screenW) / picture.width, ys = double(screenH) / picture.height;
        if (!processing::ResampleInto(xs, ys, picture, scaled)) return false;
        out = &scaled;
    }
    bool ok = true;
    if (md && !md->icc.empty()) {
        const std::string& name = md->source.path.empty() ? path : md->source.path;
        if (out == &scaled) {
            // The scaled image is this function's own and can be converted in place; the metadata
            // is copied because the caller's is const.
            image::Metadata colours = *md;
            formats::ColoursForStore(scaled, colours, name, "BMP", false);
        } else {
            const formats::StoreCopy c = formats::SrgbCopyForStore(picture, *md, "BMP", name, srgb);
            // On a result other than Converted or NoMemory, `out` stays on the caller's picture.
            if (c == formats::StoreCopy::Converted) out = &srgb;
            if (c == formats::StoreCopy::NoMemory) {
                formats::ShowIOError(formats::kNoMemoryMessage);
                ok = false;
            }
        }
    }
    // After a failed conversion `ok` is false, so neither writer runs and an existing file is left
    // as it was.
    ok = ok && (s.colorCount == 0 ? formats::WriteReducedBmp(path, *out) == formats::FileResult::Ok
                                  : formats::SaveImage(path, *out, false, 0));
    image::ClearImage(scaled);
    image::ClearImage(srgb);
    return ok;
}

bool ApplyWallpaper(const image::ImageRecord& picture, const WallpaperSettings& s, bool tile,
                    int screenW, int screenH, Desktop desktop, const image::Metadata* md) {
    const std::string path = WallpaperPath();
    if (!WriteWallpaperFile(picture, s, screenW, screenH, path, md)) {
        platform::AppMessage(Fill(kMsgWallpaperNotWritten, path), platform::MsgIcon::Warning);
        return false;
    }
    // The file is the whole result here, so this counts as success, with a message telling the
    // user where it is.
    if (desktop == Desktop::None) {
        platform::AppMessage(Fill(kMsgNoDesktopSetting, path), platform::MsgIcon::Information);
        return true;
    }
    // False here does not mean that nothing was done: the file has been written, and the message
    // names it.
    if (!SetDesktopWallpaper(desktop, path, tile)) {
        platform::AppMessage(Fill(kMsgDesktopRefused, DesktopName(desktop), path),
                             platform::MsgIcon::Warning);
        return false;
    }
    return true;
}

}  // namespace wallpaper
