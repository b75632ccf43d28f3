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
using wide::ZeroArray;

namespace {

NB_WIDE_BEGIN  // to the end of the file (see WideVectors.h)

// The error terms of a layer: e times the derivative at the outputs y.
template <class V>
NB_WIDE_INLINE void ApplyDerivative(TDerivative kind, double* __restrict e, const double* __restrict y, int n) {
    int i = 0;
    if (kind == TDerivative::Sigmoid) {
        for (; i + 4 <= n; i += 4) Store(e + i, Load<V>(e + i) * Load<V>(y + i) * (Splat<V>(1.0) - Load<V>(y + i)));
        for (; i < n; ++i) e[i] = e[i] * y[i] * (1.0 - y[i]);
    } else if (kind == TDerivative::Tanh) {
        for (; i + 4 <= n; i += 4) Store(e + i, Load<V>(e + i) * (Splat<V>(1.0) - Load<V>(y + i) * Load<V>(y + i)));
        for (; i < n; ++i) e[i] = e[i] * (1.0 - y[i] * y[i]);
    }
}

// eFrom[f] += w[f * stride + t] * delta[t], t = 0, 1, ... (the weights before
// the step).
template <class V>
NB_WIDE_INLINE void GatherErrors(const double* __restrict w, const double* __restrict delta, int nFrom, int nTo,
                                 std::size_t stride, double* __restrict eFrom) {
    int f = 0;
    if (stride == 1)  // one to-neuron: the from-neurons' weights are contiguous
        for (; f + 4 <= nFrom; f += 4) Store(eFrom + f, Load<V>(eFrom + f) + Load<V>(w + f) * Splat<V>(delta[0]));
    for (w += f * stride; f < nFrom; ++f, w += stride) {
        double sum = eFrom[f];
        for (int t = 0; t < nTo; ++t) sum += w[t] * delta[t];
        eFrom[f] = sum;
    }
}

// The step of four links at i and of one, whose gradients are
// g = 0.0 + x * delta: d := momentum * d - rate * g, w += d; or, with
// momentum 0.0, w -= rate * g (d untouched). The gradients themselves are not
// kept: only the last pattern's are, and StoreBack makes them from its values.
template <class V, bool Momentum>
NB_WIDE_INLINE void StepFour(double* w, double* d, V x, V delta, V rate, V momentum) {
    const V grad = Splat<V>(0.0) + x * delta;
    if constexpr (Momentum) {
        const V change = momentum * Load<V>(d) - rate * grad;
        Store(d, change);
        Store(w, Load<V>(w) + change);
    } else {
        Store(w, Load<V>(w) - rate * grad);
    }
}
template <bool Momentum>
NB_WIDE_INLINE void StepOne(double* w, double* d, double x, double delta, double rate, double momentum) {
    const double grad = 0.0 + x * delta;
    if constexpr (Momentum) {
        const double change = momentum * *d - rate * grad;
        *d = change;
        *w += change;
    } else {
        *w -= rate * grad;
    }
}

// The pattern step of one pair, link (f, t) at f * stride + t.
template <class V, bool Momentum>
NB_WIDE_INLINE void StepColumns(double* __restrict w, double* __restrict d,
                                const double* __restrict x, const double* __restrict delta, int nFrom, int nTo,
                                std::size_t stride, double rate, double momentum) {
    const V r4 = Splat<V>(rate), m4 = Splat<V>(momentum);
    if (stride == 1) {
        // One to-neuron: the block is contiguous over the from-neurons.
        const double d0 = delta[0];
        int f = 0;
        for (; f + 4 <= nFrom; f += 4) StepFour<V, Momentum>(w + f, d + f, Load<V>(x + f), Splat<V>(d0), r4, m4);
        for (; f < nFrom; ++f) StepOne<Momentum>(w + f, d + f, x[f], d0, rate, momentum);
        return;
    }
    int t = 0;
    // Sixteen to-neurons at a time, their error terms held in registers; in
    // the copy with two registers per value, that leaves too few for the
    // step's own values, and the rows below, from-neuron by from-neuron, run
    // faster.
    for (; !wide::kTwoRegisters<V> && t + 16 <= nTo; t += 16) {
        const V e0 = Load<V>(delta + t), e1 = Load<V>(delta + t + 4), e2 = Load<V>(delta + t + 8), e3 = Load<V>(delta + t + 12);
        double* wr = w + t;
        double* dr = d + t;
        for (int f = 0; f < nFrom; ++f, wr += stride, dr += stride) {
            const V x4 = Splat<V>(x[f]);
            StepFour<V, Momentum>(wr, dr, x4, e0, r4, m4);
            StepFour<V, Momentum>(wr + 4, dr + 4, x4, e1, r4, m4);
            StepFour<V, Momentum>(wr + 8, dr + 8, x4, e2, r4, m4);
            StepFour<V, Momentum>(wr + 12, dr + 12, x4, e3, r4, m4);
        }
    }
    if (t == nTo) return;
    for (int f = 0; f < nFrom; ++f) {
        double* wr = w + static_cast<std::size_t>(f) * stride;
        double* dr = d + static_cast<std::size_t>(f) * stride;
        const double xf = x[f];
        int k = t;
        for (; k + 4 <= nTo; k += 4) StepFour<V, Momentum>(wr + k, dr + k, Splat<V>(xf), Load<V>(delta + k), r4, m4);
        for (; k < nTo; ++k) StepOne<Momentum>(wr + k, dr + k, xf, delta[k], rate, momentum);
    }
}

// g[f * stride + t] += x[f] * delta[t]
template <class V>
NB_WIDE_INLINE void SumColumns(double* __restrict g, const double* __restrict x, const double* __restrict delta,
                               int nFrom, int nTo, std::size_t stride) {
    if (stride == 1) {
        int f = 0;
        for (; f + 4 <= nFrom; f += 4) Store(g + f, Load<V>(g + f) + Load<V>(x + f) * Splat<V>(delta[0]));
        for (; f < nFrom; ++f) g[f] += x[f] * delta[0];
        return;
    }
    int t = 0;
    for (; t + 16 <= nTo; t += 16) {
        const V e0 = Load<V>(delta + t), e1 = Load<V>(delta + t + 4), e2 = Load<V>(delta + t + 8), e3 = Load<V>(delta + t + 12);
        double* gr = g + t;
        for (int f = 0; f < nFrom; ++f, gr += stride) {
            const V x4 = Splat<V>(x[f]);
            Store(gr, Load<V>(gr) + x4 * e0);
            Store(gr + 4, Load<V>(gr + 4) + x4 * e1);
            Store(gr + 8, Load<V>(gr + 8) + x4 * e2);
            Store(gr + 12, Load<V>(gr + 12) + x4 * e3);
        }
    }
    if (t == nTo) return;
    for (int f = 0; f < nFrom; ++f) {
        double* gr = g + static_cast<std::size_t>(f) * stride;
        const double xf = x[f];
        int k = t;
        for (; k + 4 <= nTo; k += 4) Store(gr + k, Load<V>(gr + k) + Splat<V>(xf) * Load<V>(delta + k));
        for (; k < nTo; ++k) gr[k] += xf * delta[k];
    }
}

struct TBackPass {
    TTrainPlan& plan;
    const std::vector<int>& busy;  // layers whose errors a pattern sets, all
    const std::vector<int>& order; // the back-propagated ones among them, in order
    const TLayeredRecall::Pair* pairs;
    double* w;
    double* g;
    double* d;
    bool crossEntropy;
    bool step;
    double rate;
    double momentum;
};

// The output errors and back-propagation of one pattern whose recall is done:
// the trainer's BackPropagate over the plan's layers, pairs in its order; V
// the kernels' four-double type.
template <class V>
NB_WIDE_INLINE void BackPropagateLayers(const TBackPass& b, const double* targets) {
    TTrainPlan& plan = b.plan;
    for (int l : b.busy) {
        const TLayerPlan& lp = plan.layers[l];
        ZeroArray<V>(lp.e, lp.count);
    }
    // The outputs straight from the layer's values (the recall's outputs are
    // their copy); when the output layer comes first, its derivative in the
    // same pass, while the errors are in registers.
    const TLayerPlan& out = plan.layers[plan.outLayer];
    double* eOut = out.e;
    const int nOut = static_cast<int>(plan.outputs.size());
    const bool outFirst = !b.order.empty() && b.order[0] == plan.outLayer;
    // The cross-entropy gradient of a sigmoid output is output - target itself.
    const TDerivative outDerivative = outFirst && !b.crossEntropy ? out.derivative : TDerivative::None;
    for (int i = 0; i < nOut; ++i) {
        double e = out.y[i] - targets[i];
        if (outDerivative == TDerivative::Sigmoid)
            e = e * out.y[i] * (1.0 - out.y[i]);
        else if (outDerivative == TDerivative::Tanh)
            e = e * (1.0 - out.y[i] * out.y[i]);
        eOut[i] = e;
    }
    for (int l : b.order) {
        TLayerPlan& lp = plan.layers[l];
        if (!(l == plan.outLayer && (outFirst || b.crossEntropy)))
            ApplyDerivative<V>(lp.derivative, lp.e, lp.y, lp.count);
        for (int p : lp.lowerPairs) {
            const TLayeredRecall::Pair& rp = b.pairs[p];
            const TLayerPlan& below = plan.layers[rp.from];
            const std::size_t at = rp.offset;
            if (below.errorsRead) GatherErrors<V>(b.w + at, lp.e, rp.nFrom, rp.nTo, rp.stride, below.e);
            if (!b.step)
                SumColumns<V>(b.g + at, below.y, lp.e, rp.nFrom, rp.nTo, rp.stride);
            else if (b.momentum == 0.0)
                StepColumns<V, false>(b.w + at, b.d + at, below.y, lp.e, rp.nFrom, rp.nTo, rp.stride, b.rate, 0.0);
            else
                StepColumns<V, true>(b.w + at, b.d + at, below.y, lp.e, rp.nFrom, rp.nTo, rp.stride, b.rate,
                                  b.momentum);
        }
    }
}

bool HasGain(TDerivative d) {
    return d == TDerivative::LinearGain || d == TDerivative::SigmoidGain || d == TDerivative::TanhGain;
}

} // namespace

