#pragma once
// Recall of a layer-by-layer network over its own copy of the weights, each
// pair laid out from-neuron by from-neuron (w[f * stride + t], the transpose
// of the pair's block). The to-neurons of a layer then sit side by side, so
// four of their sums advance in one register, each still taken from 0.0 over
// f = 0, 1, ... as AggregateRows takes it: the outputs and the values left in
// the layers are the bits of TBasicNetwork::Recall.
// A row whose length is a multiple of 256 bytes gets one cache line of
// padding: otherwise a column walk over the rows hits a few cache sets only,
// and each row's stores alias the next rows' loads (same address modulo
// 4 KiB), which made power-of-two widths several times slower.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "nbcore/neuralnets/ActFunctions.h"

namespace nimbrel {

class TBasicNetwork;
class TMatrixConnections;

// The distance between from-neuron rows of a pair into nTo neurons: for more
// than one, a multiple of four, so that every row of a block starting a cache
// line starts on 32 bytes.
std::size_t ColumnStride(int nTo);

// Doubles whose first one starts a cache line, for the kernels' blocks: a
// wide load from an aligned row never straddles two lines, whatever memory
// the block happens to get.
template <class T>
struct TLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kLine{64};
    TLineAllocator() = default;
    template <class U>
    TLineAllocator(const TLineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kLine)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, kLine); }
    template <class U>
    bool operator==(const TLineAllocator<U>&) const {
        return true;
    }
};
using TLineDoubles = std::vector<double, TLineAllocator<double>>;

// A pair's block (block[t * nFrom + f]) to the from-neuron layout
// (cols[f * stride + t]) and back; the padding is left alone.
void BlockToColumns(const double* block, int nFrom, int nTo, std::size_t stride, double* cols);
void ColumnsToBlock(const double* cols, int nFrom, int nTo, std::size_t stride, double* block);

class TLayeredRecall {
public:
    struct Pair {
        int from = 0;
        int to = 0;
        int nFrom = 0;
        int nTo = 0;
        TMatrixConnections* source = nullptr;
        std::size_t offset = 0;  // of the pair's block in Weights()
        std::size_t stride = 0;  // ColumnStride(nTo)
    };
    struct Layer {
        double* y = nullptr;  // the layer's own values
        int count = 0;
        bool input = false;
        TActivationKernel activate = nullptr;  // null: no neurons
        bool sigmoid = false;                  // activate is the sigmoid's, done inline
        // A sigmoid layer's pair into the one neuron of the next layer, the
        // last pair of that layer: its sum is taken along with the sigmoid.
        int feeds = -1;
        std::vector<int> pairs;                // into this layer, from-layer ascending
    };

    // Null unless the network recalls layer by layer (the basic recall), every
    // layer is a plain one whose function has an array form, and every pair
    // into a higher layer is a matrix with every link existing. Takes the
    // network's weights.
    static std::unique_ptr<TLayeredRecall> For(TBasicNetwork& net);

    // Takes the network's current weights; puts them back.
    void LoadWeights();
    void StoreWeights() const;

    // TBasicNetwork::Recall on the weights held here.
    void Recall(const double* inputs, double* outputs);

    // Pairs ordered from-layer by from-layer, to-layer within.
    const std::vector<Pair>& Pairs() const { return pairs_; }
    const std::vector<Layer>& Layers() const { return layers_; }
    double* Weights() { return weights_.data(); }
    std::size_t WeightCount() const { return weights_.size(); }

private:
    std::vector<Pair> pairs_;
    std::vector<Layer> layers_;
    TLineDoubles weights_;  // every pair's block starts a cache line
    int outLayer_ = 0;
};

} // namespace nimbrel
