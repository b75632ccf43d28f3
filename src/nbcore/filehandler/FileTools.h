#pragma once
// Reader and writer of the bracketed tag syntax shared by the data-set,
// network, label and rule files:
//   [Block]  [~Block]  [Key = value]  [Name Key=value Other ]  words
// Blanks are control characters (DEL included) and the comma; "[]/*=<>" are
// special; bytes from 0x80 up are word characters, but a UTF-8 byte-order mark
// standing alone is skipped; comments /* ... */ nest. Keywords compare
// without regard to case.
// A NUL byte is refused ("NUL byte in file") wherever it is read.
//
// Reading works on the stream's buffer directly, one character of look-ahead,
// so a caller may mix these reads with its own on the same stream.
#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

namespace nimbrel {

class FileTools {
public:
    enum TokenType {
        TOKEN_END = 0,
        TOKEN_WORD = 1,
        TOKEN_BLOCK = 2,
        TOKEN_TAG = 3,
        TOKEN_NONE = 4, // holds no token yet; never returned
        TOKEN_FORMATVERSION = 5,
    };

    struct Token {
        int type = TOKEN_NONE;
        std::string name;  // block, tag or end-tag name, or the word; empty for TOKEN_END
        std::string value; // TOKEN_TAG only
        bool open = false; // more items of the same bracket follow
    };

    // The reader's failure: a fixed or composed message and the stream being read.
    class Error : public std::exception {
    public:
        Error(std::string message, std::istream* stream) : message(std::move(message)), stream(stream) {}
        const char* what() const noexcept override { return message.c_str(); }

        std::string message;
        std::istream* stream = nullptr; // not owned
        int reserved = 0;
    };

    // Words longer than this are refused rather than buffered without end.
    static constexpr size_t MAX_WORD = 1u << 20;
    // The message of a NUL byte met in a file; the reader does not know the
    // file's name, so Explain adds it.
    static constexpr const char* NUL_BYTE = "NUL byte in file";
    // The reader's message as a user sees it, with the file's name after a NUL byte.
    static std::string Explain(const Error& error, const std::string& fileName);

    FileTools();

    // ---- reading -----------------------------------------------------------
    // The next word or special token; empty at the end of the input.
    std::string ReadWord(std::istream& in);
    // As ReadWord, without a copy: valid until the next read through this object.
    std::string_view ReadWordView(std::istream& in);
    // Skips the rest of a comment whose "/*" has just been read.
    static void SkipComment(std::istream& in);

    // blockdef: name of the innermost open block, empty when none.
    // insideBracket: the previous token came back open.
    Token ReadToken(std::string_view blockdef, std::istream& in, bool insideBracket = false);
    // The same with its first word already read (by ReadWordView).
    Token TokenFromWord(std::string_view word, std::string_view blockdef, std::istream& in, bool insideBracket);
    // ReadToken followed by ExpectNumberWord, without copying the word.
    double ReadNumberWord(std::string_view blockdef, std::istream& in);

    // name empty: any block start.
    static std::string ExpectBlockStart(const Token& token, std::istream& in, std::string_view name = {});
    static void ExpectEndTag(const Token& token, std::istream& in);
    // expected empty: returns the value; otherwise the value must equal it
    // (case ignored) and the result is empty.
    static std::string ExpectString(const Token& token, std::istream& in, std::string_view key,
                                    std::string_view expected = {});
    static long ExpectInteger(const Token& token, std::istream& in, std::string_view key);
    static double ExpectNumber(const Token& token, std::istream& in, std::string_view key);
    static double ExpectNumberWord(const Token& token, std::istream& in);

    // The leading decimal integer ("12x" gives 12); "integer-expected" otherwise.
    static long ParseInteger(std::istream& in, std::string_view text);
    // The leading decimal number ("1.5abc" gives 1.5); "number-expected" otherwise.
    static double ParseNumber(std::istream& in, std::string_view text);

    // ---- writing (no flush; "\n" line ends; field widths are ignored) ----------
    static void WriteToken(const Token& token, bool bracket, std::ostream& out);
    static void WriteFormatVersion(std::ostream& out);
    static void WriteNewLine(std::ostream& out);
    static void WriteBlockStart(std::ostream& out, std::string_view name, bool bracket);
    static void WriteEndTag(std::ostream& out, std::string_view name); // empty name: nothing
    static void WriteString(std::ostream& out, std::string_view key, std::string_view text, bool bracket);
    static void WriteInteger(std::ostream& out, std::string_view key, long value, bool bracket);
    // "%.*f": fixed notation with the given decimals.
    static void WriteNumber(std::ostream& out, std::string_view key, double value, int decimals, bool bracket);
    static void WriteOpenBracket(std::ostream& out, bool bracket);
    static void WriteCloseBracket(std::ostream& out, bool bracket, bool lineEnd);

    // Character classes of the syntax.
    static bool IsBlank(int c);
    static bool IsSpecial(int c);

private:
    std::string word_; // the word buffer; grows past its first 1024 characters when needed
};

} // namespace nimbrel
