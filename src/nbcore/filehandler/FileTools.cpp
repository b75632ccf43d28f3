#include "nbcore/filehandler/FileTools.h"

#include <array>
#include <istream>
#include <ostream>
#include <streambuf>

#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/Text.h"

namespace nimbrel {

namespace {

using Traits = std::char_traits<char>;
constexpr int kEof = Traits::eof();

enum : unsigned char { kWordChar = 0, kBlank = 1, kSpecial = 2, kNul = 3 };

// Control characters (bytes below '!' and DEL) are blanks, as is the comma.
// Bytes from 0x80 up belong to words: they are the letters of UTF-8 text, and
// taking them for blanks would split a name or read the minus sign U+2212
// before "1" as a blank, giving 1. NUL has a class of its own: a text file
// holds none, and taking it for a blank would read a binary or endless input
// (/dev/zero) as blanks without end.
constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        if (c < '!' || c == 0x7f || c == ',') t[c] = kBlank;
    }
    t[0] = kNul;
    for (char c : std::string_view("[]/*=<>")) t[static_cast<unsigned char>(c)] = kSpecial;
    return t;
}
constexpr std::array<unsigned char, 256> kClass = MakeClasses();

inline unsigned char ClassOf(int c) { return kClass[static_cast<unsigned char>(c)]; }

std::streambuf& Buffer(std::istream& in) {
    std::streambuf* sb = in.rdbuf();
    NB_CHECK(sb != nullptr);
    return *sb;
}

[[noreturn]] void Fail(std::istream& in, std::string message) { throw FileTools::Error(std::move(message), &in); }

constexpr const char* kNulByte = FileTools::NUL_BYTE;

// Takes blanks (not comments) and returns the first other character, not taken.
// Every read passes here before its next word, so a NUL is found where it stands.
inline int SkipBlanks(std::istream& in, std::streambuf& sb) {
    int c = sb.sgetc();
    while (c != kEof && ClassOf(c) == kBlank) c = sb.snextc();
    if (c == 0) Fail(in, kNulByte);
    return c;
}

// Whether the `read` bytes just taken were the first of the input; a stream
// that cannot tell its position is taken to be at its start.
bool ReadFromStart(std::streambuf& sb, size_t read) {
    const std::streampos here = sb.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    return here == std::streampos(-1) || here == std::streampos(static_cast<std::streamoff>(read));
}

void Put(std::ostream& out, std::string_view text) { out.write(text.data(), static_cast<std::streamsize>(text.size())); }

} // namespace

bool FileTools::IsBlank(int c) { return c != kEof && (ClassOf(c) == kBlank || ClassOf(c) == kNul); }
bool FileTools::IsSpecial(int c) { return c != kEof && ClassOf(c) == kSpecial; }

FileTools::FileTools() : word_(1024, '\0') {}

std::string FileTools::Explain(const Error& error, const std::string& fileName) {
    return error.message == NUL_BYTE ? error.message + " " + fileName : error.message;
}

// ---- reading ----------------------------------------------------------------

std::string FileTools::ReadWord(std::istream& in) { return std::string(ReadWordView(in)); }

std::string_view FileTools::ReadWordView(std::istream& in) {
    std::streambuf& sb = Buffer(in);
    for (;;) {
        int c = SkipBlanks(in, sb);
        if (c == kEof) return {};
        if (ClassOf(c) == kSpecial) {
            int next = sb.snextc();
            if (c == '/' && next == '*') {
                sb.sbumpc();
                SkipComment(in);
                continue;
            }
            if (c == '[' && next == '~') {
                sb.sbumpc();
                word_[0] = '[';
                word_[1] = '~';
                return std::string_view(word_.data(), 2);
            }
            word_[0] = static_cast<char>(c);
            return std::string_view(word_.data(), 1);
        }
        size_t n = 0;
        char* buf = word_.data();
        size_t cap = word_.size();
        while (c != kEof && ClassOf(c) == kWordChar) {
            if (n == cap) {
                if (cap >= MAX_WORD) Fail(in, "Word too long");
                word_.resize(cap * 2);
                buf = word_.data();
                cap = word_.size();
            }
            buf[n++] = static_cast<char>(c);
            c = sb.snextc();
        }
        // A blank that ends the word is taken; a special character is left for the next read.
        const bool blankTaken = c != kEof && ClassOf(c) == kBlank;
        if (blankTaken) sb.sbumpc();
        // A byte-order mark standing alone at the start (as editors put one
        // before the first "[") is no word; elsewhere, as a label, it is one.
        if (std::string_view(buf, n) == BYTE_ORDER_MARK && ReadFromStart(sb, n + (blankTaken ? 1 : 0))) continue;
        return std::string_view(buf, n);
    }
}

