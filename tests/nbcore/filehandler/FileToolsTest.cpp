/*
 * Pins down how tag files are split into tokens, checked and written, by running short texts
 * through FileTools and comparing the results as text. Tokens drives the reading tables: it plays
 * the part of a file reader, keeps the stack of open blocks and the inside-a-bracket flag that
 * ReadToken needs from its caller, and has Describe spell out what came back. The expect and parse
 * tests work on single tokens or words. The writing tests compare exact bytes, and the last one
 * feeds written text through Tokens, so that both directions are held to one format.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "nbcore/filehandler/FileTools.h"

using namespace nimbrel;
using Token = FileTools::Token;

namespace {

// Gives a token a short text form for the tables. The "+" marks an open token, one whose bracket
// goes on after it: "[Input=0 MF=3 ]" gives "T+:Input=0" and then "T:MF=3".
std::string Describe(const Token& t) {
    std::string open = t.open ? "+" : "";
    switch (t.type) {
    case FileTools::TOKEN_END: return "E";
    case FileTools::TOKEN_WORD: return "W:" + t.name;
    case FileTools::TOKEN_BLOCK: return "B" + open + ":" + t.name;
    case FileTools::TOKEN_TAG: return "T" + open + ":" + t.name + "=" + t.value;
    default: return "?";
    }
}

// Reads the whole text as a file reader would: blocks closed on their own line
// are pushed as the open block, end tags pop them, open tokens continue the
// bracket. Ends with "E" at the end of the input or "!" and the message.
std::string Tokens(const std::string& text) {
    std::istringstream in(text);
    FileTools ft;
    std::vector<std::string> blocks;
    std::string out;
    bool inside = false;
    try {
        // The bound turns a reader that never reaches the end into a "(runaway)" result instead of
        // a hanging test, so a table text may hold at most 100 tokens.
        for (int guard = 0; guard < 100; ++guard) {
            // ReadToken keeps no block stack of its own: it is told the innermost open block, or
            // an empty name outside all blocks, and checks end tags against that.
            Token t = ft.ReadToken(blocks.empty() ? std::string_view() : blocks.back(), in, inside);
            if (!out.empty()) out += " ";
            out += Describe(t);
            // TOKEN_END stands for an end tag as well as for the end of the input. With a block
            // open it can only be the end tag, since running out of input there is an error; with
            // none open the text is finished.
            if (t.type == FileTools::TOKEN_END) {
                if (blocks.empty()) return out;
                blocks.pop_back();
            } else if (t.type == FileTools::TOKEN_BLOCK && !t.open && !inside) {
                // Only a block alone in its bracket is pushed. In "[Attributes UnPrunable
                // UnFreezable ]" the first two are open and the last is read inside the bracket,
                // so none of them waits for an end tag.
                blocks.push_back(t.name);
            }
            // Must be set after the test above, which asks whether this token, not the next one,
            // began inside a bracket.
            inside = t.open;
        }
        return out + " (runaway)";
    } catch (const FileTools::Error& e) {
        // An error has to name the stream it arose on, so these checks run for every table entry
        // that ends in "!".
        EXPECT_EQ(e.stream, &in);
        EXPECT_EQ(e.reserved, 0);
        return out + (out.empty() ? "!" : " !") + e.message;
    }
}

} // namespace

TEST(FileToolsRead, TokenTable) {
    // Some literals are split behind a hex escape because \x takes in every hex digit that
    // follows: "\x7f2" would be one escape, not the byte 0x7f and a "2".
    struct Case { std::string text, tokens; } cases[] = {
        // format version line consumed wherever it stands outside a bracket
        {"[FormatVersion = 1.0]\n\n[DataSet]\n[~DataSet]\n", "B:DataSet E E"},
        {"[DataSet]\n[FormatVersion = 1.0]\n[~DataSet]", "B:DataSet E E"},
        {"[FormatVersion = 0.5][FormatVersion=1] x", "W:x E"},
        {"[FormatVersion = 1.01]\n[DataSet]", "!Illegal Format Version"},
        {"[FormatVersion = x]", "!number-expected"},
        {"[formatversion = 2]", "!Illegal Format Version"},
        // an unclosed format version tag is an ordinary open tag, not checked
        {"[FormatVersion=2.0 x]", "T+:FormatVersion=2.0 B:x E"},
        // end tags: any case; a blank after "[" makes a block name of ~DataSet
        {"[DataSet] [~dataset]", "B:DataSet E E"},
        {"[DataSet] [ ~DataSet]", "B:DataSet B:~DataSet !Unexpected end of file"},
        {"[DataSet] [~Data]", "B:DataSet !Unexpected End Tag"},
        {"[~DataSet]", "!Unexpected End Tag"},
        {"[DataSet] [~DataSet x", "B:DataSet !Expected ']'"},
        // commas and control bytes are blanks, everywhere a blank may stand
        {"[Rows=3]", "T:Rows=3 E"},
        {"[ Rows = 3 ]", "T:Rows=3 E"},
        {"[Rows , = , 3]", "T:Rows=3 E"},
        {"\t[Rows\r\n=\r\n3\r\n]\r\n", "T:Rows=3 E"},
        {"1,5", "W:1 W:5 E"},
        {"1\x7f" "2\x01" "3", "W:1 W:2 W:3 E"},
        // bytes from 0x80 up belong to words; a byte-order mark standing alone
        // at the start is no word, elsewhere (a label of that name) it is one
        {"2\x80" "3\xff" "4 gr\xc3\xbcn \xe2\x88\x92" "1", "W:2\x80" "3\xff" "4 W:gr\xc3\xbcn W:\xe2\x88\x92" "1 E"},
        {"\xEF\xBB\xBF[DataSet]\xEF\xBB\xBF [~DataSet]", "B:DataSet W:\xEF\xBB\xBF E E"},
        {"\xEF\xBB\xBF x", "W:x E"},
        {"\xEF\xBB\xBF\n[Rows=3]", "T:Rows=3 E"},
        {"a\xEF\xBB\xBF", "W:a\xEF\xBB\xBF E"},
        // special characters stand alone outside brackets
        {"a/b", "W:a W:/ W:b E"},
        {"x<y>z*", "W:x W:< W:y W:> W:z W:* E"},
        // comments nest; one may stand between any two words
        {"/* a /* b */ c */ x", "W:x E"},
        {"/* a /* b *//x", "W:x E"},
        {"/**/x/*/ */y", "W:x W:y E"},
        {"[All /* c */ ActivationFunction = /* d */ tanh ]", "B+:All T:ActivationFunction=tanh E"},
        {"/* a /* b */ ", "!Unexpected end of file during comment"},
        // items of one bracket
        {"[All ActivationFunction=tanh ]", "B+:All T:ActivationFunction=tanh E"},
        {"[Attributes UnPrunable UnFreezable ]", "B+:Attributes B+:UnPrunable B:UnFreezable E"},
        {"[Input=0 MF=3 ]", "T+:Input=0 T:MF=3 E"},
        // end of the input
        {"", "E"},
        {"  /* only a comment */ ", "E"},
        {"[DataSet] 1 2", "B:DataSet W:1 W:2 !Unexpected end of file"},
        {"[", "!Unexpected end of file"},
        {"[Rows =", "!Unexpected end of file"},
        // malformed brackets
        {"]", "!Unexpected ']'"},
        {"[=3]", "!Unexpected special character"},
        {"[Rows = ]", "!Unexpected special character"},
        {"[Rows = [3]", "!Unexpected special character"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "input: " << c.text;
}

