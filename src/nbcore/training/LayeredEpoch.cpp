#include "nbcore/training/LayeredEpoch.h"

#include <algorithm>

#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/WideVectors.h"
#include "nbcore/training/TrainParams.h"
#include "nbcore/training/TrainPlan.h"

namespace nimbrel {

using wide::Load;
using wide::Splat;
using wide::Store;
using wide::V4;

namespace {

// The error terms of a layer: e times the derivative at the outputs y.
NB_WIDE_CLONES void ApplyDerivative(TDerivative kind, double* __restrict e, const double* __restrict y, int n) {
    int i = 0;
    if (kind == TDerivative::Sigmoid) {
        for (; i + 4 <= n; i += 4) Store(e + i, Load(e + i) * Load(y + i) * (Splat(1.0) - Load(y + i)));
        for (; i < n; ++i) e[i] = e[i] * y[i] * (1.0 - y[i]);
    } else if (kind == TDerivative::Tanh) {
        for (; i + 4 <= n; i += 4) Store(e + i, Load(e + i) * (Splat(1.0) - Load(y + i) * Load(y + i)));
        for (; i < n; ++i) e[i] = e[i] * (1.0 - y[i] * y[i]);
    }
}

// eFrom[f] += w[f][t] * delta[t], t = 0, 1, ... (the weights before the step).
void GatherErrors(const double* __restrict w, const double* __restrict delta, int nFrom, int nTo,
                  double* __restrict eFrom) {
    for (int f = 0; f < nFrom; ++f, w += nTo) {
        double sum = eFrom[f];
        for (int t = 0; t < nTo; ++t) sum += w[t] * delta[t];
        eFrom[f] = sum;
    }
}

// The pattern step of one pair: g := 0.0 + x[f] * delta[t], then
// d := momentum * d - rate * g, w += d; or w -= rate * g when momentum is 0.0
// (d untouched).
template <bool Momentum>
inline void StepColumnsT(double* __restrict w, double* __restrict g, double* __restrict d,
                         const double* __restrict x, const double* __restrict delta, int nFrom, int nTo,
                         double rate, double momentum) {
    const V4 r4 = Splat(rate), m4 = Splat(momentum);
    for (int f = 0; f < nFrom; ++f, w += nTo, g += nTo, d += nTo) {
        const double xf = x[f];
        int t = 0;
        for (; t + 4 <= nTo; t += 4) {
            const V4 grad = Splat(0.0) + Splat(xf) * Load(delta + t);
            Store(g + t, grad);
            if constexpr (Momentum) {
                const V4 change = m4 * Load(d + t) - r4 * grad;
                Store(d + t, change);
                Store(w + t, Load(w + t) + change);
            } else {
                Store(w + t, Load(w + t) - r4 * grad);
            }
        }
        for (; t < nTo; ++t) {
            const double grad = 0.0 + xf * delta[t];
            g[t] = grad;
            if constexpr (Momentum) {
                const double change = momentum * d[t] - rate * grad;
                d[t] = change;
                w[t] += change;
            } else {
                w[t] -= rate * grad;
            }
        }
    }
}

NB_WIDE_CLONES void StepColumns(double* w, double* g, double* d, const double* x, const double* delta, int nFrom,
                                int nTo, double rate, double momentum) {
    if (momentum == 0.0)
        StepColumnsT<false>(w, g, d, x, delta, nFrom, nTo, rate, momentum);
    else
        StepColumnsT<true>(w, g, d, x, delta, nFrom, nTo, rate, momentum);
}

// g += x[f] * delta[t]
NB_WIDE_CLONES void SumColumns(double* __restrict g, const double* __restrict x, const double* __restrict delta,
                               int nFrom, int nTo) {
    for (int f = 0; f < nFrom; ++f, g += nTo) {
        const double xf = x[f];
        int t = 0;
        for (; t + 4 <= nTo; t += 4) Store(g + t, Load(g + t) + Splat(xf) * Load(delta + t));
        for (; t < nTo; ++t) g[t] += xf * delta[t];
    }
}

bool HasGain(TDerivative d) {
    return d == TDerivative::LinearGain || d == TDerivative::SigmoidGain || d == TDerivative::TanhGain;
}

} // namespace

std::unique_ptr<TLayeredEpoch> TLayeredEpoch::For(TTrainPlan& plan, int kind, bool step, double rate,
                                                  double momentum) {
    if (!plan.plainRecall) return nullptr;
    for (int l : plan.backOrder) {
        const TLayerPlan& lp = plan.layers[l];
        if (HasGain(lp.derivative) || (lp.derivative == TDerivative::None && !lp.lowerPairs.empty())) return nullptr;
    }
    for (const TPairPlan& pp : plan.pairs)
        if (!pp.w || pp.trainMask || pp.existMask || pp.from >= pp.to || pp.stepped) return nullptr;
    std::unique_ptr<TLayeredRecall> recall = TLayeredRecall::For(*plan.network);
    if (!recall || recall->Pairs().size() != plan.pairs.size()) return nullptr;
    for (std::size_t p = 0; p < plan.pairs.size(); ++p) {
        const TPairPlan& pp = plan.pairs[p];
        const TLayeredRecall::Pair& rp = recall->Pairs()[p];
        if (rp.from != pp.from || rp.to != pp.to || rp.source->WeightData() != pp.w) return nullptr;
    }
    std::unique_ptr<TLayeredEpoch> epoch(new TLayeredEpoch(plan, std::move(recall)));
    epoch->crossEntropy_ = kind == ERROR_CROSSENTROPY;
    epoch->step_ = step;
    epoch->rate_ = rate;
    epoch->momentum_ = momentum;
    return epoch;
}

TLayeredEpoch::TLayeredEpoch(TTrainPlan& plan, std::unique_ptr<TLayeredRecall> recall)
    : plan_(plan), recall_(std::move(recall)), g_(recall_->WeightCount()), d_(recall_->WeightCount()) {
    const auto& pairs = recall_->Pairs();
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        TPairPlan& pp = plan_.pairs[p];
        // Pending clears are done here: the sums start from 0.0.
        if (pp.clearPending) std::fill(pp.g, pp.g + pp.n, 0.0);
        pp.clearPending = false;
        TransposeBlock(pp.g, pp.nTo, pp.nFrom, g_.data() + pairs[p].offset);
        TransposeBlock(pp.d, pp.nTo, pp.nFrom, d_.data() + pairs[p].offset);
    }
}

