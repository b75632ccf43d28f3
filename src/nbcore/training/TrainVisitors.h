#pragma once
// The trainers' weight visitors. Network 1 is the trained network, 2 the
// gradient copy, 3 the previous-change copy; weights correspond position by
// position. The trainers use them for pair kinds without contiguous storage;
// matrix pairs go through the equivalent loops of TrainKernels.h.
#include "nbcore/neuralnets/Iterate.h"

namespace nimbrel {

// w -= rate * g
class TIterateObj2Update : public TIterateObj2 {
public:
    explicit TIterateObj2Update(double rate) : rate(rate) {}
    void Visit() override { *weight1 -= rate * *weight2; }
    double rate;
};

// d := momentum * d_previous - rate * g; d_previous := d; w += d
class TIterateObj3UpdateMomentum : public TIterateObj3 {
public:
    TIterateObj3UpdateMomentum(double rate, double momentum) : rate(rate), momentum(momentum) {}
    void Visit() override {
        const double d = momentum * *weight3 - rate * *weight2;
        *weight3 = d;
        *weight1 += d;
    }
    double rate;
    double momentum;
};

// g += 2 w (a beta / (beta w^2 + 1)^2 + b)
class TIterateObj2CalcPenaltyTerm : public TIterateObj2 {
public:
    TIterateObj2CalcPenaltyTerm(double a, double b, double beta) : a(a), b(b), beta(beta) {}
    void Visit() override;
    double a;
    double b;
    double beta;
};

// g += sign(w) a b, sign(0) = 0
class TIterateObjLWFCalcPenaltyTerm : public TIterateObj2 {
public:
    TIterateObjLWFCalcPenaltyTerm(double a, double b) : a(a), b(b) {}
    void Visit() override;
    double a;
    double b;
};

// With delta the to-neuron's error term: the from-neuron's error gathers
// w * delta and the weight's gradient (from-neuron output) * delta.
class TIterateObj2ErrorsAndDeltas : public TIterateObj2 {
public:
    void Visit() override {
        const double delta = toValues2[toNeuron];
        fromValues2[fromNeuron] += *weight1 * delta;
        *weight2 += fromValues1[fromNeuron] * delta;
    }
};

// The per-weight formulas, shared with the contiguous loops so both give the
// same bits.
inline double QuadPenaltyTerm(double w, double a, double b, double beta) {
    const double q = beta * (w * w) + 1.0;
    return 2.0 * w * (a * beta / (q * q) + b);
}
inline double LWFPenaltyTerm(double w, double a, double b) {
    const double sign = w > 0.0 ? 1.0 : (w < 0.0 ? -1.0 : 0.0);
    return sign * a * b;
}

inline void TIterateObj2CalcPenaltyTerm::Visit() { *weight2 += QuadPenaltyTerm(*weight1, a, b, beta); }
inline void TIterateObjLWFCalcPenaltyTerm::Visit() { *weight2 += LWFPenaltyTerm(*weight1, a, b); }

} // namespace nimbrel
