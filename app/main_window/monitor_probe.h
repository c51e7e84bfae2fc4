// What the desktop says of a screen's colour profile: the file colord has
// for the screen's device (over the system bus; the only source under
// Wayland), and the profile the X server keeps on its root window
// (_ICC_PROFILE for the first screen, _ICC_PROFILE_n for the n-th). Qt 6.4
// offers no colour space of its own for a screen.
#pragma once

#include <QString>

#include "app/logic/monitor_profile.h"

class QScreen;

namespace app {

// The colord file (empty when colord does not run or knows no profile for
// the output) and the root window's bytes (empty off X11). Asks colord
// without starting it, with a short timeout.
MonitorCandidates ProbeMonitor(const QScreen* screen);

}  // namespace app
