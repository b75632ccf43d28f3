#pragma once
// DeathCap, the generation driver: owns the current and the working population,
// has the evaluator score every individual, keeps the statistics, fills the
// reporter and breeds until a generation count or a target fitness is reached.
#include <cstdint>
#include <exception>
#include <memory>

#include "gravik/ga/Eval.h"
#include "gravik/ga/Population.h"
#include "gravik/ga/Records.h"
#include "gravik/ga/Reporter.h"

namespace nimbrel {

class DeathCap {
public:
    // Neither the evaluator nor the reporter (which may be null) is owned.
    DeathCap(Eval* evaluator, Reporter* reporter) noexcept
        : MbrPtrEvaEvaluator(evaluator), MbrPtrRptReporter(reporter) {}
    ~DeathCap();
    DeathCap(const DeathCap&) = delete;
    DeathCap& operator=(const DeathCap&) = delete;

    // The current population: n individuals of generation 0 made from the gene
    // records, values unset (the caller randomises them).
    int Init(int32_t geneCount, const GeneRecord* geneRecords, int32_t n) noexcept;
    // The seeds join the end of the current population.
    int AddSeeds(const RecordSet& seeds) noexcept;

    // The generation loop on a copy of the current population; the result is
    // left in the working population. Refuses (-54) a missing evaluator, an empty
    // population, elitism outside 0..population size and an unknown selection method.
    // After a failure the working population is left as it stood.
    int Run(int32_t generations, float targetFitness, int32_t elitism, int32_t crossoverPoints,
            float mutationRate, int32_t selectionMethod, bool normalise) noexcept;

    // Scores the population through the evaluator; the records must be the
    // population's. A NaN or negative fitness becomes GA_WORST_FITNESS, +inf the
    // largest finite single-precision value.
    int Evaluate(Eval* evaluator, Population* population, RecordSet& records) noexcept;
    int Report(Population* population, const RecordSet& records) noexcept;

    // Continues from the last run: the working population becomes the current one.
    int PromoteWorking() noexcept;

    int32_t PopulationSize() const noexcept { return MbrNdxPopSize; }
    Population* Current() noexcept { return MbrPtrPopCurrent.get(); }
    Population* Working() noexcept { return MbrPtrPopWorking.get(); }
    // What the evaluator or reporter threw when a call gave GA_EVALUATOR.
    std::exception_ptr LastFailure() const noexcept { return MbrLastFailure; }

private:
    // Records, evaluation, statistics and report of the working population.
    int EvaluateWorking(RecordSet& records) noexcept;

    int32_t MbrNdxPopSize = 0;
    std::unique_ptr<Population> MbrPtrPopCurrent;
    std::unique_ptr<Population> MbrPtrPopWorking;
    Eval* MbrPtrEvaEvaluator;
    Reporter* MbrPtrRptReporter;
    std::exception_ptr MbrLastFailure;
};

} // namespace nimbrel