// A NUL byte is refused between words, inside brackets, in comments and after the last end tag. A
// word standing before it is still handed out: "ab\0cd" gives W:ab, and the error comes with the
// next read.
TEST(FileToolsRead, NulByteIsRefusedWhereverItStands) {
    using namespace std::string_literals;
    // The s suffix is needed here: a std::string made from a plain literal would end at the first
    // NUL, and the case would test nothing.
    struct Case { std::string text, tokens; } cases[] = {
        {"\0"s, "!NUL byte in file"},
        {"\0\0\0\0[DataSet]"s, "!NUL byte in file"},
        {"  \0 x"s, "!NUL byte in file"},
        {"ab\0cd"s, "W:ab !NUL byte in file"},
        {"[Rows\0= 3]"s, "!NUL byte in file"},
        {"[Rows = 3\0]"s, "!NUL byte in file"},
        {"[All \0 x ]"s, "!NUL byte in file"},
        {"/* a \0 */ x"s, "!NUL byte in file"},
        {"[DataSet] [~DataSet]\0"s, "B:DataSet E !NUL byte in file"},
    };
    // The case number is reported instead of the text, which holds NUL bytes.
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "case " << (&c - cases);
}

// The lengths lie just below, at and just above 1024, and far beyond it. The second word shows
// that nothing of the long one is left over in the stream.
TEST(FileToolsRead, WordsOfAnyLengthReadWhole) {
    for (size_t len : {size_t(1023), size_t(1024), size_t(1025), size_t(5000)}) {
        std::string word(len, 'q');
        std::istringstream in(word + " next");
        FileTools ft;
        EXPECT_EQ(ft.ReadWord(in), word);
        EXPECT_EQ(ft.ReadWord(in), "next");
        // At the end of the input ReadWord gives an empty word and does not throw.
        EXPECT_EQ(ft.ReadWord(in), "");
    }
}

