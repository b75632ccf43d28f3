#include "nbcore/base/NumText.h"

#include <charconv>
#include <cmath>
#include <cstring>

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

} // namespace

char* ToCharsG(char* first, char* last, double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(first, last, value);
    if (precision == 0) precision = 1;
    auto r = std::to_chars(first, last, value, std::chars_format::general, precision);
    return r.ec == std::errc() ? r.ptr : first;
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
