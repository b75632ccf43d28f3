#pragma once
// Genetic training of an MLP: the genes are the trainable weights in the
// network's weight-vector order, all in [minimum weight, maximum weight].
#include <memory>
#include <vector>

#include "gravik/gentrain/TGenTrainEval.h"
#include "nbcore/neuralnets/ErrorObj.h"

namespace nimbrel {

class TMLPNetwork;

class TMLPGAEval : public TGenTrainEval {
public:
    using TGenTrainEval::TGenTrainEval;
    ~TMLPGAEval() override;

    bool Repair(IndividualRecord& record) override;
    void SetNetwork(const TBasicNetwork& network) override;
    std::unique_ptr<TBasicNetwork> CopyNetwork(const TBasicNetwork& network) const override;
    RecordSet SeedFromNetwork(TBasicNetwork& network, int32_t id) override;
    void DecodeIntoNetwork(TBasicNetwork& network, const IndividualRecord& record) override;
    void BuildGeneDefinition() override;
    double EvaluateIndividual(const IndividualRecord& record, double& error) override;
    void CheckDataSet(const Data* data, const char* where) const override;

private:
    TMLPNetwork& Working() const;
    // The RMS error of the network over every row the set holds.
    double Score(TMLPNetwork& net, Data& data);

    // The RMS accumulator, made for the working network's outputs.
    std::unique_ptr<TErrorRMSObj> MbrPtrErrRMS;
    std::vector<double> MbrOutputs;
};

} // namespace nimbrel
