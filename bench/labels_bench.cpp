// Label-heavy data, where every label is a new name (row identifiers):
// - a 1,000,000-row data-set file with one label per row against the same
//   file without labels; goal: at most twice the time;
// - one row of 200,000 labels, and "append" of a row with 100,000 labels;
// - "map" of 100,000 rows on a 10 x 10 map; goal: under a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "interp/core/TInterpreter.h"
#include "nbcore/base/Random.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/Filer.h"
#include "nbcore/kohonen/KohonenNetwork.h"

using namespace nimbrel;

namespace {

constexpr int32_t kFileRows = 1000000;
constexpr int32_t kInputs = 4;
constexpr int32_t kMapRows = 100000;
constexpr int32_t kWideLabels = 200000;
constexpr int32_t kAppendLabels = 100000;

std::string Id(int32_t i) { return "row" + std::to_string(i); }

// rows x kInputs values in [0, 1), each row labelled with its own name when asked.
std::unique_ptr<Data> Rows(int32_t rows, bool labelled) {
    SRand(3);
    auto set = std::make_unique<Data>(rows, kInputs, 0, labelled);
    double in[kInputs];
    for (int32_t r = 0; r < rows; ++r) {
        for (double& v : in) v = Rand() / 32768.0;
        if (labelled) {
            const TLabelList l(Id(r), 1.0);
            set->AddRow(in, nullptr, &l);
        } else {
            set->AddRow(in, nullptr, nullptr);
        }
    }
    return set;
}

std::string TempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// The two files of the load benchmarks, written once and removed at exit.
struct RowFiles {
    std::string plain = TempFile("nimbrel_labels_bench_plain.dat");
    std::string labelled = TempFile("nimbrel_labels_bench_labelled.dat");
    RowFiles() {
        Filer().WriteDataFile(plain, Rows(kFileRows, false).get(), nullptr);
        Filer().WriteDataFile(labelled, Rows(kFileRows, true).get(), nullptr);
    }
    ~RowFiles() {
        std::filesystem::remove(plain);
        std::filesystem::remove(labelled);
    }
};

const std::string& FileOf(bool labelled) {
    static const RowFiles files;
    return labelled ? files.labelled : files.plain;
}

void TimeLoad(benchmark::State& state, const std::string& path, int32_t rows) {
    Filer filer;
    for (auto _ : state) {
        std::unique_ptr<Data> set;
        if (filer.ReadDataFile(path, set) != FILER_SUCCESS) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(set.get());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{rows});
}

void BM_LoadRowsWithoutLabels(benchmark::State& state) { TimeLoad(state, FileOf(false), kFileRows); }

void BM_LoadRowsWithOneLabelEach(benchmark::State& state) { TimeLoad(state, FileOf(true), kFileRows); }

void BM_LoadOneRowOfManyLabels(benchmark::State& state) {
    const std::string path = TempFile("nimbrel_labels_bench_wide.dat");
    {
        Data set(1, 1, 0, true);
        TLabelList wide;
        for (int32_t i = 0; i < kWideLabels; ++i) wide.AppendLabel(Id(i), 1.0);
        const double x = 0.5;
        set.AddRow(&x, nullptr, &wide);
        Filer().WriteDataFile(path, &set, nullptr);
    }
    TimeLoad(state, path, 1);
    state.SetItemsProcessed(state.iterations() * int64_t{kWideLabels});
    std::filesystem::remove(path);
}

void BM_AppendRowOfManyLabels(benchmark::State& state) {
    std::string line = "append alias d inputs {1} labels {";
    for (int32_t i = 0; i < kAppendLabels; ++i) line += (i ? ", " : "") + Id(i);
    line += "}";
    TInterpreter interp;
    if (interp.ExecuteCommand("create Data alias d inputs 1 outputs 0 rows 1 labels on") != 0)
        state.SkipWithError("create failed");
    for (auto _ : state) {
        if (interp.ExecuteCommand(line) != 0) state.SkipWithError(interp.GetErrorString());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kAppendLabels});
}

void BM_MapRowsWithDistinctLabels(benchmark::State& state) {
    TInterpreter interp;
    SRand(5);
    auto net = std::make_shared<TKohonenNetwork>(kInputs, 2, std::vector<int>{10, 10});
    net->RandomizeWeights(0.0, 1.0);
    interp.Register("k", std::move(net), TYPE_KOHONEN);
    interp.Register("t", std::shared_ptr<Data>(Rows(kMapRows, true)), TYPE_DATA);
    for (auto _ : state) {
        if (interp.ExecuteCommand("map network k input t output m") != 0) state.SkipWithError(interp.GetErrorString());
        state.PauseTiming();
        interp.ExecuteCommand("destroy m");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kMapRows});
}

} // namespace

// The first load of a process pays for fresh memory; both loads are compared warm.
BENCHMARK(BM_LoadRowsWithoutLabels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0)->MinTime(2.0);
BENCHMARK(BM_LoadRowsWithOneLabelEach)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0)->MinTime(2.0);
BENCHMARK(BM_LoadOneRowOfManyLabels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendRowOfManyLabels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MapRowsWithDistinctLabels)->Unit(benchmark::kMillisecond)->UseRealTime();
