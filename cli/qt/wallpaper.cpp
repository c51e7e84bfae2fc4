// mirell-cli wallpaper: the desktop wallpaper on the program's own code; Qt
// tells the size of the screen when --fit-screen comes without --screen.
#include "wallpaper/wallpaper.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "cli/outputs.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "processing/qt/gui_app.h"

namespace {

// Sets one picture as the desktop wallpaper, starting from the stored settings and the desktop's
// present tile state and letting the options override them. The screen size is settled after
// parsing, then the picture is loaded and handed to ApplyWallpaper. Only a successful run saves
// the settings and prints the wallpaper's path.
int RunWallpaper(const cli::Args& args);
const cli::CliCommand kWallpaper("wallpaper", RunWallpaper);

int RunWallpaper(const cli::Args& args) {
    wallpaper::WallpaperSettings s = wallpaper::LoadWallpaperSettings();
    int tile = wallpaper::ReadDesktopTile(wallpaper::CurrentDesktop());
    int screenW = 0, screenH = 0;
    cli::Parsed opt;
    if (!cli::ParseArgs(kWallpaper, args, opt)) return cli::kExitUsage;
    if (opt.Flag("--tile") && opt.Flag("--centre"))
        return cli::UsageError(kWallpaper, "--tile or --centre, not both");
    if (opt.Flag("--tile")) tile = 1;
    if (opt.Flag("--centre")) tile = 0;
    // Scaling is this run's option only: a script's --fit-screen is not
    // remembered, and the dialog's setting does not scale a run without it.
    const int storedScreen = s.screen;
    s.screen = opt.Flag("--fit-screen") ? 1 : 0;
    if (opt.Has("--colours")) s.colorCount = opt.Text("--colours") == "full" ? 1 : 0;
    if (opt.Has("--screen")) {
        const std::string v = opt.Text("--screen");
        const std::size_t x = v.find('x');
        if (x == std::string::npos || !cli::ParseInt(v.substr(0, x), 1, 65535, screenW) ||
            !cli::ParseInt(v.substr(x + 1), 1, 65535, screenH))
            return cli::UsageError(kWallpaper, "screen must be WIDTHxHEIGHT");
    }
    if (opt.operands.size() > 1) return cli::UsageError(kWallpaper);
    const std::string file = opt.operands.empty() ? std::string() : opt.operands[0];
    if (file.empty()) return cli::UsageError(kWallpaper);
    // The wallpaper file has a fixed name: a link planted there is never
    // written through.
    if (const int refused =
            cli::CheckSingleOutput("wallpaper", {file}, wallpaper::WallpaperPath(), false))
        return refused;
    if (s.screen && screenW == 0) {
        if (processing::qt::EnsureGuiApplication() && QGuiApplication::primaryScreen()) {
            const QSize size = QGuiApplication::primaryScreen()->size();
            screenW = size.width();
            screenH = size.height();
        }
    }
    image::ImageRecord picture;
    image::Metadata md;
    if (!formats::LoadImage(file, picture, false, nullptr, &md)) return 1;
    const bool ok = wallpaper::ApplyWallpaper(picture, s, tile != 0, screenW, screenH,
                                              wallpaper::CurrentDesktop(), &md);
    image::ClearImage(picture);
    if (ok) {
        s.screen = storedScreen;
        wallpaper::SaveWallpaperSettings(s);
        std::printf("%s\n", wallpaper::WallpaperPath().c_str());
    }
    return ok ? 0 : 1;
}

}  // namespace
