// Shared fuzz harness: writes the input to one reused file with the given
// extension in a private temporary folder (removed at exit), reads it through the format dispatch
// with a memory cap, and releases the record. Messages are swallowed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Returns 0 always (libFuzzer's convention).
int LoadThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension);

}  // namespace fuzz
