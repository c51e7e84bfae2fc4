// QtGui needs one QGuiApplication per process before fonts, images with
// text or the clipboard can be used. Programs with a window create their own;
// the command-line tool and tests get one here on first use.
#pragma once

namespace processing::qt {

// True when a QGuiApplication exists or could be made. Without a display
// (no DISPLAY, no WAYLAND_DISPLAY and no QT_QPA_PLATFORM) the offscreen
// platform is chosen, so scripts never need a desktop.
bool EnsureGuiApplication();

}  // namespace processing::qt
