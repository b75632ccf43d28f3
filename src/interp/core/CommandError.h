#pragma once
// A command refused for a reason that has its own exact error text (a value
// beyond the tokeniser's limits, for example). ExecuteCommand reports the
// text as it stands and answers -1.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace nimbrel {

class TCommandError : public std::runtime_error {
public:
    explicit TCommandError(const std::string& text) : std::runtime_error(text) {}
};

// The texts of a list whose length does not fit what it describes: every
// value must have a place, and every place a value.
inline std::string TooFewValues(const std::string& tag, size_t needed) {
    return "too few values in " + tag + " (" + std::to_string(needed) + " needed)";
}
inline std::string TooManyValues(const std::string& tag, size_t needed) {
    return "too many values in " + tag + " (" + std::to_string(needed) + " needed)";
}

} // namespace nimbrel
