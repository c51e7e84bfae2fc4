// Mirell.INI: the private-profile settings file in the per-user folder.
//
// Semantics kept from the platform this program grew up on: sections and keys
// match without regard to case; a string is read into a fixed buffer and
// truncated to it; an integer is the signed decimal at the start of the value
// (0 when there is none) or the default when the key is missing; every write
// goes to the file at once; nothing is ever deleted, and lines the program
// does not know are kept as they were. The file is UTF-8 text.
#pragma once

#include <string>

namespace platform {

// The per-user folder: $MIRELL_CONFIG_DIR, else $XDG_CONFIG_HOME/Mirell,
// else ~/.config/Mirell. Also home of the wallpaper file.
std::string ConfigDirectory();
// ConfigDirectory()/Mirell.INI
std::string ProfilePath();

// Reads at most bufferSize − 1 bytes of the value (never splitting a UTF-8
// character), or `def` (likewise truncated) when the key is missing.
std::string ProfileGetString(const std::string& section, const std::string& key,
                             const std::string& def, std::size_t bufferSize = 256);
int ProfileGetInt(const std::string& section, const std::string& key, int def);
bool ProfileHasKey(const std::string& section, const std::string& key);
// Said (after the path) the first time the file cannot be written, so a
// settings file made read-only, or a folder or FIFO in its place, is known.
inline constexpr const char* kProfileUnwritableText =
    "設定ﾌｧｲﾙに書き込めません。設定は保存されません。";
// False when the file could not be written.
bool ProfileWriteString(const std::string& section, const std::string& key,
                        const std::string& value);
// Writes the value formatted with "%d".
bool ProfileWriteInt(const std::string& section, const std::string& key, int value);

// Drops the in-memory copy so the next read goes to the file (tests that
// rewrite the file behind the profile's back).
void ProfileForgetCache();

}  // namespace platform
