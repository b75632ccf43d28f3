/*
 * Trains a network by handing its error, as a function of the weights, to a general minimiser.
 * Train builds the function object, opens a run, copies the weights out and calls Minimise, which
 * calls back into Evaluate for each point it tries. Evaluate loads that point into the network,
 * sweeps the data rows and returns the error, with the gradient when asked. The Nerix trainer
 * supplies its own backward pass, whose pointers PrepareRun must set before BackPropagate uses
 * them.
 */
#include "nbcore/bfgs/BFGSModule.h"

#include <cmath>
#include <iostream>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/data/Data.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/NetData.h"
#include "nbcore/training/TNerixBP.h"
#include "nbcore/training/TrainingError.h"

namespace nimbrel {

namespace {

// ERRORFUNCTION: "CROSSENTROPY" in any case; any other word, or none, the mean squared error.
int ReadErrorKind(const TKQstructure& parameters) {
    const TKQstructure* f = parameters.Find("ERRORFUNCTION");
    return f && EqualsNoCase(f->Head(), "CROSSENTROPY") ? ERROR_CROSSENTROPY : ERROR_MEANSQUARED;
}

// The gradient of the penalty term the error objects add, weight by weight.
double PenaltyGradient(const TPenalty& p, double w) {
    if (p.kind == TPenalty::Quad) {
        const double q = p.beta * w * w + 1.0;
        // The derivative of epsilon1 * beta w² / (1 + beta w²) + epsilon2 * w². With w = 1, beta =
        // 1, epsilon1 = 0.1 and epsilon2 = 0, q is 2 and the result 2 * 0.1 / 4 = 0.05.
        return 2.0 * w * (p.epsilon1 * p.beta / (q * q) + p.epsilon2);
    }
    // The slope of an absolute value, constant in size on either side; at w = 0, where it has
    // none, 0 is used.
    if (p.kind == TPenalty::LWF) return p.rate * p.forgetting * (w > 0.0 ? 1.0 : w < 0.0 ? -1.0 : 0.0);
    return 0.0;
}

} // namespace

// ---- the error function

TFunctNetworkObject::TFunctNetworkObject(TBFGSModule& trainer, Data& data, const TKQstructure& parameters)
    : trainer_(trainer), data_(data) {
    const char* where = "TFunctNetworkObject::TFunctNetworkObject";
    kind_ = ReadErrorKind(parameters);
    // Borrowed from the caller's record, which must outlive this object and keep this field in
    // place.
    penaltyRecord_ = parameters.Find("WEIGHTPENALTY");
    penalty_ = TPenalty::Read(penaltyRecord_, where);
    // A null pointer makes Evaluate skip the penalty term.
    if (!penalty_.Active()) penaltyRecord_ = nullptr;

    TTrainModule::TRun run(trainer_, kind_, where);
    TBasicNetwork& net = run.Network();
    const int nIn = net.GetLayer(net.GetInputLayer()).Count();
    const int nOut = net.GetLayer(net.GetOutputLayer()).Count();
    CheckDataFits(&data, nIn, nOut, where);
    inputs_.assign(static_cast<size_t>(nIn), 0.0);
    targets_.assign(static_cast<size_t>(nOut), 0.0);
}

// Minimise asks for this count first and sizes its matrix and vectors by it.
int TFunctNetworkObject::NumVariables() {
    std::shared_ptr<TBasicNetwork> net = trainer_.GetNetwork();
    if (!net)
        throw TException("The network of this trainer has been destroyed", "Bad Parameter",
                         "TFunctNetworkObject::NumVariables", nullptr);
    return net->GetNumWeights(0);
}

double TFunctNetworkObject::Evaluate(const double* x, double* gradient) {
    const char* where = "TFunctNetworkObject::Evaluate";
    TTrainModule::TRun run(trainer_, kind_, where);
    TBasicNetwork& net = run.Network();
    const int n = net.GetNumWeights(0);
    net.SetWeights(x, 0);

    const int nOut = static_cast<int>(targets_.size());
    std::unique_ptr<TErrorObj> err;
    if (kind_ == ERROR_CROSSENTROPY)
        err = std::make_unique<TErrorCrossEntropyObj>(nOut);
    else
        err = std::make_unique<TErrorRMSObj>(nOut);

    // Each evaluation starts the set again and clears the gradient sums, so nothing of the
    // previous point enters this one.
    data_.ResetData();
    if (gradient) trainer_.ClearGradients();
    const int rows = data_.RowsHeld();
    for (int r = 0; r < rows; ++r) {
        data_.GetNextRow(inputs_.data(), targets_.data(), nullptr);
        // The line search passes a null gradient, so its trial steps need only the error and no
        // backward pass.
        if (gradient)
            trainer_.AccumulatePattern(inputs_.data(), targets_.data(), kind_, err.get());
        else
            trainer_.ComputeOutputError(inputs_.data(), targets_.data(), err.get());
    }
    // Added before GetError, so with the mean squared error the penalty stands under the root
    // together with the squared errors.
    if (penaltyRecord_) err->AddPenalty(n, x, penaltyRecord_);
    const double value = err->GetError();
    if (!gradient) return value;

    // The batch gradient G is that of half the squared errors (or of the
    // cross-entropy sum); the minimiser needs the gradient of value itself.
    NB_CHECK(trainer_.Gradients().GetWeights(gradient, 0) == n);
    // The call inside the check above has already filled gradient with G. The cross-entropy value
    // is a plain sum, so only the penalty's slope is still to be added.
    if (kind_ == ERROR_CROSSENTROPY) {
        for (int i = 0; i < n; ++i) gradient[i] += PenaltyGradient(penalty_, x[i]);
        return value;
    }
    // value = sqrt((S + P) / (outputs rows)), so d value = (2 G + dP) / (2 outputs rows value).
    if (value == 0.0) {
        // The least value there is: no way down.
        for (int i = 0; i < n; ++i) gradient[i] = 0.0;
        // The zero gradient makes Minimise stop at this point, and returning here keeps the scale
        // below from dividing by zero.
        return value;
    }
    // With 2 outputs, 10 rows and value 0.5 the scale is 0.1; a weight with G = 0.3 and penalty
    // slope 0.2 then gets (0.3 + 0.1) * 0.1 = 0.04.
    const double scale = 1.0 / (static_cast<double>(nOut) * rows * value);
    for (int i = 0; i < n; ++i) gradient[i] = (gradient[i] + 0.5 * PenaltyGradient(penalty_, x[i])) * scale;
    return value;
}

// ---- TBFGSModule

TBFGSModule::TBFGSModule(const std::shared_ptr<TBasicNetwork>& network) : TBFGSModule(network, "TBFGSModule") {
    CheckTrainable();
}

// Leaves CheckTrainable to the derived constructor: during this one, virtual calls would not yet
// reach the derived class's overrides.
TBFGSModule::TBFGSModule(const std::shared_ptr<TBasicNetwork>& network, const char* className)
    : TTrainModule(network, className), progress_(&std::cout) {}

double TBFGSModule::Train(Data& data, TKQstructure& parameters, int& iterations) {
    TFunctNetworkObject function(*this, data, parameters);
    // One run for the whole minimisation: the evaluations' own runs nest in it.
    TRun run(*this, function.ErrorKind(), "TBFGSModule::Train");
    TBasicNetwork& net = run.Network();
    const int n = net.GetNumWeights(0);
    // The minimiser's matrix holds n (n + 1) / 2 doubles, 500500 of them for 1000 weights, so the
    // size is refused before anything is allocated for it.
    if (n > MaxMinimiserVariables())
        throw TException("Too many weights for BFGS training: " + std::to_string(n) + " (at most " +
                             std::to_string(MaxMinimiserVariables()) + ")",
                         "Bad Parameter", "TBFGSModule::Train", nullptr);
    std::vector<double> x(static_cast<size_t>(n));
    net.GetWeights(x.data(), 0);
    double finalValue = 0.0;
    // iterations goes in as the limit and comes back as the count. With a limit of 0 the starting
    // point is still evaluated, and its error is the result.
    Minimise(x.data(), kTolerance, iterations, finalValue, function, progress_);
    return CheckTrainingError(finalValue, &net, "TBFGSModule::Train");
}

double TBFGSModule::TrainEpoch(Data&, TKQstructure&) {
    std::cerr << "Train single epoch for BFGS not implemented" << std::endl;
    return 0.0;
}

// ---- TNerixBFGS

namespace {
// Runs in the initialiser list, so a null or misshapen network is refused before the base class
// sees it.
const std::shared_ptr<TNerix>& CheckedNerix(const std::shared_ptr<TNerix>& network) {
    if (!network)
        throw TException("Null network pointer", "Null Pointer Parameter", "TNerixBFGS::TNerixBFGS", nullptr);
    network->CheckStructure("Bad Network", "TNerixBFGS::TNerixBFGS");
    return network;
}
} // namespace

TNerixBFGS::TNerixBFGS(const std::shared_ptr<TNerix>& network) : TBFGSModule(CheckedNerix(network), "TNerixBFGS") {
    CheckTrainable();
}

std::vector<int> TNerixBFGS::BackPropagatedLayers(const TBasicNetwork&) const {
    // The output layer passes nothing down; the centres get no error gradient.
    return {TNerix::kActionLayer, TNerix::kRuleLayer};
}

void TNerixBFGS::PrepareRun(TBasicNetwork& network) {
    auto* nerix = dynamic_cast<TNerix*>(&network);
    if (!nerix)
        throw TException("Not a Nerix network", "Bad Network", "TNerixBFGS::PrepareRun", nullptr);
    // Checked again for each run, since the network is shared and may have changed after
    // construction.
    nerix->CheckStructure("Bad Network", "TNerixBFGS::Train");
    const TNerixOutputLayer& out = nerix->GetNerixOutputLayer();
    const TToOutputConnections& centres = nerix->GetOutputCentres();
    const int actions = nerix->GetLayer(TNerix::kActionLayer).Count();
    // BackPropagate passes bare pointers that carry no lengths, so the sizes must agree here.
    NB_CHECK(static_cast<int>(centres.Centres().size()) == actions && out.GetNumActions() == actions &&
             static_cast<int>(out.MFCounts().size()) == out.Count());
    // These pointers borrow storage of the network and of the gradients; they hold only while that
    // storage stays in place, and each run sets them afresh.
    centres_ = centres.Centres().data();
    mfCounts_ = out.MFCounts().data();
    outputs_ = out.Count();
    actionValues_ = nerix->GetLayer(TNerix::kActionLayer).Values();
    actionErrors_ = Gradients().GetLayer(TNerix::kActionLayer).Values();
    outputErrors_ = Gradients().GetLayer(TNerix::kOutputLayer).Values();
}

void TNerixBFGS::BackPropagate(int kind) {
    // Each target comes back as output - error, as in back-propagation.
    SetActionErrors(outputs_, mfCounts_, centres_, RunOutputs(), outputErrors_, actionValues_, actionErrors_);
    // From the top down: the action errors must be set before this layer passes them on, and the
    // rule layer comes after it.
    BackPropagateLayer(TNerix::kActionLayer, kind);
    BackPropagateLayer(TNerix::kRuleLayer, kind);
}

} // namespace nimbrel
