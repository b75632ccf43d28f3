#pragma once
// The tools' parameter files: a stream of blank-separated words. A word equal
// to one of the tool's keywords (case ignored) is followed by one separator
// character (normally "=") and its value. A list keyword takes as many
// integers as its count keyword held when the list was met; it ends early at
// a word that is no number (which is then read as the next keyword). Other
// words are skipped, so text without keywords serves as a comment.
//
//   Inputs = 2  InputMF = 3 3   Rules = 5   FileName = net.wgt
//
// A file is read whole or refused (TException naming the entry or the word):
// a keyword without a value, a value that is not wholly a number of its kind
// or lies outside its range, one of the tool's keywords glued to its value
// ("FileName=a.wgt" written without blanks), and a NUL byte. A tool thus
// stops before it writes anything, rather than run on defaults. A glued word
// whose name is no keyword of this tool ("a=b", another tool's entry) is a
// comment like any other. A UTF-8 byte-order mark before the first word is
// no part of it.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace nimbrel {

// A real of a parameter file: the single-precision value the file means, and
// the decimal as it was written, which is what a trainer is handed (the
// float's binary neighbour of 0.1 is no rate anyone wrote).
struct TParamReal {
    constexpr TParamReal(double written) : value(static_cast<float>(written)), written(written) {}
    float value;
    double written;
};

class TParamFile {
public:
    // Longest word a value may be (the files' fixed word length).
    static constexpr size_t kMaxWord = 255;

    // Each target keeps its value until its keyword is met; a keyword met
    // again takes the last value. The targets must outlive Read.
    void Integer(std::string keyword, int32_t& target);
    void Real(std::string keyword, float& target);  // single precision, as the files mean
    void Real(std::string keyword, TParamReal& target);
    // A word longer than maxLength is refused (TException) rather than cut.
    void Word(std::string keyword, std::string& target, size_t maxLength = kMaxWord);
    // Sets target when the value is trueWord (case ignored); any other word
    // leaves it as it was. Words longer than maxLength are refused.
    void Flag(std::string keyword, bool& target, std::string trueWord, size_t maxLength = kMaxWord);
    // count is read when the list keyword is met; target is set (shorter
    // than count when the values end early) each time the keyword is met.
    void List(std::string keyword, const int32_t& count, std::optional<std::vector<int32_t>>& target);

    // Reads the whole stream; throws on the first fault (see above).
    // fileName names the file in the refusal of a NUL byte.
    void Read(std::istream& in, const std::string& fileName);

private:
    using Target = std::variant<int32_t*, float*, TParamReal*, std::string*, bool*,
                                std::optional<std::vector<int32_t>>*>;
    struct Entry {
        Entry(std::string k, Target t) : keyword(std::move(k)), target(t) {}
        std::string keyword;
        Target target;
        const int32_t* count = nullptr;  // list only
        size_t maxLength = kMaxWord;     // word and flag only
        std::string trueWord;            // flag only
    };

    const Entry* Find(std::string_view word) const;
    // Reads the entry's separator and value; for a list, pending receives
    // the word that ended it early, if any.
    void ReadValue(std::istream& in, const Entry& entry, std::string& pending);

    std::vector<Entry> entries_;
    std::string fileName_;  // of the file being read
};

} // namespace nimbrel
