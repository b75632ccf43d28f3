#include "nbcore/neuralnets/Neuron.h"

#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/Layer.h"

namespace nimbrel {

// The negated literal is false, so this check fails whenever it is reached.
std::string TBasicNeuron::GetParameterName(int) const {
    NB_CHECK(!"a neuron without parameters has no parameter names");
    return {};
}

void TBasicNeuron::SetActivation(TActivationFn fn) {
    NB_CHECK(fn != nullptr);
    activation = fn;
    // A neuron with no owner yet has no layer whose common function could be out of date.
    if (owner) owner->ClearCommonActivation();
}

std::string TGainNeuron::GetParameterName(int i) const {
    NB_CHECK(i == 0);
    return "Gain";
}

} // namespace nimbrel
