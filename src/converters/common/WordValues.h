#pragma once
// Conversions of the words of the old text formats, without allocation.
#include <cstdint>
#include <string_view>

namespace nimbrel {

// The leading decimal number of the word, 0 when it has none (as the old
// readers' text-to-double conversion). False when the number is out of range.
// whole (optional) tells whether the number was the whole word.
bool LeadingDouble(std::string_view word, double& value, bool* whole = nullptr);

// The whole word is one finite decimal number.
bool WholeDouble(std::string_view word, double& value);

// The leading decimal integer after optional white space and sign; values
// beyond the 64-bit range saturate. False when there is none.
bool LeadingInteger(std::string_view text, int64_t& value);

} // namespace nimbrel
