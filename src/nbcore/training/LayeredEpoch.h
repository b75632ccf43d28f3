#pragma once
// Back-propagation's pattern loop over a layered network held the way
// TLayeredRecall holds it: every pair from-neuron by from-neuron
// (w[f * stride + t]), its gradients and previous changes in the same layout, so
// a from-neuron's links to the neurons of a layer are contiguous and four of
// them are stepped at once. Per weight and per neuron it does what the
// trainer's own loops do, in the same order, so the results are the same
// bits. The network's blocks are read when it is made and the changed ones
// written back when it goes (also when a pattern throws).
#include <memory>
#include <vector>

#include "nbcore/neuralnets/LayeredRecall.h"

namespace nimbrel {

class TErrorObj;
struct TTrainPlan;

class TLayeredEpoch {
public:
    // Null unless every pair of the plan is an unmasked, fully trainable
    // matrix into a higher layer, TLayeredRecall takes the network, and no
    // back-propagated layer has a derivative with gains.
    // step: the pattern step (rate, momentum); otherwise gradients are summed
    // into the plan's gradient blocks, which must be cleared.
    static std::unique_ptr<TLayeredEpoch> For(TTrainPlan& plan, int kind, bool step, double rate, double momentum);
    ~TLayeredEpoch();
    TLayeredEpoch(const TLayeredEpoch&) = delete;
    TLayeredEpoch& operator=(const TLayeredEpoch&) = delete;

    // One row: recall, its error into err, back-propagation, and the step or
    // the gradients' sum.
    void Pattern(const double* inputs, const double* targets, TErrorObj& err);

private:
    TLayeredEpoch(TTrainPlan& plan, std::unique_ptr<TLayeredRecall> recall);
    void StoreBack();

    TTrainPlan& plan_;
    std::unique_ptr<TLayeredRecall> recall_;
    std::vector<int> busy_;   // layers whose errors each pattern clears
    std::vector<int> order_;  // the back-propagation order without the idle layers
    TLineDoubles g_;  // summed gradients (batch), in the recall's layout
    TLineDoubles d_;  // previous changes, likewise
    bool crossEntropy_ = false;
    bool step_ = false;
    bool stepped_ = false;  // a pattern was stepped
    double rate_ = 0.0;
    double momentum_ = 0.0;
};

} // namespace nimbrel
