// Recall speed of the network model: an MLP 10-16-1 with bias over a data set
// of 20,000 rows and 10 inputs. Reports rows per second (items_per_second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchUtil.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/MLPNetwork.h"

using namespace nimbrel;

namespace {

constexpr int kRows = 20000;
constexpr int kInputs = 10;

std::unique_ptr<Data> MakeRows() { return bench::UniformRows(kRows, kInputs); }

std::unique_ptr<TMLPNetwork> MakeMLP() {
    auto net = std::make_unique<TMLPNetwork>(3, std::vector<int>{kInputs, 16, 1}, true);
    SRand(11);
    net->RandomizeWeights(-1.0, 1.0);
    return net;
}

void BM_MLPRecallDataSet(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeMLP();
    bench::TimeRecallDataSet(state, *net, *data, kRows);
}
BENCHMARK(BM_MLPRecallDataSet)->Unit(benchmark::kMillisecond);

void BM_MLPRecallRows(benchmark::State& state) {
    auto data = MakeRows();
    auto net = MakeMLP();
    bench::TimeRecallRows(state, *net, *data, kRows);
}
BENCHMARK(BM_MLPRecallRows)->Unit(benchmark::kMillisecond);

} // namespace
