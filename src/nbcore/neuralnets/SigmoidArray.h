#pragma once
// SigmoidValue over arrays, for the kernels of NB_WIDE_CLONES functions.
#include <cmath>

#include "nbcore/neuralnets/ActFunctions.h"
#include "nbcore/neuralnets/WideVectors.h"

namespace nimbrel {

// exp(-x) where SigmoidValue takes it; 0.0 where it does not (x < -500.0).
// The rare case marked so: the calls of exp then run straight on, with no
// jumps out of line and back.
inline double SigmoidExp(double x) { return __builtin_expect(x < -500.0, 0) ? 0.0 : std::exp(-x); }

// SigmoidValue of four values whose exponentials e are known.
NB_WIDE_INLINE wide::V4 SigmoidFour(wide::V4 x, wide::V4 e) {
    using namespace wide;
    const V4 s = Splat(1.0) / (Splat(1.0) + e);
    return x < Splat(-500.0) ? Splat(1.0e-300) : s;
}

// SigmoidValue over an array, for the kernels of NB_WIDE_CLONES functions:
// the exponentials one by one (each exp call clobbers every vector
// register), the divisions four at a time. exp is called exactly where
// SigmoidValue calls it, so every output is its bits. The four exponentials
// are gathered from scalars: a wide load of four narrow stores would wait
// for the stores to retire.
NB_WIDE_INLINE void SigmoidArray(const double* x, double* out, int n) {
    using namespace wide;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const V4 e = {SigmoidExp(x[i]), SigmoidExp(x[i + 1]), SigmoidExp(x[i + 2]), SigmoidExp(x[i + 3])};
        Store(out + i, SigmoidFour(Load(x + i), e));
    }
    for (; i < n; ++i) out[i] = SigmoidValue(x[i]);
}

// SigmoidArray in place over y, which also returns the sum from 0.0 of
// y[f] * w[f], f = 0, 1, ... (the net input of a neuron fed by the layer):
// each four terms are added once their outputs are known, so the sum runs
// while the next exponentials are taken.
NB_WIDE_INLINE double SigmoidFeeding(double* y, int n, const double* w) {
    using namespace wide;
    double s = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const V4 e = {SigmoidExp(y[i]), SigmoidExp(y[i + 1]), SigmoidExp(y[i + 2]), SigmoidExp(y[i + 3])};
        const V4 v = SigmoidFour(Load(y + i), e);
        Store(y + i, v);
        s += v[0] * w[i];
        s += v[1] * w[i + 1];
        s += v[2] * w[i + 2];
        s += v[3] * w[i + 3];
    }
    for (; i < n; ++i) {
        y[i] = SigmoidValue(y[i]);
        s += y[i] * w[i];
    }
    return s;
}

} // namespace nimbrel
