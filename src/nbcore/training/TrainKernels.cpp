/*
 * Works on one weight matrix stored row by row, with the weight from f to t at w[t * nFrom + f]
 * and the gradients, previous changes and masks laid out the same way. AggregateMatrix adds
 * weighted inputs to net; BackPropagateMatrix adds to g, the penalties add to g as well, and the
 * two update functions turn g into weight changes. BackPropagateStepMatrix joins gradient and
 * update in one pass and overwrites g, so nothing gathered there earlier survives. Loops without a
 * mask run in vector groups, while masked ones go link by link.
 */
#include "nbcore/training/TrainKernels.h"

#include "nbcore/neuralnets/Connections.h"
#include "nbcore/neuralnets/WideVectors.h"
#include "nbcore/training/TrainVisitors.h"

namespace nimbrel {

namespace {

using wide::Load;
using wide::Splat;
using wide::Store;
using wide::V2;
// Four doubles as two halves: these loops have one copy, for every target.
using wide::V4Pair;

// Comparing with the whole of FMaskAll, not with zero, keeps out a link that has only some of the
// bits.
inline bool Trainable(std::uint8_t m) { return (m & FMaskAll) == FMaskAll; }

// Calls op.template operator()<T>(i) over the elements of a pair's block,
// four, two or one at a time from the start of each row (a one-column block
// is one row). Every kernel walks the same groups: a load that spans two
// narrower stores of the previous pass would stall.
template <class Op>
inline void ForEachGroup(int nFrom, int nTo, Op&& op) {
    const bool column = nFrom == 1;
    const int rows = column ? 1 : nTo;
    const std::size_t length = static_cast<std::size_t>(column ? nTo : nFrom);
    for (int r = 0; r < rows; ++r) {
        const std::size_t start = r * length;
        std::size_t i = 0;
        // With a row length of 7 the groups start at 0 (four), 4 (two) and 6 (one); the next row
        // starts again at 7 with a group of four.
        for (; i + 4 <= length; i += 4) op.template operator()<V4Pair>(start + i);
        // At most three elements are left here, so one pair and one single finish the row.
        if (i + 2 <= length) {
            op.template operator()<V2>(start + i);
            i += 2;
        }
        if (i < length) op.template operator()<double>(start + i);
    }
}

// dst[i] += a[i] * s over one row, grouped as ForEachGroup does.
inline void AddScaledRow(double* __restrict dst, const double* __restrict a, double s, int n) {
    // An n of 1 takes the column path of ForEachGroup, whose length is then nTo = 1, so the single
    // element is still handled exactly once.
    ForEachGroup(n, 1, [&]<class T>(std::size_t i) { Store<T>(dst + i, Load<T>(dst + i) + Load<T>(a + i) * Splat<T>(s)); });
}

} // namespace

void AggregateMatrix(const double* __restrict x, const double* __restrict w, int nFrom, int nTo,
                     double* __restrict net) {
    const std::size_t stride = static_cast<std::size_t>(nFrom);
    int t = 0;
    if (nFrom == 1) {
        // One column (a bias): the rows are contiguous.
        const double x0 = x[0];
        ForEachGroup(1, nTo, [&]<class T>(std::size_t i) {
            // Adding the product to 0.0 first matches the sums of the general loop below: a
            // product of -0.0 becomes 0.0, so a net of -0.0 ends as 0.0 in both.
            Store<T>(net + i, Load<T>(net + i) + (Splat<T>(0.0) + Splat<T>(x0) * Load<T>(w + i)));
        });
        return;
    }
    // Eight rows side by side, each summed from 0.0 over f = 0, 1, ...
    for (; t + 8 <= nTo; t += 8) {
        const double* r = w + t * stride;
        V2 s0 = {0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
        for (int f = 0; f < nFrom; ++f) {
            const V2 xf = {x[f], x[f]};
            // Each vector lane belongs to one row, so every row still adds its terms in order of
            // f. Vectorizing along a row instead would regroup the additions and change the
            // rounding.
            s0 += xf * V2{r[f], r[stride + f]};
            s1 += xf * V2{r[2 * stride + f], r[3 * stride + f]};
            s2 += xf * V2{r[4 * stride + f], r[5 * stride + f]};
            s3 += xf * V2{r[6 * stride + f], r[7 * stride + f]};
        }
        // The finished sum goes into net in one addition; adding term by term to net would round
        // differently from the scalar loop below.
        Store<V4Pair>(net + t, Load<V4Pair>(net + t) + V4Pair{s0, s1});
        Store<V4Pair>(net + t + 4, Load<V4Pair>(net + t + 4) + V4Pair{s2, s3});
    }
    // The rows that do not fill a block of eight: with nTo = 19 the blocks cover 0 to 15 and this
    // loop takes 16 to 18.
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
    if (!mask && nFrom == 1) {
        // One column (a bias): the rows are contiguous; the error, when
        // wanted, still gathers its terms in row order.
        const double x0 = x[0];
        ForEachGroup(1, nTo, [&]<class T>(std::size_t i) {
            Store<T>(g + i, Load<T>(g + i) + Splat<T>(x0) * Load<T>(delta + i));
        });
        if (eFrom)
            for (int t = 0; t < nTo; ++t) eFrom[0] += w[t] * delta[t];
        return;
    }
    for (int t = 0; t < nTo; ++t) {
        const double dt = delta[t];
        const double* wr = w + t * stride;
        double* gr = g + t * stride;
        if (!mask) {
            // Each from-neuron's error still gathers its terms t = 0, 1, ...
            if (eFrom) AddScaledRow(eFrom, wr, dt, nFrom);
            AddScaledRow(gr, x, dt, nFrom);
        } else {
            const std::uint8_t* mr = mask + t * stride;
            for (int f = 0; f < nFrom; ++f) {
                // A link that is not trainable passes no error back either, so its weight has no
                // part in eFrom.
                if (!Trainable(mr[f])) continue;
                if (eFrom) eFrom[f] += wr[f] * dt;
                gr[f] += x[f] * dt;
            }
        }
    }
}

namespace {
// Momentum is a compile-time choice, so the inner loop carries no test for it; with false, d is
// neither read nor written.
template <bool Momentum>
inline void StepRows(double* __restrict w, double* __restrict g, double* __restrict d, const double* __restrict x,
                     double* __restrict eFrom, const double* __restrict delta, int nFrom, int nTo, double rate,
                     double momentum) {
    const std::size_t stride = static_cast<std::size_t>(nFrom);
    const bool column = nFrom == 1;
    // The column's errors are summed over all rows before the first step, because the step changes
    // the weights they are computed from.
    if (column && eFrom)
        for (int t = 0; t < nTo; ++t) eFrom[0] += w[t] * delta[t];
    // One group of elements: gradient from 0.0, then the step.
    auto step = [&]<class T>(std::size_t i, T xv, T dv) {
        // Starting from 0.0 gives the same bits as adding to a cleared gradient, also when the
        // product is -0.0.
        const T grad = Splat<T>(0.0) + xv * dv;
        Store<T>(g + i, grad);
        if constexpr (Momentum) {
            // With momentum 0.5, previous change 0.2, rate 0.1 and gradient 3, the change is 0.1 -
            // 0.3 = -0.2; it is kept in d for the next step and added to w.
            const T change = Splat<T>(momentum) * Load<T>(d + i) - Splat<T>(rate) * grad;
            Store<T>(d + i, change);
            Store<T>(w + i, Load<T>(w + i) + change);
        } else {
            Store<T>(w + i, Load<T>(w + i) - Splat<T>(rate) * grad);
        }
    };
    if (column) {
        const double x0 = x[0];
        ForEachGroup(1, nTo, [&]<class T>(std::size_t i) { step(i, Splat<T>(x0), Load<T>(delta + i)); });
        return;
    }
    for (int t = 0; t < nTo; ++t) {
        const double dt = delta[t];
        const std::size_t row = t * stride;
        // Must come before the step of the same row, which overwrites these weights; rows further
        // down are still unchanged at this point.
        if (eFrom) AddScaledRow(eFrom, w + row, dt, nFrom);
        ForEachGroup(nFrom, 1, [&]<class T>(std::size_t f) { step(row + f, Load<T>(x + f), Splat<T>(dt)); });
    }
}
} // namespace

void BackPropagateStepMatrix(double* w, double* g, double* d, const double* x, double* eFrom, const double* delta,
                             int nFrom, int nTo, double rate, double momentum) {
    // The plain form is more than a shortcut: the momentum form with 0.0 would still replace d by
    // -rate * g.
    if (momentum == 0.0)
        StepRows<false>(w, g, d, x, eFrom, delta, nFrom, nTo, rate, momentum);
    else
        StepRows<true>(w, g, d, x, eFrom, delta, nFrom, nTo, rate, momentum);
}

void UpdatePlainMatrix(double* __restrict w, const double* __restrict g, const std::uint8_t* mask, int nFrom,
                       int nTo, double rate) {
    if (!mask) {
        ForEachGroup(nFrom, nTo, [&]<class T>(std::size_t i) {
            Store<T>(w + i, Load<T>(w + i) - Splat<T>(rate) * Load<T>(g + i));
        });
        return;
    }
    // The cast comes before the multiplication, so the product is not computed in int, where a
    // large matrix could overflow.
    const std::size_t n = static_cast<std::size_t>(nFrom) * nTo;
    for (std::size_t i = 0; i < n; ++i)
        if (Trainable(mask[i])) w[i] -= rate * g[i];
}

void UpdateMomentumMatrix(double* __restrict w, const double* __restrict g, double* __restrict d,
                          const std::uint8_t* mask, int nFrom, int nTo, double rate, double momentum) {
    if (!mask) {
        ForEachGroup(nFrom, nTo, [&]<class T>(std::size_t i) {
            const T step = Splat<T>(momentum) * Load<T>(d + i) - Splat<T>(rate) * Load<T>(g + i);
            Store<T>(d + i, step);
            Store<T>(w + i, Load<T>(w + i) + step);
        });
        return;
    }
    const std::size_t n = static_cast<std::size_t>(nFrom) * nTo;
    for (std::size_t i = 0; i < n; ++i) {
        // A skipped link keeps its previous change as well as its weight.
        if (!Trainable(mask[i])) continue;
        const double step = momentum * d[i] - rate * g[i];
        d[i] = step;
        w[i] += step;
    }
}

void QuadPenaltyMatrix(const double* __restrict w, double* __restrict g, const std::uint8_t* mask,
                       std::size_t n, double a, double b, double beta) {
    // The penalty only adds to g, so it affects the weights only through an update that runs
    // afterwards, and clearing g in between would lose it.
    for (std::size_t i = 0; i < n; ++i)
        if (!mask || Trainable(mask[i])) g[i] += QuadPenaltyTerm(w[i], a, b, beta);
}

void LWFPenaltyMatrix(const double* __restrict w, double* __restrict g, const std::uint8_t* mask,
                      std::size_t n, double a, double b) {
    for (std::size_t i = 0; i < n; ++i)
        if (!mask || Trainable(mask[i])) g[i] += LWFPenaltyTerm(w[i], a, b);
}

} // namespace nimbrel
