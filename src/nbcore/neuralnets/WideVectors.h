#pragma once
// Doubles side by side for the array kernels. Every operation is the
// element-wise IEEE one, so each lane gets exactly the bits the scalar code
// would give (no reassociation, no contraction).
//
// A kernel is written once, as a template on its four-double type, and built
// twice: with V4, one 256-bit register, for processors with AVX2; and with
// V4Pair, two 2-double halves, for every other processor. Without 256-bit
// registers GCC would build each V4 through the stack; two halves fit the
// 128-bit registers every target has (SSE2 on x86-64, NEON on AArch64), so
// the baseline copy is plain C++ with GCC's vector extensions. RunWide picks
// the copy when it runs; only x86-64 builds (with GCC, unless NIMBREL_NO_CLONES
// is defined) have the AVX2 one.
#include <cstring>

// -Wpsabi: built without AVX, a function that takes or gives V4 or V8 values
// would pass them otherwise than an AVX build does, and GCC warns so. They
// never cross a call that is not inlined into its copy, so the warning does
// not apply: it is off in the code that holds such functions, from
// NB_WIDE_BEGIN to NB_WIDE_END. A file that builds kernel copies (RunWide,
// RunLanes) leaves it off to its end: GCC instantiates the copies there and
// places some of those warnings at the file's last line.
#if defined(__GNUC__)
#define NB_WIDE_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wpsabi\"")
#define NB_WIDE_END _Pragma("GCC diagnostic pop")
#else
#define NB_WIDE_BEGIN
#define NB_WIDE_END
#endif

namespace nimbrel::wide {

NB_WIDE_BEGIN

// The helpers and the kernels they make up are always inlined: a helper
// called out of line is compiled without AVX2 and builds each V4 from halves.
#define NB_WIDE_INLINE inline __attribute__((always_inline))

typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));  // for kernels eight lanes wide
struct V4Pair {
    V2 lo, hi;
};

NB_WIDE_INLINE V4Pair operator+(V4Pair a, V4Pair b) { return {a.lo + b.lo, a.hi + b.hi}; }
NB_WIDE_INLINE V4Pair operator-(V4Pair a, V4Pair b) { return {a.lo - b.lo, a.hi - b.hi}; }
NB_WIDE_INLINE V4Pair operator*(V4Pair a, V4Pair b) { return {a.lo * b.lo, a.hi * b.hi}; }
NB_WIDE_INLINE V4Pair operator/(V4Pair a, V4Pair b) { return {a.lo / b.lo, a.hi / b.hi}; }

// Load<T> and Store for T = V8, V4, V4Pair, V2 or double; Splat<T> for all
// but V8 (whose kernels take the scalar itself: x - v broadcasts x).
// A V4Pair moves half by half: copied whole, it would go through the stack.
template <class T>
NB_WIDE_INLINE T Load(const double* p) {
    T v;
    if constexpr (__is_same(T, V4Pair)) {
        std::memcpy(&v.lo, p, sizeof v.lo);
        std::memcpy(&v.hi, p + 2, sizeof v.hi);
    } else {
        std::memcpy(&v, p, sizeof v);
    }
    return v;
}
// (v by reference: a V8 passed by value would change the baseline's ABI.)
template <class T>
NB_WIDE_INLINE void Store(double* p, const T& v) {
    if constexpr (__is_same(T, V4Pair)) {
        std::memcpy(p, &v.lo, sizeof v.lo);
        std::memcpy(p + 2, &v.hi, sizeof v.hi);
    } else {
        std::memcpy(p, &v, sizeof v);
    }
}
// Make: the four doubles of a four-double value.
template <class T>
NB_WIDE_INLINE T Make(double a, double b, double c, double d) {
    if constexpr (__is_same(T, V4Pair))
        return V4Pair{V2{a, b}, V2{c, d}};
    else
        return T{a, b, c, d};
}
template <class T>
NB_WIDE_INLINE T Splat(double x) {
    if constexpr (sizeof(T) == sizeof(double))
        return x;
    else if constexpr (sizeof(T) == 2 * sizeof(double))
        return T{x, x};
    else
        return Make<T>(x, x, x, x);
}
// a[0..n) = 0.0, four at a time. The last one to three one by one: as a
// loop, the compiler would make it a call of memset, dearer than the work.
template <class V>
NB_WIDE_INLINE void ZeroArray(double* a, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) Store(a + i, Splat<V>(0.0));
    if (i < n) a[i] = 0.0;
    if (i + 1 < n) a[i + 1] = 0.0;
    if (i + 2 < n) a[i + 2] = 0.0;
}
// True in the copy whose four-double values take two registers each: there
// a kernel that would hold sixteen values in registers walks memory instead.
template <class V>
inline constexpr bool kTwoRegisters = __is_same(V, V4Pair);

