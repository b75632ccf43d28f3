/*
 * Supplies the trainer tests with networks' weights, data and parameters, and computes one
 * training epoch in a second, plain way. ReferenceTrainer::Epoch changes the weights of the
 * network it was built on and returns the epoch's error. For each row it recalls, puts output
 * minus target into the gradient copy's output layer and back-propagates; penalty and update
 * follow per row, or once after the last row in batch mode. Both helper networks are clones, so
 * that the visitors can walk weights of the same shape in step. The previous changes live on
 * between epochs, as momentum needs.
 */
#pragma once
// Helpers of the trainer tests: small networks with chosen weights, data sets,
// and a reference trainer that follows the training rules literally through
// the network's own recall and the weight visitors, to compare the trainers'
// contiguous loops against.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "nbcore/base/TKQstructure.h"
#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/Layer.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/training/TrainParams.h"
#include "nbcore/training/TrainVisitors.h"

namespace nimbrel::testing {

// The reference leads into the network itself, so assigning to it changes the weight. GetWeight's
// pointer is followed unchecked: the layers and nodes must name an existing connection.
inline double& W(TBasicNetwork& net, int fromLayer, int from, int toLayer, int to) {
    return *net.GetConnections(fromLayer, toLayer).GetWeight(from, to);
}

inline std::vector<double> AllWeights(TBasicNetwork& net) {
    // The argument 1 must be the same in both calls, since the first sizes the buffer that the
    // second fills.
    std::vector<double> w(static_cast<size_t>(net.GetNumWeights(1)));
    net.GetWeights(w.data(), 1);
    return w;
}

// rows x (inputs, outputs), values given row by row.
inline std::shared_ptr<Data> MakeData(int inputs, int outputs, const std::vector<std::vector<double>>& rows) {
    auto data = std::make_shared<Data>(static_cast<int>(rows.size()), inputs, outputs, false);
    // A row holds its inputs first and its targets right after: with 2 inputs and 1 output, {0.1,
    // 0.9, 1e308} has the target 1e308. Rows must have at least inputs + outputs values, as no
    // length is checked here.
    for (const auto& r : rows) data->AddRow(r.data(), r.data() + inputs, nullptr);
    return data;
}

// Everything not set here keeps its default: updates after every row, mean squared error and no
// penalty, unless the test adds more.
inline TKQstructure Params(double rate, double momentum) {
    TKQstructure p("Params");
    p.SetDouble("LearningRate", rate);
    p.SetDouble("Momentum", momentum);
    return p;
}

// The gradient trainer's rules, step by step over visitors: network 1 the
// trained network, 2 the gradients, 3 the previous changes.
class ReferenceTrainer {
public:
    // The clones give the right shape but also copy the weights, so both are set to zero through a
    // range from 0 to 0. The network is kept by reference and must outlive the trainer.
    explicit ReferenceTrainer(TBasicNetwork& net)
        : net_(net), grad_(net.Clone()), prev_(net.Clone()) {
        grad_->RandomizeWeights(0.0, 0.0);
        prev_->RandomizeWeights(0.0, 0.0);
    }

    // layers: the layers back-propagated, in order (every layer, last first, when empty).
    double Epoch(Data& data, TKQstructure& params, std::vector<int> layers = {}) {
        // Last layer first, because a layer's errors are complete only when the layers above have
        // passed theirs down. Three layers give the order 2, 1, 0.
        if (layers.empty())
            for (int l = net_.GetNumLayers() - 1; l >= 0; --l) layers.push_back(l);
        const TEpochParams ep = TEpochParams::Read(params, "ReferenceTrainer");
        const double rate = ReadDouble(params, "LEARNINGRATE", 0.0);
        const double momentum = ReadDouble(params, "MOMENTUM", 0.0);
        const int nIn = data.InputCount(), nOut = data.OutputCount();
        std::unique_ptr<TErrorObj> err;
        if (ep.errorKind == ERROR_CROSSENTROPY)
            err = std::make_unique<TErrorCrossEntropyObj>(nOut);
        else
            err = std::make_unique<TErrorRMSObj>(nOut);
        std::vector<double> in(nIn), target(nOut), out(nOut);
        const int rows = data.RowsHeld();
        data.ResetData();
        // In batch mode the gradients are cleared once here and then add up over the rows;
        // otherwise they are cleared again for each row below.
        if (ep.batch) grad_->RandomizeWeights(0.0, 0.0);
        for (int r = 0; r < rows; ++r) {
            if (!ep.batch) grad_->RandomizeWeights(0.0, 0.0);
            data.GetNextRow(in.data(), target.data(), nullptr);
            for (int l = 0; l < grad_->GetNumLayers(); ++l) {
                TBasicLayer& layer = grad_->GetLayer(l);
                for (int i = 0; i < layer.Count(); ++i) layer.Values()[i] = 0.0;
            }
            net_.Recall(in.data(), out.data());
            err->AddPattern(target.data(), out.data());
            double* e = grad_->GetLayer(net_.GetOutputLayer()).Values();
            // The sign is output minus target: 0.8 against a target of 1.0 gives -0.2.
            for (int i = 0; i < nOut; ++i) e[i] = out[i] - target[i];
            if (beforeBackProp) beforeBackProp(*grad_);
            for (int l : layers) BackPropagateLayer(l, ep.errorKind);
            if (!ep.batch) {
                Penalty(ep, 1, rows);
                Update(rate, momentum);
            }
        }
        if (ep.batch) {
            Penalty(ep, rows, rows);
            Update(rate, momentum);
        }
        // This runs after the last update, so the penalty in the returned error is that of the
        // weights as the epoch leaves them.
        if (ep.penalty.Active()) {
            std::vector<double> w(static_cast<size_t>(net_.GetNumWeights(0)));
            const int n = net_.GetWeights(w.data(), 0);
            err->AddPenalty(n, w.data(), ep.penaltyRecord);
        }
        return err->GetError();
    }

