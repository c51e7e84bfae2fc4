// Which colour profile the monitor is taken to have: the file Mirell.INI
// names (the user's own choice wins), else the one the desktop's colour
// manager (colord) gives the screen's device, else the one the X server
// keeps on its root window (_ICC_PROFILE), else sRGB. The window side asks
// colord and the X server (app/main_window/monitor_probe.h) and hands over
// what it found; choosing, reading and checking happen here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

enum class MonitorSource { Setting, Colord, X11Atom, Srgb };

struct MonitorCandidates {
    std::string settingPath;            // [COLOR] MonitorProfile; empty: none set
    std::string colordPath;             // the profile file colord names; empty: none
    std::vector<std::uint8_t> x11Atom;  // the root window's profile bytes; empty: none
    std::string atomName;               // _ICC_PROFILE or _ICC_PROFILE_n, for messages
};

struct MonitorProfile {
    std::vector<std::uint8_t> icc;  // empty: sRGB
    MonitorSource source = MonitorSource::Srgb;
    std::string name;  // the file or the atom it came from; empty for sRGB
    bool operator==(const MonitorProfile&) const = default;
};

// The first candidate that is an RGB profile the view can convert to; each
// one that is set but cannot be used (missing, not a regular file, larger
// than a profile can be, refused by lcms2, not RGB) says so once, naming it.
MonitorProfile ChooseMonitorProfile(const MonitorCandidates& candidates);

// The text an 情報 line or a status line gives for it.
std::string MonitorProfileText(const MonitorProfile& profile);

}  // namespace app
