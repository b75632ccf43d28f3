#pragma once
// A command refused for a reason that has its own exact error text (a value
// beyond the tokeniser's limits, for example). ExecuteCommand reports the
// text as it stands and answers -1.
#include <stdexcept>
#include <string>

namespace nimbrel {

class TCommandError : public std::runtime_error {
public:
    explicit TCommandError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace nimbrel
