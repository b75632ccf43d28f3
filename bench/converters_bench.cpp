// Speed of the data-file converters on 1,000,000-row files: reading the old
// file, and the whole conversion with the data-set file written.
// Throughput is counted in bytes of input.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "converters/common/OldFileInfo.h"
#include "converters/common/TFlatFiler.h"
#include "converters/common/TNBDataFiler.h"
#include "nbcore/base/NumText.h"
#include "nbcore/filehandler/Filer.h"

using namespace nimbrel;

namespace {

// The counts must agree with the INPUTS and OUTPUTS lines written as plain text in the file
// headers below. The flat file has no header, so its loader is given these constants instead.
constexpr int32_t kRows = 1000000;
constexpr int32_t kInputs = 4;
constexpr int32_t kOutputs = 1;

// The three input files, made once and removed at exit.
struct Files {
    // Everything the benchmarks write lies under this one directory, so removing it clears the
    // inputs and the converted output together.
    std::filesystem::path dir;
    std::string oldData, oldLabels, flat, output;
    // Lengths of the three input texts, kept so that throughput can be worked out without asking
    // the file system.
    uint64_t oldDataBytes = 0, oldLabelBytes = 0, flatBytes = 0;

    Files() {
        // The process id in the name keeps two runs at the same time from overwriting or deleting
        // each other's files.
        dir = std::filesystem::temp_directory_path() / ("nbconv_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        oldData = (dir / "old.dat").string();
        oldLabels = (dir / "old.lab").string();
        flat = (dir / "data.flat").string();
        output = (dir / "new.zelk").string();

        std::string data = "TITLE: benchmark\nDESCRIPTION: random rows\nINPUTS: 4\nOUTPUTS: 1\n\n";
        std::string labels = "TITLE: benchmark\nDESCRIPTION: random labels\nINPUTS: 4\n\n";
        std::string numbers;
        const char* names[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
        uint64_t state = 12345;
        // A 64-bit linear congruential generator with a fixed start, so every run gets the same
        // numbers. The shift keeps the upper 53 bits, as many as a double holds exactly; dividing
        // by 2^53 gives [0, 1), and the last step stretches that to [-1, 1). A shifted value of
        // 2^52 gives 0.5 and so 0.0.
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
        };
        std::string row;
        for (int32_t r = 0; r < kRows; ++r) {
            row.clear();
            for (int32_t j = 0; j < kInputs; ++j) {
                AppendG(row, next(), 9);
                row += ' ';
            }
            // The label line must be taken here, while row holds the inputs alone; the outputs
            // appended below belong to the other two files. Row ends in a blank at this point,
            // which separates the last number from the label.
            labels += row;
            // Five names in rotation: row 0 is alpha, row 6 is beta. The divisor must stay equal
            // to the length of names.
            labels += names[r % 5];
            labels += '\n';
            for (int32_t j = 0; j < kOutputs; ++j) {
                AppendG(row, next(), 9);
                row += ' ';
            }
            // Turns the blank after the last number into the line end, so a row has no trailing
            // blank.
            row.back() = '\n';
            data += row;
            numbers += row;
        }
        oldDataBytes = Save(oldData, data);
        oldLabelBytes = Save(oldLabels, labels);
        flatBytes = Save(flat, numbers);
    }
    // The error_code overload reports a failed removal through ec instead of throwing, which would
    // end the program if it happened in a destructor.
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Binary mode writes each line end as the single byte it is in memory, so the text's length
    // can stand for the file's size.
    static uint64_t Save(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        return text.size();
    }
};

// The files are made on the first call, by whichever benchmark runs first. Each benchmark calls
// this before its timing loop, so making them is not part of the measured time.
Files& TheFiles() {
    static Files files;
    return files;
}

// The write half of the three conversions. Each pass writes to the same output path, and a
// non-zero result marks the benchmark as failed.
void Write(benchmark::State& state, const Data& set) {
    Filer filer;
    if (filer.WriteDataFile(TheFiles().output, &set, nullptr) != 0) state.SkipWithError("write failed");
}

void BM_MirrelRead(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        // Declared inside the loop, so each pass starts with empty pointers, and freeing the
        // loaded set counts towards its time.
        std::unique_ptr<Data> set;
        std::unique_ptr<TNBDataFileInfo> info;
        TNBDataFiler::LoadData(f.oldData, set, info);
        benchmark::DoNotOptimize(set->RowsHeld());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.oldDataBytes));
}

void BM_MirrelConvert(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        std::unique_ptr<Data> set;
        std::unique_ptr<TNBDataFileInfo> info;
        TNBDataFiler::LoadData(f.oldData, set, info);
        Write(state, *set);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.oldDataBytes));
}

void BM_NattleRead(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        std::unique_ptr<Data> set;
        // The type of info is what sets this call apart from the one that reads the numeric file.
        std::unique_ptr<TNBLabelFileInfo> info;
        TNBDataFiler::LoadData(f.oldLabels, set, info);
        benchmark::DoNotOptimize(set->RowsHeld());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.oldLabelBytes));
}

void BM_NattleConvert(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        std::unique_ptr<Data> set;
        std::unique_ptr<TNBLabelFileInfo> info;
        TNBDataFiler::LoadData(f.oldLabels, set, info);
        Write(state, *set);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.oldLabelBytes));
}

void BM_OrrinRead(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        std::unique_ptr<Data> set;
        // Row and column counts are passed in because the file is nothing but numbers.
        TFlatFiler::LoadData(f.flat, set, kRows, kInputs, kOutputs);
        benchmark::DoNotOptimize(set->RowsHeld());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.flatBytes));
}

void BM_OrrinConvert(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        std::unique_ptr<Data> set;
        TFlatFiler::LoadData(f.flat, set, kRows, kInputs, kOutputs);
        Write(state, *set);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.flatBytes));
}

} // namespace

// Three passes are fixed here instead of letting the library choose a count, since a single pass
// already handles a million rows.
BENCHMARK(BM_MirrelRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MirrelConvert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NattleRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NattleConvert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OrrinRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OrrinConvert)->Unit(benchmark::kMillisecond)->Iterations(3);
