#pragma once
// The trainer's working copy of a map's weights during an epoch, laid out for
// vector lanes across units: units in blocks of eight, and within a block the
// eight units' weight i side by side (block, input, unit within the block).
// One pass over the inputs then computes eight distances, and a move of a run
// of units walks memory in unit stride. Each lane does exactly the arithmetic
// of the plain per-unit loop, in its order (a unit's distance summed input by
// input; w += rate * (x - w)), so winners and weights are bit for bit those of
// the plain loop. Units that pad the last block hold values that are not
// numbers: they never win, and moving them leaves them so.
//
// The kernels are built for several instruction sets (RunLanes of
// WideVectors.h); the widest one the processor has runs.
#include <cstddef>
#include <vector>

namespace nimbrel {

class TUnitBlocks {
public:
    static constexpr int kBlock = 8;

    // Room for a map of that many inputs and units.
    TUnitBlocks(int inputs, int units);

    // Takes the weights of every unit (unit u's vector at w + u * inputs).
    void Load(const double* w);
    // Gives them back in the same layout.
    void Store(double* w) const;
    // As NearestUnit over the copy.
    int Nearest(const double* x) const;
    // Moves the units first, first + 1, ..., first + count - 1 towards x:
    // w += rate * (x - w).
    void Move(int first, int count, const double* x, double rate);

private:
    double& At(int u, int i) {
        return blocks_[(static_cast<size_t>(u / kBlock) * nIn_ + i) * kBlock + u % kBlock];
    }
    double At(int u, int i) const {
        return blocks_[(static_cast<size_t>(u / kBlock) * nIn_ + i) * kBlock + u % kBlock];
    }

    int nIn_;
    int nUnits_;
    int nBlocks_;
    std::vector<double> blocks_;
};

} // namespace nimbrel
