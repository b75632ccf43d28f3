#pragma once
// Layers: an array of neurons plus one contiguous value array. During Recall the
// values hold the net inputs and are then overwritten in place by the outputs,
// which the network, the connections and the trainers read directly.
#include <memory>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/ActFunctions.h"
#include "nbcore/neuralnets/Neuron.h"

namespace nimbrel {

class TBasicNetwork;

class TBasicLayer {
public:
    TBasicLayer(const TBasicLayer&) = delete;
    TBasicLayer& operator=(const TBasicLayer&) = delete;
    virtual ~TBasicLayer() = default;

    // Applies the activation functions to x (neuron i gets x[i]); outputs go to the values.
    virtual void Activate(const double* x);
    virtual TBasicNeuron& GetNeuron(int i) = 0;
    // Computes the values from the network's input vector and the lower layers.
    virtual void Recall(const double* inputs);
    // The kind word stored as LayerType in the network file.
    virtual const char* GetLayerType() const = 0;
    // A new layer of the same kind, number, size, functions and parameters, bound to network.
    virtual std::unique_ptr<TBasicLayer> Clone(TBasicNetwork& network) const = 0;
    // Neuron editing keeps the neurons, the value array and the count consistent.
    virtual void RemoveNeuron(int k) = 0;
    virtual void InsertNeuron(int k);
    // A constant code per kind: 1 simple and input, 4 condition, 5 Nerix output; 0 none.
    virtual int GetLayerKind() const { return 0; }
    // Whether RemoveNeuron and InsertNeuron are supported (structural editing asks first).
    virtual bool CanEditNeurons() const { return false; }

    // Stores fn as the common function and gives it to every neuron.
    void SetActivation(TActivationFn fn);
    // The common function; when none is stored, "null" for a layer without
    // neurons, else the function all neurons share (then stored), else null.
    TActivationFn GetCommonActivation();
    TActivationFn StoredCommonActivation() const { return commonFn; }
    // A neuron got a function of its own: the layer falls back to per-neuron functions.
    void ClearCommonActivation() { commonFn = nullptr; commonKernel = nullptr; }

    int GetNumDimensions() const { return static_cast<int>(dimensions.size()); }
    void GetDimensions(int* parameters) const;
    void SetDimensions(int n, const int* parameters);
    const std::vector<int>& Dimensions() const { return dimensions; }

    int Count() const { return count; }
    int LayerNumber() const { return layerNumber; }
    // Renumbers the layer and its neurons (the network moves layers when editing).
    void SetLayerNumber(int number);
    double* Values() { return values.data(); }
    const double* Values() const { return values.data(); }
    TBasicNetwork& Network() const { return *network; }
    void SetNetwork(TBasicNetwork& net) { network = &net; }

protected:
    // Checks the count before anything is allocated; values start at 0.0.
    TBasicLayer(TBasicNetwork* network, int layerNumber, int count);
    // Gives a cloned layer a fresh zeroed value array of the source's count,
    // the source's dimensions and its common function.
    void CopyBase(const TBasicLayer& source);
    void StoreCommon(TActivationFn fn);
    // Applies the stored common function, or each neuron's own, neuron by neuron.
    template <class N>
    void ActivateNodes(std::vector<N>& nodes, const double* x);
    // Neuron array helpers shared by the simple kinds.
    template <class N>
    void BuildNodes(std::vector<N>& nodes);
    template <class N>
    void RebindNodes(std::vector<N>& nodes);
    template <class N>
    void RemoveNode(std::vector<N>& nodes, int k);
    template <class N>
    N& InsertNode(std::vector<N>& nodes, int k);

    TBasicNetwork* network;  // not owned
    TActivationFn commonFn = nullptr;
    TActivationKernel commonKernel = nullptr;  // array form of commonFn, when it has one
    int count;
    int layerNumber;
    std::vector<double> values;
    std::vector<int> dimensions;
};

class TSimpleLayer : public TBasicLayer {
public:
    TSimpleLayer(TBasicNetwork* network, int layerNumber, int count);
    void Activate(const double* x) override;
    TBasicNeuron& GetNeuron(int i) override;
    const char* GetLayerType() const override { return "Simple"; }
    std::unique_ptr<TBasicLayer> Clone(TBasicNetwork& network) const override;
    void RemoveNeuron(int k) override;
    void InsertNeuron(int k) override;
    int GetLayerKind() const override { return 1; }
    bool CanEditNeurons() const override { return true; }

protected:
    // Copies dimensions, common function and every neuron's plain fields from source.
    void CopyLayerFrom(const TSimpleLayer& source);
    std::vector<TBasicNeuron> nodes;
};

// The input layer: at the network's input position its outputs are the inputs.
class TSimpleInputLayer : public TSimpleLayer {
public:
    TSimpleInputLayer(TBasicNetwork* network, int layerNumber, int count);
    void Recall(const double* inputs) override;
    const char* GetLayerType() const override { return "Input"; }
    std::unique_ptr<TBasicLayer> Clone(TBasicNetwork& network) const override;
};

class TGainLayer : public TBasicLayer {
public:
    TGainLayer(TBasicNetwork* network, int layerNumber, int count, double gain);
    void SetGain(double gain);
    void Activate(const double* x) override;
    TBasicNeuron& GetNeuron(int i) override;
    const char* GetLayerType() const override { return "Gain"; }
    std::unique_ptr<TBasicLayer> Clone(TBasicNetwork& network) const override;
    void RemoveNeuron(int k) override;
    void InsertNeuron(int k) override;
    bool CanEditNeurons() const override { return true; }
    TGainNeuron& Node(int i) { return nodes[i]; }

private:
    std::vector<TGainNeuron> nodes;
};

// Neuron array helpers, here so that the layer kinds of other files can use them.
template <class N>
void TBasicLayer::ActivateNodes(std::vector<N>& nodes, const double* x) {
    if (commonKernel) {
        commonKernel(x, values.data(), count);
    } else if (commonFn) {
        for (int i = 0; i < count; ++i) commonFn(nodes[i], x[i]);
    } else {
        for (int i = 0; i < count; ++i) nodes[i].activation(nodes[i], x[i]);
    }
}

template <class N>
void TBasicLayer::BuildNodes(std::vector<N>& nodes) {
    nodes.assign(static_cast<size_t>(count), N{});
    for (int i = 0; i < count; ++i) {
        nodes[i].layerNumber = layerNumber;
        nodes[i].index = i;
        nodes[i].activation = ActError;
    }
    RebindNodes(nodes);
}

template <class N>
void TBasicLayer::RebindNodes(std::vector<N>& nodes) {
    for (int i = 0; i < count; ++i) {
        nodes[i].owner = this;
        nodes[i].output = &values[i];
    }
}

template <class N>
void TBasicLayer::RemoveNode(std::vector<N>& nodes, int k) {
    NB_CHECK(k >= 0 && k < count);
    nodes.erase(nodes.begin() + k);
    --count;
    values.assign(static_cast<size_t>(count), 0.0);
    RebindNodes(nodes);
}

template <class N>
N& TBasicLayer::InsertNode(std::vector<N>& nodes, int k) {
    NB_CHECK(k >= 0 && k <= count);
    nodes.insert(nodes.begin() + k, N{});
    ++count;
    values.assign(static_cast<size_t>(count), 0.0);
    N& fresh = nodes[k];
    fresh.layerNumber = layerNumber;
    fresh.index = k;
    fresh.activation = commonFn ? commonFn : ActError;
    RebindNodes(nodes);
    return fresh;
}

} // namespace nimbrel
