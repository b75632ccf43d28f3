// Genetic training speed: 20 generations of a population of 50 on an MLP
// 10-16-1 with bias over 2,000 rows. Evaluation dominates; items_per_second
// counts evaluated individuals (each one recall of all 2,000 rows).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gravik/gentrain/TGenTrain.h"
#include "gravik/gentrain/TMLPGAEval.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/MLPNetwork.h"

using namespace nimbrel;

namespace {

constexpr int kRows = 2000;
constexpr int kInputs = 10;
constexpr int kPopulation = 50;
constexpr int kGenerations = 20;

// The target is the mean of the row's inputs, so it stays in the same range as they do and depends
// on each of them equally.
std::unique_ptr<Data> MakeRows() {
    auto data = std::make_unique<Data>(kRows, kInputs, 1, false);
    std::vector<double> in(kInputs);
    SRand(7);
    for (int r = 0; r < kRows; ++r) {
        double sum = 0.0;
        for (double& x : in) sum += (x = Rand() / 32767.0);
        const double out = sum / kInputs;
        data->AddRow(in.data(), &out, nullptr);
    }
    return data;
}

void BM_GATrainMLP(benchmark::State& state) {
    auto data = MakeRows();
    TMLPNetwork net(3, std::vector<int>{kInputs, 16, 1}, true);
    // Seeded again so that the starting weights do not depend on how many numbers MakeRows drew.
    SRand(11);
    net.RandomizeWeights(-1.0, 1.0);
    // Run takes an array of set pointers. This one has a single entry, and data keeps ownership.
    Data* sets[] = {data.get()};
    double error = 0.0;
    for (auto _ : state) {
        // Each pass gets a new trainer and population, set up off the clock. The evaluator is
        // handed the address of the trainer's own reporter, so the trainer has to exist first.
        state.PauseTiming();
        TGenTrain trainer;
        trainer.SetEvaluator(std::make_unique<TMLPGAEval>(&trainer.Reporter(), -1.0, 1.0));
        trainer.SetNetwork(net);
        trainer.InitPopulation(kPopulation);
        state.ResumeTiming();
        error = trainer.Run(sets, 0.0, kGenerations, 1, 1, 0.001f, SELECT_ROULETTE, true);
        benchmark::DoNotOptimize(error);
    }
    // Every generation evaluates the whole population once.
    state.SetItemsProcessed(state.iterations() * kPopulation * kGenerations);
    // One pass counts 50 * 20 * 2,000 = 2,000,000 patterns, and kIsRate divides the total by the
    // elapsed time.
    state.counters["patterns_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kPopulation * kGenerations * kRows, benchmark::Counter::kIsRate);
    // Overwritten in each pass, so this is the error of the last one and not a mean.
    state.counters["error"] = error;
}
BENCHMARK(BM_GATrainMLP)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
