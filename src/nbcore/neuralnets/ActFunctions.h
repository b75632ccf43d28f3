#pragma once
// The twelve activation functions of the library. A function takes the neuron
// and its net input and writes the neuron's output slot; functions are
// compared by identity (the pointer), and networks name them through their
// TFnRegistry.
#include <cmath>

#include "nbcore/base/Ranges.h"

namespace nimbrel {

class TBasicNeuron;

using TActivationFn = void (*)(TBasicNeuron& neuron, double x);

// Mark a neuron given no function, a layer without neurons and the Nerix output
// layer: reaching one of them during a recall throws TException.
void ActError(TBasicNeuron& neuron, double x);
void ActNull(TBasicNeuron& neuron, double x);
void ActCog(TBasicNeuron& neuron, double x);

void ActBias(TBasicNeuron& neuron, double x);
void ActLinear(TBasicNeuron& neuron, double x);
void ActSaturatedLinear(TBasicNeuron& neuron, double x);
void ActSigmoid(TBasicNeuron& neuron, double x);
void ActTanh(TBasicNeuron& neuron, double x);
// The "-gain" functions read the gain of a TGainNeuron (1.0 for other neurons).
void ActLinearGain(TBasicNeuron& neuron, double x);
void ActSigmoidGain(TBasicNeuron& neuron, double x);
void ActTanhGain(TBasicNeuron& neuron, double x);
// Triangular membership of a TConditionNeuron (Nerix); throws for other neurons.
void ActNerixCondition(TBasicNeuron& neuron, double x);

// Scalar forms, shared by the array kernels, the layers and the trainers.
inline double SigmoidValue(double x) { return x < -500.0 ? 1.0e-300 : 1.0 / (1.0 + std::exp(-x)); }
inline double SaturatedLinearValue(double x) {
    if (x > 1.0) return 1.0;
    if (x > 0.0) return x;
    return 0.0; // x <= 0.0 and not-a-number
}
inline double SigmoidGainValue(double gain, double x) { return 1.0 / (1.0 + std::exp(-gain * x)); }

// Membership of x in the triangle peaking at centre c with feet at the
// neighbours' centres; a missing neighbour (null) makes that side a shoulder.
inline double NerixMembership(double x, double c, const double* left, const double* right) {
    if (!left && x <= c) return 1.0;
    if (!right && x >= c) return 1.0;
    if (right && c <= x && x < *right) return 1.0 - DifferenceRatio(x, c, *right, c);
    if (left && *left < x && x <= c) return 1.0 - DifferenceRatio(c, x, c, *left);
    return 0.0;
}

// Whole-array form of the functions that depend on x alone: out[i] := f(x[i]).
// x and out may be the same array. Null for every other function.
using TActivationKernel = void (*)(const double* x, double* out, int n);
TActivationKernel GetActivationKernel(TActivationFn fn);

} // namespace nimbrel
