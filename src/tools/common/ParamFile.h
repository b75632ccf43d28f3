#pragma once
// The tools' parameter files: a stream of blank-separated words. A word equal
// to one of the tool's keywords (case ignored) is followed by one separator
// character (normally "=") and its value; every other word is skipped, so any
// text without keywords serves as a comment. A list keyword takes as many
// integers as its count keyword held when the list was met.
//
//   Inputs = 2  InputMF = 3 3   Rules = 5   FileName = net.wgt
//
// Reading stops quietly at the end of the file or at the first value that
// cannot be read; what was read so far stays.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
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
    // Sets target when the value is trueWord (case ignored); any other word
    // leaves it as it was. Words longer than maxLength are refused.
    void Flag(std::string keyword, bool& target, std::string trueWord, size_t maxLength = kMaxWord);
    // count is read when the list keyword is met; target is set (possibly
    // shorter than count, when the file ends early) each time the keyword is met.
    void List(std::string keyword, const int32_t& count, std::optional<std::vector<int32_t>>& target);

    // Reads the whole stream (its locale is set to the classic one).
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
    };

    // False when the value could not be read (reading stops).
    bool ReadValue(std::istream& in, const Entry& entry);

    std::vector<Entry> entries_;
};

} // namespace nimbrel
