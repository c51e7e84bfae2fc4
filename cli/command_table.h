// Every sub-command of mirell-cli with its declared options, in the order
// --help lists them. Both executables are built with this table: mirell-cli
// holds the commands that need no Qt and hands the others to mirell-cli-qt,
// so the help, the "COMMAND --help" answer, the parsing of the options and
// the refusal of an unknown name are the same whichever program holds a
// command. The manual page and the README's synopses are generated from it
// (scripts/update-cli-docs.sh) and a test fails when they drift.
//
// A new option: one row in command_table.cpp (a shared row when several
// commands take it), its pointer in each command's list, then read it in the
// command through cli::ParseArgs and `Parsed`.
#pragma once

#include <span>
#include <string>

#include "platform/cmdline.h"

namespace cli {

struct CommandEntry {
    const char* name;
    const char* operands;  // the words after the options: "FILE...", "IN OUT"
    const char* summary;   // one line: what it does
    platform::cmdline::Options options;
    // Further sentences for the manual page (plain text, may be null).
    const char* more = nullptr;
    // Undeclared "--name value" pairs are the operation's own options (apply).
    bool keepExtra = false;
};

std::span<const CommandEntry> CommandTable();

// The entry of `name`, or nullptr when no program holds such a command.
const CommandEntry* FindCommand(const char* name);

// The usage line without the program name: "thumbnails --size N ... FILE...".
std::string Usage(const CommandEntry& e);

}  // namespace cli
