// Kohonen maps: the winner search of a 10x10 map over 10 inputs (rows/s),
// and training that map over a 20,000-row x 10-input set for 10 epochs;
// goal for training: at least 1,500,000 patterns per second (items/s).
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/kohonen/KohonenModule.h"

using namespace nimbrel;

namespace {

constexpr int32_t ROWS = 20000;
constexpr int INPUTS = 10;
constexpr int EPOCHS = 10;

Data& Source() {
    static std::unique_ptr<Data> data = [] {
        auto d = std::make_unique<Data>(ROWS, INPUTS, 0, false);
        double in[INPUTS];
        SRand(1);
        for (int32_t r = 0; r < ROWS; ++r) {
            for (double& v : in) v = Rand() / 32767.0;
            d->AddRow(in, nullptr, nullptr);
        }
        return d;
    }();
    return *data;
}

std::shared_ptr<TKohonenNetwork> NewMap() {
    SRand(2);
    auto net = std::make_shared<TKohonenNetwork>(INPUTS, 2, std::vector<int>{10, 10});
    net->RandomizeWeights(-1.0, 1.0);
    return net;
}

// Swallows the epoch numbers.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

void BM_KohonenWinner(benchmark::State& state) {
    Data& d = Source();
    auto net = NewMap();
    double w[INPUTS];
    for (auto _ : state) {
        int sum = 0;
        for (int32_t r = 0; r < ROWS; ++r) sum += net->Winner(d.InputsOf(r), w);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{ROWS});
}

// range(0): neighbourhood radius on both dimensions, or -1 for none; 9 moves
// every unit at every row.
void BM_KohonenTrain(benchmark::State& state) {
    Data& d = Source();
    NullBuffer sink;
    std::ostream quiet(&sink);
    for (auto _ : state) {
        state.PauseTiming();
        auto net = NewMap();
        TKohonenModule trainer(net);
        trainer.SetProgressStream(&quiet);
        std::vector<double> radii(2, static_cast<double>(state.range(0)));
        state.ResumeTiming();
        trainer.Train(&d, 0.1, state.range(0) < 0 ? nullptr : &radii, EPOCHS, 1.0, 1.0);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{ROWS} * EPOCHS);
}

} // namespace

BENCHMARK(BM_KohonenWinner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KohonenTrain)->Arg(-1)->Arg(1)->Arg(2)->Arg(9)->Unit(benchmark::kMillisecond);