TLayeredEpoch::~TLayeredEpoch() { StoreBack(); }

void TLayeredEpoch::StoreBack() {
    const auto& pairs = recall_->Pairs();
    if (step_) recall_->StoreWeights();
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        TPairPlan& pp = plan_.pairs[p];
        TransposeBlock(g_.data() + pairs[p].offset, pp.nFrom, pp.nTo, pp.g);
        if (step_) TransposeBlock(d_.data() + pairs[p].offset, pp.nFrom, pp.nTo, pp.d);
    }
}

void TLayeredEpoch::Pattern(const double* inputs, const double* targets, TErrorObj& err) {
    TTrainPlan& plan = plan_;
    for (TLayerPlan& lp : plan.layers) std::fill(lp.e, lp.e + lp.count, 0.0);
    double* outputs = plan.outputs.data();
    recall_->Recall(inputs, outputs);
    err.AddPattern(targets, outputs);
    double* eOut = plan.layers[plan.outLayer].e;
    const int nOut = static_cast<int>(plan.outputs.size());
    for (int i = 0; i < nOut; ++i) eOut[i] = outputs[i] - targets[i];

    double* w = recall_->Weights();
    const auto& pairs = recall_->Pairs();
    for (int l : plan.backOrder) {
        TLayerPlan& lp = plan.layers[l];
        // The cross-entropy gradient of a sigmoid output is output - target itself.
        if (!(crossEntropy_ && l == plan.outLayer)) ApplyDerivative(lp.derivative, lp.e, lp.y, lp.count);
        for (int p : lp.lowerPairs) {
            const TLayeredRecall::Pair& rp = pairs[p];
            const TLayerPlan& below = plan.layers[rp.from];
            const std::size_t at = rp.offset;
            if (below.errorsRead) GatherErrors(w + at, lp.e, rp.nFrom, rp.nTo, below.e);
            if (step_)
                StepColumns(w + at, g_.data() + at, d_.data() + at, below.y, lp.e, rp.nFrom, rp.nTo, rate_,
                            momentum_);
            else
                SumColumns(g_.data() + at, below.y, lp.e, rp.nFrom, rp.nTo);
        }
    }
}

} // namespace nimbrel
