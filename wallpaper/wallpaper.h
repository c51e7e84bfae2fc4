// Making the current picture the desktop wallpaper: the picture (stretched
// to the screen when asked) written as MirellWall.bmp, full colour or 256
// colours, into the program's data folder, and the desktop told to show it
// tiled or centred.
//
// Section WallPaper of Mirell.INI: ColorCount (1 full colour, 0 256
// colours), Screen (1 stretch to the screen).
#pragma once

#include <string>

#include "image/image_record.h"
#include "image/metadata.h"
#include "wallpaper/desktop_setting.h"

namespace wallpaper {

inline constexpr const char* kWallpaperFile = "MirellWall.bmp";
inline constexpr const char* kMsgWallpaperNotWritten = "壁紙のファイル %s が書き込めません。";
inline constexpr const char* kMsgNoDesktopSetting =
    "このデスクトップの壁紙は Mirell から設定できません。\n壁紙のファイルは %s です。";
inline constexpr const char* kMsgDesktopRefused =
    "%s の壁紙の設定ができませんでした。\n壁紙のファイルは %s です。";

struct WallpaperSettings {
    int colorCount = 1;
    int screen = 0;
};
WallpaperSettings LoadWallpaperSettings();
void SaveWallpaperSettings(const WallpaperSettings& s);

// $XDG_DATA_HOME/Mirell, else ~/.local/share/Mirell (made when missing).
std::string WallpaperFolder();
std::string WallpaperPath();

// Writes the wallpaper file from `picture` (resampled to screenW × screenH
// first when `s.screen`); false after the writer's or resampler's message.
// `md`: the picture's metadata, whose profile brings the colours to sRGB,
// as the desktop takes a BMP's numbers (null: already sRGB).
bool WriteWallpaperFile(const image::ImageRecord& picture, const WallpaperSettings& s, int screenW,
                        int screenH, const std::string& path, const image::Metadata* md = nullptr);

// The command after the dialog's OK: the file, then the desktop's setting.
// A write that fails is reported and the desktop is left alone; a desktop
// without a setting Mirell knows gets a message naming the file.
bool ApplyWallpaper(const image::ImageRecord& picture, const WallpaperSettings& s, bool tile,
                    int screenW, int screenH, wallpaper::Desktop desktop,
                    const image::Metadata* md = nullptr);

}  // namespace wallpaper
