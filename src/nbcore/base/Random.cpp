/*
 * Draws integers from one process-wide seeded state, unless an installed source takes over.
 */
#include "nbcore/base/Random.h"

#include <chrono>

namespace nimbrel {

namespace {
// A linear congruential generator with the classic 15-bit output.
uint32_t g_state = 1;
std::function<int()> g_source;
} // namespace

int Rand() {
    if (g_source) return g_source() & RAND_MAXIMUM;
    g_state = g_state * 214013u + 2531011u;
    // Seed 1 gives state 2745024, whose bits 16 to 30 make 41.
    return static_cast<int>((g_state >> 16) & 0x7fffu);
}

void SRand(uint32_t seed) { g_state = seed; }

void SeedRandFromClock() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    SRand(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

// An empty function puts Rand back on g_state, which sourced draws do not advance.
void SetRandSource(std::function<int()> source) { g_source = std::move(source); }

} // namespace nimbrel
