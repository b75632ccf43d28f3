/*
 * Trains a TNerix network by back-propagation that starts from the action layer instead of the
 * output layer. PrepareRun caches raw pointers into the network and its gradients, and
 * BackPropagate works through them, so PrepareRun must come first. Each output's error is turned
 * back into its desired value, then into a desired activation per action neuron, and the
 * differences go down through the action and rule layers.
 */
#include "nbcore/training/TNerixBP.h"

#include "nbcore/base/Ranges.h"
#include "nbcore/base/TException.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"

namespace nimbrel {

namespace {
// The network checked before the trainer copies it.
const std::shared_ptr<TNerix>& CheckedNerix(const std::shared_ptr<TNerix>& network) {
    if (!network)
        throw TException("Null network pointer", "Null Pointer Parameter", "TNerixBP::TNerixBP", nullptr);
    network->CheckStructure("Bad Network", "TNerixBP::TNerixBP");
    return network;
}
} // namespace

// Triangular membership of t in function j, the first and last staying at 1.0 beyond their
// centres. With centres 0, 10 and 20, t = 2.5 gives 0.75, 0.25 and 0.0 for j = 0, 1 and 2.
double ActionTarget(double t, const double* c, int m, int j) {
    if (j == 0) {
        if (t <= c[0]) return 1.0;
        if (t < c[1]) return 1.0 - DifferenceRatio(t, c[0], c[1], c[0]);
        return 0.0;
    }
    if (j == m - 1) {
        if (t >= c[j]) return 1.0;
        if (c[j - 1] < t && t < c[j]) return 1.0 - DifferenceRatio(c[j], t, c[j], c[j - 1]);
        return 0.0;
    }
    // The strict comparisons imply unequal centres, so the span divided by is not zero; t on the
    // centre itself falls through to the equality test.
    if (c[j] < t && t < c[j + 1]) return 1.0 - DifferenceRatio(t, c[j], c[j + 1], c[j]);
    if (c[j - 1] < t && t < c[j]) return 1.0 - DifferenceRatio(c[j], t, c[j], c[j - 1]);
    if (t == c[j]) return 1.0;
    return 0.0;
}

void SetActionErrors(int outputs, const int* mfCounts, const double* centres, const double* outputValues,
                     const double* outputErrors, const double* actionValues, double* actionErrors) {
    // Offset of the current output's block: with counts 3 and 2, the second output starts at 3.
    int first = 0;
    for (int o = 0; o < outputs; ++o) {
        const double t = outputValues[o] - outputErrors[o];
        const int m = mfCounts[o];
        const double* c = centres + first;
        for (int j = 0; j < m; ++j) actionErrors[first + j] = actionValues[first + j] - ActionTarget(t, c, m, j);
        first += m;
    }
}

TNerixBP::TNerixBP(const std::shared_ptr<TNerix>& network) : TBackpropModule(CheckedNerix(network), "TNerixBP") {
    CheckTrainable();
}

std::vector<int> TNerixBP::BackPropagatedLayers(const TBasicNetwork&) const {
    return {TNerix::kActionLayer, TNerix::kRuleLayer};
}

void TNerixBP::PrepareRun(TBasicNetwork& network) {
    auto* nerix = dynamic_cast<TNerix*>(&network);
    NB_CHECK(nerix != nullptr);
    nerix->CheckStructure("Bad Network", "TNerixBP::TrainEpoch");
    const TNerixOutputLayer& out = nerix->GetNerixOutputLayer();
    centres_ = nerix->GetOutputCentres().Centres().data();
    mfCounts_ = out.MFCounts().data();
    outputs_ = out.Count();
    outputValues_ = network.GetLayer(TNerix::kOutputLayer).Values();
    outputErrors_ = Gradients().GetLayer(TNerix::kOutputLayer).Values();
    actionValues_ = network.GetLayer(TNerix::kActionLayer).Values();
    actionErrors_ = Gradients().GetLayer(TNerix::kActionLayer).Values();
}

void TNerixBP::BackPropagate(int kind) {
    // output - (output - target) gives the desired value back.
    SetActionErrors(outputs_, mfCounts_, centres_, outputValues_, outputErrors_, actionValues_, actionErrors_);
    // The action layer goes first because the rule layer's errors derive from its error terms.
    BackPropagateLayer(TNerix::kActionLayer, kind);
    BackPropagateLayer(TNerix::kRuleLayer, kind);
}

} // namespace nimbrel
