#pragma once
// Genetic training of a Nerix network. The genes are its four weight layers in
// order: the input membership-function centres (in [0, 1]), the
// condition-to-rule and rule-to-action weights (in [minimum, maximum weight])
// and the output membership-function centres (in [0, 1]).
#include <memory>
#include <vector>

#include "gravik/gentrain/TGenTrainEval.h"

namespace nimbrel {

class TNerix;

class TNerixGAEval : public TGenTrainEval {
public:
    using TGenTrainEval::TGenTrainEval;
    ~TNerixGAEval() override;

    void ClearNetwork() override;
    // Sorts each input's and each output's centres ascending in the record
    // (the individual's own genes keep their order). Always true.
    bool Repair(IndividualRecord& record) override;
    // Refuses a network with a membership-function centre outside [0, 1]:
    // such a centre cannot be held by a centre gene.
    void SetNetwork(const TBasicNetwork& network) override;
    std::unique_ptr<TBasicNetwork> CopyNetwork(const TBasicNetwork& network) const override;
    RecordSet SeedFromNetwork(TBasicNetwork& network, int32_t id) override;
    void DecodeIntoNetwork(TBasicNetwork& network, const IndividualRecord& record) override;
    void BuildGeneDefinition() override;
    double EvaluateIndividual(const IndividualRecord& record, double& error) override;
    void CheckDataSet(const Data* data, const char* where) const override;
    // The trainable weights and every rule link: frozen and missing links are
    // genes too, and their present values must fit the genes' range.
    void GetGeneWeightRange(TBasicNetwork& network, double& minimum, double& maximum) override;

    int32_t Inputs() const noexcept { return MbrNdxInputs; }
    int32_t Outputs() const noexcept { return MbrNdxOutputs; }
    const std::vector<int32_t>& MFsPerInput() const noexcept { return MbrMFsPerInput; }
    const std::vector<int32_t>& MFsPerOutput() const noexcept { return MbrMFsPerOutput; }

private:
    TNerix& Working() const;

    int32_t MbrNdxInputs = 0;
    int32_t MbrNdxOutputs = 0;
    std::vector<int32_t> MbrMFsPerInput;
    std::vector<int32_t> MbrMFsPerOutput;
};

} // namespace nimbrel
