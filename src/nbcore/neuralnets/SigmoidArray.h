#pragma once
// SigmoidValue over an array, for the kernels of NB_WIDE_CLONES functions.
// Each exp call clobbers every vector register, so the exponentials go
// straight to a small buffer; the divisions then run four at a time. exp is
// called exactly where SigmoidValue calls it, so every output is its bits.
#include <cmath>

#include "nbcore/neuralnets/ActFunctions.h"
#include "nbcore/neuralnets/WideVectors.h"

namespace nimbrel {

NB_WIDE_INLINE void SigmoidArray(const double* x, double* out, int n) {
    using namespace wide;
    constexpr int kChunk = 16;
    double e[kChunk];
    int i = 0;
    while (i + 4 <= n) {
        const int m = (n - i) / 4 * 4 < kChunk ? (n - i) / 4 * 4 : kChunk;
        for (int k = 0; k < m; ++k) e[k] = x[i + k] < -500.0 ? 0.0 : std::exp(-x[i + k]);
        for (int k = 0; k < m; k += 4, i += 4) {
            const V4 s = Splat(1.0) / (Splat(1.0) + Load(e + k));
            Store(out + i, Load(x + i) < Splat(-500.0) ? Splat(1.0e-300) : s);
        }
    }
    for (; i < n; ++i) out[i] = SigmoidValue(x[i]);
}

} // namespace nimbrel
