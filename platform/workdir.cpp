/*
 * Holds the work directory in one process-wide string, "." until set; paths WorkFile built earlier
 * do not follow a change.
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

// Case matters, and a bare ".INF" does not count.
bool IsSideFileName(const std::string& name) {
    static const std::string inf = ".INF";
    return name == "ListImage.BMP" ||
           (name.size() > inf.size() &&
            name.compare(name.size() - inf.size(), inf.size(), inf) == 0);
}

}  // namespace platform
