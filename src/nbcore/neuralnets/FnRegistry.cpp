/*
 * Maps activation functions to names and back through one list of pairs, searched linearly from
 * the newest entry. Names are unique without regard to case, but a function may be registered
 * under several names.
 */
#include "nbcore/neuralnets/FnRegistry.h"

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

TFnRegistry::TFnRegistry() { entries.reserve(16); }

// Call this once per registry: a second call would run into the duplicate check at the first name.
void TFnRegistry::RegisterBuiltins() {
    Register(ActError, "error");
    Register(ActNull, "null");
    Register(ActBias, "bias");
    Register(ActLinear, "linear");
    Register(ActSaturatedLinear, "saturated-linear");
    Register(ActSigmoid, "sigmoid");
    Register(ActTanh, "tanh");
    Register(ActLinearGain, "linear-gain");
    Register(ActSigmoidGain, "sigmoid-gain");
    Register(ActTanhGain, "tanh-gain");
    Register(ActCog, "cog");
    Register(ActNerixCondition, "Nerix-condition");
}

void TFnRegistry::Register(TActivationFn fn, std::string_view name) {
    for (const auto& e : entries) NB_CHECK(strcasecmp(name, e.first) != 0);
    if (entries.size() == entries.capacity()) entries.reserve(entries.capacity() * 2);
    entries.emplace_back(std::string(name), fn);
}

TActivationFn TFnRegistry::GetFunction(std::string_view name) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (strcasecmp(name, it->first) == 0) return it->second;
    return nullptr;
}

// With several names for one function the latest wins. The reference points into the list, so copy
// the name before registering more, since growth moves the entries; the static empty string gives
// the no-match case something to refer to.
const std::string& TFnRegistry::GetName(TActivationFn fn) const {
    static const std::string none;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->second == fn) return it->first;
    return none;
}

} // namespace nimbrel
