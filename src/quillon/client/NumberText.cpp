/*
 * Converts between text and numbers without consulting the locale. The Try functions trim blanks,
 * check the whole text and write their output parameter only on success. ParseInteger and
 * ParseReal wrap them and turn a refusal into a ConversionError that quotes the text.
 */
#include "quillon/client/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quillon {

namespace {

std::string_view TrimBlanksView(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the decimal grammar, so that from_chars never sees inf, nan or hex.
bool IsDecimalReal(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    // Digits before and after the point share one count, so "5." and ".5" pass while "." and "-"
    // fail.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == t.size();
}

} // namespace

bool TryParseInteger(std::string_view text, int& value) {
    std::string_view t = TrimBlanksView(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    long long magnitude = 0;
    for (char c : t) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checked at each digit, so magnitude cannot overflow however long the text is. The limit
        // is one above the largest int to let "-2147483648" through; without the minus the same
        // digits are refused below.
        if (magnitude > 2147483648LL) return false;
    }
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(signedValue);
    return true;
}

bool TryParseReal(std::string_view text, double& value) {
    std::string_view t = TrimBlanksView(text);
    if (!IsDecimalReal(t)) return false;
    // from_chars accepts a leading minus but not a plus.
    if (t.front() == '+') t.remove_prefix(1);
    double parsed = 0.0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
    // "1e999" passes the grammar but is out of range, which from_chars reports in ec.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

int ParseInteger(std::string_view text) {
    int value = 0;
    if (!TryParseInteger(text, value))
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

double ParseReal(std::string_view text) {
    double value = 0.0;
    if (!TryParseReal(text, value))
        throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

std::string FormatReal(double value) {
    char buffer[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as "0.3", so the text need not
    // read back as the identical double.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::string FormatInteger(long long value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

} // namespace quillon
