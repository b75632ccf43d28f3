#pragma once
// Gradient training: back-propagation with momentum and an optional weight
// penalty, driven by a trainer parameter record (TrainParams.h).
//
// A trainer borrows its network (weak reference: the registry owns it) and
// owns two copies of it: the gradient copy, whose weights gather each
// weight's gradient and whose layer values hold the neurons' error terms, and
// the previous-change copy, whose weights hold each weight's last change for
// the momentum term. Weights of the three correspond position by position.
//
// The pattern operations (AccumulatePattern, BackPropagate, UpdateWeights,
// CalcPenalty, ...) run inside a TRun, which holds the network for its length
// and builds the tables the loops use, so that no pattern looks anything up,
// allocates or re-reads the record. TrainEpoch opens its own run.
#include <memory>
#include <vector>

#include "nbcore/base/TKQstructure.h"
#include "nbcore/training/TrainParams.h"

namespace nimbrel {

class Data;
class TBasicNetwork;
class TErrorObj;
struct TTrainPlan;

class TTrainModule {
public:
    TTrainModule(const TTrainModule&) = delete;
    TTrainModule& operator=(const TTrainModule&) = delete;
    virtual ~TTrainModule();

    // Up to epochs epochs; stops after the first whose error is below the
    // record's THRESHOLD (epochs then receives that epoch's index, from 0).
    // Returns the last epoch's error (0.0 when epochs <= 0).
    virtual double Train(Data& data, TKQstructure& parameters, int& epochs);
    // One update with the record's LEARNINGRATE and MOMENTUM (opens its own run).
    void ApplyUpdateParams(const TKQstructure& parameters);
    // One pass over the rows the set holds, oldest first; returns its error.
    // The record gains WEIGHTPENALTY "NONE" when it has none. Everything that
    // can be refused (record, data set, network) is refused before any weight
    // changes.
    virtual double TrainEpoch(Data& data, TKQstructure& parameters);

    // ---- Pattern operations (inside a TRun) ----
    // ClearErrors, ComputeOutputError, BackPropagate: the pattern's gradient
    // is added to the gradient copy.
    virtual void AccumulatePattern(const double* inputs, const double* targets, int kind, TErrorObj* err);
    // Every trainable weight: w -= rate * g, or with momentum (not exactly
    // 0.0) d := momentum * d - rate * g, w += d.
    virtual void UpdateWeights(double rate, double momentum);
    // Turns the output errors into gradients, layer by layer downwards.
    virtual void BackPropagate(int kind);
    // Recalls the inputs, adds (targets, outputs) to err when given, and sets
    // the output layer's errors to output - target.
    void ComputeOutputError(const double* inputs, const double* targets, TErrorObj* err);
    // Every neuron's error := 0.0.
    void ClearErrors();
    // Every gradient := 0.0.
    void ClearGradients();
    // Adds the penalty's gradient (k patterns of n, scale rate) to the gradients.
    void CalcPenalty(const TPenalty& penalty, int k, int n, double rate);
    // Error terms of one layer by its function's derivative, then its lower
    // connected pairs' error and gradient terms.
    void BackPropagateLayer(int layer, int kind);

    // The network, or null once it has been destroyed.
    std::shared_ptr<TBasicNetwork> GetNetwork() const { return network_.lock(); }
    TBasicNetwork& Gradients();
    TBasicNetwork& PreviousChanges() { return *previous_; }

    // Holds the network and builds the loop tables for error kind `kind`;
    // refuses a destroyed network, a structure that changed since the
    // trainer was made, and layers that cannot be trained with that kind.
    // Runs nest; the outermost one builds the tables.
    class TRun {
    public:
        TRun(TTrainModule& module, int kind, const char* where);
        ~TRun();
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;
        TBasicNetwork& Network() const;

    private:
        TTrainModule& module_;
    };

protected:
    // Makes the two copies; refuses a null network. className names the
    // trainer in where-texts.
    TTrainModule(const std::shared_ptr<TBasicNetwork>& network, const char* className);

    // The update step from the record; the base has no update rule.
    virtual TUpdateParams ReadUpdateParams(const TKQstructure& parameters) const;
    // The layers BackPropagate turns into error terms, in its order: the
    // base takes every layer from the last down to 0.
    virtual std::vector<int> BackPropagatedLayers(const TBasicNetwork& network) const;
    // Called when the outermost run opens, after the tables are built.
    virtual void PrepareRun(TBasicNetwork& network) { (void)network; }
    // What the makers call: refuses a network that BackPropagate could not
    // train (mixed functions, a function without derivative on a layer that
    // passes errors down).
    void CheckTrainable();

    // The network of the open run.
    TBasicNetwork& RunNetwork() const;
    // The network's outputs of the last recall (output-layer size), inside a run.
    const double* RunOutputs() const;

private:
    void OpenRun(int kind, const char* where);
    // Writes the zeros of gradients whose clearing the pattern step deferred.
    void SettleGradients();
    void CloseRun();
    std::shared_ptr<TBasicNetwork> Lock(const char* where) const;

    std::weak_ptr<TBasicNetwork> network_;
    std::unique_ptr<TBasicNetwork> gradients_;
    std::unique_ptr<TBasicNetwork> previous_;
    const char* className_;
    std::shared_ptr<TBasicNetwork> held_;  // during a run only
    std::unique_ptr<TTrainPlan> plan_;
    int runDepth_ = 0;
};

// Back-propagation of MLP networks.
class TBackpropModule : public TTrainModule {
public:
    // Refuses a network it could not train.
    explicit TBackpropModule(const std::shared_ptr<TBasicNetwork>& network);

protected:
    // For descendants that check their own network kind.
    TBackpropModule(const std::shared_ptr<TBasicNetwork>& network, const char* className);
    // LEARNINGRATE and MOMENTUM, 0.0 when absent.
    TUpdateParams ReadUpdateParams(const TKQstructure& parameters) const override;
};

} // namespace nimbrel
