#pragma once
// The evaluator of genetic training: every trainable weight of one network is
// a real gene; an individual is decoded into one working network owned here
// and scored by its RMS error over the training data (fitness 1 / error).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gravik/ga/Eval.h"
#include "gravik/ga/Records.h"

namespace nimbrel {

class Data;
class TBasicNetwork;
class TGenTrainReport;

// Fitness of a perfect individual, and the largest any individual gets: an
// error below 2^-31 counts as perfect, so no fitness overflows and the order
// of fitness is the inverse order of error.
inline constexpr double GENTRAIN_MAX_FITNESS = 2147483648.0;
// The reported error when no individual of an evaluation had a usable error.
inline constexpr double GENTRAIN_NO_ERROR = 2147483647.0;

// 1 / error within [0, GENTRAIN_MAX_FITNESS]; 0 for an error that is NaN,
// negative or infinite.
double FitnessOfError(double error) noexcept;
// A weight as a gene value: beyond single precision it becomes an infinity
// (which no gene range holds) rather than an undefined conversion.
float ToGeneReal(double weight) noexcept;

class TGenTrainEval : public Eval {
public:
    // The reporter is not owned. The weight range must be finite with
    // minimum < maximum ("Bad Parameter").
    TGenTrainEval(TGenTrainReport* reporter, double minWeight, double maxWeight);
    ~TGenTrainEval() override;
    TGenTrainEval(const TGenTrainEval&) = delete;
    TGenTrainEval& operator=(const TGenTrainEval&) = delete;

    // Scores every record into the fitness array; the lowest error (with its
    // fitness and record index) goes to the reporter.
    std::vector<float> Evaluate(int32_t geneCount, int32_t individualCount, IndividualRecord* records) override;

    // Releases what depends on the network's structure.
    virtual void ClearNetwork();
    // Makes the record's values consistent before decoding; true when it can be scored.
    virtual bool Repair(IndividualRecord& record) = 0;
    // Takes a working copy of the network and reads its structure. Refuses a
    // network of another kind and one this evaluator cannot train.
    virtual void SetNetwork(const TBasicNetwork& network) = 0;
    // A new network of the evaluator's kind equal to the given one.
    virtual std::unique_ptr<TBasicNetwork> CopyNetwork(const TBasicNetwork& network) const = 0;
    // One individual holding the network's present weights.
    virtual RecordSet SeedFromNetwork(TBasicNetwork& network, int32_t id) = 0;
    virtual void DecodeIntoNetwork(TBasicNetwork& network, const IndividualRecord& record) = 0;
    virtual void BuildGeneDefinition() = 0;
    // Decodes into the working network and scores; returns the fitness.
    virtual double EvaluateIndividual(const IndividualRecord& record, double& error) = 0;
    // Refuses (TException) a data set that is missing, empty or does not fit the network.
    virtual void CheckDataSet(const Data* data, const char* where) const = 0;

    // The sets are the caller's and must outlive their use; an empty span clears them.
    void SetDataSets(std::span<Data* const> sets);
    // Smallest and largest trainable weight; (0, 0) for a network without one.
    static void GetWeightRange(TBasicNetwork& network, double& minimum, double& maximum);
    // The range the weight genes must cover to hold the network's present
    // weights: the trainable weights here.
    virtual void GetGeneWeightRange(TBasicNetwork& network, double& minimum, double& maximum);

    double MinWeight() const noexcept { return MbrDblMinWeight; }
    double MaxWeight() const noexcept { return MbrDblMaxWeight; }
    void SetWeightRange(double minimum, double maximum) noexcept {
        MbrDblMinWeight = minimum;
        MbrDblMaxWeight = maximum;
    }
    int32_t GeneCount() const noexcept { return static_cast<int32_t>(MbrGenes.size()); }
    const GeneRecord* GeneRecords() const noexcept { return MbrGenes.data(); }
    std::span<const int32_t> GroupSizes() const noexcept { return MbrGroupSizes; }
    const TBasicNetwork* WorkingNetwork() const noexcept { return MbrPtrNetWorking.get(); }
    // Drops the working network, the groups and the gene records, then ClearNetwork.
    void ResetNetwork();

protected:
    // A real gene in [minimum, maximum]; both must fit single precision.
    static GeneRecord RealGene(double minimum, double maximum) noexcept;

    std::unique_ptr<TBasicNetwork> MbrPtrNetWorking;
    std::vector<int32_t> MbrGroupSizes;
    std::vector<GeneRecord> MbrGenes;
    std::vector<Data*> MbrDataSets;
    TGenTrainReport* MbrPtrRptReporter;
    double MbrDblMaxWeight;
    double MbrDblMinWeight;
    // Decoding buffer, reused so that scoring allocates nothing per individual.
    std::vector<double> MbrWeights;
};

} // namespace nimbrel
