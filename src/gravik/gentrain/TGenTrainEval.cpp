/*
 * Turns the records of a population into fitness values and holds the state that evaluators of
 * each network kind share. Evaluate lets the derived class repair, decode and score one record
 * after another, then hands the lowest error to the reporter. The gene records and group sizes
 * describe the bound network and go away with it in ResetNetwork, while the borrowed data sets are
 * set separately around a run.
 */
#include "gravik/gentrain/TGenTrainEval.h"

#include <cmath>
#include <limits>
#include <string>

#include "gravik/gentrain/TGenTrainReport.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel {

// An error of 0.25 gives 4, while 1e-10 would give 1e10 and is capped at 2147483648. The negated
// comparison also catches NaN, for which every ordering test is false.
double FitnessOfError(double error) noexcept {
    if (!(error >= 0.0) || std::isinf(error)) return 0.0;
    if (error == 0.0) return GENTRAIN_MAX_FITNESS;
    const double f = 1.0 / error;
    return f < GENTRAIN_MAX_FITNESS ? f : GENTRAIN_MAX_FITNESS;
}

// NaN passes both comparisons and stays NaN; the range test in TGenTrain::SetNetwork then refuses
// it.
float ToGeneReal(double weight) noexcept {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (weight > kMax) return std::numeric_limits<float>::infinity();
    if (weight < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(weight);
}

TGenTrainEval::TGenTrainEval(TGenTrainReport* reporter, double minWeight, double maxWeight)
    : MbrPtrRptReporter(reporter), MbrDblMaxWeight(maxWeight), MbrDblMinWeight(minWeight) {
    NB_CHECK(reporter != nullptr);
    // Infinite bounds could pass minWeight < maxWeight, so finiteness is tested separately; equal
    // bounds are refused too.
    if (!std::isfinite(minWeight) || !std::isfinite(maxWeight) || !(minWeight < maxWeight))
        throw TException("minweight must be < maxweight", "Bad Parameter", "TGenTrainEval::TGenTrainEval",
                         nullptr);
}

TGenTrainEval::~TGenTrainEval() = default;

void TGenTrainEval::ClearNetwork() {}

// The weight range and the data sets stay as they are.
void TGenTrainEval::ResetNetwork() {
    MbrPtrNetWorking.reset();
    MbrGroupSizes.clear();
    MbrGenes.clear();
    ClearNetwork();
}

// Repair changes the caller's records in place. The strict comparison keeps the first of equal
// errors: 0.5, 0.2, 0.2 reports index 1. NaN and infinite errors are never reported as lowest.
std::vector<float> TGenTrainEval::Evaluate(int32_t, int32_t individualCount, IndividualRecord* records) {
    double lowest = GENTRAIN_NO_ERROR;
    float lowestFitness = 0.0f;
    int32_t lowestIndex = -1;
    std::vector<float> fitness(static_cast<size_t>(individualCount > 0 ? individualCount : 0));
    for (int32_t k = 0; k < individualCount; ++k) {
        IndividualRecord& record = records[k];
        float f;
        if (!Repair(record)) {
            // Beyond repair: a small random fitness keeps it a poor but possible parent.
            f = static_cast<float>(0.5 * Rand() / RAND_MAXIMUM);
        } else {
            double error = 0.0;
            f = static_cast<float>(EvaluateIndividual(record, error));
            // The first finite error counts even above the stand-in value,
            // which no individual has.
            if (error < lowest || (lowestIndex < 0 && std::isfinite(error))) {
                lowest = error;
                lowestFitness = f;
                lowestIndex = k;
            }
        }
        fitness[static_cast<size_t>(k)] = f;
    }
    MbrPtrRptReporter->SetLowest(lowest, lowestFitness, lowestIndex);
    return fitness;
}

void TGenTrainEval::SetDataSets(std::span<Data* const> sets) { MbrDataSets.assign(sets.begin(), sets.end()); }

void TGenTrainEval::GetWeightRange(TBasicNetwork& network, double& minimum, double& maximum) {
    minimum = maximum = 0.0;
    const int n = network.GetNumWeights(0);
    if (n <= 0) return;
    std::vector<double> weights(static_cast<size_t>(n));
    network.GetWeights(weights.data(), 0);
    // Starting from a real weight keeps 0 out of the range: weights 2 and 5 give (2, 5), not (0,
    // 5).
    minimum = maximum = weights[0];
    for (int i = 1; i < n; ++i) {
        if (weights[static_cast<size_t>(i)] < minimum) minimum = weights[static_cast<size_t>(i)];
        if (weights[static_cast<size_t>(i)] > maximum) maximum = weights[static_cast<size_t>(i)];
    }
}

void TGenTrainEval::GetGeneWeightRange(TBasicNetwork& network, double& minimum, double& maximum) {
    GetWeightRange(network, minimum, maximum);
}

GeneRecord TGenTrainEval::RealGene(double minimum, double maximum) noexcept {
    // GeneRecord takes the maximum before the minimum, the reverse of the parameters.
    return GeneRecord{GENE_REAL, GeneCell::FromReal(ToGeneReal(maximum)), GeneCell::FromReal(ToGeneReal(minimum))};
}

} // namespace nimbrel
