// mirell-cli wallpaper: the desktop wallpaper on the program's own code; Qt
// tells the size of the screen when --fit-screen comes without --screen.
#include "wallpaper/wallpaper.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "processing/qt/gui_app.h"

namespace {

int RunWallpaper(const cli::Args& args);
const cli::CliCommand kWallpaper("wallpaper", RunWallpaper);

bool Int(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 7) return false;
    std::size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    out = std::atoi(s.c_str());
    return out >= lo && out <= hi;
}

int RunWallpaper(const cli::Args& args) {
    wallpaper::WallpaperSettings s = wallpaper::LoadWallpaperSettings();
    int tile = wallpaper::ReadDesktopTile(wallpaper::CurrentDesktop());
    int screenW = 0, screenH = 0;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--tile") {
            tile = 1;
        } else if (a == "--centre" || a == "--center") {
            tile = 0;
        } else if (a == "--fit-screen") {
            s.screen = 1;
        } else if (a == "--colours" || a == "--colors") {
            const std::string v = i + 1 < args.size() ? args[++i] : std::string();
            if (v == "full")
                s.colorCount = 1;
            else if (v == "256")
                s.colorCount = 0;
            else
                return cli::UsageError(kWallpaper, "colours must be full or 256");
        } else if (a == "--screen") {
            const std::string v = i + 1 < args.size() ? args[++i] : std::string();
            const std::size_t x = v.find('x');
            if (x == std::string::npos || !Int(v.substr(0, x), 1, 65535, screenW) ||
                !Int(v.substr(x + 1), 1, 65535, screenH))
                return cli::UsageError(kWallpaper, "screen must be WIDTHxHEIGHT");
        } else if (a.size() > 1 && a[0] == '-') {
            return cli::UsageError(kWallpaper, "unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return cli::UsageError(kWallpaper);
        }
    }
    if (file.empty()) return cli::UsageError(kWallpaper);
    if (s.screen && screenW == 0) {
        if (processing::qt::EnsureGuiApplication() && QGuiApplication::primaryScreen()) {
            const QSize size = QGuiApplication::primaryScreen()->size();
            screenW = size.width();
            screenH = size.height();
        }
    }
    image::ImageRecord picture;
    if (!formats::LoadImage(file, picture, false)) return 1;
    const bool ok = wallpaper::ApplyWallpaper(picture, s, tile != 0, screenW, screenH,
                                              wallpaper::CurrentDesktop());
    image::ClearImage(picture);
    if (ok) {
        wallpaper::SaveWallpaperSettings(s);
        std::printf("%s\n", wallpaper::WallpaperPath().c_str());
    }
    return ok ? 0 : 1;
}

}  // namespace
