// Data-set file speed: a 200,000-row x 10-input x 1-output file written and
// read back. Goals on one core: write >= 80 MB/s, read >= 100 MB/s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "nbcore/base/Random.h"
#include "nbcore/filehandler/Filer.h"

using namespace nimbrel;

namespace {

constexpr int32_t kRows = 200000;
constexpr int32_t kInputs = 10;
constexpr int32_t kOutputs = 1;

// Values of every magnitude and full precision, as trained networks and
// normalised data give them.
std::unique_ptr<Data> MakeSet() {
    // Seeding on each call gives both benchmarks the same values, and so the same work.
    SRand(12345);
    auto set = std::make_unique<Data>(kRows, kInputs, kOutputs, false);
    double in[kInputs], out[kOutputs];
    for (int32_t r = 0; r < kRows; ++r) {
        // The first factor lies in about [-1, 1) and the second spreads the magnitude from 1 up to
        // 4682. Draws of 24576 and 7 give 0.5 * 2.0 = 1.0.
        for (double& v : in) v = (Rand() - 16384) / 16384.0 * (1.0 + Rand() / 7.0);
        out[0] = Rand() / 32767.0;
        set->AddRow(in, out, nullptr);
    }
    return set;
}

// Both benchmarks use this one path, so the read benchmark replaces what the write benchmark left.
std::string FilePath() {
    return (std::filesystem::temp_directory_path() / "nimbrel_datafile_bench.dat").string();
}

void BM_WriteDataFile(benchmark::State& state) {
    auto set = MakeSet();
    const std::string path = FilePath();
    Filer filer;
    for (auto _ : state) {
        if (filer.WriteDataFile(path, set.get(), nullptr) != 0) state.SkipWithError("write failed");
    }
    // The size is taken once after the loop and holds for each pass, because they all write the
    // same set.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}

void BM_ReadDataFile(benchmark::State& state) {
    const std::string path = FilePath();
    Filer filer;
    {
        // The file is written here so that the read benchmark can run by itself. The inner block
        // frees the source set before timing starts.
        auto set = MakeSet();
        if (filer.WriteDataFile(path, set.get(), nullptr) != 0) state.SkipWithError("write failed");
    }
    for (auto _ : state) {
        std::unique_ptr<Data> set;
        if (filer.ReadDataFile(path, set) != 0) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(set.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    // Must come after the size is read above, since file_size throws when the file is gone.
    std::filesystem::remove(path);
}

} // namespace

// Rates are taken from wall-clock time, because waiting for the disk does not show up as CPU time.
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();
