// The desktop's own wallpaper setting: GNOME and its relatives (Cinnamon,
// Budgie, Unity, MATE) through GSettings, KDE Plasma through its scripting
// interface on D-Bus, Xfce through xfconf. The desktop is told apart by
// XDG_CURRENT_DESKTOP. The tools are run with an argument vector, never a
// shell, so a file name cannot change what is run.
#pragma once

#include <string>
#include <vector>

namespace wallpaper {

enum class Desktop { None, Gnome, Cinnamon, Mate, Kde, Xfce };

// From XDG_CURRENT_DESKTOP (a colon-separated list; the first known name wins).
Desktop CurrentDesktop();
Desktop DesktopFromName(const std::string& xdgCurrentDesktop);
// "GNOME", "Cinnamon", "MATE", "KDE Plasma", "Xfce", or "" for none.
const char* DesktopName(Desktop d);

// 1 when the desktop tiles its wallpaper, 0 when it centres it, -1 when it
// cannot tell (or has another arrangement).
int ReadDesktopTile(Desktop d);
// Makes `path` the wallpaper, tiled or centred. False when the desktop has
// no setting Mirell knows or its tool failed.
bool SetDesktopWallpaper(Desktop d, const std::string& path, bool tile);

// Runs a program found on PATH with the arguments; its standard output is
// kept in `out`. The exit status, or −1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

}  // namespace wallpaper