void FileTools::SkipComment(std::istream& in) {
    std::streambuf& sb = Buffer(in);
    // Nesting is counted rather than recursed, so deep nesting cannot exhaust the stack.
    size_t depth = 1;
    int prev = ' ';
    for (;;) {
        int c = sb.sbumpc();
        if (c == kEof) Fail(in, "Unexpected end of file during comment");
        if (c == 0) Fail(in, kNulByte);
        if (prev == '*' && c == '/') {
            if (--depth == 0) return;
            prev = '*'; // the outer comment resumes after the "*" that opened the inner one
            continue;
        }
        if (prev == '/' && c == '*') {
            ++depth;
            prev = ' ';
            continue;
        }
        prev = c;
    }
}

FileTools::Token FileTools::ReadToken(std::string_view blockdef, std::istream& in, bool insideBracket) {
    return TokenFromWord(ReadWordView(in), blockdef, in, insideBracket);
}

FileTools::Token FileTools::TokenFromWord(std::string_view word, std::string_view blockdef, std::istream& in,
                                          bool insideBracket) {
    std::streambuf& sb = Buffer(in);
    // A format version line is consumed and the read goes on; looping keeps a
    // file of many such lines from deepening the stack.
    for (;;) {
        Token t;
        if (word == "]") Fail(in, "Unexpected ']'");
        if (word.empty()) {
            if (!blockdef.empty()) Fail(in, "Unexpected end of file");
            t.type = TOKEN_END;
            return t;
        }
        if (word == "[" || insideBracket) {
            t.name = insideBracket ? std::string(word) : std::string(ReadWordView(in));
            if (t.name.empty()) Fail(in, "Unexpected end of file");
            if (IsSpecial(static_cast<unsigned char>(t.name[0]))) Fail(in, "Unexpected special character");
            int c = SkipBlanks(in, sb);
            if (c == ']') {
                sb.sbumpc();
                t.type = TOKEN_BLOCK;
                return t;
            }
            if (c != '=') {
                t.type = TOKEN_BLOCK;
                t.open = true;
                return t;
            }
            sb.sbumpc();
            t.value = std::string(ReadWordView(in));
            if (t.value.empty()) Fail(in, "Unexpected end of file");
            if (IsSpecial(static_cast<unsigned char>(t.value[0]))) Fail(in, "Unexpected special character");
            t.type = TOKEN_TAG;
            if (SkipBlanks(in, sb) != ']') {
                t.open = true;
                return t;
            }
            sb.sbumpc();
            if (insideBracket || !EqualsNoCase(t.name, "FORMATVERSION")) return t;
            if (ParseNumber(in, t.value) > 1.0) Fail(in, "Illegal Format Version");
            word = ReadWordView(in);
            insideBracket = false;
            continue;
        }
        if (word == "[~") {
            if (blockdef.empty()) Fail(in, "Unexpected End Tag");
            if (!EqualsNoCase(ReadWordView(in), blockdef)) Fail(in, "Unexpected End Tag");
            if (ReadWordView(in) != "]") Fail(in, "Expected ']'");
            t.type = TOKEN_END;
            return t;
        }
        t.type = TOKEN_WORD;
        t.name = std::string(word);
        return t;
    }
}

double FileTools::ReadNumberWord(std::string_view blockdef, std::istream& in) {
    std::string_view word = ReadWordView(in);
    // The common case, a plain word, is converted in place.
    if (!word.empty() && !IsSpecial(static_cast<unsigned char>(word[0]))) return ParseNumber(in, word);
    return ExpectNumberWord(TokenFromWord(word, blockdef, in, false), in);
}

std::string FileTools::ExpectBlockStart(const Token& token, std::istream& in, std::string_view name) {
    if (name.empty()) {
        if (token.type != TOKEN_BLOCK) Fail(in, "start of block expected");
    } else if (token.type != TOKEN_BLOCK || !EqualsNoCase(token.name, name)) {
        Fail(in, "[" + std::string(name) + "] expected");
    }
    return token.name;
}

void FileTools::ExpectEndTag(const Token& token, std::istream& in) {
    if (token.type != TOKEN_END) Fail(in, "End Tag expected");
}

