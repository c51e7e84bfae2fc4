// Shared fuzz harness: writes the input to one reused file with the given
// extension in a private temporary folder (removed at exit), reads it through the format dispatch
// with a memory cap, and releases the record. Messages are swallowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz {

// Returns 0 always (libFuzzer's convention).
int LoadThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension);

// The same scratch file, sink and memory cap for a reader's caller: `read`
// gets the file's path; afterwards no memory block may be left allocated.
int ReadThroughFile(const std::uint8_t* data, std::size_t size, const char* extension,
                    const std::function<void(const std::string& path)>& read);

// Aborts with the broken promise named.
[[noreturn]] void Broken(const char* what);

}  // namespace fuzz
