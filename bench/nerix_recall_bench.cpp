// Recall speed of a Nerix network: 10 inputs with 3 membership functions each,
// 20 rules, one output with 3 membership functions, over a data set of 20,000
// rows. Reports rows per second (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"

using namespace nimbrel;

namespace {

constexpr int kRows = 20000;
constexpr int kInputs = 10;

std::unique_ptr<Data> MakeRows() {
    auto data = std::make_unique<Data>(kRows, kInputs, 1, false);
    std::vector<double> in(kInputs);
    SRand(7);
    for (int r = 0; r < kRows; ++r) {
        for (double& x : in) x = Rand() / 32767.0;
        const double out = 0.5;
        data->AddRow(in.data(), &out, nullptr);
    }
    return data;
}

std::unique_ptr<TNerix> MakeNerix() {
    const std::vector<int> in(kInputs, 3), out{3};
    auto net = std::make_unique<TNerix>(kInputs, in, 20, out, 1);
    SRand(11);
    net->Initialise(-1.0, 1.0);
    return net;
}

// The whole data-set recall as the "recall" command runs it.
void BM_NerixRecallDataSet(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeNerix();
    for (auto _ : state) {
        auto result = net->RecallOutputOnly(data.get());
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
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

// The forward pass alone, row by row over the set's storage.
void BM_NerixRecallRows(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeNerix();
    double out[1];
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            net->Recall(data->InputsOf(r), out);
            benchmark::DoNotOptimize(out[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_NerixRecallRows)->Unit(benchmark::kMillisecond);

} // namespace
