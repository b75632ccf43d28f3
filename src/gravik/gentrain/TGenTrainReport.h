#pragma once
// The reporter of genetic training: the driver fills the statistics, the
// evaluator leaves the lowest error of the last evaluation here. Training
// prints no progress.
#include <cstdint>

#include "gravik/ga/Reporter.h"

namespace nimbrel {

class TGenTrainReport : public Reporter {
public:
    TGenTrainReport() noexcept : Reporter(true, false, 0, false) {}
    void Report() override {}

    double LowestError() const noexcept { return MbrDblLowestError; }
    float LowestFitness() const noexcept { return MbrFltLowestFitness; }
    // The record index (0-based, population order) of that individual; -1 when
    // no individual of the last evaluation had a usable error.
    int32_t LowestIndex() const noexcept { return MbrNdxLowest; }

    void SetLowest(double error, float fitness, int32_t index) noexcept {
        MbrDblLowestError = error;
        MbrFltLowestFitness = fitness;
        MbrNdxLowest = index;
    }

private:
    double MbrDblLowestError = 0.0;
    float MbrFltLowestFitness = 0.0f;
    int32_t MbrNdxLowest = -1;
};

} // namespace nimbrel
