// What the plain reference loops share: reading a text table of numbers, and
// a clock for the work alone.
#pragma once
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ref {

inline double Seconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(2);
}

inline std::string ReadFile(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) Fail(std::string("cannot open ") + path);
    std::string text;
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
    std::fclose(f);
    return text;
}

// Every number of the text, in order; blanks and line ends separate them.
inline std::vector<double> ParseNumbers(const std::string& text) {
    std::vector<double> v;
    v.reserve(text.size() / 8);
    const char* p = text.data();
    const char* end = p + text.size();
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
        if (p == end) return v;
        double x;
        const auto r = std::from_chars(p, end, x);
        if (r.ec != std::errc()) Fail("not a number at byte " + std::to_string(p - text.data()));
        v.push_back(x);
        p = r.ptr;
    }
}

// A table of `columns` numbers per row; `rows` is set to its row count.
inline std::vector<double> ReadTable(const char* path, int columns, int& rows) {
    std::vector<double> v = ParseNumbers(ReadFile(path));
    if (columns <= 0 || v.empty() || v.size() % columns != 0)
        Fail(std::string(path) + ": not rows of " + std::to_string(columns) + " numbers");
    rows = static_cast<int>(v.size() / columns);
    return v;
}

inline int IntArg(const char* text, const char* name) {
    int v = 0;
    const auto r = std::from_chars(text, text + std::char_traits<char>::length(text), v);
    if (r.ec != std::errc() || *r.ptr != '\0' || v < 0) Fail(std::string(name) + " must be a whole number");
    return v;
}

inline double RealArg(const char* text, const char* name) {
    double v = 0;
    const auto r = std::from_chars(text, text + std::char_traits<char>::length(text), v);
    if (r.ec != std::errc() || *r.ptr != '\0') Fail(std::string(name) + " must be a number");
    return v;
}

} // namespace ref