std::unique_ptr<TLayeredEpoch> TLayeredEpoch::For(TTrainPlan& plan, int kind, bool step, double rate,
                                                  double momentum) {
    if (!plan.plainRecall) return nullptr;
    // Layers from the top down: a layer's errors are final once its own pairs run.
    for (std::size_t k = 1; k < plan.backOrder.size(); ++k)
        if (plan.backOrder[k] >= plan.backOrder[k - 1]) return nullptr;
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
    // A layer that is not the output, passes no errors, takes none and has a
    // derivative that changes nothing keeps the 0.0 errors it gets here.
    const int n = static_cast<int>(plan_.layers.size());
    std::vector<bool> idle(static_cast<std::size_t>(n));
    for (int l = 0; l < n; ++l) {
        TLayerPlan& lp = plan_.layers[l];
        idle[l] = l != plan_.outLayer && !lp.errorsRead && lp.lowerPairs.empty() &&
                  (lp.derivative == TDerivative::None || lp.derivative == TDerivative::Linear);
        if (idle[l])
            std::fill(lp.e, lp.e + lp.count, 0.0);
        else
            busy_.push_back(l);
    }
    for (int l : plan_.backOrder)
        if (!idle[l]) order_.push_back(l);
    const auto& pairs = recall_->Pairs();
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        TPairPlan& pp = plan_.pairs[p];
        // Pending clears are done here: the sums start from 0.0.
        if (pp.clearPending) std::fill(pp.g, pp.g + pp.n, 0.0);
        pp.clearPending = false;
        BlockToColumns(pp.g, pp.nFrom, pp.nTo, pairs[p].stride, g_.data() + pairs[p].offset);
        BlockToColumns(pp.d, pp.nFrom, pp.nTo, pairs[p].stride, d_.data() + pairs[p].offset);
    }
}

