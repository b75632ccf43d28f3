/*
 * Cuts blanks off both ends of a text, either into a new string or as a view.
 */
#include "nbcore/base/Text.h"

namespace nimbrel {

std::string TrimSpaces(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return std::string();
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

// The view shares the caller's bytes, which must outlive it.
std::string_view TrimValueBlanks(std::string_view s) {
    while (!s.empty() && IsValueBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsValueBlank(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace nimbrel
