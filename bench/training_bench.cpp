// Training speed: pattern-mode back-propagation (learning rate 0.1, momentum
// 0.5) of a 10-16-1 sigmoid MLP with bias over 20,000 rows of 10 inputs and
// 1 output, 20 epochs per iteration; and the same for a Nerix network with 10
// inputs of 3 membership functions, 20 rules and 1 output with 3. Reports
// patterns per second (items_per_second); the MLP goal is at least 2,000,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/training/TNerixBP.h"
#include "nbcore/training/TTrainModule.h"

using namespace nimbrel;

namespace {

constexpr int kRows = 20000;
constexpr int kInputs = 10;
constexpr int kEpochs = 20;

// Inputs in [0, 1]; the target a smooth function of them, so training has
// something to learn.
std::shared_ptr<Data> MakeRows() {
    auto data = std::make_shared<Data>(kRows, kInputs, 1, false);
    std::vector<double> in(kInputs);
    SRand(7);
    for (int r = 0; r < kRows; ++r) {
        double s = 0.0;
        for (int i = 0; i < kInputs; ++i) {
            in[i] = Rand() / 32767.0;
            s += (i % 2 ? 1.0 : -1.0) * in[i];
        }
        const double out = 1.0 / (1.0 + std::exp(-2.0 * s));
        data->AddRow(in.data(), &out, nullptr);
    }
    return data;
}

TKQstructure PatternParams() {
    TKQstructure p("Params");
    p.SetDouble("LearningRate", 0.1);
    p.SetDouble("Momentum", 0.5);
    return p;
}

// kEpochs pattern-mode epochs per iteration; the last error is reported.
template <class Trainer>
void TimeTraining(benchmark::State& state, Trainer& trainer, Data& data) {
    TKQstructure params = PatternParams();
    double error = 0.0;
    for (auto _ : state) {
        int epochs = kEpochs;
        error = trainer.Train(data, params, epochs);
        benchmark::DoNotOptimize(error);
    }
    state.counters["error"] = error;
    state.SetItemsProcessed(state.iterations() * int64_t{kRows} * kEpochs);
}

void BM_MLPBackpropPattern(benchmark::State& state) {
    auto data = MakeRows();
    auto net = std::make_shared<TMLPNetwork>(3, std::vector<int>{kInputs, 16, 1}, true);
    SRand(11);
    net->RandomizeWeights(-1.0, 1.0);
    TBackpropModule trainer(net);
    TimeTraining(state, trainer, *data);
}
BENCHMARK(BM_MLPBackpropPattern)->Unit(benchmark::kMillisecond);

void BM_NerixBackpropPattern(benchmark::State& state) {
    auto data = MakeRows();
    const std::vector<int> mfIn(kInputs, 3);
    const int mfOut[] = {3};
    auto net = std::make_shared<TNerix>(kInputs, mfIn, 20, mfOut, 1);
    SRand(11);
    net->Initialise(-1.0, 1.0);
    TNerixBP trainer(net);
    TimeTraining(state, trainer, *data);
}
BENCHMARK(BM_NerixBackpropPattern)->Unit(benchmark::kMillisecond);

} // namespace
