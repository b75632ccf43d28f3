#pragma once
// The process-wide random generator: integers 0 to 32767, as the formulas for
// random weights, shuffling and the genetic operators expect.
#include <cstdint>
#include <functional>

namespace nimbrel {

constexpr int RAND_MAXIMUM = 32767;

int Rand();                  // next value, 0..32767
void SRand(uint32_t seed);   // seed the generator
void SeedRandFromClock();    // seed from the clock (where the system says so)

// Tests replace the generator with a scripted source; an empty function restores it.
void SetRandSource(std::function<int()> source);

} // namespace nimbrel
