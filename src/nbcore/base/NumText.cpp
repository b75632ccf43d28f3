#include "nbcore/base/NumText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace nimbrel {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// to_chars does not write "inf"/"nan" the way printf does; keep printf's spelling.
char* NonFinite(char* first, char* last, double value) {
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                                         : (value < 0 ? "-inf" : "inf");
    size_t n = std::strlen(text);
    if (static_cast<size_t>(last - first) < n) return first;
    std::memcpy(first, text, n);
    return first + n;
}

// Whether the text of a large number reads back beyond the double range.
bool ReadsAsOverflow(const char* first, const char* last) {
    if (first != last && *first == '-') ++first;
    double v = 0;
    return std::from_chars(first, last, v, std::chars_format::general).ec == std::errc::result_out_of_range;
}

// The largest number of precision significant digits not above |value|, in
// "%.*g" form: value's own digits cut (not rounded) after the last one kept.
// Only called where the rounded form overflows, so the exponent is at least
// precision and "%g" writes the scientific form.
char* TruncatedG(char* first, char* last, double value, int precision) {
    // Enough digits that none kept has been rounded: the double range ends at 309 digits.
    char digits[NUM_TEXT_MAX];
    auto r = std::to_chars(digits, digits + sizeof digits, std::abs(value), std::chars_format::scientific, 40);
    if (r.ec != std::errc()) return first;
    const std::string_view all(digits, static_cast<size_t>(r.ptr - digits));
    const size_t e = all.find('e');
    std::string mantissa(1, all[0]);
    mantissa.append(all.substr(2, static_cast<size_t>(precision - 1)));
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string text = value < 0 ? "-" : "";
    text += mantissa[0];
    if (mantissa.size() > 1) text.append(".").append(mantissa, 1);
    text.append(all.substr(e));
    if (static_cast<size_t>(last - first) < text.size()) return first;
    std::memcpy(first, text.data(), text.size());
    return first + text.size();
}

} // namespace

char* ToCharsG(char* first, char* last, double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(first, last, value);
    if (precision == 0) precision = 1;
    auto r = std::to_chars(first, last, value, std::chars_format::general, precision);
    if (r.ec != std::errc()) return first;
    // Rounding to fewer digits can carry a finite value past the largest
    // double (DBL_MAX to 15 digits is 1.79769313486232e+308), which no reader
    // takes back: such a value is written as the largest number of its
    // digits and sign below the limit instead.
    if (std::abs(value) >= 1e308 && ReadsAsOverflow(first, r.ptr)) return TruncatedG(first, last, value, precision);
    return r.ptr;
}

char* ToCharsFixed(char* first, char* last, double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(first, last, value);
    auto r = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? r.ptr : first;
}

char* ToCharsInteger(char* first, char* last, long value) {
    auto r = std::to_chars(first, last, value);
    return r.ec == std::errc() ? r.ptr : first;
}

void AppendG(std::string& out, double value, int precision) {
    char buf[NUM_TEXT_MAX];
    out.append(buf, ToCharsG(buf, buf + sizeof buf, value, precision));
}

void AppendFixed(std::string& out, double value, int decimals) {
    char buf[NUM_TEXT_MAX];
    out.append(buf, ToCharsFixed(buf, buf + sizeof buf, value, decimals));
}

void AppendInteger(std::string& out, long value) {
    char buf[32];
    out.append(buf, ToCharsInteger(buf, buf + sizeof buf, value));
}

std::string FormatG(double value, int precision) {
    std::string s;
    AppendG(s, value, precision);
    return s;
}

std::string FormatFixed(double value, int decimals) {
    std::string s;
    AppendFixed(s, value, decimals);
    return s;
}

std::string FormatInteger(long value) {
    std::string s;
    AppendInteger(s, value);
    return s;
}

bool ScanDouble(std::string_view text, double& value, size_t* consumed) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Decimal only: a digit or a point must follow.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return false;
    double v = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Keep the overflow or underflow result that strtod would give.
        v = std::strtod(std::string(text.substr(i, r.ptr - (text.data() + i))).c_str(), nullptr);
    }
    value = negative ? -v : v;
    if (consumed) *consumed = static_cast<size_t>(r.ptr - text.data());
    return true;
}

bool ScanLong(std::string_view text, long& value, size_t* consumed) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    unsigned long long v = 0;
    const unsigned long long limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        if (v > limit) return false;
    }
    value = negative ? static_cast<long>(0 - v) : static_cast<long>(v);
    if (consumed) *consumed = i;
    return true;
}

} // namespace nimbrel
