/*
 * Applies activation functions in two forms: one neuron at a time, writing through its output
 * pointer, or over whole arrays by a kernel. GetActivationKernel maps a per-neuron function to its
 * array form, or to null where there is none. Both forms of a function have to be changed
 * together, or results would depend on which one a caller uses.
 */
#include "nbcore/neuralnets/ActFunctions.h"

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/Neuron.h"
#include "nbcore/neuralnets/SigmoidArray.h"
#include "nbcore/neuralnets/WideVectors.h"

namespace nimbrel {

namespace {
const char* const kBadNetwork = "Bad Network";
} // namespace

// "error", "null" and "cog" must never run; a network that reaches one is
// refused rather than computing garbage.
void ActError(TBasicNeuron&, double) {
    throw TException("Neuron has no activation function", kBadNetwork, "ActError", nullptr);
}
void ActNull(TBasicNeuron&, double) {
    throw TException("Activation function null applied to a neuron", kBadNetwork, "ActNull",
                     nullptr);
}
void ActCog(TBasicNeuron&, double) {
    throw TException("Activation function cog applied outside a Defuzzify layer", kBadNetwork,
                     "ActCog", nullptr);
}

void ActBias(TBasicNeuron& n, double) { *n.output = 1.0; }
void ActLinear(TBasicNeuron& n, double x) { *n.output = x; }
void ActSaturatedLinear(TBasicNeuron& n, double x) { *n.output = SaturatedLinearValue(x); }
void ActSigmoid(TBasicNeuron& n, double x) { *n.output = SigmoidValue(x); }
void ActTanh(TBasicNeuron& n, double x) { *n.output = std::tanh(x); }
// The gain comes from the neuron itself, which an array kernel never receives, so the gain
// variants have no kernel.
void ActLinearGain(TBasicNeuron& n, double x) { *n.output = NeuronGain(n) * x; }
void ActSigmoidGain(TBasicNeuron& n, double x) { *n.output = SigmoidGainValue(NeuronGain(n), x); }
void ActTanhGain(TBasicNeuron& n, double x) { *n.output = std::tanh(NeuronGain(n) * x); }

void ActNerixCondition(TBasicNeuron& n, double x) {
    // Guards the static_cast below, which does no check of its own: on another kind of neuron, the
    // centre and neighbour reads would be undefined behaviour.
    if (n.Kind() != TNeuronKind::Condition)
        throw TException("Activation function Nerix-condition applied to a neuron that is not "
                         "a condition neuron",
                         kBadNetwork, "ActNerixCondition", nullptr);
    const auto& c = static_cast<const TConditionNeuron&>(n);
    *n.output = NerixMembership(x, c.centre, c.left ? &c.left->centre : nullptr,
                                c.right ? &c.right->centre : nullptr);
}

namespace {
void KernelBias(const double*, double* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = 1.0;
}
void KernelLinear(const double* x, double* out, int n) {
    // In-place use needs no work, as the values are already where they belong.
    if (x == out) return;
    for (int i = 0; i < n; ++i) out[i] = x[i];
}
void KernelSaturatedLinear(const double* x, double* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = SaturatedLinearValue(x[i]);
}

NB_WIDE_BEGIN  // to the end of the file (see WideVectors.h)
void KernelSigmoid(const double* x, double* out, int n) {
    // The lambda is a template over the vector type V, which RunWide supplies, so one body serves
    // the different vector types.
    wide::RunWide([&]<class V>() NB_WIDE_LAMBDA { SigmoidArray<V>(x, out, n); });
}

void KernelTanh(const double* x, double* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = std::tanh(x[i]);
}
} // namespace

TActivationKernel GetActivationKernel(TActivationFn fn) {
    if (fn == ActSigmoid) return KernelSigmoid;
    if (fn == ActLinear) return KernelLinear;
    if (fn == ActBias) return KernelBias;
    if (fn == ActTanh) return KernelTanh;
    if (fn == ActSaturatedLinear) return KernelSaturatedLinear;
    // Callers must handle null by applying the function neuron by neuron. That keeps the condition
    // function's access to its neighbours, and lets the error, null and cog functions throw.
    return nullptr;
}

} // namespace nimbrel