// Words have no fixed short length, but MAX_WORD bounds them, so input without any blank ends in
// an error rather than in a string that keeps growing.
TEST(FileToolsRead, EndlessWordIsRefused) {
    std::istringstream in(std::string(FileTools::MAX_WORD + 10, 'q'));
    FileTools ft;
    EXPECT_THROW(ft.ReadWord(in), FileTools::Error);
}

// Nested comments have to be counted, not followed by recursion: 200000 levels with a stack frame
// for each would overflow the stack.
TEST(FileToolsRead, DeepCommentNestingDoesNotExhaustTheStack) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "/*";
    for (int i = 0; i < 200000; ++i) text += "*/";
    std::istringstream in(text + " word");
    FileTools ft;
    EXPECT_EQ(ft.ReadWord(in), "word");

    // The same holds for format version lines in a row. One ReadToken call must get past all
    // 100000 of them, since Tokens gives up after 100 calls.
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "[FormatVersion=1]";
    EXPECT_EQ(Tokens(lines + " x"), "W:x E");
}

// A word's end is treated in two ways: a special character stays in the stream, as it is the next
// word, while a single blank is taken along.
TEST(FileToolsRead, WordLeavesSpecialCharacterButTakesBlank) {
    std::istringstream in("abc]def ghi");
    FileTools ft;
    EXPECT_EQ(ft.ReadWord(in), "abc");
    // sgetc looks at the next byte without taking it, so the read below still finds the "]".
    EXPECT_EQ(in.rdbuf()->sgetc(), ']');
    EXPECT_EQ(ft.ReadWord(in), "]");
    EXPECT_EQ(ft.ReadWord(in), "def");
    // The blank behind "def" is gone, so the stream stands at the "g".
    EXPECT_EQ(in.rdbuf()->sgetc(), 'g');
}

