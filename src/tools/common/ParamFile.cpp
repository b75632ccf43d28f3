#include "tools/common/ParamFile.h"

#include <istream>
#include <locale>
#include <streambuf>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"

namespace nimbrel {

namespace {

// The blanks of formatted input in the classic locale.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next run of non-blank characters. Only the first keep characters are
// stored; length receives the whole run's length, so a long word costs no
// memory. False at the end of the input.
bool NextWord(std::istream& in, std::string& word, size_t keep, size_t& length) {
    word.clear();
    length = 0;
    std::streambuf* buf = in.rdbuf();
    using Traits = std::char_traits<char>;
    int c = buf->sgetc();
    while (c != Traits::eof() && IsBlank(c)) c = buf->snextc();
    while (c != Traits::eof() && !IsBlank(c)) {
        if (length < keep) word.push_back(static_cast<char>(c));
        ++length;
        c = buf->snextc();
    }
    if (c == Traits::eof()) in.setstate(std::ios::eofbit);
    return length > 0;
}

} // namespace

void TParamFile::Integer(std::string keyword, int32_t& target) {
    entries_.push_back({std::move(keyword), &target});
}

void TParamFile::Real(std::string keyword, float& target) { entries_.push_back({std::move(keyword), &target}); }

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

bool TParamFile::ReadValue(std::istream& in, const Entry& entry) {
    // The separator: one non-blank character, whatever it is.
    char separator = 0;
    if (!(in >> separator)) return false;

    if (auto* p = std::get_if<int32_t*>(&entry.target)) {
        int32_t v = 0;
        if (!(in >> v)) return false;
        **p = v;
        return true;
    }
    if (auto* p = std::get_if<float*>(&entry.target)) {
        float v = 0.0f;
        if (!(in >> v)) return false;
        **p = v;
        return true;
    }
    auto* text = std::get_if<std::string*>(&entry.target);
    auto* flag = std::get_if<bool*>(&entry.target);
    if (text || flag) {
        std::string word;
        size_t length = 0;
        if (!NextWord(in, word, entry.maxLength, length)) return false;
        if (length > entry.maxLength)
            throw TException("The value of " + entry.keyword + " is longer than " +
                                 std::to_string(entry.maxLength) + " characters",
                             "Bad Parameter File", "TParamFile::Read", nullptr);
        if (text)
            **text = std::move(word);
        else if (EqualsNoCase(word, entry.trueWord))
            **flag = true;
        return true;
    }
    auto& list = *std::get<std::optional<std::vector<int32_t>>*>(entry.target);
    // No room is made in advance: the list grows only by what the file holds.
    list.emplace();
    for (int32_t i = 0; i < *entry.count; ++i) {
        int32_t v = 0;
        if (!(in >> v)) return false;
        list->push_back(v);
    }
    return true;
}

void TParamFile::Read(std::istream& in) {
    in.imbue(std::locale::classic());
    // A keyword is never longer than a value word may be; longer words are skipped unread.
    std::string word;
    size_t length = 0;
    while (NextWord(in, word, kMaxWord, length)) {
        if (length > kMaxWord) continue;
        const Entry* match = nullptr;
        for (const Entry& e : entries_)
            if (EqualsNoCase(word, e.keyword)) {
                match = &e;
                break;
            }
        if (match && !ReadValue(in, *match)) return;
    }
}

} // namespace nimbrel
