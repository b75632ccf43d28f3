#pragma once
// SigmoidValue over arrays, for the kernels of WideVectors.h.
#include <cmath>
#include <math.h>

#include "nbcore/neuralnets/ActFunctions.h"
#include "nbcore/neuralnets/WideVectors.h"

namespace nimbrel {

// exp(-x) where SigmoidValue takes it; 0.0 where it does not (x < -500.0).
// The rare case marked so: the calls of exp then run straight on, with no
// jumps out of line and back.
// exp is called at its own address, held in a register, rather than through
// the stub of the library's call table (one jump less per call); the empty
// asm keeps the compiler from turning it back into a direct call. The C
// library's function is named, since a standard C++ function's address may
// not be taken.
using TExpFn = double (*)(double);
inline TExpFn ExpAddress() {
    TExpFn fn = &::exp;
#if defined(__GNUC__)
    asm("" : "+r"(fn));
#endif
    return fn;
}
inline double SigmoidExp(TExpFn exp, double x) { return __builtin_expect(x < -500.0, 0) ? 0.0 : exp(-x); }
// SigmoidValue, its exp called so.
inline double SigmoidOne(TExpFn exp, double x) {
    return __builtin_expect(x < -500.0, 0) ? 1.0e-300 : 1.0 / (1.0 + exp(-x));
}

NB_WIDE_BEGIN

// SigmoidValue of four values whose exponentials e are known.
template <class V>
NB_WIDE_INLINE V SigmoidFour(V x, V e) {
    using namespace wide;
    const V s = Splat<V>(1.0) / (Splat<V>(1.0) + e);
    return SelectBelow(x, -500.0, Splat<V>(1.0e-300), s);
}

// SigmoidValue over an array, V the kernel's four-double type: the
// exponentials one by one (each exp call clobbers every vector register),
// the divisions four at a time. exp is called exactly where
// SigmoidValue calls it, so every output is its bits. The four exponentials
// are gathered from scalars: a wide load of four narrow stores would wait
// for the stores to retire.
template <class V>
NB_WIDE_INLINE void SigmoidArray(const double* x, double* out, int n) {
    using namespace wide;
    const TExpFn exp = ExpAddress();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const double e0 = SigmoidExp(exp, x[i]), e1 = SigmoidExp(exp, x[i + 1]),
                     e2 = SigmoidExp(exp, x[i + 2]), e3 = SigmoidExp(exp, x[i + 3]);
        const V e = Make<V>(e0, e1, e2, e3);
        Store(out + i, SigmoidFour(Load<V>(x + i), e));
    }
    for (; i < n; ++i) out[i] = SigmoidOne(exp, x[i]);
}

// SigmoidArray in place over y, which also returns the sum from 0.0 of
// y[f] * w[f], f = 0, 1, ... (the net input of a neuron fed by the layer):
// each four terms are added once their outputs are known, so the sum runs
// while the next exponentials are taken.
template <class V>
NB_WIDE_INLINE double SigmoidFeeding(double* y, int n, const double* w) {
    using namespace wide;
    const TExpFn exp = ExpAddress();
    double s = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const double e0 = SigmoidExp(exp, y[i]), e1 = SigmoidExp(exp, y[i + 1]),
                     e2 = SigmoidExp(exp, y[i + 2]), e3 = SigmoidExp(exp, y[i + 3]);
        const V e = Make<V>(e0, e1, e2, e3);
        const V v = SigmoidFour(Load<V>(y + i), e);
        Store(y + i, v);
        s += Lane(v, 0) * w[i];
        s += Lane(v, 1) * w[i + 1];
        s += Lane(v, 2) * w[i + 2];
        s += Lane(v, 3) * w[i + 3];
    }
    for (; i < n; ++i) {
        y[i] = SigmoidOne(exp, y[i]);
        s += y[i] * w[i];
    }
    return s;
}

NB_WIDE_END

} // namespace nimbrel