// The Expect functions judge a token that has already been read. Names are matched without regard
// to case, and a mismatch throws a message naming the tag that was wanted.
TEST(FileToolsRead, ExpectOperationsAndTheirMessages) {
    FileTools ft;
    // Stays empty throughout: the answers come from the token alone, whatever the stream holds.
    std::istringstream in;
    auto tok = [&](const std::string& text) {
        std::istringstream s(text);
        // With "Outer" as the open block, "[~outer]" is a legal end tag; under another name
        // ReadToken itself would throw.
        return ft.ReadToken("Outer", s, false);
    };
    // Runs f and returns its error message. "(no error)" keeps a call that went through
    // distinguishable in the table.
    auto message = [&](auto&& f) -> std::string {
        try {
            f();
        } catch (const FileTools::Error& e) {
            return e.message;
        }
        return "(no error)";
    };
    // The name comes back as the file spells it, not as the caller asked for it.
    EXPECT_EQ(FileTools::ExpectBlockStart(tok("[dataset]"), in, "DATASET"), "dataset");
    // Without a wanted name any block will do, and it may be an open one with more items behind
    // it.
    EXPECT_EQ(FileTools::ExpectBlockStart(tok("[Net Kind=x]"), in), "Net");
    EXPECT_EQ(FileTools::ExpectString(tok("[Type = MLP]"), in, "TYPE"), "MLP");
    // When a wanted value is given as well, it is matched without regard to case, and the call
    // returns an empty string instead of the text.
    EXPECT_EQ(FileTools::ExpectString(tok("[Type = mlp]"), in, "Type", "MLP"), "");
    // Only the leading integer counts; the "x" behind it is ignored.
    EXPECT_EQ(FileTools::ExpectInteger(tok("[Rows = 12x]"), in, "rows"), 12);
    EXPECT_EQ(FileTools::ExpectInteger(tok("[Rows = -7]"), in, "Rows"), -7);
    EXPECT_EQ(FileTools::ExpectNumber(tok("[C = 1e-3]"), in, "C"), 0.001);
    EXPECT_EQ(FileTools::ExpectNumberWord(tok("1.5abc"), in), 1.5);
    EXPECT_NO_THROW(FileTools::ExpectEndTag(tok("[~outer]"), in));

    // The calls run while the array is being filled; the loop below only compares what they gave.
    struct Case { std::string got, want; } cases[] = {
        {message([&] { FileTools::ExpectBlockStart(tok("[Data]"), in, "DATASET"); }), "[DATASET] expected"},
        {message([&] { FileTools::ExpectBlockStart(tok("word"), in); }), "start of block expected"},
        {message([&] { FileTools::ExpectEndTag(tok("[Data]"), in); }), "End Tag expected"},
        {message([&] { FileTools::ExpectString(tok("[Name = x]"), in, "Type"); }), "[Type = <string>] expected"},
        {message([&] { FileTools::ExpectString(tok("[Type = RBF]"), in, "Type", "MLP"); }),
         "[Type = MLP] expected"},
        {message([&] { FileTools::ExpectInteger(tok("[Rows]"), in, "Rows"); }), "[Rows = <integer>] expected"},
        {message([&] { FileTools::ExpectInteger(tok("[Rows = abc]"), in, "Rows"); }), "integer-expected"},
        {message([&] { FileTools::ExpectNumber(tok("Rows"), in, "C"); }), "[C = <number>] expected"},
        {message([&] { FileTools::ExpectNumber(tok("[C = .]"), in, "C"); }), "number-expected"},
        {message([&] { FileTools::ExpectNumberWord(tok("[~Outer]"), in); }), "Token (number) expected"},
        {message([&] { FileTools::ExpectNumberWord(tok("inf"), in); }), "number-expected"},
        {message([&] { FileTools::ExpectNumberWord(tok("nan"), in); }), "number-expected"},
        {message([&] { FileTools::ExpectNumberWord(tok("0x1p3"), in); }), "(no error)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // hex is not read: 0x1p3 is the number 0 followed by ignored text
    EXPECT_EQ(FileTools::ExpectNumberWord(tok("0x1p3"), in), 0.0);
}

// Both conversions take the number a word starts with and ignore the rest: "12.5" gives the
// integer 12, and "-.25e1x" gives -0.25 * 10 = -2.5. A word with no number at its start throws,
// and so does an integer too large to hold, rather than being clamped.
TEST(FileToolsRead, ParseConversions) {
    std::istringstream in;
    EXPECT_EQ(FileTools::ParseInteger(in, "12.5"), 12);
    EXPECT_EQ(FileTools::ParseInteger(in, "+3"), 3);
    EXPECT_THROW(FileTools::ParseInteger(in, "abc"), FileTools::Error);
    EXPECT_THROW(FileTools::ParseInteger(in, "99999999999999999999999"), FileTools::Error);
    EXPECT_EQ(FileTools::ParseNumber(in, "-.25e1x"), -2.5);
    EXPECT_EQ(FileTools::ParseNumber(in, "7"), 7.0);
    EXPECT_THROW(FileTools::ParseNumber(in, "-"), FileTools::Error);
}

// ReadNumberWord reads a number in one call and must behave like ReadToken followed by
// ExpectNumberWord: it skips version lines, takes a comma as a blank and reports an end tag with
// the same message.
TEST(FileToolsRead, NumberWordPathMatchesTokenPath) {
    std::istringstream in("1.5 [FormatVersion=1.0] -2e3,7 [~Data]");
    FileTools ft;
    EXPECT_EQ(ft.ReadNumberWord("Data", in), 1.5);
    EXPECT_EQ(ft.ReadNumberWord("Data", in), -2000.0);
    EXPECT_EQ(ft.ReadNumberWord("Data", in), 7.0);
    try {
        ft.ReadNumberWord("Data", in);
        FAIL();
    } catch (const FileTools::Error& e) {
        EXPECT_EQ(e.message, "Token (number) expected");
    }
    // Blanks alone are an error here, unlike in ReadWord, because the caller has asked for a
    // number.
    std::istringstream eof("   ");
    EXPECT_THROW(ft.ReadNumberWord("Data", eof), FileTools::Error);
}

TEST(FileToolsWrite, Forms) {
    std::ostringstream out;
    out.width(30); // a pending field width must not pad the tokens
    FileTools::WriteFormatVersion(out);
    FileTools::WriteBlockStart(out, "DataSet", true);
    // The last flag chooses the form: true writes a bracket and a line of its own, "[Rows = -3]",
    // and false writes an item "Input=0 " for a bracket that the caller opens and closes.
    FileTools::WriteInteger(out, "Rows", -3, true);
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteInteger(out, "Input", 0, false);
    FileTools::WriteInteger(out, "MF", 3, false);
    FileTools::WriteCloseBracket(out, true, true);
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteBlockStart(out, "All", false);
    FileTools::WriteString(out, "ActivationFunction", "sigmoid", false);
    FileTools::WriteCloseBracket(out, true, true);
    // The digits argument counts places after the point: 2.5 with 7 becomes 2.5000000.
    FileTools::WriteNumber(out, "C", 2.5, 7, true);
    // A bracket call whose first flag is false writes nothing, not even the newline asked for two
    // calls further on. So the line starts with "A=", and its "]" and newline come from the two
    // calls after that.
    FileTools::WriteOpenBracket(out, false);
    FileTools::WriteNumber(out, "A", -0.25, 15, false);
    FileTools::WriteNumber(out, "B", 1234.5, 15, false);
    FileTools::WriteCloseBracket(out, false, true);
    FileTools::WriteCloseBracket(out, true, false);
    FileTools::WriteNewLine(out);
    Token w;
    w.type = FileTools::TOKEN_WORD;
    w.name = "0.5";
    // For a word the flag makes no difference: both calls write the word and a blank.
    FileTools::WriteToken(w, true, out);
    FileTools::WriteToken(w, false, out);
    FileTools::WriteNewLine(out);
    // An empty name writes no tag, so only "[~DataSet]" appears in the expected text.
    FileTools::WriteEndTag(out, "");
    FileTools::WriteEndTag(out, "DataSet");
    EXPECT_EQ(out.str(),
              "[FormatVersion = 1.0]\n\n"
              "[DataSet]\n"
              "[Rows = -3]\n"
              "[Input=0 MF=3 ]\n"
              "[All ActivationFunction=sigmoid ]\n"
              "[C = 2.5000000]\n"
              "A=-0.250000000000000 B=1234.500000000000000 ]\n"
              "0.5 0.5 \n"
              "[~DataSet]\n");
}

TEST(FileToolsWrite, WrittenTokensReadBack) {
    std::ostringstream out;
    FileTools::WriteFormatVersion(out);
    FileTools::WriteBlockStart(out, "Layer", true);
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteBlockStart(out, "Attributes", false);
    FileTools::WriteBlockStart(out, "Trainable", false);
    FileTools::WriteCloseBracket(out, true, true);
    FileTools::WriteNumber(out, "Centre", -1.5, 7, true);
    FileTools::WriteEndTag(out, "Layer");
    // Trainable comes back closed although it was written as an item, since "]" follows it. The
    // first E is the end tag of Layer, the second the end of the input.
    EXPECT_EQ(Tokens(out.str()), "B:Layer B+:Attributes B:Trainable T:Centre=-1.5000000 E E");
}
