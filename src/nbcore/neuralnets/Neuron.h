#pragma once
// Neurons. A layer keeps its neurons in one array of the concrete neuron class,
// so a neuron is never a heap object of its own; its output slot points into
// the layer's value array.
#include <cstdint>
#include <string>

#include "nbcore/neuralnets/ActFunctions.h"

namespace nimbrel {

class TBasicLayer;

enum class TNeuronKind : std::uint8_t { Basic, Gain, Condition };

class TBasicNeuron {
public:
    TBasicNeuron() = default;
    TBasicNeuron(const TBasicNeuron&) = default;
    TBasicNeuron& operator=(const TBasicNeuron&) = default;
    virtual ~TBasicNeuron() = default;

    // Calls the neuron's own function (the layer's common function is not consulted).
    virtual void Activate(double x) { activation(*this, x); }
    virtual int GetNumParameters() const { return 0; }
    virtual void GetParameters(double* out) const { (void)out; }
    virtual void SetParameters(const double* in) { (void)in; }
    virtual std::string GetParameterName(int i) const;
    // Called after a layer copied the plain fields of another neuron into this one.
    virtual void CopyFrom(const TBasicNeuron& other) { (void)other; }

    // Sets the function and clears the owner layer's common function.
    void SetActivation(TActivationFn fn);
    TActivationFn GetActivation() const { return activation; }

    TNeuronKind Kind() const { return kind; }
    double Output() const { return *output; }

    int layerNumber = 0;
    int index = 0;
    double* output = nullptr;      // the neuron's element of its layer's value array
    TBasicLayer* owner = nullptr;  // not owned
    TActivationFn activation = ActError;

protected:
    explicit TBasicNeuron(TNeuronKind k) : kind(k) {}
    TNeuronKind kind = TNeuronKind::Basic;
};

class TGainNeuron : public TBasicNeuron {
public:
    TGainNeuron() : TBasicNeuron(TNeuronKind::Gain) {}
    int GetNumParameters() const override { return 1; }
    void GetParameters(double* out) const override { out[0] = gain; }
    void SetParameters(const double* in) override { gain = in[0]; }
    std::string GetParameterName(int i) const override;

    double gain = 1.0;
};

// A Nerix condition neuron: its centre is also the weight of the link from its
// input; the neighbours are the condition neurons of the same input with the
// next lower and next higher MF number (none at the ends).
class TConditionNeuron : public TBasicNeuron {
public:
    TConditionNeuron() : TBasicNeuron(TNeuronKind::Condition) {}

    double centre = 0.0;
    TConditionNeuron* left = nullptr;   // not owned
    TConditionNeuron* right = nullptr;  // not owned
};

// The gain read by the "-gain" functions: a gain neuron's own, 1.0 for any other.
inline double NeuronGain(const TBasicNeuron& n) {
    return n.Kind() == TNeuronKind::Gain ? static_cast<const TGainNeuron&>(n).gain : 1.0;
}

} // namespace nimbrel
