#pragma once
// Locale-independent number text: the exact printf formats the files and
// replies use, and decimal-only parsing (no inf, nan or hex forms).
#include <cstddef>
#include <string>
#include <string_view>

namespace nimbrel {

// Room for any double in any of the formats below.
constexpr size_t NUM_TEXT_MAX = 400;

// Write into [first, last) and return the end; as "%.*g", "%.*f" and "%ld".
char* ToCharsG(char* first, char* last, double value, int precision);
char* ToCharsFixed(char* first, char* last, double value, int decimals);
char* ToCharsInteger(char* first, char* last, long value);

std::string FormatG(double value, int precision);
std::string FormatFixed(double value, int decimals);
std::string FormatInteger(long value);

void AppendG(std::string& out, double value, int precision);
void AppendFixed(std::string& out, double value, int decimals);
void AppendInteger(std::string& out, long value);

// Reads the longest decimal number at the start of text after leading white
// space (as scanf's "%lf" and "%ld" do). False when no number starts there.
// consumed (optional) receives the count of characters read, white space included.
bool ScanDouble(std::string_view text, double& value, size_t* consumed = nullptr);
bool ScanLong(std::string_view text, long& value, size_t* consumed = nullptr);

} // namespace nimbrel
