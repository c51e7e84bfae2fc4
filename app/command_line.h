// The options of the mirell program, declared as mirell-cli declares its
// commands' options: its --help and the mirell(1) manual page come from these
// rows. Everything else on the command line is a picture or a folder to open
// (or an option of Qt's own, which QApplication takes).
#pragma once

#include "platform/cmdline.h"

namespace app {

inline constexpr platform::cmdline::Option kVersionOption{.name = "--version",
                                                          .help = "print the version and exit"};
inline constexpr platform::cmdline::Option kHelpOption{
    .name = "--help", .help = "print this text and exit", .alias = "-h"};
inline constexpr const platform::cmdline::Option* kProgramOptions[] = {&kVersionOption,
                                                                       &kHelpOption};
inline constexpr const char* kProgramOperands = "[PICTURE|FOLDER]...";
inline constexpr const char* kProgramSummary =
    "Shows the first picture; folders are walked, and every picture found goes into the image "
    "list (at most 999).";

}  // namespace app