std::string FileTools::ExpectString(const Token& token, std::istream& in, std::string_view key,
                                    std::string_view expected) {
    if (token.type != TOKEN_TAG || !EqualsNoCase(token.name, key))
        Fail(in, "[" + std::string(key) + " = <string>] expected");
    if (expected.empty()) return token.value;
    if (!EqualsNoCase(token.value, expected))
        Fail(in, "[" + std::string(key) + " = " + std::string(expected) + "] expected");
    return {};
}

long FileTools::ExpectInteger(const Token& token, std::istream& in, std::string_view key) {
    if (token.type != TOKEN_TAG || !EqualsNoCase(token.name, key))
        Fail(in, "[" + std::string(key) + " = <integer>] expected");
    return ParseInteger(in, token.value);
}

double FileTools::ExpectNumber(const Token& token, std::istream& in, std::string_view key) {
    if (token.type != TOKEN_TAG || !EqualsNoCase(token.name, key))
        Fail(in, "[" + std::string(key) + " = <number>] expected");
    return ParseNumber(in, token.value);
}

double FileTools::ExpectNumberWord(const Token& token, std::istream& in) {
    if (token.type != TOKEN_WORD) Fail(in, "Token (number) expected");
    return ParseNumber(in, token.name);
}

long FileTools::ParseInteger(std::istream& in, std::string_view text) {
    long v = 0;
    if (!ScanLong(text, v)) Fail(in, "integer-expected");
    return v;
}

double FileTools::ParseNumber(std::istream& in, std::string_view text) {
    double v = 0;
    if (!ScanDouble(text, v)) Fail(in, "number-expected");
    return v;
}

// ---- writing ----------------------------------------------------------------

void FileTools::WriteToken(const Token& token, bool bracket, std::ostream& out) {
    switch (token.type) {
    case TOKEN_FORMATVERSION:
        Put(out, "[FormatVersion = 1.0]\n\n");
        break;
    case TOKEN_END:
        Put(out, "[~");
        Put(out, token.name);
        Put(out, "]\n");
        break;
    case TOKEN_BLOCK:
        if (bracket) {
            Put(out, "[");
            Put(out, token.name);
            Put(out, "]\n");
        } else {
            Put(out, token.name);
            Put(out, " ");
        }
        break;
    case TOKEN_TAG:
        if (bracket) {
            Put(out, "[");
            Put(out, token.name);
            Put(out, " = ");
            Put(out, token.value);
            Put(out, "]\n");
        } else {
            Put(out, token.name);
            Put(out, "=");
            Put(out, token.value);
            Put(out, " ");
        }
        break;
    case TOKEN_WORD:
        Put(out, token.name);
        Put(out, " ");
        break;
    default:
        NB_CHECK(!"token kind that cannot be written");
    }
}

void FileTools::WriteFormatVersion(std::ostream& out) { Put(out, "[FormatVersion = 1.0]\n\n"); }

void FileTools::WriteNewLine(std::ostream& out) { Put(out, "\n"); }

void FileTools::WriteBlockStart(std::ostream& out, std::string_view name, bool bracket) {
    Token t;
    t.type = TOKEN_BLOCK;
    t.name = name;
    WriteToken(t, bracket, out);
}

void FileTools::WriteEndTag(std::ostream& out, std::string_view name) {
    if (name.empty()) return;
    Token t;
    t.type = TOKEN_END;
    t.name = name;
    WriteToken(t, true, out);
}

void FileTools::WriteString(std::ostream& out, std::string_view key, std::string_view text, bool bracket) {
    Token t;
    t.type = TOKEN_TAG;
    t.name = key;
    t.value = text;
    WriteToken(t, bracket, out);
}

void FileTools::WriteInteger(std::ostream& out, std::string_view key, long value, bool bracket) {
    WriteString(out, key, FormatInteger(value), bracket);
}

void FileTools::WriteNumber(std::ostream& out, std::string_view key, double value, int decimals, bool bracket) {
    WriteString(out, key, FormatFixed(value, decimals), bracket);
}

void FileTools::WriteOpenBracket(std::ostream& out, bool bracket) {
    if (bracket) Put(out, "[");
}

void FileTools::WriteCloseBracket(std::ostream& out, bool bracket, bool lineEnd) {
    if (!bracket) return;
    Put(out, lineEnd ? "]\n" : "]");
}

} // namespace nimbrel
