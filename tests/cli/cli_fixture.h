// The command-line tests' common step: run mirell-cli with arguments (shell
// words), its standard output and error kept in the test's folder and at
// hand in `stdOut` and `err`.
#pragma once

#include <string>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace clitest {

class CliTest : public testenv::MirellTest {
  protected:
    int Cli(const std::string& args) {
        std::string cmd = "'" + std::string(MIRELL_CLI) + "' " + args + " >'" + TempPath("stdout") +
                          "' 2>'" + TempPath("stderr") + "'";
        if (noInput) cmd += " </dev/null";
        if (timeoutSeconds > 0) cmd = "timeout " + std::to_string(timeoutSeconds) + " " + cmd;
        if (!runIn.empty()) cmd = "cd '" + runIn + "' && " + cmd;
        const int rc = testenv::Run(cmd);
        platform::ReadWholeFile(TempPath("stdout"), stdOut);
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    std::string stdOut, err;
    // Where the command runs (relative names), when not the test's own
    // working folder.
    std::string runIn;
    // A command that hangs (on a FIFO) fails its test after this long
    // instead of stopping the run; 0: no limit.
    int timeoutSeconds = 0;
    // Standard input at its end, as for a script run without a terminal.
    bool noInput = false;
};

}  // namespace clitest