    // Run after the output errors are set (the Nerix action targets).
    std::function<void(TBasicNetwork&)> beforeBackProp;

    // The gradient copy (weights: the last gradients; layer values: the last
    // errors) and the previous changes.
    TBasicNetwork& Gradients() { return *grad_; }
    TBasicNetwork& PreviousChanges() { return *prev_; }

private:
    void BackPropagateLayer(int l, int kind) {
        TBasicLayer& layer = net_.GetLayer(l);
        const TActivationFn fn = layer.GetCommonActivation();
        double* e = grad_->GetLayer(l).Values();
        const double* y = layer.Values();
        // With cross-entropy the output layer's slope cancels against the derivative of the error,
        // so output minus target is already the finished value and must not be multiplied again.
        if (!(kind == ERROR_CROSSENTROPY && l == net_.GetOutputLayer())) {
            for (int i = 0; i < layer.Count(); ++i) {
                const double g = NeuronGain(layer.GetNeuron(i));
                // The slopes are written in terms of the output y: a sigmoid at y = 0.8 multiplies
                // the error by 0.8 * 0.2 = 0.16. A function not named here leaves the error as it
                // is, a slope of 1.
                if (fn == ActLinearGain) e[i] = e[i] * g;
                else if (fn == ActSigmoid) e[i] = e[i] * y[i] * (1.0 - y[i]);
                else if (fn == ActSigmoidGain) e[i] = e[i] * y[i] * (1.0 - y[i]) * g;
                else if (fn == ActTanh) e[i] = e[i] * (1.0 - y[i] * y[i]);
                else if (fn == ActTanhGain) e[i] = e[i] * (1.0 - y[i] * y[i]) * g;
            }
        }
        // All lower layers are tried, not just the neighbour, so connections that skip a layer
        // pass errors down too.
        for (int i = l - 1; i >= 0; --i) {
            TBasicConnections& c = net_.GetConnections(i, l);
            if (!c.IsConnected()) continue;
            TIterateObj2ErrorsAndDeltas v;
            c.Iterate2(v, *grad_, 0);
        }
    }

    template <class F>
    void EachPair(F&& f) {
        for (int from = 0; from < net_.GetNumLayers(); ++from)
            for (int to = 0; to < net_.GetNumLayers(); ++to) {
                TBasicConnections& c = net_.GetConnections(from, to);
                if (c.IsConnected()) f(c);
            }
    }

    // k of n rows is the share of the quadratic penalty charged in this call. With epsilon1 0.5,
    // scale 0.25 and 4 rows, a single row is charged 0.03125 and a batch update 0.125. The LWF
    // term takes no share, and its division relies on Read having refused a zero rate.
    void Penalty(const TEpochParams& ep, int k, int n) {
        const double r = ep.penaltyScale;
        if (ep.penalty.kind == TPenalty::Quad) {
            TIterateObj2CalcPenaltyTerm v(k * ep.penalty.epsilon1 * r / n, k * ep.penalty.epsilon2 * r / n,
                                          ep.penalty.beta);
            EachPair([&](TBasicConnections& c) { c.Iterate2(v, *grad_, 0); });
        } else if (ep.penalty.kind == TPenalty::LWF) {
            TIterateObjLWFCalcPenaltyTerm v(ep.penalty.forgetting, ep.penalty.forgetting / r);
            EachPair([&](TBasicConnections& c) { c.Iterate2(v, *grad_, 0); });
        }
    }

    void Update(double rate, double momentum) {
        // Without momentum the previous changes are not passed on, so prev_ keeps what it held.
        if (momentum == 0.0) {
            TIterateObj2Update v(rate);
            EachPair([&](TBasicConnections& c) { c.Iterate2(v, *grad_, 0); });
        } else {
            TIterateObj3UpdateMomentum v(rate, momentum);
            EachPair([&](TBasicConnections& c) { c.Iterate3(v, *grad_, *prev_, 0); });
        }
    }

    TBasicNetwork& net_;
    std::unique_ptr<TBasicNetwork> grad_;
    std::unique_ptr<TBasicNetwork> prev_;
};

} // namespace nimbrel::testing
