// Shared fuzz harness: writes the input to one reused file with the given
// extension in a private temporary folder (removed at exit), reads it through the format dispatch
// with a memory cap, and releases the record. Messages are swallowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fuzz {

// Returns 0 always (libFuzzer's convention).
int LoadThroughDispatch(const std::uint8_t* data, std::size_t size, const char* extension);

// Writes the input as a file with extension `from` and converts it with
// formats::ConvertImage to each of `to` (extensions), as mirell-cli convert
// does: a failure leaves no output behind, and nothing stays allocated.
int ConvertThroughDispatch(const std::uint8_t* data, std::size_t size, const char* from,
                           std::initializer_list<const char*> to);

}  // namespace fuzz
