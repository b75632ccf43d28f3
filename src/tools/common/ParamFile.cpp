#include "tools/common/ParamFile.h"

#include <cfloat>
#include <cctype>
#include <climits>
#include <cmath>
#include <istream>
#include <streambuf>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/Text.h"

namespace nimbrel {

namespace {

[[noreturn]] void Refuse(const std::string& detail) {
    throw TException(detail, "Bad Parameter File", "TParamFile::Read", nullptr);
}

// The blanks of formatted input in the classic locale. Bytes from 0x80 up
// belong to the word they stand in.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

using Traits = std::char_traits<char>;

// A NUL byte is no text: refused where it stands, so that an endless input
// (/dev/zero) ends at once and a value is never cut short at it.
void CheckNotNul(int c, const std::string& fileName) {
    if (c == 0) Refuse("NUL byte in file " + fileName);
}

// The next non-blank character, taken, or eof.
int NextChar(std::istream& in, const std::string& fileName) {
    std::streambuf* buf = in.rdbuf();
    int c = buf->sgetc();
    while (c != Traits::eof() && IsBlank(c)) c = buf->snextc();
    CheckNotNul(c, fileName);
    if (c != Traits::eof()) buf->sbumpc();
    return c;
}

// The next run of non-blank characters. Only the first keep characters are
// stored; length receives the whole run's length, so a long word costs no
// memory. False at the end of the input.
bool NextWord(std::istream& in, const std::string& fileName, std::string& word, size_t keep, size_t& length) {
    word.clear();
    length = 0;
    std::streambuf* buf = in.rdbuf();
    int c = buf->sgetc();
    while (c != Traits::eof() && IsBlank(c)) c = buf->snextc();
    while (c != Traits::eof() && !IsBlank(c)) {
        CheckNotNul(c, fileName);
        if (length < keep) word.push_back(static_cast<char>(c));
        ++length;
        c = buf->snextc();
    }
    return length > 0;
}

// A word as a message shows it: a long one is cut.
std::string Shown(std::string_view word, size_t length) {
    constexpr size_t kShown = 40;
    if (length <= kShown) return std::string(word);
    return std::string(word.substr(0, kShown)) + "...";
}

bool LooksLikeNumber(std::string_view word) {
    return !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '+' || word[0] == '-' ||
                             word[0] == '.');
}

std::string ValueText(std::string_view word, const std::string& keyword) {
    return "value " + Shown(word, word.size()) + " of entry " + keyword;
}

// The whole word as a 32-bit integer.
int32_t IntegerValue(std::string_view word, const std::string& keyword) {
    long v = 0;
    switch (ReadIntegerValue(word, v)) {
    case ValueRead::Ok:
        if (v < INT32_MIN || v > INT32_MAX) break;
        return static_cast<int32_t>(v);
    case ValueRead::NotNumber:
        Refuse(ValueText(word, keyword) + " is not a number");
    case ValueRead::NotInteger:
        Refuse(ValueText(word, keyword) + " is not an integer");
    case ValueRead::OutOfRange:
        break;
    }
    Refuse(ValueText(word, keyword) + " is out of range");
}

// The whole word as a number that single precision holds (decimal forms
// only), with the decimal as written.
TParamReal RealValue(std::string_view word, const std::string& keyword) {
    double d = 0.0;
    const ValueRead read = ReadRealValue(word, d);
    if (read == ValueRead::NotNumber) Refuse(ValueText(word, keyword) + " is not a number");
    if (read != ValueRead::Ok || !(std::fabs(d) <= static_cast<double>(FLT_MAX)))
        Refuse(ValueText(word, keyword) + " is out of range");
    return TParamReal(d);
}

} // namespace

void TParamFile::Integer(std::string keyword, int32_t& target) {
    entries_.push_back({std::move(keyword), &target});
}

void TParamFile::Real(std::string keyword, float& target) { entries_.push_back({std::move(keyword), &target}); }
void TParamFile::Real(std::string keyword, TParamReal& target) { entries_.push_back({std::move(keyword), &target}); }

void TParamFile::Word(std::string keyword, std::string& target, size_t maxLength) {
    Entry e{std::move(keyword), &target};
    e.maxLength = maxLength;
    entries_.push_back(std::move(e));
}

