#pragma once
// The table of activation-function names of one network: the network file
// stores functions by these names.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nbcore/neuralnets/ActFunctions.h"

namespace nimbrel {

class TFnRegistry {
public:
    TFnRegistry();  // empty; the network registers the built-ins at once
    virtual ~TFnRegistry() = default;

    // The twelve built-in functions in their fixed order.
    virtual void RegisterBuiltins();

    // Appends a copy of the name; a name already registered (case ignored) is
    // a broken invariant.
    void Register(TActivationFn fn, std::string_view name);
    // Null when no function has that name (case ignored).
    TActivationFn GetFunction(std::string_view name) const;
    // The registered name of exactly that function; empty when it has none.
    const std::string& GetName(TActivationFn fn) const;

    int Count() const { return static_cast<int>(entries.size()); }
    int Capacity() const { return static_cast<int>(entries.capacity()); }

private:
    std::vector<std::pair<std::string, TActivationFn>> entries;
};

} // namespace nimbrel
