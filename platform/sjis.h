// Shift-JIS (code page 932) for the human text stored in binary side files.
#pragma once

#include <string>

namespace platform {

// UTF-8 to CP932 bytes. Characters CP932 cannot hold become '?'.
std::string Utf8ToSjis(const std::string& utf8);
// CP932 bytes to UTF-8; stops at the first NUL. Invalid bytes become U+FFFD.
std::string SjisToUtf8(const std::string& sjis);

// Copies `utf8` as CP932 into a fixed field of `size` bytes, NUL-terminated
// and zero-padded, never splitting a double-byte character.
void PutSjisField(char* field, std::size_t size, const std::string& utf8);
// Reads a NUL-terminated (or full-length) CP932 field as UTF-8.
std::string GetSjisField(const char* field, std::size_t size);

}  // namespace platform
