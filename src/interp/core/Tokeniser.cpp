#include "interp/core/Tokeniser.h"

#include <algorithm>
#include <cstdint>

#include "interp/core/CommandError.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TKQstructure.h"

namespace nimbrel {

namespace {

// Position in the line just after the tag (at the blank that ends it, or at
// the end of the line), or npos when the tag does not stand there as a word.
size_t FindTag(std::string_view line, std::string_view tag) {
    std::string key = TrimSpaces(tag);
    if (key.empty()) return std::string_view::npos;
    // Same as searching " tag " in " line ": a match must be delimited by
    // blanks or by the ends of the line.
    size_t from = 0;
    while (from <= line.size()) {
        size_t pos = line.find(key, from);
        if (pos == std::string_view::npos) return pos;
        size_t end = pos + key.size();
        bool before = pos == 0 || line[pos - 1] == ' ';
        bool after = end == line.size() || line[end] == ' ';
        if (before && after) return end;
        from = pos + 1;
    }
    return std::string_view::npos;
}

size_t SkipBlanks(std::string_view line, size_t pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return pos;
}

[[noreturn]] void RefuseValue(std::string_view text, std::string_view tag, const char* why) {
    throw TCommandError("value " + std::string(TrimValueBlanks(text)) + " of tag " + std::string(tag) + why);
}

// A value word or list element as a 32-bit integer. A blank one is 0 here;
// the single-value readers refuse it before this.
int ToInteger(std::string_view text, std::string_view tag) {
    if (TrimValueBlanks(text).empty()) return 0;
    long v = 0;
    switch (ReadIntegerValue(text, v)) {
    case ValueRead::Ok: break;
    case ValueRead::NotNumber: RefuseValue(text, tag, " is not a number");
    case ValueRead::NotInteger: RefuseValue(text, tag, " is not an integer");
    case ValueRead::OutOfRange: RefuseValue(text, tag, " is out of range");
    }
    if (v < INT32_MIN || v > INT32_MAX) RefuseValue(text, tag, " is out of range");
    return static_cast<int>(v);
}

double ToReal(std::string_view text, std::string_view tag) {
    if (TrimValueBlanks(text).empty()) return 0.0;
    double v = 0;
    switch (ReadRealValue(text, v)) {
    case ValueRead::Ok: break;
    case ValueRead::NotInteger:
    case ValueRead::NotNumber: RefuseValue(text, tag, " is not a number");
    case ValueRead::OutOfRange: RefuseValue(text, tag, " is out of range");
    }
    return v;
}

// The word after the tag, which must hold something to be read as a number.
int GetNumberWord(std::string_view line, std::string_view tag, std::string& word) {
    int rc = GetValueToken(line, tag, word);
    if (rc == TOKEN_OK && TrimValueBlanks(word).empty())
        throw TCommandError("tag " + TrimSpaces(tag) + " has no value");
    return rc;
}

// The elements of the list that text starts with. A list of names must be
// followed by a blank, a comma or the end of the line, for a name cannot hold
// a "}" ("{a, b{x}}" would end inside one); a list of numbers or flags ends at
// its first "}", whatever follows ("inputs {1,2}, outputs {3}").
int ParseList(std::string_view text, std::vector<std::string>& elements, bool names) {
    if (text.empty() || text[0] != '{') return TOKEN_BAD_LIST;
    size_t close = text.find('}');
    if (close == std::string_view::npos) return TOKEN_BAD_LIST;
    if (names && close + 1 < text.size() && !IsValueBlank(text[close + 1]) && text[close + 1] != ',')
        return TOKEN_BAD_LIST;
    std::string_view body = text.substr(1, close - 1);
    std::vector<std::string> out;
    if (body.find_first_not_of(' ') != std::string_view::npos) {
        size_t start = 0;
        while (true) {
            size_t comma = std::min(body.find(',', start), body.size());
            if (comma - start > MAX_LIST_ELEMENT)
                throw TCommandError("list element longer than 254 characters");
            out.emplace_back(body.substr(start, comma - start));
            if (comma == body.size()) break;
            start = comma + 1;
        }
    }
    elements = std::move(out);
    return TOKEN_OK;
}

int GetList(std::string_view line, std::string_view tag, std::vector<std::string>& elements, bool names) {
    size_t pos = FindTag(line, tag);
    if (pos == std::string_view::npos) return TOKEN_TAG_NOT_FOUND;
    pos = SkipBlanks(line, pos);
    try {
        return ParseList(line.substr(pos), elements, names);
    } catch (const TCommandError&) {
        throw TCommandError("list element of tag " + TrimSpaces(tag) + " is longer than 254 characters");
    }
}

// The elements of a list of numbers or flags. A "{" among them means the
// list's own "}" is missing and a later list's was found instead.
int GetScalarList(std::string_view line, std::string_view tag, std::vector<std::string>& items) {
    int rc = GetList(line, tag, items, false);
    if (rc != TOKEN_OK) return rc;
    for (const std::string& item : items)
        if (item.find('{') != std::string::npos) return TOKEN_BAD_LIST;
    return TOKEN_OK;
}

} // namespace

std::string StrReverse(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

std::string TrimLeftSpaces(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string TrimRightSpaces(std::string_view s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string PadWithSpaces(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += ' ';
    out += s;
    out += ' ';
    return out;
}

bool ContainsText(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

bool ContainsTag(std::string_view line, std::string_view tag) {
    return FindTag(line, tag) != std::string_view::npos;
}

std::string GetCommandWord(std::string_view line) { return GetWord(line, 0); }

std::string GetWord(std::string_view line, int n) {
    size_t pos = SkipBlanks(line, 0);
    for (int i = 0; pos < line.size(); ++i) {
        size_t end = std::min(line.find(' ', pos), line.size());
        if (i == n) return std::string(line.substr(pos, end - pos));
        pos = SkipBlanks(line, end);
    }
    return std::string();
}

int GetValueToken(std::string_view line, std::string_view tag, std::string& value) {
    size_t pos = FindTag(line, tag);
    if (pos == std::string_view::npos) return TOKEN_TAG_NOT_FOUND;
    pos = SkipBlanks(line, pos);
    size_t end = std::min(line.find(' ', pos), line.size());
    if (end - pos > MAX_VALUE_WORD)
        throw TCommandError("value of tag " + TrimSpaces(tag) + " is longer than 80 characters");
    // Tabs and other control bytes at its ends are blanks, no part of the
    // value ("mode batch<TAB>" at the end of a script line is batch).
    value.assign(TrimValueBlanks(line.substr(pos, end - pos)));
    return TOKEN_OK;
}

bool GetNameToken(std::string_view line, std::string_view tag, std::string& name) {
    return GetValueToken(line, tag, name) == TOKEN_OK && !name.empty();
}

int GetBooleanValue(std::string_view line, std::string_view tag, bool& value) {
    std::string word;
    int rc = GetValueToken(line, tag, word);
    if (rc != TOKEN_OK) return rc;
    return ParseBoolean(word, value);
}

int GetIntegerValue(std::string_view line, std::string_view tag, int& value) {
    std::string word;
    int rc = GetNumberWord(line, tag, word);
    if (rc != TOKEN_OK) return rc;
    value = ToInteger(word, TrimSpaces(tag));
    return TOKEN_OK;
}

int GetRealValue(std::string_view line, std::string_view tag, double& value) {
    std::string word;
    int rc = GetNumberWord(line, tag, word);
    if (rc != TOKEN_OK) return rc;
    value = ToReal(word, TrimSpaces(tag));
    return TOKEN_OK;
}

int GetParenthesisedValue(std::string_view line, std::string_view tag, std::string& value) {
    size_t pos = FindTag(line, tag);
    if (pos == std::string_view::npos) return TOKEN_TAG_NOT_FOUND;
    pos = SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '(') return TOKEN_BAD_FILENAME;
    size_t close = line.find(')', pos + 1);
    if (close == std::string_view::npos) return TOKEN_BAD_FILENAME;
    // More text right after the ")" means the name held a ")" of its own
    // ("(a(b).dat)"): what is between the parentheses is not what was meant.
    if (close + 1 < line.size() && !IsValueBlank(line[close + 1])) return TOKEN_BAD_FILENAME;
    value.assign(line.substr(pos + 1, close - pos - 1));
    return TOKEN_OK;
}

int ParseValueList(std::string_view text, std::vector<std::string>& elements) {
    return ParseList(text, elements, true);
}

int GetValueList(std::string_view line, std::string_view tag, std::vector<std::string>& elements) {
    return GetList(line, tag, elements, true);
}

int GetBooleanList(std::string_view line, std::string_view tag, std::vector<bool>& values) {
    std::vector<std::string> items;
    int rc = GetScalarList(line, tag, items);
    if (rc != TOKEN_OK) return rc;
    std::vector<bool> out;
    out.reserve(items.size());
    for (const std::string& item : items) {
        bool b = false;
        if (ParseBoolean(item, b) != TOKEN_OK) return TOKEN_BAD_BOOLEAN;
        out.push_back(b);
    }
    values = std::move(out);
    return TOKEN_OK;
}

int GetIntegerList(std::string_view line, std::string_view tag, std::vector<int>& values) {
    std::vector<std::string> items;
    int rc = GetScalarList(line, tag, items);
    if (rc != TOKEN_OK) return rc;
    std::string name = TrimSpaces(tag);
    std::vector<int> out;
    out.reserve(items.size());
    for (const std::string& item : items) out.push_back(ToInteger(item, name));
    values = std::move(out);
    return TOKEN_OK;
}

int GetRealList(std::string_view line, std::string_view tag, std::vector<double>& values) {
    std::vector<std::string> items;
    int rc = GetScalarList(line, tag, items);
    if (rc != TOKEN_OK) return rc;
    std::string name = TrimSpaces(tag);
    std::vector<double> out;
    out.reserve(items.size());
    for (const std::string& item : items) out.push_back(ToReal(item, name));
    values = std::move(out);
    return TOKEN_OK;
}

std::string ListRefusal(int code, std::string_view tag, std::string missing) {
    if (code == TOKEN_TAG_NOT_FOUND) return missing;
    return "bad array format for tag " + TrimSpaces(tag);
}

int ParseBoolean(std::string_view text, bool& value) {
    const std::string_view word = TrimValueBlanks(text);
    if (EqualsNoCase(word, "on") || EqualsNoCase(word, "true")) {
        value = true;
        return TOKEN_OK;
    }
    if (EqualsNoCase(word, "off") || EqualsNoCase(word, "false")) {
        value = false;
        return TOKEN_OK;
    }
    return TOKEN_BAD_BOOLEAN;
}

std::string FormatRealList(const double* values, int n) {
    std::string out = "{";
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        AppendG(out, values[i], 12);
    }
    out += '}';
    return out;
}

std::string FormatRealList(const std::vector<double>& values) {
    return FormatRealList(values.data(), static_cast<int>(values.size()));
}

std::string FormatIntegerList(const long* values, int n) {
    std::string out = "{";
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        AppendInteger(out, values[i]);
    }
    out += '}';
    return out;
}

std::string FormatIntegerList(const std::vector<long>& values) {
    return FormatIntegerList(values.data(), static_cast<int>(values.size()));
}

std::string FormatIntegerList(const std::vector<int>& values) {
    std::vector<long> wide(values.begin(), values.end());
    return FormatIntegerList(wide);
}

} // namespace nimbrel
