#pragma once
// Set-up and timing loops the recall benchmarks share.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"

namespace nimbrel::bench {

// rows x inputs values in [0, 1] from seed 7, each row with the one output 0.5.
inline std::unique_ptr<Data> UniformRows(int rows, int inputs) {
    auto data = std::make_unique<Data>(rows, inputs, 1, false);
    std::vector<double> in(inputs);
    SRand(7);
    for (int r = 0; r < rows; ++r) {
        for (double& x : in) x = Rand() / 32767.0;
        const double out = 0.5;
        data->AddRow(in.data(), &out, nullptr);
    }
    return data;
}

// The whole data-set recall as the "recall" command runs it.
template <class Net>
void TimeRecallDataSet(benchmark::State& state, Net& net, Data& data, int rows) {
    for (auto _ : state) {
        auto result = net.RecallOutputOnly(&data);
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// The forward pass alone, row by row over the set's storage (one output).
template <class Net>
void TimeRecallRows(benchmark::State& state, Net& net, Data& data, int rows) {
    double out[1];
    for (auto _ : state) {
        for (int r = 0; r < rows; ++r) {
            net.Recall(data.InputsOf(r), out);
            benchmark::DoNotOptimize(out[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace nimbrel::bench
