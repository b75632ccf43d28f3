#pragma once
// Back-propagation of Nerix networks. The desired outputs become errors of the
// action layer through the output membership functions: each action neuron
// should output the membership of the target in its MF. Only the action and
// rule layers are back-propagated, so the MF centres get no error gradient.
#include <memory>
#include <vector>

#include "nbcore/training/TTrainModule.h"

namespace nimbrel {

class TNerix;

class TNerixBP : public TBackpropModule {
public:
    // Refuses a network without the fixed Nerix shape or that it could not train.
    explicit TNerixBP(const std::shared_ptr<TNerix>& network);

    // Action targets, then the action layer (4) and the rule layer (3).
    void BackPropagate(int kind) override;

protected:
    std::vector<int> BackPropagatedLayers(const TBasicNetwork& network) const override;
    void PrepareRun(TBasicNetwork& network) override;

private:
    // Set when a run opens.
    const double* centres_ = nullptr;   // output MF centres, in action order
    const int* mfCounts_ = nullptr;     // MFs of each output
    int outputs_ = 0;
    const double* outputValues_ = nullptr;
    const double* outputErrors_ = nullptr;
    const double* actionValues_ = nullptr;
    double* actionErrors_ = nullptr;
};

// The membership of t in MF j of an output whose m MFs have the centres c
// (ascending): triangles between neighbouring centres, shoulders at both ends.
double ActionTarget(double t, const double* c, int m, int j);

// The action neurons' errors, as back-propagation and BFGS both find them:
// each output's target (output - error) becomes the desired value of each of
// its action neurons, its membership in that action's MF (centres in action
// order, mfCounts MFs per output).
void SetActionErrors(int outputs, const int* mfCounts, const double* centres, const double* outputValues,
                     const double* outputErrors, const double* actionValues, double* actionErrors);

} // namespace nimbrel
