#pragma once
// Numbers in command texts, replies and edits: decimal text only, a point as
// the decimal separator whatever the locale, exact formats.
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillon {

// A text that is not a number where one is required. Windows let it travel to
// their event guard, which shows its message.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A 32-bit integer: optional blanks, an optional sign, decimal digits, optional blanks.
bool TryParseInteger(std::string_view text, int& value);
// A finite real: optional blanks, sign, digits with an optional point and
// exponent, optional blanks. No inf, nan or hex forms.
bool TryParseReal(std::string_view text, double& value);

// As above, but a text that is not a number raises ConversionError.
int ParseInteger(std::string_view text);
double ParseReal(std::string_view text);

// General format with 15 significant digits ("%.15g" in the C locale).
std::string FormatReal(double value);
std::string FormatInteger(long long value);

} // namespace quillon
