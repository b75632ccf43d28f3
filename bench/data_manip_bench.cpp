// Normalising and shuffling a 1,000,000 x 10 data set; goal: at least 20
// million values per second each (items/s below counts values).
#include <benchmark/benchmark.h>

#include <memory>

#include "nbcore/base/Random.h"
#include "nbcore/data/TDataManip.h"

using namespace nimbrel;

namespace {

constexpr int32_t ROWS = 1000000;
constexpr int32_t INPUTS = 9;
constexpr int32_t OUTPUTS = 1;

// Built once and shared by both benchmarks, outside their timing loops.
Data& Source() {
    static std::unique_ptr<Data> data = [] {
        auto d = std::make_unique<Data>(ROWS, INPUTS, OUTPUTS, false);
        double in[INPUTS], out[OUTPUTS];
        SRand(1);
        for (int32_t r = 0; r < ROWS; ++r) {
            // The inputs are scaled to a top of 100 and the output to a top of 1: a draw of 32767
            // gives 100.0 here and 1.0 below.
            for (double& v : in) v = Rand() / 327.67;
            out[0] = Rand() / 32767.0;
            d->AddRow(in, out, nullptr);
        }
        return d;
    }();
    return *data;
}

void BM_NormaliseBothGlobal(benchmark::State& state) {
    Data& d = Source();
    for (auto _ : state) {
        auto r = TDataManip::NormaliseBothGlobal(d, 100.0, 0.0, 1.0, 0.0);
        benchmark::DoNotOptimize(r.get());
    }
    // One pass counts 1,000,000 x 10 = 10,000,000 values. The 64-bit factor keeps the product from
    // overflowing an int.
    state.SetItemsProcessed(state.iterations() * int64_t{ROWS} * (INPUTS + OUTPUTS));
}

void BM_Shuffle(benchmark::State& state) {
    Data& d = Source();
    // Must follow Source(), whose first call seeds the generator with 1 and draws from it. Seeding
    // afterwards gives the same starting state whether or not the set already existed.
    SRand(2);
    for (auto _ : state) {
        auto r = TDataManip::Shuffle(d);
        benchmark::DoNotOptimize(r.get());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{ROWS} * (INPUTS + OUTPUTS));
}

} // namespace

BENCHMARK(BM_NormaliseBothGlobal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shuffle)->Unit(benchmark::kMillisecond);
