// Recall speed of a Nerix network: 10 inputs with 3 membership functions each,
// 20 rules, one output with 3 membership functions, over a data set of 20,000
// rows. Reports rows per second (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"

using namespace nimbrel;

namespace {

constexpr int kRows = 20000;
constexpr int kInputs = 10;

std::unique_ptr<Data> MakeRows() { return bench::UniformRows(kRows, kInputs); }

std::unique_ptr<TNerix> MakeNerix() {
    const std::vector<int> in(kInputs, 3), out{3};
    auto net = std::make_unique<TNerix>(kInputs, in, 20, out, 1);
    SRand(11);
    net->Initialise(-1.0, 1.0);
    return net;
}

void BM_NerixRecallDataSet(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeNerix();
    bench::TimeRecallDataSet(state, *net, *data, kRows);
}
BENCHMARK(BM_NerixRecallDataSet)->Unit(benchmark::kMillisecond);

// The RMS error over the set, the genetic training's fitness measure.
void BM_NerixRecallError(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeNerix();
    for (auto _ : state) {
        double error = 0.0;
        net->RecallOutputOnly(data.get(), error);
        benchmark::DoNotOptimize(error);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_NerixRecallError)->Unit(benchmark::kMillisecond);

void BM_NerixRecallRows(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeNerix();
    bench::TimeRecallRows(state, *net, *data, kRows);
}
BENCHMARK(BM_NerixRecallRows)->Unit(benchmark::kMillisecond);

} // namespace
