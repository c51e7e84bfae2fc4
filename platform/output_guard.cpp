/*
 * Files are compared by device and inode, looked up in one map of inputs and one of claimed
 * outputs. Add every input before the first claim, since a claim checks only the inputs already
 * there.
 */
#include "platform/output_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace platform {

bool IdentityOf(const std::string& path, FileIdentity& id, bool output) {
    struct stat st;
    const int r = path == "-" ? ::fstat(output ? STDOUT_FILENO : STDIN_FILENO, &st)
                              : ::stat(path.c_str(), &st);
    if (r != 0) return false;
    id = FileIdentity{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    return true;
}

void OutputGuard::AddInput(const std::string& path) {
    FileIdentity id;
    // A path that cannot be looked up is left out; of two names for one file, the first is kept.
    if (IdentityOf(path, id)) inputs_.emplace(id, path);
}

bool OutputGuard::KeyOf(const std::string& output, Key& key) const {
    FileIdentity id;
    if (IdentityOf(output, id, true)) {
        key = Key{id, std::string()};
        return true;
    }
    const std::string absolute = AbsolutePath(output);
    const PathParts parts = SplitPath(absolute);
    // With out/ present but no a.png in it, out/a.png and out/./a.png both give out's identity
    // plus "a.png".
    if (IdentityOf(parts.dir.empty() ? std::string(".") : parts.dir, id)) {
        key = Key{id, parts.name()};
    } else {
        key = Key{FileIdentity{}, absolute};
    }
    return false;
}

OutputGuard::Verdict OutputGuard::Claim(const std::string& output, const std::string& input) {
    Key key;
    // For an absent output the key holds its folder's identity, so the inputs are not searched.
    if (KeyOf(output, key)) {
        auto in = inputs_.find(std::get<0>(key));
        if (in != inputs_.end()) return Verdict{Clash::IsAnInput, in->second};
    }
    auto [it, fresh] = claimed_.emplace(key, input);
    if (!fresh) return Verdict{Clash::SharedOutput, it->second};
    return Verdict{};
}

}  // namespace platform
