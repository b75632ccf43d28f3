#pragma once
// Limits on network sizes. Sizes come from commands and files, so they are
// checked against these before anything is allocated.
#include <cstdint>

namespace nimbrel {

constexpr int kMaxLayers = 256;                // layer slots of one network
constexpr int kMaxLayerNeurons = 10000000;     // neurons of one layer
constexpr int64_t kMaxPairWeights = 67108864;  // links of one layer pair (512 MB of weights)

// A random weight in [low, high): low + (high - low) * (r mod 32767) / 32767,
// r the next value of the process-wide generator. The modulus is 32767 (not
// 32768), so r = 32767 gives low.
double RandomWeight(double low, double high);

} // namespace nimbrel
