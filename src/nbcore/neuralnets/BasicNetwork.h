#pragma once
// The network skeleton every kind shares: layers in index order (layer 0 the
// bias slot, inLayer the input, outLayer the output), one connection object
// per ordered pair of layers and a table of activation-function names.
#include <memory>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/Connections.h"
#include "nbcore/neuralnets/FnRegistry.h"
#include "nbcore/neuralnets/Layer.h"

namespace nimbrel {

class TBasicNetwork {
public:
    // An empty shell for derived constructors that call Init themselves.
    TBasicNetwork();
    explicit TBasicNetwork(int n);
    // Deep copy: every layer and connection object cloned, a fresh function table.
    TBasicNetwork(const TBasicNetwork& other);
    TBasicNetwork& operator=(const TBasicNetwork& other);
    virtual ~TBasicNetwork();

    // A deep copy of the same kind (the copy constructor of the dynamic type).
    virtual std::unique_ptr<TBasicNetwork> Clone() const;

    // The weight vector: pairs from-layer by from-layer, to-layer within, each
    // pair's weights in its own order. Flag 1: every existing weight; any other:
    // the existing and trainable ones.
    virtual int GetNumWeights(int flag);
    virtual int GetWeights(double* destination, int flag);
    virtual int SetWeights(const double* source, int flag);
    virtual void RandomizeWeights(double low, double high);
    // A pair that is connected keeps its weights; otherwise it becomes a pruned
    // pair with every link existing, trainable and 0.0.
    virtual void Connect(int from, int to);
    virtual void Disconnect(int from, int to);
    // The forward pass of one input vector (input-layer size) into outputs
    // (output-layer size).
    virtual void Recall(const double* inputs, double* outputs);
    virtual const char* GetNetworkType() const { return "Basic"; }

    // Allocates n layer slots (filled by the caller), an empty connection for
    // every pair and the function table with the built-ins.
    void Init(int n);

    int GetNumLayers() const { return nLayers; }
    int GetInputLayer() const { return inLayer; }
    int GetOutputLayer() const { return outLayer; }
    void SetInputLayer(int layer);
    void SetOutputLayer(int layer);
    bool HasLayer(int i) const { return i >= 0 && i < nLayers && layers[i] != nullptr; }
    TBasicLayer& GetLayer(int i) const {
        NB_CHECK(HasLayer(i));
        return *layers[i];
    }
    // Puts a layer into slot i (its number must be i), replacing what was there.
    void SetLayer(int i, std::unique_ptr<TBasicLayer> layer);
    TBasicConnections& GetConnections(int from, int to) const {
        NB_CHECK(from >= 0 && from < nLayers && to >= 0 && to < nLayers);
        return *conns[static_cast<size_t>(to) * nLayers + from];
    }
    // Replaces the object of a pair (its layer numbers must be the pair's).
    void SetConnections(int from, int to, std::unique_ptr<TBasicConnections> c);
    TFnRegistry& GetFnRegistry() const { return *registry; }

    int GetNumNeurons() const;
    // The neuron at a position counted over all layers in layer order.
    TBasicNeuron& GetNeuron(int index) const;
    void IterateInto(TIterateObj& visitor, int layer, int neuron, int flag);
    void IterateFrom(TIterateObj& visitor, int layer, int neuron, int flag);

    // Structural editing (layer numbers and neuron positions count from 0).
    void InsertNeuron(int layer, int node, double low, double high, bool attached);
    void RemoveNeuron(int layer, int node);
    int PruneDeadNodes();
    void InsertLayer(int position, std::unique_ptr<TBasicLayer> layer);
    void RemoveLayer(int position);

protected:
    // Makes the connection object that Connect puts into an unconnected pair.
    virtual std::unique_ptr<TBasicConnections> MakeConnection(int from, int to);
    void CheckPair(int from, int to, const char* where) const;
    void CheckEditableLayer(int layer, const char* where) const;
    void Renumber();

    int nLayers = 0;
    int inLayer = 1;
    int outLayer = 0;
    std::vector<std::unique_ptr<TBasicLayer>> layers;
    // Element to * nLayers + from is the object of the pair (from, to).
    std::vector<std::unique_ptr<TBasicConnections>> conns;
    std::unique_ptr<TFnRegistry> registry;

private:
    void CopyStructureFrom(const TBasicNetwork& other);
};

// The network kind whose connected pairs are dense.
class TConnectedNetwork : public TBasicNetwork {
public:
    // Layer inLayer a TSimpleInputLayer, every other a TSimpleLayer; no pair
    // connected until Connect.
    TConnectedNetwork(int n, const std::vector<int>& sizes);
    explicit TConnectedNetwork(int n) : TBasicNetwork(n) {}
    TConnectedNetwork() = default;
    TConnectedNetwork(const TConnectedNetwork&) = default;
    TConnectedNetwork& operator=(const TConnectedNetwork&) = default;

    std::unique_ptr<TBasicNetwork> Clone() const override;
    const char* GetNetworkType() const override { return "Connected"; }

protected:
    std::unique_ptr<TBasicConnections> MakeConnection(int from, int to) override;
};

} // namespace nimbrel
