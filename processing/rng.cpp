/*
 * One shared state and one replaceable clock back these functions, so every draw changes what
 * later callers get.
 */
#include "processing/rng.h"

namespace processing {

namespace {
std::uint32_t g_state = 1;
std::function<std::time_t()> g_clock;
}  // namespace

void SeedRandom(std::uint32_t seed) { g_state = seed; }

int DrawRandom() {
    g_state = g_state * 214013u + 2531011u;
    // From state 1 the first step gives 2745024, so this returns 41.
    return int((g_state >> 16) & 0x7FFF);
}

std::uint32_t RandomState() { return g_state; }

void SetClock(std::function<std::time_t()> clock) { g_clock = std::move(clock); }

std::time_t Now() { return g_clock ? g_clock() : std::time(nullptr); }

}  // namespace processing
