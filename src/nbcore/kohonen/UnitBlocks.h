#pragma once
// A copy of a map's weights laid out for the trainer's winner search: units
// in blocks of eight, and within a block the eight units' weight i side by
// side, so one pass over the inputs computes eight distances in vector lanes.
// Each lane sums its own unit's squares input by input, exactly as the plain
// loop does, so the winner is the same. Units that pad the last block have
// weights that are not numbers and never win.
#include <cstddef>
#include <vector>

namespace nimbrel {

class TUnitBlocks {
public:
    // Room for a map of that many inputs and units.
    TUnitBlocks(int inputs, int units);

    // Takes the weights of every unit (unit u's vector at w + u * inputs).
    void Load(const double* w);
    // As NearestUnit over the loaded weights.
    int Nearest(const double* x) const;
    // Unit u's weight i is UnitWeights(u)[i * kStride]; the trainer writes
    // every change through here too.
    static constexpr int kStride = 8;
    double* UnitWeights(int u) { return &At(u, 0); }

private:
    static constexpr int kBlock = kStride;

    double& At(int u, int i) {
        return blocks_[(static_cast<size_t>(u / kBlock) * nIn_ + i) * kBlock + u % kBlock];
    }

    int nIn_;
    int nUnits_;
    int nBlocks_;
    std::vector<double> blocks_;  // block, input, unit within the block
};

} // namespace nimbrel
