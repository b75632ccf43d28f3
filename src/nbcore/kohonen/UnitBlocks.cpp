#include "nbcore/kohonen/UnitBlocks.h"

#include <algorithm>
#include <limits>

#include "nbcore/neuralnets/WideVectors.h"

namespace nimbrel {

namespace {

using wide::Load;
using wide::Store;

NB_WIDE_BEGIN  // to the end of the file (see WideVectors.h)

// A block's eight lanes, one per unit, as registers of type V (W doubles
// each); each lane does what the plain per-unit loop does to its unit.
template <class V>
constexpr int kWidth = sizeof(V) / sizeof(double);
template <class V>
constexpr int kParts = TUnitBlocks::kBlock / kWidth<V>;

// Each lane keeps the least distance it has seen (strictly less replaces, so
// the first block reaching it stays) and that block's number; the lanes'
// bests are then compared in unit order. That is the plain scan's winner:
// the lowest unit of the least distance below 1.0e30.
template <class V>
NB_WIDE_INLINE int NearestInBlocks(const double* blocks, int nBlocks, int nIn, const double* x) {
    constexpr int W = kWidth<V>, P = kParts<V>;
    V best[P], bestBlock[P];
    for (int k = 0; k < P; ++k) best[k] = V{} + 1.0e30, bestBlock[k] = V{};
    const double* p = blocks;
    for (int b = 0; b < nBlocks; ++b) {
        V d[P];
#pragma GCC unroll 8
        for (int k = 0; k < P; ++k) d[k] = V{};
        for (int i = 0; i < nIn; ++i, p += TUnitBlocks::kBlock) {
#pragma GCC unroll 8
            for (int k = 0; k < P; ++k) {
                const V e = x[i] - Load<V>(p + k * W);
                d[k] += e * e;
            }
        }
        const V block = V{} + b;
#pragma GCC unroll 8
        for (int k = 0; k < P; ++k) {
            const auto beats = d[k] < best[k];
            best[k] = beats ? d[k] : best[k];
            bestBlock[k] = beats ? block : bestBlock[k];
        }
    }
    double least = 1.0e30;
    int winner = -1;
    for (int j = 0; j < TUnitBlocks::kBlock; ++j) {
        const double bj = best[j / W][j % W];
        const int u = static_cast<int>(bestBlock[j / W][j % W]) * TUnitBlocks::kBlock + j;
        if (bj < least || (bj == least && winner >= 0 && u < winner)) least = bj, winner = u;
    }
    return winner;
}

// The units first to end - 1; whole blocks move in vector lanes, the lanes
// of a part of a block one by one.
template <class V>
NB_WIDE_INLINE void MoveInBlocks(double* blocks, int nIn, int first, int end, const double* x, double rate) {
    constexpr int W = kWidth<V>, P = kParts<V>;
    const int n = TUnitBlocks::kBlock;
    for (int u = first; u < end; u = (u / n + 1) * n) {
        double* p = blocks + static_cast<size_t>(u / n) * nIn * n;
        const int lo = u % n;
        const int hi = std::min(n, end - u / n * n);
        if (lo == 0 && hi == n) {
            for (int i = 0; i < nIn; ++i, p += n) {
#pragma GCC unroll 8
                for (int k = 0; k < P; ++k) {
                    const V w = Load<V>(p + k * W);
                    Store(p + k * W, w + rate * (x[i] - w));
                }
            }
        } else {
            for (int i = 0; i < nIn; ++i, p += n)
                for (int j = lo; j < hi; ++j) p[j] += rate * (x[i] - p[j]);
        }
    }
}

} // namespace

TUnitBlocks::TUnitBlocks(int inputs, int units)
    : nIn_(inputs), nUnits_(units), nBlocks_((units + kBlock - 1) / kBlock),
      blocks_(static_cast<size_t>(nBlocks_) * inputs * kBlock, std::numeric_limits<double>::quiet_NaN()) {}

void TUnitBlocks::Load(const double* w) {
    for (int u = 0; u < nUnits_; ++u)
        for (int i = 0; i < nIn_; ++i) At(u, i) = w[static_cast<size_t>(u) * nIn_ + i];
}

void TUnitBlocks::Store(double* w) const {
    for (int u = 0; u < nUnits_; ++u)
        for (int i = 0; i < nIn_; ++i) w[static_cast<size_t>(u) * nIn_ + i] = At(u, i);
}

int TUnitBlocks::Nearest(const double* x) const {
    const double* blocks = blocks_.data();
    int winner = -1;
    wide::RunLanes([&]<class V>() NB_WIDE_LAMBDA { winner = NearestInBlocks<V>(blocks, nBlocks_, nIn_, x); });
    return winner;
}

void TUnitBlocks::Move(int first, int count, const double* x, double rate) {
    if (count <= 0) return;
    int end = first + count;
    // The padding lanes after the last unit may move along: they stay not-a-number.
    if (end == nUnits_) end = nBlocks_ * kBlock;
    double* blocks = blocks_.data();
    wide::RunLanes([&]<class V>() NB_WIDE_LAMBDA { MoveInBlocks<V>(blocks, nIn_, first, end, x, rate); });
}

} // namespace nimbrel
