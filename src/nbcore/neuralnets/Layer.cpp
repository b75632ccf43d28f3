/*
 * Implements the layer base class and its simple, input and gain kinds. Recall gathers net inputs
 * in the value array, and Activate then replaces them in place with outputs. Neurons hold pointers
 * to their owner and their slot in that array, so code that rebuilds the array has to rebind them.
 * A common function, when stored, spares asking the neurons one by one.
 */
#include "nbcore/neuralnets/Layer.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel {

namespace {
int CheckedCount(int count) {
    if (count < 0 || count > kMaxLayerNeurons)
        throw TException("Invalid number of neurons in a layer: " + std::to_string(count),
                         "Bad Parameter", "TBasicLayer::TBasicLayer", nullptr);
    return count;
}
} // namespace

// The member count is declared before values, so the check runs before the array is sized; a
// negative count would otherwise turn into a huge size.
TBasicLayer::TBasicLayer(TBasicNetwork* network, int layerNumber, int count)
    : network(network), count(CheckedCount(count)), layerNumber(layerNumber),
      values(static_cast<size_t>(count), 0.0) {}

void TBasicLayer::Activate(const double* x) {
    if (commonFn) {
        for (int i = 0; i < count; ++i) commonFn(GetNeuron(i), x[i]);
    } else {
        for (int i = 0; i < count; ++i) {
            // No common function is stored, so neurons may differ and their own functions are
            // called.
            TBasicNeuron& n = GetNeuron(i);
            n.GetActivation()(n, x[i]);
        }
    }
}

void TBasicLayer::Recall(const double* inputs) {
    double* v = values.data();
    if (layerNumber == network->GetInputLayer()) {
        std::cerr << "!Warning: changed input layer (TSimpleLayer)" << std::endl;
        std::copy(inputs, inputs + count, v);
    } else {
        std::fill(v, v + count, 0.0);
    }
    // Layers are evaluated in ascending order for this to work: the lower layers must already hold
    // their outputs.
    for (int from = 0; from < layerNumber; ++from) network->GetConnections(from, layerNumber).Aggregate(v);
    // Input and output are the same array here. That works because neuron i needs just x[i], which
    // is read before its output replaces it.
    Activate(v);
}

void TBasicLayer::InsertNeuron(int) {
    throw TException(std::string("Cannot insert a neuron into a layer of type ") + GetLayerType(),
                     "Bad Parameter", "TBasicLayer::InsertNeuron", nullptr);
}

// Function and kernel change together, so that the kernel cannot belong to a different function
// than commonFn.
void TBasicLayer::StoreCommon(TActivationFn fn) {
    commonFn = fn;
    commonKernel = fn ? GetActivationKernel(fn) : nullptr;
}

void TBasicLayer::SetActivation(TActivationFn fn) {
    NB_CHECK(fn != nullptr);
    StoreCommon(fn);
    // The neurons get the function as well, so they still have it after ClearCommonActivation.
    for (int i = 0; i < count; ++i) GetNeuron(i).activation = fn;
}

// Not const, because a common function that is found gets stored. For an empty simple or gain
// layer this also means that a neuron inserted later starts with ActNull.
TActivationFn TBasicLayer::GetCommonActivation() {
    if (commonFn) return commonFn;
    if (count == 0) {
        StoreCommon(ActNull);
        return commonFn;
    }
    TActivationFn first = GetNeuron(0).GetActivation();
    for (int i = 1; i < count; ++i)
        if (GetNeuron(i).GetActivation() != first) return nullptr;
    StoreCommon(first);
    return commonFn;
}

void TBasicLayer::GetDimensions(int* parameters) const {
    // With no dimensions the pointer is not touched and may be null; otherwise it needs room for
    // GetNumDimensions values.
    if (dimensions.empty()) return;
    NB_CHECK(parameters != nullptr);
    std::copy(dimensions.begin(), dimensions.end(), parameters);
}

void TBasicLayer::SetDimensions(int n, const int* parameters) {
    NB_CHECK(n >= 0);
    if (n > 0) NB_CHECK(parameters != nullptr);
    dimensions.assign(parameters, parameters + n);
}

void TBasicLayer::SetLayerNumber(int number) {
    layerNumber = number;
    for (int i = 0; i < count; ++i) GetNeuron(i).layerNumber = number;
}

// Network and layer number stay those of the target. The new array may lie elsewhere, so callers
// must rebind their neurons afterwards.
void TBasicLayer::CopyBase(const TBasicLayer& source) {
    count = source.count;
    values.assign(static_cast<size_t>(count), 0.0);
    dimensions = source.dimensions;
    StoreCommon(source.commonFn);
}

// ---- TSimpleLayer

TSimpleLayer::TSimpleLayer(TBasicNetwork* network, int layerNumber, int count)
    : TBasicLayer(network, layerNumber, count) {
    BuildNodes(nodes);
}

