// Back-propagation speed across layer widths: sigmoid MLPs with bias, from
// 10-16-1 to 100-1024-1, power-of-two widths among them (a weight layout can
// alias in the cache at such widths only), per pattern (learning rate 0.1,
// momentum 0.5) and in batch. One epoch of 2,000 rows per iteration; reports
// patterns per second (items_per_second). Arguments: inputs, hidden, outputs,
// batch (0 or 1).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/training/TTrainModule.h"

using namespace nimbrel;

namespace {

constexpr int kRows = 2000;

std::shared_ptr<Data> Rows(int inputs, int outputs) {
    auto data = std::make_shared<Data>(kRows, inputs, outputs, false);
    std::vector<double> v(static_cast<size_t>(inputs + outputs));
    SRand(7);
    for (int r = 0; r < kRows; ++r) {
        for (double& x : v) x = Rand() / 32767.0;
        data->AddRow(v.data(), v.data() + inputs, nullptr);
    }
    return data;
}

void BM_BackpropWidth(benchmark::State& state) {
    const int inputs = static_cast<int>(state.range(0)), hidden = static_cast<int>(state.range(1));
    const int outputs = static_cast<int>(state.range(2));
    const bool batch = state.range(3) != 0;
    auto data = Rows(inputs, outputs);
    auto net = std::make_shared<TMLPNetwork>(3, std::vector<int>{inputs, hidden, outputs}, true);
    SRand(11);
    net->RandomizeWeights(-0.1, 0.1);
    TBackpropModule trainer(net);
    TKQstructure params("Params");
    params.SetDouble("LearningRate", batch ? 0.1 / kRows : 0.1);
    params.SetDouble("Momentum", 0.5);
    if (batch) params.SetString("batch", "true");
    double error = 0.0;
    for (auto _ : state) {
        error = trainer.TrainEpoch(*data, params);
        benchmark::DoNotOptimize(error);
    }
    state.counters["error"] = error;
    state.SetItemsProcessed(state.iterations() * int64_t{kRows});
}

void Widths(benchmark::internal::Benchmark* b) {
    b->ArgNames({"in", "hidden", "out", "batch"});
    const int nets[][3] = {{10, 16, 1},   {10, 64, 1},   {100, 16, 1},   {100, 64, 10},   {100, 255, 1},
                           {100, 256, 1}, {100, 256, 10}, {100, 512, 1}, {100, 1024, 1}, {64, 512, 1}};
    for (int batch = 0; batch < 2; ++batch)
        for (const auto& n : nets) b->Args({n[0], n[1], n[2], batch});
}
BENCHMARK(BM_BackpropWidth)->Apply(Widths)->Unit(benchmark::kMillisecond);

} // namespace
