/*
 * Keeps one process-wide folder, "." until SetWorkDirectory replaces it, and joins side file names
 * to it.
 */
#include "platform/workdir.h"

#include "platform/files.h"

namespace platform {

namespace {
std::string g_workDir = ".";
}

const std::string& WorkDirectory() { return g_workDir; }
void SetWorkDirectory(const std::string& dir) { g_workDir = dir; }
std::string WorkFile(const std::string& name) { return JoinPath(g_workDir, name); }

}  // namespace platform
