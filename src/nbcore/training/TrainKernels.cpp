#include "nbcore/training/TrainKernels.h"

#include <cstring>

#include "nbcore/neuralnets/Connections.h"
#include "nbcore/training/TrainVisitors.h"

namespace nimbrel {

namespace {

// Doubles side by side: element-wise IEEE operations, so every element gets
// exactly the bits the scalar loop would give (no reassociation, no
// contraction). Two lanes fit every x86-64 target.
typedef double V2 __attribute__((vector_size(16)));

struct V4 {
    V2 lo, hi;
};
inline V4 operator+(V4 a, V4 b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline V4 operator-(V4 a, V4 b) { return {a.lo - b.lo, a.hi - b.hi}; }
inline V4 operator*(V4 a, V4 b) { return {a.lo * b.lo, a.hi * b.hi}; }

inline V4 Load(const double* p) {
    V4 v;
    std::memcpy(&v.lo, p, sizeof v.lo);
    std::memcpy(&v.hi, p + 2, sizeof v.hi);
    return v;
}
inline void Store(double* p, V4 v) {
    std::memcpy(p, &v.lo, sizeof v.lo);
    std::memcpy(p + 2, &v.hi, sizeof v.hi);
}
inline V4 Splat(double x) { return V4{V2{x, x}, V2{x, x}}; }

inline bool Trainable(std::uint8_t m) { return (m & FMaskAll) == FMaskAll; }

// dst[i] += a[i] * s
inline void AddScaled(double* __restrict dst, const double* __restrict a, double s, int n) {
    const V4 sv = Splat(s);
    int i = 0;
    for (; i + 4 <= n; i += 4) Store(dst + i, Load(dst + i) + Load(a + i) * sv);
    for (; i < n; ++i) dst[i] += a[i] * s;
}

} // namespace

void AggregateMatrix(const double* __restrict x, const double* __restrict w, int nFrom, int nTo,
                     double* __restrict net) {
    const std::size_t stride = static_cast<std::size_t>(nFrom);
    int t = 0;
    if (nFrom == 1) {
        // One column (a bias): the rows are contiguous.
        const V4 xv = Splat(x[0]);
        const V4 zero = Splat(0.0);
        for (; t + 4 <= nTo; t += 4) Store(net + t, Load(net + t) + (zero + xv * Load(w + t)));
        for (; t < nTo; ++t) net[t] += 0.0 + x[0] * w[t];
        return;
    }
    // Eight rows side by side, each summed from 0.0 over f = 0, 1, ...
    for (; t + 8 <= nTo; t += 8) {
        const double* r = w + t * stride;
        V2 s0 = {0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
        for (int f = 0; f < nFrom; ++f) {
            const V2 xf = {x[f], x[f]};
            s0 += xf * V2{r[f], r[stride + f]};
            s1 += xf * V2{r[2 * stride + f], r[3 * stride + f]};
            s2 += xf * V2{r[4 * stride + f], r[5 * stride + f]};
            s3 += xf * V2{r[6 * stride + f], r[7 * stride + f]};
        }
        const V4 lo = {s0, s1};
        const V4 hi = {s2, s3};
        Store(net + t, Load(net + t) + lo);
        Store(net + t + 4, Load(net + t + 4) + hi);
    }
    for (; t < nTo; ++t) {
        const double* r = w + t * stride;
        double sum = 0.0;
        for (int f = 0; f < nFrom; ++f) sum += x[f] * r[f];
        net[t] += sum;
    }
}

void BackPropagateMatrix(const double* __restrict w, double* __restrict g, const double* __restrict x,
                         double* __restrict eFrom, const double* __restrict delta, int nFrom, int nTo,
                         const std::uint8_t* __restrict mask) {
    const std::size_t stride = static_cast<std::size_t>(nFrom);
    if (nFrom == 1 && !mask) {
        // One column (a bias): the rows are contiguous; the error, when
        // wanted, still gathers its terms in row order.
        const V4 xv = Splat(x[0]);
        int t = 0;
        for (; t + 4 <= nTo; t += 4) Store(g + t, Load(g + t) + xv * Load(delta + t));
        for (; t < nTo; ++t) g[t] += x[0] * delta[t];
        if (eFrom)
            for (t = 0; t < nTo; ++t) eFrom[0] += w[t] * delta[t];
        return;
    }
    for (int t = 0; t < nTo; ++t) {
        const double dt = delta[t];
        const double* wr = w + t * stride;
        double* gr = g + t * stride;
        if (!mask) {
            // Each from-neuron's error still gathers its terms t = 0, 1, ...
            if (eFrom) AddScaled(eFrom, wr, dt, nFrom);
            AddScaled(gr, x, dt, nFrom);
        } else {
            const std::uint8_t* mr = mask + t * stride;
            for (int f = 0; f < nFrom; ++f) {
                if (!Trainable(mr[f])) continue;
                if (eFrom) eFrom[f] += wr[f] * dt;
                gr[f] += x[f] * dt;
            }
        }
    }
}

void UpdatePlainMatrix(double* __restrict w, const double* __restrict g, const std::uint8_t* mask,
                       std::size_t n, double rate) {
    if (!mask) {
        const V4 rv = Splat(rate);
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) Store(w + i, Load(w + i) - rv * Load(g + i));
        for (; i < n; ++i) w[i] -= rate * g[i];
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (Trainable(mask[i])) w[i] -= rate * g[i];
}

void UpdateMomentumMatrix(double* __restrict w, const double* __restrict g, double* __restrict d,
                          const std::uint8_t* mask, std::size_t n, double rate, double momentum) {
    if (!mask) {
        const V4 rv = Splat(rate);
        const V4 mv = Splat(momentum);
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            const V4 step = mv * Load(d + i) - rv * Load(g + i);
            Store(d + i, step);
            Store(w + i, Load(w + i) + step);
        }
        for (; i < n; ++i) {
            const double step = momentum * d[i] - rate * g[i];
            d[i] = step;
            w[i] += step;
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!Trainable(mask[i])) continue;
        const double step = momentum * d[i] - rate * g[i];
        d[i] = step;
        w[i] += step;
    }
}

void QuadPenaltyMatrix(const double* __restrict w, double* __restrict g, const std::uint8_t* mask,
                       std::size_t n, double a, double b, double beta) {
    for (std::size_t i = 0; i < n; ++i)
        if (!mask || Trainable(mask[i])) g[i] += QuadPenaltyTerm(w[i], a, b, beta);
}

void LWFPenaltyMatrix(const double* __restrict w, double* __restrict g, const std::uint8_t* mask,
                      std::size_t n, double a, double b) {
    for (std::size_t i = 0; i < n; ++i)
        if (!mask || Trainable(mask[i])) g[i] += LWFPenaltyTerm(w[i], a, b);
}

} // namespace nimbrel
