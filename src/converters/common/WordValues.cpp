/*
 * Reads numbers off the front of a word through ScanDouble or a digit loop of its own, without
 * allocating. What follows the number is left to the caller to judge.
 */
#include "converters/common/WordValues.h"

#include <cmath>
#include <limits>

#include "nbcore/base/NumText.h"

namespace nimbrel {

bool LeadingDouble(std::string_view word, double& value, bool* whole) {
    size_t used = 0;
    const bool number = ScanDouble(word, value, &used);
    if (whole) *whole = number && used == word.size();
    // A word without a number therefore still succeeds, as 0.0.
    if (!number) value = 0.0;
    return std::isfinite(value);
}

bool WholeDouble(std::string_view word, double& value) {
    bool whole = false;
    return LeadingDouble(word, value, &whole) && whole;
}

bool LeadingInteger(std::string_view text, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Testing before multiplying avoids overflow, and once v is kMax further digits keep it
        // there. A negative saturates at -kMax.
        v = v > (kMax - digit) / 10 ? kMax : v * 10 + digit;
    }
    value = negative ? -v : v;
    return true;
}

} // namespace nimbrel
