#pragma once
#include <string>
#include <string_view>

namespace nimbrel {

// The text without leading and trailing blanks (the blank character only; tabs stay).
std::string TrimSpaces(std::string_view s);

} // namespace nimbrel
