// Recall speed of the network model: an MLP 10-16-1 with bias over a data set
// of 20,000 rows and 10 inputs. Reports rows per second (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/MLPNetwork.h"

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

std::unique_ptr<TMLPNetwork> MakeMLP() {
    auto net = std::make_unique<TMLPNetwork>(3, std::vector<int>{kInputs, 16, 1}, true);
    SRand(11);
    net->RandomizeWeights(-1.0, 1.0);
    return net;
}

// The whole data-set recall as the "recall" command runs it.
void BM_MLPRecallDataSet(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeMLP();
    for (auto _ : state) {
        auto result = net->RecallOutputOnly(data.get());
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MLPRecallDataSet)->Unit(benchmark::kMillisecond);

// The forward pass alone, row by row over the set's storage.
void BM_MLPRecallRows(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeMLP();
    double out[1];
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            net->Recall(data->InputsOf(r), out);
            benchmark::DoNotOptimize(out[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MLPRecallRows)->Unit(benchmark::kMillisecond);

} // namespace
