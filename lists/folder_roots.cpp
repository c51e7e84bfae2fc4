/*
 * Builds the list of places a folder walk can start from and finds which of them holds a given
 * folder. The overload without arguments reads the user's environment and passes it to the other,
 * which does the collecting. RootIndexOf expects the file-system root at index 0, since 0 is also
 * its answer when nothing longer matches.
 */
#include "lists/folder_roots.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/files.h"

namespace lists {

namespace {
// Names equal but for case fall back to a byte comparison, so "Photo" and "photo" keep a fixed
// order.
bool LessNoCase(const std::string& a, const std::string& b) {
    const int c = platform::CompareNoCase(a, b);
    return c != 0 ? c < 0 : a < b;
}

void AddSubfolders(std::vector<std::string>& out, const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : platform::ListDirectory(dir))
        if (e.isDir) names.push_back(e.name);
    std::sort(names.begin(), names.end(), LessNoCase);
    for (const auto& n : names) out.push_back(platform::JoinPath(dir, n));
}
}  // namespace

std::vector<std::string> FileSystemRoots(const std::string& home, const std::string& user,
                                         const std::string& prefix) {
    std::vector<std::string> all;
    all.push_back(prefix.empty() ? "/" : prefix);
    const std::string p = platform::StripTrailingSep(prefix.empty() ? "/" : prefix);
    // Emptied for "/", so that appending "/mnt" gives "/mnt" and not "//mnt".
    const std::string base = p == "/" ? std::string() : p;
    if (!home.empty() && platform::IsDirectory(home))
        all.push_back(platform::StripTrailingSep(home));
    if (!user.empty()) {
        AddSubfolders(all, base + "/media/" + user);
        AddSubfolders(all, base + "/run/media/" + user);
    }
    AddSubfolders(all, base + "/mnt");
    // The first occurrence wins, which keeps the root at index 0.
    std::vector<std::string> out;
    for (const auto& r : all)
        if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    return out;
}

std::vector<std::string> FileSystemRoots() {
    const char* home = std::getenv("HOME");
    std::string user;
    // USER is consulted only when the password database yields no name.
    if (const passwd* pw = ::getpwuid(::getuid())) user = pw->pw_name;
    if (user.empty())
        if (const char* u = std::getenv("USER")) user = u;
    return FileSystemRoots(home ? home : "", user, "/");
}

int RootIndexOf(const std::vector<std::string>& roots, const std::string& folder) {
    int best = 0;
    std::size_t bestLen = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const std::string r = platform::StripTrailingSep(roots[i]);
        // The character after the match must be a separator: "/mnt/a" holds "/mnt/a/x" but not
        // "/mnt/ab".
        const bool under = folder == r || r == "/" ||
                           (folder.size() > r.size() && folder.compare(0, r.size(), r) == 0 &&
                            folder[r.size()] == '/');
        // For "/home/u/pics", "/" matches with length 1, then "/home/u" replaces it with 7.
        if (under && r.size() > bestLen) {
            best = int(i);
            bestLen = r.size();
        }
    }
    return best;
}

std::vector<std::string> ListFolderFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : platform::ListDirectory(folder))
        if (!e.isDir) names.push_back(e.name);
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

}  // namespace lists
