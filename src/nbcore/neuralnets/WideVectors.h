#pragma once
// Four doubles side by side for the array kernels. Every operation is the
// element-wise IEEE one, so each lane gets exactly the bits the scalar code
// would give (no reassociation, no contraction). The baseline build lowers a
// V4 to two 128-bit halves; NB_WIDE_CLONES also builds a function for AVX2
// and picks the variant once, when the program starts.
#include <cstring>

namespace nimbrel::wide {

// V4 values never cross a non-inline call of the baseline build, so the ABI
// note GCC gives for them (in every file that includes this) does not apply.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

typedef double V4 __attribute__((vector_size(32)));

inline V4 Load(const double* p) {
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(double* p, V4 v) { std::memcpy(p, &v, sizeof v); }
inline V4 Splat(double x) { return V4{x, x, x, x}; }

} // namespace nimbrel::wide

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(NIMBREL_NO_CLONES)
#define NB_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NB_WIDE_CLONES
#endif
// For the helpers of a NB_WIDE_CLONES function: inlined, they are compiled
// for each of its variants.
#define NB_WIDE_INLINE inline __attribute__((always_inline))