TLayeredEpoch::~TLayeredEpoch() { StoreBack(); }

void TLayeredEpoch::StoreBack() {
    const auto& pairs = recall_->Pairs();
    if (step_) recall_->StoreWeights();
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        TPairPlan& pp = plan_.pairs[p];
        if (!step_) {
            ColumnsToBlock(g_.data() + pairs[p].offset, pp.nFrom, pp.nTo, pairs[p].stride, pp.g);
            continue;
        }
        ColumnsToBlock(d_.data() + pairs[p].offset, pp.nFrom, pp.nTo, pairs[p].stride, pp.d);
        if (stepped_) {
            // The last pattern's gradients, from the values it left: the
            // from-layer's outputs and the to-layer's error terms.
            const double* x = plan_.layers[pp.from].y;
            const double* delta = plan_.layers[pp.to].e;
            for (int t = 0; t < pp.nTo; ++t)
                for (int f = 0; f < pp.nFrom; ++f) pp.g[static_cast<std::size_t>(t) * pp.nFrom + f] = 0.0 + x[f] * delta[t];
        }
    }
}

void TLayeredEpoch::Pattern(const double* inputs, const double* targets, TErrorObj& err) {
    double* outputs = plan_.outputs.data();
    recall_->Recall(inputs, outputs);
    err.AddPattern(targets, outputs);
    const TBackPass pass{plan_, busy_, order_, recall_->Pairs().data(), recall_->Weights(), g_.data(), d_.data(),
                         crossEntropy_, step_, rate_, momentum_};
    wide::RunWide([&]<class V>() NB_WIDE_LAMBDA { BackPropagateLayers<V>(pass, targets); });
    stepped_ = step_;
}

} // namespace nimbrel
