#pragma once
// The genetic trainer of one MLP or Nerix network: owns the driver, the
// evaluator of the network's kind, the reporter and the best network found.
// It works only on copies of the network it is given, so it keeps working
// after that network is gone. All generations of one run are one call.
#include <cstdint>
#include <memory>
#include <span>

#include "gravik/ga/DeathCap.h"
#include "gravik/gentrain/TGenTrainEval.h"
#include "gravik/gentrain/TGenTrainReport.h"

namespace nimbrel {

class Data;
class TBasicNetwork;

class TGenTrain {
public:
    TGenTrain();
    ~TGenTrain();
    TGenTrain(const TGenTrain&) = delete;
    TGenTrain& operator=(const TGenTrain&) = delete;

    // The evaluator must report to this trainer's reporter.
    void SetEvaluator(std::unique_ptr<TGenTrainEval> evaluator);
    TGenTrainReport& Reporter() noexcept { return *MbrPtrRptReporter; }
    TGenTrainEval* Evaluator() noexcept { return MbrPtrEvaluator.get(); }

    // Binds a copy of the network: the weight genes' range is widened to hold
    // its present weights, and the best network starts as a copy of it.
    // Throws TException for a network the evaluator cannot train.
    void SetNetwork(const TBasicNetwork& network);
    // A new population of `size` individuals: size - 1 random ones and, last,
    // the bound network's own weights. Refuses a size below 2.
    void InitPopulation(int32_t size);
    // Runs the generations on the sets and returns the lowest RMS error of the
    // last evaluated generation; the best network becomes that individual.
    // When no individual of that generation had a finite error there is no
    // result: TException "Training diverged" (the generations ran).
    // A later run continues from the generation this one ended with. Refuses
    // (TException, nothing changed) generations below 1, a negative or
    // non-finite terminating error, elitism outside 0..population size, an
    // unknown selection method, no data set, and a set that is empty or does
    // not fit the network.
    double Run(std::span<Data* const> sets, double terminatingError, int32_t generations, int32_t elitism,
               int32_t crossoverPoints, float mutationRate, int32_t selectionMethod, bool normalise);
    // Forgets the bound network, the best network and the population.
    void Reset();

    bool HasNetwork() const noexcept { return MbrPtrNetNetwork != nullptr; }
    const TBasicNetwork* BestNetwork() const noexcept { return MbrPtrNetBest.get(); }
    // A new copy of the best network, of the network's own kind.
    std::unique_ptr<TBasicNetwork> GetTrained() const;
    DeathCap* Driver() noexcept { return MbrPtrDtcTrainer.get(); }
    int32_t PopulationSize() const noexcept { return MbrPtrDtcTrainer ? MbrPtrDtcTrainer->PopulationSize() : 0; }

    // The fitness a run aims at for a terminating error.
    static float TargetFitness(double terminatingError) noexcept;

private:
    // Destroyed last: the driver refers to both.
    std::unique_ptr<TGenTrainReport> MbrPtrRptReporter;
    std::unique_ptr<TGenTrainEval> MbrPtrEvaluator;
    // The network as it was bound: the source of the seed individual.
    std::unique_ptr<TBasicNetwork> MbrPtrNetNetwork;
    std::unique_ptr<TBasicNetwork> MbrPtrNetBest;
    std::unique_ptr<DeathCap> MbrPtrDtcTrainer;
};

} // namespace nimbrel
