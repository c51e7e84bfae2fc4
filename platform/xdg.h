// The per-user base folders of the XDG base directory rules.
#pragma once

#include <string>

namespace platform {

enum class XdgBase {
    Config,  // $XDG_CONFIG_HOME, else ~/.config
    Data,    // $XDG_DATA_HOME, else ~/.local/share
};

// The variable when it holds an absolute path (the rules say a relative one
// is invalid and is ignored), else the folder under $HOME; empty when $HOME
// is unset or empty too.
std::string XdgHome(XdgBase base);

}  // namespace platform
