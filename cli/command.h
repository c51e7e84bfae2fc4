// Sub-commands of mirell-cli. Each lives in its own file and registers
// itself with a static CliCommand.
#pragma once

#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;  // arguments after the sub-command name

struct CliCommand {
    // Registers the command for main(); `usage` is one line without the
    // program name, e.g. "info FILE".
    CliCommand(const char* name, const char* usage, int (*run)(const Args&));
    const char* name;
    const char* usage;
    int (*run)(const Args&);
};

const std::vector<const CliCommand*>& Commands();

// Prints the usage line of `cmd` to standard error and returns 2.
int UsageError(const CliCommand& cmd, const std::string& why = std::string());

}  // namespace cli