void TSimpleLayer::Activate(const double* x) { ActivateNodes(nodes, x); }

TBasicNeuron& TSimpleLayer::GetNeuron(int i) {
    NB_CHECK(i >= 0 && i < count);
    return nodes[i];
}

void TSimpleLayer::CopyLayerFrom(const TSimpleLayer& source) {
    CopyBase(source);
    nodes.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        nodes[i].layerNumber = source.nodes[i].layerNumber;
        nodes[i].index = source.nodes[i].index;
        nodes[i].activation = source.nodes[i].activation;
        nodes[i].CopyFrom(source.nodes[i]);
    }
    // Comes last so that owner and output end up pointing into this layer and not into the source.
    RebindNodes(nodes);
}

std::unique_ptr<TBasicLayer> TSimpleLayer::Clone(TBasicNetwork& net) const {
    auto copy = std::make_unique<TSimpleLayer>(&net, layerNumber, count);
    copy->CopyLayerFrom(*this);
    return copy;
}

void TSimpleLayer::RemoveNeuron(int k) { RemoveNode(nodes, k); }

void TSimpleLayer::InsertNeuron(int k) { InsertNode(nodes, k); }

// ---- TSimpleInputLayer

TSimpleInputLayer::TSimpleInputLayer(TBasicNetwork* network, int layerNumber, int count)
    : TSimpleLayer(network, layerNumber, count) {
    // Replaces the ActError that BuildNodes gives to new neurons. The virtual GetNeuron used
    // inside already works, as the TSimpleLayer part is complete by now.
    SetActivation(ActLinear);
}

// Activate is not called, so the inputs pass through unchanged whatever function the neurons have.
// The caller must supply count values.
void TSimpleInputLayer::Recall(const double* inputs) {
    if (layerNumber == network->GetInputLayer()) {
        std::copy(inputs, inputs + count, values.data());
    } else {
        std::cerr << "!Warning: changed input layer (TSimpleInputLayer)" << std::endl;
        std::fill(values.begin(), values.end(), 0.0);
    }
}

std::unique_ptr<TBasicLayer> TSimpleInputLayer::Clone(TBasicNetwork& net) const {
    auto copy = std::make_unique<TSimpleInputLayer>(&net, layerNumber, count);
    copy->CopyLayerFrom(*this);
    return copy;
}

// ---- TGainLayer

TGainLayer::TGainLayer(TBasicNetwork* network, int layerNumber, int count, double gain)
    : TBasicLayer(network, layerNumber, count) {
    BuildNodes(nodes);
    SetGain(gain);
}

void TGainLayer::SetGain(double gain) {
    // The gain lives in the neurons, not in the layer, so this reaches the neurons present now.
    for (auto& n : nodes) n.gain = gain;
}

void TGainLayer::Activate(const double* x) {
    // Direct loops for the gain functions; the rest as any layer.
    double* v = values.data();
    // The gain loops come first because an array kernel receives just inputs, outputs and a count,
    // with no place for a gain per neuron.
    if (commonFn == ActSigmoidGain) {
        for (int i = 0; i < count; ++i) v[i] = SigmoidGainValue(nodes[i].gain, x[i]);
    } else if (commonFn == ActLinearGain) {
        for (int i = 0; i < count; ++i) v[i] = nodes[i].gain * x[i];
    } else if (commonFn == ActTanhGain) {
        for (int i = 0; i < count; ++i) v[i] = std::tanh(nodes[i].gain * x[i]);
    } else {
        ActivateNodes(nodes, x);
    }
}

TBasicNeuron& TGainLayer::GetNeuron(int i) {
    NB_CHECK(i >= 0 && i < count);
    return nodes[i];
}

std::unique_ptr<TBasicLayer> TGainLayer::Clone(TBasicNetwork& net) const {
    // The gain of 1.0 is a placeholder; the loop below copies the gain of each neuron.
    auto copy = std::make_unique<TGainLayer>(&net, layerNumber, count, 1.0);
    copy->CopyBase(*this);
    copy->nodes.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TGainNeuron& d = copy->nodes[i];
        d.layerNumber = nodes[i].layerNumber;
        d.index = nodes[i].index;
        d.activation = nodes[i].activation;
        d.gain = nodes[i].gain;
        d.CopyFrom(nodes[i]);
    }
    copy->RebindNodes(copy->nodes);
    return copy;
}

void TGainLayer::RemoveNeuron(int k) { RemoveNode(nodes, k); }

void TGainLayer::InsertNeuron(int k) {
    // Read before inserting: with k = 0 the new neuron itself would become nodes[0]. An empty
    // layer has no gain to inherit and uses 1.0.
    const double gain = nodes.empty() ? 1.0 : nodes[0].gain;
    InsertNode(nodes, k).gain = gain;
}

} // namespace nimbrel
