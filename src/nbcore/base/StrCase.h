#pragma once
#include <string_view>

namespace nimbrel {

// The library's comparison without regard to case: both texts upper-cased
// (letters a to z only), then compared byte by byte as unsigned values.
// Returns the difference of the first differing bytes, or 0.
int strcasecmp(std::string_view a, std::string_view b);

inline bool EqualsNoCase(std::string_view a, std::string_view b) { return strcasecmp(a, b) == 0; }

} // namespace nimbrel
