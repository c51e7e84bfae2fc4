// The work directory: the one folder of every side file (.INF files, the
// thumbnail catalogue, temporary files). Fixed at start-up.
#pragma once

#include <string>

namespace platform {

const std::string& WorkDirectory();
void SetWorkDirectory(const std::string& dir);
// WorkDirectory() + '/' + name.
std::string WorkFile(const std::string& name);

}  // namespace platform
