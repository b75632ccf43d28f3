#pragma once
// Helpers shared by the network model tests.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/neuralnets/WideVectors.h"

namespace nimbrel::testing {

// Replaces the process-wide generator with a script for the life of the object,
// counting the numbers drawn.
class ScriptedRand {
public:
    explicit ScriptedRand(std::vector<int> values) : values_(std::move(values)) {
        SetRandSource([this] {
            const int v = values_.empty() ? 0 : values_[draws_ % values_.size()];
            ++draws_;
            return v;
        });
    }
    ~ScriptedRand() { SetRandSource({}); }
    ScriptedRand(const ScriptedRand&) = delete;
    ScriptedRand& operator=(const ScriptedRand&) = delete;
    int Draws() const { return draws_; }

private:
    std::vector<int> values_;
    int draws_ = 0;
};

// The random weight the connection objects make from a generator value r.
inline double WeightFor(double low, double high, int r) {
    return low + (high - low) * static_cast<double>(r % 32767) / 32767.0;
}

// Runs body(name) once in each copy of the vector kernels, widest last: a
// copy the build or the processor lacks falls back to the next narrower.
template <class Body>
void ForEachWideCopy(Body body) {
    using wide::TCopy;
    for (auto [copy, name] : {std::pair{TCopy::Baseline, "baseline copy"}, {TCopy::Avx2, "AVX2 copy"},
                              {TCopy::Avx512, "AVX-512 copy"}}) {
        wide::widestCopy = std::min(copy, wide::ProcessorCopy());
        body(name);
    }
    wide::widestCopy = wide::ProcessorCopy();
}

} // namespace nimbrel::testing
