// The command-line tests' common step: run mirell-cli with arguments (shell
// words), its standard output and error kept in the test's folder and its
// error text at hand in `err`.
#pragma once

#include <string>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace clitest {

class CliTest : public testenv::MirellTest {
  protected:
    int Cli(const std::string& args) {
        const int rc = testenv::Run("'" + std::string(MIRELL_CLI) + "' " + args + " >'" +
                                    TempPath("stdout") + "' 2>'" + TempPath("stderr") + "'");
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    std::string err;
};

}  // namespace clitest
