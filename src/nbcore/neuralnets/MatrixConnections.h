#pragma once
// The dense and pruned connection kinds. Both keep the pair's weights in one
// block of to-count x from-count doubles, row t (to-neuron t) after row t-1, so
// that recall and training run over contiguous memory; the pruned kind keeps
// one mask byte per link in the same layout.
#include <cstdint>
#include <vector>

#include "nbcore/neuralnets/Connections.h"

namespace nimbrel {

// net[t] += sum over f of x[f] * w[t * nFrom + f], each sum taken f = 0, 1, ...
// from 0.0 and added after its row. Four rows run side by side (independent
// sums, so the result is the same as row by row, only faster).
void AggregateRows(const double* x, const double* w, int nFrom, int nTo, double* net);
// The same over the links whose mask has FMaskExists.
void AggregateRowsMasked(const double* x, const double* w, const std::uint8_t* m, int nFrom, int nTo,
                         double* net);

// Storage shared by the dense and pruned kinds.
class TMatrixConnections : public TBasicConnections {
public:
    int FromCount() const { return nFrom; }
    int ToCount() const { return nTo; }
    // Row t starts at WeightData() + t * FromCount().
    double* WeightData() { return weights.data(); }
    const double* WeightData() const { return weights.data(); }
    double* Row(int to) { return weights.data() + static_cast<size_t>(to) * nFrom; }
    // Mask bytes in the weights' layout; null for the dense kind (every link
    // exists and is trainable).
    virtual const std::uint8_t* MaskData() const = 0;

    double* GetWeight(int from, int to) override;

protected:
    // Sizes from the layers' current counts, checked before allocating.
    TMatrixConnections(TBasicNetwork* network, int fromLayer, int toLayer);
    // A copy of source's storage bound to another network (Clone).
    TMatrixConnections(TBasicNetwork* network, const TMatrixConnections& source);
    bool InRange(int from, int to) const { return from >= 0 && from < nFrom && to >= 0 && to < nTo; }
    // The same pair in another network: same kind and shape.
    TMatrixConnections& MatrixPartner(TBasicNetwork& other) const;
    // Checks that the layers still have the counts the storage was built for.
    void CheckShape() const;

    int nFrom;
    int nTo;
    std::vector<double> weights;
};

// Dense: every link exists and is trainable.
class TConnectedConnections : public TMatrixConnections {
public:
    TConnectedConnections(TBasicNetwork* network, int fromLayer, int toLayer);

    int GetNumWeights(int flag) override;
    // Dense pairs give and take their weights from-neuron by from-neuron.
    int GetWeights(double* destination, int flag) override;
    int SetWeights(const double* source, int flag) override;
    void RandomizeWeights(double low, double high) override;
    void Aggregate(double* netInputs) override;
    bool IsValid(int from, int to) const override { return InRange(from, to); }
    void AddWeight(int, int) override {}
    void UnfreezeWeight(int, int) override {}
    void IterateInto(TIterateObj& visitor, int to, int flag) override;
    void IterateFrom(TIterateObj& visitor, int from, int flag) override;
    void Iterate(TIterateObj& visitor, int flag) override;
    void Iterate2(TIterateObj2& visitor, TBasicNetwork& second, int flag) override;
    void Iterate3(TIterateObj3& visitor, TBasicNetwork& second, TBasicNetwork& third,
                  int flag) override;
    const char* GetConnectionsNType() const override { return "FullyConnected"; }
    std::unique_ptr<TBasicConnections> Clone(TBasicNetwork& network) const override;
    void RemoveFromNeuron(int k) override;
    void RemoveToNeuron(int k) override;
    void InsertFromNeuron(int k, double low, double high, bool attached) override;
    void InsertToNeuron(int k, double low, double high, bool attached) override;
    bool CanEditNeurons(bool attached) const override { return attached; }
    const std::uint8_t* MaskData() const override { return nullptr; }

private:
    TConnectedConnections(TBasicNetwork* network, const TConnectedConnections& source)
        : TMatrixConnections(network, source) {}
};

// Pruned: a mask byte per link; made with every link existing, trainable and 0.0.
class TPrunedConnections : public TMatrixConnections {
public:
    TPrunedConnections(TBasicNetwork* network, int fromLayer, int toLayer);

    int GetNumWeights(int flag) override;
    // Pruned pairs give and take their weights to-neuron by to-neuron.
    int GetWeights(double* destination, int flag) override;
    int SetWeights(const double* source, int flag) override;
    void RandomizeWeights(double low, double high) override;
    void Aggregate(double* netInputs) override;
    bool IsValid(int from, int to) const override;
    bool IsTrainable(int from, int to) const override;
    void RemoveWeight(int from, int to) override;
    void AddWeight(int from, int to) override;
    void UnfreezeWeight(int from, int to) override;
    void FreezeWeight(int from, int to) override;
    void IterateInto(TIterateObj& visitor, int to, int flag) override;
    void IterateFrom(TIterateObj& visitor, int from, int flag) override;
    void Iterate(TIterateObj& visitor, int flag) override;
    void Iterate2(TIterateObj2& visitor, TBasicNetwork& second, int flag) override;
    void Iterate3(TIterateObj3& visitor, TBasicNetwork& second, TBasicNetwork& third,
                  int flag) override;
    const char* GetConnectionsNType() const override { return "Pruneable"; }
    std::uint8_t GetFlags(int from, int to) const override;
    void SetFlags(int from, int to, std::uint8_t value) override;
    std::unique_ptr<TBasicConnections> Clone(TBasicNetwork& network) const override;
    void RemoveFromNeuron(int k) override;
    void RemoveToNeuron(int k) override;
    void InsertFromNeuron(int k, double low, double high, bool attached) override;
    void InsertToNeuron(int k, double low, double high, bool attached) override;
    bool CanEditNeurons(bool) const override { return true; }
    const std::uint8_t* MaskData() const override { return masks.data(); }

private:
    TPrunedConnections(TBasicNetwork* network, const TPrunedConnections& source);
    size_t At(int from, int to) const { return static_cast<size_t>(to) * nFrom + from; }
    // Whether some link does not exist; recounted only after masks changed.
    bool HasMissingLinks() const;

    std::vector<std::uint8_t> masks;
    mutable int64_t missingLinks = 0;  // -1: unknown
};

} // namespace nimbrel
