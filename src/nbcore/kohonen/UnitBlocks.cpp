#include "nbcore/kohonen/UnitBlocks.h"

#include <cstring>
#include <limits>

namespace nimbrel {

namespace {
typedef double Lanes __attribute__((vector_size(16)));  // two units side by side

inline Lanes LoadLanes(const double* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
} // namespace

TUnitBlocks::TUnitBlocks(int inputs, int units)
    : nIn_(inputs), nUnits_(units), nBlocks_((units + kBlock - 1) / kBlock),
      blocks_(static_cast<size_t>(nBlocks_) * inputs * kBlock, std::numeric_limits<double>::quiet_NaN()) {}

void TUnitBlocks::Load(const double* w) {
    for (int u = 0; u < nUnits_; ++u)
        for (int i = 0; i < nIn_; ++i) At(u, i) = w[static_cast<size_t>(u) * nIn_ + i];
}

int TUnitBlocks::Nearest(const double* x) const {
    double best = 1.0e30;
    int winner = -1;
    const double* p = blocks_.data();
    for (int b = 0; b < nBlocks_; ++b) {
        Lanes d0 = {0.0, 0.0}, d1 = d0, d2 = d0, d3 = d0;
        for (int i = 0; i < nIn_; ++i, p += kBlock) {
            const Lanes xi = {x[i], x[i]};
            const Lanes e0 = xi - LoadLanes(p);
            const Lanes e1 = xi - LoadLanes(p + 2);
            const Lanes e2 = xi - LoadLanes(p + 4);
            const Lanes e3 = xi - LoadLanes(p + 6);
            d0 += e0 * e0;
            d1 += e1 * e1;
            d2 += e2 * e2;
            d3 += e3 * e3;
        }
        // Mostly no unit of a block beats the best so far; only when one
        // does are the eight compared in unit order (ties to the lowest index).
        const Lanes bestLanes = {best, best};
        const auto beats = (d0 < bestLanes) | (d1 < bestLanes) | (d2 < bestLanes) | (d3 < bestLanes);
        if ((beats[0] | beats[1]) == 0) continue;
        const double d[kBlock] = {d0[0], d0[1], d1[0], d1[1], d2[0], d2[1], d3[0], d3[1]};
        for (int j = 0; j < kBlock; ++j)
            if (d[j] < best) best = d[j], winner = b * kBlock + j;
    }
    return winner;
}

} // namespace nimbrel
