#pragma once
#include <string>
#include <string_view>

namespace nimbrel {

// The text without leading and trailing blanks (the blank character only; tabs stay).
std::string TrimSpaces(std::string_view s);

// Whether a byte is blank around a value: every byte below '!' (control
// characters and the blank). Bytes from 0x80 up belong to words.
inline bool IsValueBlank(char c) { return static_cast<unsigned char>(c) < '!'; }

// The text without the value blanks before and after it.
std::string_view TrimValueBlanks(std::string_view s);

// The UTF-8 byte-order mark that some editors put at the start of a text.
inline constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// Removes a byte-order mark from the start of the text (the first line of a
// script or of the console's input), which is no part of its first word.
inline void SkipByteOrderMark(std::string& text) {
    if (text.starts_with(BYTE_ORDER_MARK)) text.erase(0, BYTE_ORDER_MARK.size());
}

} // namespace nimbrel
