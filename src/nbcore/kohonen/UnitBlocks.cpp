#include "nbcore/kohonen/UnitBlocks.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace nimbrel {

namespace {

// Eight lanes, one per unit of a block; a lane mask of the same width.
typedef double Lanes __attribute__((vector_size(64)));
typedef long long Mask __attribute__((vector_size(64)));
static_assert(sizeof(Lanes) == TUnitBlocks::kBlock * sizeof(double));

#if defined(__x86_64__) && defined(__ELF__)
#define NB_LANE_KERNEL __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define NB_LANE_KERNEL
#endif

// Lanes go to and from helpers by reference only: a vector this wide passed
// by value would need the widest instruction set in every build.
inline void LoadLanes(Lanes& v, const double* p) { std::memcpy(&v, p, sizeof v); }
inline void StoreLanes(double* p, const Lanes& v) { std::memcpy(p, &v, sizeof v); }
// to := from in the lanes where the mask is set.
inline void Blend(Lanes& to, const Mask& m, const Lanes& from) { to = (Lanes)(((Mask)from & m) | ((Mask)to & ~m)); }

// Each lane keeps the least distance it has seen (strictly less replaces, so
// the first block reaching it stays) and that block's number; the lanes'
// bests are then compared in unit order. That is the plain scan's winner:
// the lowest unit of the least distance below 1.0e30.
NB_LANE_KERNEL int NearestInBlocks(const double* blocks, int nBlocks, int nIn, const double* x) {
    Lanes best = {};
    best += 1.0e30;
    Lanes bestBlock = {};
    const double* p = blocks;
    for (int b = 0; b < nBlocks; ++b) {
        Lanes d = {};
        for (int i = 0; i < nIn; ++i, p += TUnitBlocks::kBlock) {
            Lanes w;
            LoadLanes(w, p);
            const Lanes e = x[i] - w;
            d += e * e;
        }
        const Mask beats = d < best;
        Blend(best, beats, d);
        Blend(bestBlock, beats, Lanes{} + b);
    }
    double least = 1.0e30;
    int winner = -1;
    for (int j = 0; j < TUnitBlocks::kBlock; ++j) {
        const int u = static_cast<int>(bestBlock[j]) * TUnitBlocks::kBlock + j;
        if (best[j] < least || (best[j] == least && winner >= 0 && u < winner)) least = best[j], winner = u;
    }
    return winner;
}

// The units first to end - 1; whole blocks move in vector lanes, the lanes
// of a part of a block one by one.
NB_LANE_KERNEL void MoveInBlocks(double* blocks, int nIn, int first, int end, const double* x, double rate) {
    const int n = TUnitBlocks::kBlock;
    for (int u = first; u < end; u = (u / n + 1) * n) {
        double* p = blocks + static_cast<size_t>(u / n) * nIn * n;
        const int lo = u % n;
        const int hi = std::min(n, end - u / n * n);
        if (lo == 0 && hi == n) {
            for (int i = 0; i < nIn; ++i, p += n) {
                Lanes w;
                LoadLanes(w, p);
                StoreLanes(p, w + rate * (x[i] - w));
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

int TUnitBlocks::Nearest(const double* x) const { return NearestInBlocks(blocks_.data(), nBlocks_, nIn_, x); }

void TUnitBlocks::Move(int first, int count, const double* x, double rate) {
    if (count <= 0) return;
    int end = first + count;
    // The padding lanes after the last unit may move along: they stay not-a-number.
    if (end == nUnits_) end = nBlocks_ * kBlock;
    MoveInBlocks(blocks_.data(), nIn_, first, end, x, rate);
}

} // namespace nimbrel