// Lane i of a four-double value.
NB_WIDE_INLINE double Lane(V4 v, int i) { return v[i]; }
NB_WIDE_INLINE double Lane(V4Pair v, int i) { return i < 2 ? v.lo[i] : v.hi[i - 2]; }

// Per lane: a where x < limit, otherwise b.
NB_WIDE_INLINE V4 SelectBelow(V4 x, double limit, V4 a, V4 b) { return x < Splat<V4>(limit) ? a : b; }
NB_WIDE_INLINE V4Pair SelectBelow(V4Pair x, double limit, V4Pair a, V4Pair b) {
    const V2 l = {limit, limit};
    return {x.lo < l ? a.lo : b.lo, x.hi < l ? a.hi : b.hi};
}

// The copies of a kernel: kernel.template operator()<T>() built for an
// instruction set. The kernel is a lambda marked NB_WIDE_LAMBDA, so it and
// its helpers are compiled into the copy.
#define NB_WIDE_LAMBDA __attribute__((always_inline))
enum class TCopy { Baseline, Avx2, Avx512 };
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(NIMBREL_NO_CLONES)
#define NB_WIDE_AVX2 1
inline TCopy ProcessorCopy() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return TCopy::Baseline;
    return __builtin_cpu_supports("avx512f") ? TCopy::Avx512 : TCopy::Avx2;
}
#else
inline TCopy ProcessorCopy() { return TCopy::Baseline; }
#endif
// The widest copy the processor runs. RunWide and RunLanes take it, or the
// widest below it: tests lower it (never above ProcessorCopy()) to run every
// copy on one machine. Until it is set at start-up the baseline runs.
inline TCopy widestCopy = ProcessorCopy();

#ifdef NB_WIDE_AVX2
template <class T, class Kernel>
__attribute__((target("avx512f"), noinline)) void InAvx512(const Kernel& kernel) {
    kernel.template operator()<T>();
}
template <class T, class Kernel>
__attribute__((target("avx2"), noinline)) void InAvx2(const Kernel& kernel) {
    kernel.template operator()<T>();
}
#endif
template <class T, class Kernel>
__attribute__((noinline)) void InBaseline(const Kernel& kernel) {
    kernel.template operator()<T>();
}

// Runs the kernel's copy for this processor, T its four-double type: V4 with
// AVX2, V4Pair otherwise.
template <class Kernel>
NB_WIDE_INLINE void RunWide(const Kernel& kernel) {
#ifdef NB_WIDE_AVX2
    if (widestCopy >= TCopy::Avx2) return InAvx2<V4>(kernel);
#endif
    InBaseline<V4Pair>(kernel);
}

// As RunWide, T the widest register of doubles: V8 with AVX-512, V4 with
// AVX2, V2 otherwise.
template <class Kernel>
NB_WIDE_INLINE void RunLanes(const Kernel& kernel) {
#ifdef NB_WIDE_AVX2
    if (widestCopy == TCopy::Avx512) return InAvx512<V8>(kernel);
    if (widestCopy == TCopy::Avx2) return InAvx2<V4>(kernel);
#endif
    InBaseline<V2>(kernel);
}

NB_WIDE_END
} // namespace nimbrel::wide
