// The temporary files this process has on disk at any moment (the atomic
// writers' ".mirell-XXXXXX", a batch's staged results), so that an
// interrupted run can remove them even from a signal handler, and the
// removal of those that earlier runs killed outright left behind.
#pragma once

#include <string>

namespace platform {

// Every temporary name begins with this (hidden, and short so that targets
// of the longest names still fit).
inline constexpr const char* kTemporaryPrefix = ".mirell-";

// Remembers a temporary file until it is renamed into place or removed.
// Beyond the table's room (a thousand at once) a name is not remembered;
// the stale removal below still finds it later.
void AddTemporary(const std::string& path);
void DropTemporary(const std::string& path);
// Unlinks every remembered temporary: async-signal-safe.
void RemoveTemporaries();

// Removes the temporaries in `dir` that are older than `ageSeconds` and that
// no process holds open; returns how many it removed.
int RemoveStaleTemporaries(const std::string& dir, long ageSeconds = 3600);

}  // namespace platform
