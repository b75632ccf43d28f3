// BFGS training: 20 iterations on a Nerix network of 1,050 trainable weights
// over 2,000 rows (time per 20 iterations), and the inverse-Hessian work of
// one iteration at that size alone: two products with the packed estimate and
// its rank-2 update.
//
// The Nerix gradient comes from its action targets, not from the error
// itself, so a minimisation can end early when its line search finds no
// lower error; the run then goes on with a new minimisation from where it
// stopped until 20 iterations are done ("calls" counts the Train calls).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/bfgs/BFGSModule.h"
#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"

using namespace nimbrel;

namespace {

constexpr int32_t ROWS = 2000;
constexpr int INPUTS = 8;
constexpr int OUTPUTS = 2;
constexpr int RULES = 24;
constexpr int ITERATIONS = 20;

// 8 inputs of 4 MFs, 24 rules, 2 outputs of 5 MFs: 32 + 768 + 240 + 10 weights.
std::unique_ptr<TNerix> NewNerix() {
    const std::vector<int> mfIn(INPUTS, 4), mfOut(OUTPUTS, 5);
    auto net = std::make_unique<TNerix>(INPUTS, mfIn, RULES, mfOut, OUTPUTS);
    SRand(5);
    net->Initialise(-1.0, 1.0);
    return net;
}

Data& Rows() {
    static std::unique_ptr<Data> data = [] {
        auto d = std::make_unique<Data>(ROWS, INPUTS, OUTPUTS, false);
        double in[INPUTS], out[OUTPUTS];
        SRand(1);
        for (int32_t r = 0; r < ROWS; ++r) {
            double sum = 0.0;
            for (double& v : in) sum += v = Rand() / 32767.0;
            out[0] = 0.5 + 0.4 * std::sin(sum);
            out[1] = in[0] * in[1];
            d->AddRow(in, out, nullptr);
        }
        return d;
    }();
    return *data;
}

void BM_NerixBFGS(benchmark::State& state) {
    const std::unique_ptr<TNerix> start = NewNerix();
    Data& data = Rows();
    int calls = 0;
    double error = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto net = std::make_shared<TNerix>(*start);
        TNerixBFGS trainer(net);
        trainer.SetProgress(nullptr);
        TKQstructure record("Params");
        state.ResumeTiming();
        calls = 0;
        for (int done = 0; done < ITERATIONS;) {
            int iterations = ITERATIONS - done;
            error = trainer.Train(data, record, iterations);
            done += iterations > 0 ? iterations : ITERATIONS;  // no iteration: nowhere to go
            ++calls;
        }
    }
    state.counters["weights"] = start->GetNumWeights(0);
    state.counters["calls"] = calls;
    state.counters["error"] = error;
}
BENCHMARK(BM_NerixBFGS)->Unit(benchmark::kMillisecond);

void BM_InverseHessianIteration(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TPackedSymmetric h(n);
    std::vector<double> s(n), y(n), u(n), v(n), g(n), d(n);
    for (int i = 0; i < n; ++i) {
        s[i] = 1e-3 * std::sin(i);
        y[i] = 1e-3 * std::cos(i);
        g[i] = 1e-2 * std::sin(0.5 * i);
    }
    for (auto _ : state) {
        h.Multiply(y.data(), u.data());
        double fac = 0.0, fae = 0.0;
        for (int i = 0; i < n; ++i) {
            fac += y[i] * s[i];
            fae += y[i] * u[i];
        }
        for (int i = 0; i < n; ++i) v[i] = s[i] / fac - u[i] / fae;
        h.UpdateBFGS(s.data(), u.data(), v.data(), fac, fae);
        h.MultiplyNegated(g.data(), d.data());
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_InverseHessianIteration)->Arg(1050)->Unit(benchmark::kMicrosecond);

} // namespace
