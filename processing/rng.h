// The one process-wide pseudo-random generator of every random effect:
// state = state · 214013 + 2531011 (mod 2^32), draws (state >> 16) & 0x7FFF.
// State 1 at start, so a fixed seed reproduces an effect to the byte.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

namespace processing {

void SeedRandom(std::uint32_t seed);
int DrawRandom();  // 0 … 32767
std::uint32_t RandomState();

// Seconds since 1970 for the effects that seed from the clock; tests and the
// command line's --seed replace it.
void SetClock(std::function<std::time_t()> clock);
std::time_t Now();

}  // namespace processing
