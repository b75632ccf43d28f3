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
// or lies outside its range, a word of no given choice, and a word holding
// "=" that is no keyword (such as "FileName=a.wgt" written without blanks).
// A tool thus stops before it writes anything, rather than run on defaults.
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

class TParamFile {
public:
    // Longest word a value may be (the files' fixed word length).
    static constexpr size_t kMaxWord = 255;

    // Each target keeps its value until its keyword is met; a keyword met
    // again takes the last value. The targets must outlive Read.
    void Integer(std::string keyword, int32_t& target);
    void Real(std::string keyword, float& target);  // single precision, as the files mean
    // A word longer than maxLength is refused (TException) rather than cut.
    void Word(std::string keyword, std::string& target, size_t maxLength = kMaxWord);
    // A word that must be one of the choices (case ignored); kept as written.
    void Choice(std::string keyword, std::string& target, std::vector<std::string> choices);
    // Sets target when the value is trueWord (case ignored); any other word
    // leaves it as it was. Words longer than maxLength are refused.
    void Flag(std::string keyword, bool& target, std::string trueWord, size_t maxLength = kMaxWord);
    // count is read when the list keyword is met; target is set (shorter
    // than count when the values end early) each time the keyword is met.
    void List(std::string keyword, const int32_t& count, std::optional<std::vector<int32_t>>& target);

    // Reads the whole stream; throws on the first fault (see above).
    void Read(std::istream& in);

private:
    using Target = std::variant<int32_t*, float*, std::string*, bool*, std::optional<std::vector<int32_t>>*>;
    struct Entry {
        Entry(std::string k, Target t) : keyword(std::move(k)), target(t) {}
        std::string keyword;
        Target target;
        const int32_t* count = nullptr;  // list only
        size_t maxLength = kMaxWord;     // word and flag only
        std::string trueWord;            // flag only
        std::vector<std::string> choices;  // word only; empty: any word
    };

    const Entry* Find(std::string_view word) const;
    // Reads the entry's separator and value; for a list, pending receives
    // the word that ended it early, if any.
    void ReadValue(std::istream& in, const Entry& entry, std::string& pending);

    std::vector<Entry> entries_;
};

} // namespace nimbrel
