/*
 * Finds a per-user base folder from the environment, read afresh on each call.
 */
#include "platform/xdg.h"

#include <cstdlib>

namespace platform {

std::string XdgHome(XdgBase base) {
    const bool config = base == XdgBase::Config;
    if (const char* v = std::getenv(config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME"); v && v[0] == '/')
        return v;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    std::string dir = home;
    // HOME may end in a slash: "/home/a/" and "/home/a" both give "/home/a/.config".
    if (dir.back() != '/') dir += '/';
    return dir + (config ? ".config" : ".local/share");
}

}  // namespace platform