void TParamFile::Flag(std::string keyword, bool& target, std::string trueWord, size_t maxLength) {
    Entry e{std::move(keyword), &target};
    e.maxLength = maxLength;
    e.trueWord = std::move(trueWord);
    entries_.push_back(std::move(e));
}

void TParamFile::List(std::string keyword, const int32_t& count, std::optional<std::vector<int32_t>>& target) {
    Entry e{std::move(keyword), &target};
    e.count = &count;
    entries_.push_back(std::move(e));
}

const TParamFile::Entry* TParamFile::Find(std::string_view word) const {
    for (const Entry& e : entries_)
        if (EqualsNoCase(word, e.keyword)) return &e;
    return nullptr;
}

void TParamFile::ReadValue(std::istream& in, const Entry& entry, std::string& pending) {
    // The separator: one non-blank character, whatever it is.
    if (NextChar(in, fileName_) == Traits::eof()) Refuse("entry " + entry.keyword + " has no value");
    std::string word;
    size_t length = 0;

    if (auto* listTarget = std::get_if<std::optional<std::vector<int32_t>>*>(&entry.target)) {
        auto& list = **listTarget;
        // No room is made in advance: the list grows only by what the file holds.
        list.emplace();
        // Words are kept one character beyond the limit, so a longer one stays too long.
        for (int32_t i = 0; i < *entry.count && NextWord(in, fileName_, word, kMaxWord + 1, length); ++i) {
            if (!LooksLikeNumber(word)) {
                pending = std::move(word);
                return;
            }
            list->push_back(IntegerValue(word, entry.keyword));
        }
        return;
    }

    if (!NextWord(in, fileName_, word, entry.maxLength, length)) Refuse("entry " + entry.keyword + " has no value");
    const bool isInteger = std::holds_alternative<int32_t*>(entry.target);
    const bool isFloat = std::holds_alternative<float*>(entry.target);
    if (isInteger || isFloat || std::holds_alternative<TParamReal*>(entry.target)) {
        if (length > entry.maxLength) Refuse(ValueText(word, entry.keyword) + " is not a number");
        if (isInteger)
            *std::get<int32_t*>(entry.target) = IntegerValue(word, entry.keyword);
        else if (isFloat)
            *std::get<float*>(entry.target) = RealValue(word, entry.keyword).value;
        else
            *std::get<TParamReal*>(entry.target) = RealValue(word, entry.keyword);
        return;
    }
    if (length > entry.maxLength)
        throw TException("The value of " + entry.keyword + " is longer than " + std::to_string(entry.maxLength) +
                             " characters",
                         "Bad Parameter File", "TParamFile::Read", nullptr);
    if (auto* flag = std::get_if<bool*>(&entry.target)) {
        if (EqualsNoCase(word, entry.trueWord)) **flag = true;
        return;
    }
    *std::get<std::string*>(entry.target) = std::move(word);
}

void TParamFile::Read(std::istream& in, const std::string& fileName) {
    fileName_ = fileName;
    std::string word, pending;
    size_t length = 0;
    bool first = true;
    for (;;) {
        if (!pending.empty()) {
            word = std::move(pending);
            pending.clear();
            length = word.size();
        } else if (!NextWord(in, fileName_, word, kMaxWord + 1, length)) {
            return;
        }
        if (first) {
            first = false;
            if (word.starts_with(BYTE_ORDER_MARK)) {
                word.erase(0, BYTE_ORDER_MARK.size());
                length -= BYTE_ORDER_MARK.size();
                if (length == 0) continue;  // the mark stood alone
            }
        }
        const Entry* match = length <= kMaxWord ? Find(word) : nullptr;
        if (!match) {
            // Other words are comments, but one of this tool's keywords glued
            // to its value is an entry written wrongly, which must not be
            // passed over as one.
            const size_t equals = word.find('=');
            if (equals == std::string::npos) continue;
            if (const Entry* meant = Find(std::string_view(word).substr(0, equals)))
                Refuse("entry " + meant->keyword + " written without blanks: " + Shown(word, length) + " (write " +
                       meant->keyword + " = value)");
            continue;
        }
        ReadValue(in, *match, pending);
    }
}

} // namespace nimbrel
