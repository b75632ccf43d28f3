#pragma once
// BFGS training: the network's error over a whole data set as a function of
// its trainable weights, minimised by the quasi-Newton minimiser. The pattern
// and back-propagation operations are those of the gradient trainers.
#include <iosfwd>
#include <memory>
#include <vector>

#include "nbcore/bfgs/Minimiser.h"
#include "nbcore/training/TTrainModule.h"

namespace nimbrel {

class Data;
class TBFGSModule;
class TNerix;

// The error of a trainer's network over a data set. With the mean squared
// error kind the value is the RMS error and the gradient is that of the RMS
// error (the batch gradient scaled by the chain rule); with cross-entropy the
// value is the cross-entropy sum and the gradient the batch gradient. A
// WEIGHTPENALTY in the record adds its term and that term's gradient.
class TFunctNetworkObject : public TFunctObject {
public:
    // Reads the error kind and the penalty from the record (which is not
    // changed) and checks that the data set fits the network.
    TFunctNetworkObject(TBFGSModule& trainer, Data& data, const TKQstructure& parameters);

    int NumVariables() override;
    double Evaluate(const double* x, double* gradient) override;

    int ErrorKind() const { return kind_; }

private:
    TBFGSModule& trainer_;
    Data& data_;
    int kind_;
    TPenalty penalty_;
    const TKQstructure* penaltyRecord_;
    std::vector<double> inputs_, targets_;
};

class TBFGSModule : public TTrainModule {
public:
    // Refuses a network it could not train.
    explicit TBFGSModule(const std::shared_ptr<TBasicNetwork>& network);

    // Minimises the error over the set for up to iterations iterations from
    // the network's weights; iterations receives the number run. The network
    // keeps the weights of the last point evaluated. Returns the final error.
    double Train(Data& data, TKQstructure& parameters, int& iterations) override;
    // BFGS has no single epoch: trains nothing and returns 0.0.
    double TrainEpoch(Data& data, TKQstructure& parameters) override;

    // Where the minimiser writes one line per iteration (the standard output
    // unless set; null for none).
    void SetProgress(std::ostream* progress) { progress_ = progress; }

    static constexpr double kTolerance = 6e-14;

protected:
    TBFGSModule(const std::shared_ptr<TBasicNetwork>& network, const char* className);

private:
    std::ostream* progress_;
};

// BFGS training of a Nerix network: targets become action-layer errors
// through the output membership functions, as in Nerix back-propagation.
// Refuses a network without the fixed Nerix shape.
class TNerixBFGS : public TBFGSModule {
public:
    explicit TNerixBFGS(const std::shared_ptr<TNerix>& network);

    // Exactly the back-propagation of TNerixBP: action targets, then the
    // action and rule layers.
    void BackPropagate(int kind) override;

protected:
    std::vector<int> BackPropagatedLayers(const TBasicNetwork& network) const override;
    void PrepareRun(TBasicNetwork& network) override;

private:
    // Set when a run opens.
    const double* centres_ = nullptr;  // output MF centres, action order
    const int* mfCounts_ = nullptr;    // MFs of each output
    int outputs_ = 0;
    const double* actionValues_ = nullptr;
    double* actionErrors_ = nullptr;
    const double* outputErrors_ = nullptr;
};

} // namespace nimbrel
