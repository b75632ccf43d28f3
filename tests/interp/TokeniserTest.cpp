/*
 * Checks the functions that pick tags and their values out of a command line, convert them, and
 * format lists back into text. The readers look for a tag as a separate word, then read the word,
 * parenthesised text or braced list after it into an out parameter. A missing tag or bad
 * bracketing comes back as a TOKEN_ code. A number that cannot be converted, or a word or list
 * element that is too long, throws TCommandError with the text for the user. Most tests are tables
 * whose out values start with a marker, to show whether a call wrote to them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/core/CommandError.h"
#include "interp/core/TInterpreter.h"
#include "interp/core/Tokeniser.h"

using namespace nimbrel;

namespace {

// One row of a table: the line, the tag looked for, the expected code and value. The value counts
// only for TOKEN_OK; in other rows it is a filler.
struct TokenCase {
    const char* line;
    const char* tag;
    int rc;
    const char* value;
};

TEST(InterpTokeniser, ValueTokenTable) {
    // Tags match in their exact case and only as whole words between blanks, and the value is the
    // next word. A tag at the end of the line is found with an empty value, so callers must handle
    // the empty text themselves. A tab inside a word does not split it, so "alias\tb" is one word
    // and no tag. The literal "\x01" "b" is split because b is a hex digit and would otherwise
    // join the escape.
    const TokenCase cases[] = {
        {"create Data alias d1 inputs 3", "inputs", TOKEN_OK, "3"},
        {"create Data alias d1 inputs 3", "Inputs", TOKEN_TAG_NOT_FOUND, ""},
        {"destroy d1", "destroy", TOKEN_OK, "d1"},
        {"destroy", "destroy", TOKEN_OK, ""},
        // The first occurrence wins, hence the reserved words.
        {"copy source inputs destination x", "inputs", TOKEN_OK, "destination"},
        {"   alias    x   ", "alias", TOKEN_OK, "x"},
        {"create x alias", "alias", TOKEN_OK, ""},
        {"aliasx y", "alias", TOKEN_TAG_NOT_FOUND, ""},
        {"xalias y", "alias", TOKEN_TAG_NOT_FOUND, ""},
        {"a alias\tb", "alias", TOKEN_TAG_NOT_FOUND, ""}, // a tab is no blank
        {"a alias b\tc", "alias", TOKEN_OK, "b\tc"},
        // control bytes at the ends of a value are blanks
        {"a alias b\t", "alias", TOKEN_OK, "b"},
        {"a alias \x01" "b\r x", "alias", TOKEN_OK, "b"},
        {"a alias \t", "alias", TOKEN_OK, ""},
        {"a alias b", " alias ", TOKEN_OK, "b"},           // the tag is trimmed
        {"a alias b", "", TOKEN_TAG_NOT_FOUND, ""},
        {"", "alias", TOKEN_TAG_NOT_FOUND, ""},
    };
    for (const TokenCase& c : cases) {
        // A marker no row expects, so a call that writes on failure, or fails to write on success,
        // is noticed.
        std::string value = "unset";
        int rc = GetValueToken(c.line, c.tag, value);
        EXPECT_EQ(rc, c.rc) << c.line << " / " << c.tag;
        if (c.rc == TOKEN_OK) {
            EXPECT_EQ(value, c.value) << c.line;
        } else {
            EXPECT_EQ(value, "unset") << "out value untouched on failure: " << c.line;
        }
    }
}

TEST(InterpTokeniser, ValueWordLimitIs80Characters) {
    std::string value;
    std::string word80(80, 'w');
    EXPECT_EQ(GetValueToken("destroy " + word80, "destroy", value), TOKEN_OK);
    EXPECT_EQ(value, word80);
    try {
        // The word ends at the blank, so it has 81 characters and "tail" does not count towards
        // the limit.
        GetValueToken("destroy " + word80 + "x tail", "destroy", value);
        FAIL() << "an 81-character word was accepted";
    } catch (const TCommandError& e) {
        EXPECT_STREQ(e.what(), "value of tag destroy is longer than 80 characters");
    }
}

TEST(InterpTokeniser, IntegerAndRealConversion) {
    struct IntCase { const char* word; int value; };
    // Leading zeros do not mean octal: "0012" is 12, not 10. The lowest int is written as
    // -2147483647 - 1 because 2147483648, taken before its minus sign, does not fit an int.
    for (IntCase c : {IntCase{"12", 12}, {"-7", -7}, {"+5", 5}, {"\t3", 3}, {"3\t", 3}, {"3\r\x01", 3},
                      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"0012", 12},
                      // a whole value written with a point is that integer
                      {"2.0", 2}, {"4.", 4}, {"-6.00", -6}, {"2147483647.0", 2147483647}}) {
        // No row expects 99, so an out value that was never written would show.
        int v = 99;
        EXPECT_EQ(GetIntegerValue(std::string("n ") + c.word, "n", v), TOKEN_OK) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }
    int v = 0;
    EXPECT_EQ(GetIntegerValue("m 3", "n", v), TOKEN_TAG_NOT_FOUND);

    struct RealCase { const char* word; double value; };
    // A number too small for a double, such as 1e-400, becomes 0, while one too large, such as
    // 1e999, is refused further down.
    for (RealCase c : {RealCase{"1.5", 1.5}, {"-2e3", -2000.0}, {".5", 0.5}, {"5.", 5.0}, {"+1E2", 100.0},
                       {"1e-400", 0.0}, {"1.5\t", 1.5}}) {
        double r = 99;
        EXPECT_EQ(GetRealValue(std::string("r ") + c.word, "r", r), TOKEN_OK) << c.word;
        EXPECT_DOUBLE_EQ(r, c.value) << c.word;
    }

    // Whatever is not one whole decimal number is refused with the tag and the
    // word; the out value stays as it was.
    struct Refusal { bool integer; const char* word; const char* text; };
    // For integers the spelling matters as well as the value: "2.0" passes but "2.0e0" is refused,
    // since no exponent is allowed. Range is checked after the point is dropped, so "2147483648.0"
    // is one too large. Hex, inf and nan are refused although strtod would read them. A word of
    // control bytes only counts as no value. The minus sign literal is split so that the digit 1
    // does not join the last hex escape.
    const Refusal refusals[] = {
        {true, "3x", "value 3x of tag n is not a number"},
        {true, "x", "value x of tag n is not a number"},
        {true, "", "tag n has no value"},
        {true, "1.9", "value 1.9 of tag n is not an integer"},
        {true, "3e5", "value 3e5 of tag n is not an integer"},
        {true, "1e3", "value 1e3 of tag n is not an integer"},
        {true, "2.5", "value 2.5 of tag n is not an integer"},
        {true, "2.0e0", "value 2.0e0 of tag n is not an integer"},
        {true, "2147483648.0", "value 2147483648.0 of tag n is out of range"},
        // a minus sign U+2212 is no sign: the word is no number
        {true, "\xe2\x88\x92" "1", "value \xe2\x88\x92" "1 of tag n is not a number"},
        {true, "0x10", "value 0x10 of tag n is not a number"},
        {true, "2147483648", "value 2147483648 of tag n is out of range"},
        {true, "-2147483649", "value -2147483649 of tag n is out of range"},
        {true, "99999999999999999999999", "value 99999999999999999999999 of tag n is out of range"},
        {false, "1.5x", "value 1.5x of tag n is not a number"},
        {false, "2.0abc", "value 2.0abc of tag n is not a number"},
        {false, "abc", "value abc of tag n is not a number"},
        {false, "", "tag n has no value"},
        {false, "inf", "value inf of tag n is not a number"},
        {false, "nan", "value nan of tag n is not a number"},
        {false, "0x10", "value 0x10 of tag n is not a number"},
        {false, "1e", "value 1e of tag n is not a number"},
        {false, "-", "value - of tag n is not a number"},
        {false, "1.5\t2", "value 1.5\t2 of tag n is not a number"},
        {false, "\t", "tag n has no value"},
        {false, "1e999", "value 1e999 of tag n is out of range"},
    };
    for (const Refusal& c : refusals) {
        // With an empty word the tag is the last thing in the line, the case reported as "has no
        // value".
        const std::string line = std::string("x n ") + c.word;
        int i = 7;
        double r = 7.0;
        try {
            if (c.integer)
                GetIntegerValue(line, "n", i);
            else
                GetRealValue(line, "n", r);
            ADD_FAILURE() << c.word << " was accepted";
        } catch (const TCommandError& e) {
            EXPECT_STREQ(e.what(), c.text) << c.word;
        }
        // Both are checked whichever reader ran: the one in use must not have written before it
        // threw.
        EXPECT_EQ(i, 7);
        EXPECT_EQ(r, 7.0);
    }
}

TEST(InterpTokeniser, Booleans) {
    struct BoolCase { const char* text; int rc; bool value; };
    for (BoolCase c : {BoolCase{"on", TOKEN_OK, true}, {"TRUE", TOKEN_OK, true}, {"  True  ", TOKEN_OK, true},
                       {"off", TOKEN_OK, false}, {"False", TOKEN_OK, false}, {"OFF", TOKEN_OK, false},
                       {"yes", TOKEN_BAD_BOOLEAN, false}, {"", TOKEN_BAD_BOOLEAN, false},
                       // every byte below '!' around the word is a blank
                       {"\ton", TOKEN_OK, true}, {"off\t\r", TOKEN_OK, false}, {"o\tn", TOKEN_BAD_BOOLEAN, false}}) {
        // Starts as the opposite of the expected value, so a call that returns TOKEN_OK without
        // writing fails the next check.
        bool b = !c.value;
        EXPECT_EQ(ParseBoolean(c.text, b), c.rc) << c.text;
        if (c.rc == TOKEN_OK) {
            EXPECT_EQ(b, c.value) << c.text;
        }
    }
    bool b = false;
    EXPECT_EQ(GetBooleanValue("create Data labels on", "labels", b), TOKEN_OK);
    EXPECT_TRUE(b);
    // A bad boolean word is reported by a code, where a bad number throws. The code differs from
    // that of a missing tag, so callers can tell the two apart.
    EXPECT_EQ(GetBooleanValue("create Data labels maybe", "labels", b), TOKEN_BAD_BOOLEAN);
    EXPECT_EQ(GetBooleanValue("create Data", "labels", b), TOKEN_TAG_NOT_FOUND);
}

TEST(InterpTokeniser, ParenthesisedValues) {
    // Blanks inside the parentheses belong to the value, so " my file.dat " keeps both. The value
    // ends at the first ")", while another "(" before it is ordinary text: "(a(b) x" gives "a(b".
    // A tag with nothing after it is TOKEN_BAD_FILENAME here, whereas GetValueToken accepts it as
    // empty. In "filename(x)" the tag is glued to the parenthesis, so the word is not the tag.
    const TokenCase cases[] = {
        {"save Data alias d filename ( my file.dat )", "filename", TOKEN_OK, " my file.dat "},
        {"run filename (a.txt)", "filename", TOKEN_OK, "a.txt"},
        {"run filename (a) (b)", "filename", TOKEN_OK, "a"},
        {"run filename ()", "filename", TOKEN_OK, ""},
        {"run filename (a", "filename", TOKEN_BAD_FILENAME, ""},
        {"run filename", "filename", TOKEN_BAD_FILENAME, ""},
        {"run filename(x)", "filename", TOKEN_TAG_NOT_FOUND, ""},
        // The "(" must follow the tag: a later parenthesis is not its value.
        {"log start filename x (y)", "filename", TOKEN_BAD_FILENAME, ""},
        // A name holding a ")" of its own would be cut there: more text right
        // after the ")" is refused; a blank of any kind may follow it.
        {"save Data alias d filename (a(b).dat)", "filename", TOKEN_BAD_FILENAME, ""},
        {"run filename (a)x", "filename", TOKEN_BAD_FILENAME, ""},
        {"run filename (a))", "filename", TOKEN_BAD_FILENAME, ""},
        {"run filename (a)\t", "filename", TOKEN_OK, "a"},
        {"run filename (a(b) x", "filename", TOKEN_OK, "a(b"},
    };
    for (const TokenCase& c : cases) {
        std::string value;
        EXPECT_EQ(GetParenthesisedValue(c.line, c.tag, value), c.rc) << c.line;
        if (c.rc == TOKEN_OK) {
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST(InterpTokeniser, RealLists) {
    struct ListCase { const char* line; int rc; std::vector<double> values; };
    // An empty element counts as 0: "{1,,2}" gives 1, 0, 2 and "{1,}" gives 1, 0. Only a list with
    // nothing but blanks between its braces has no elements at all. The tag must be followed by
    // the opening brace, with blanks between them, or the list is bad.
    const ListCase cases[] = {
        {"append inputs {1.5, -2, 3e2}", TOKEN_OK, {1.5, -2.0, 300.0}},
        {"append inputs {1,,2}", TOKEN_OK, {1.0, 0.0, 2.0}},
        {"append inputs {1,}", TOKEN_OK, {1.0, 0.0}},
        {"append inputs { +1 ,\t2 , }", TOKEN_OK, {1.0, 2.0, 0.0}},
        {"append inputs {}", TOKEN_OK, {}},
        {"append inputs {   }", TOKEN_OK, {}},
        {"append inputs   {7} outputs {8}", TOKEN_OK, {7.0}},
        // A number list ends at its first "}", whatever follows it.
        {"append inputs {1,2}, outputs {3}", TOKEN_OK, {1.0, 2.0}},
        {"append inputs {10, 10}.", TOKEN_OK, {10.0, 10.0}},
        {"append inputs {1, 2}x outputs {1}", TOKEN_OK, {1.0, 2.0}},
        {"append inputs {1}}", TOKEN_OK, {1.0}},
        {"append inputs {1, 2", TOKEN_BAD_LIST, {}},
        {"append inputs 1, 2}", TOKEN_BAD_LIST, {}},
        // Its own "}" is missing: the next list's is not taken for it.
        {"normalise inputs {10, 30 outputs {0, 0}", TOKEN_BAD_LIST, {}},
        {"append inputs", TOKEN_BAD_LIST, {}},
        // Another tag's list is never taken for this one.
        {"append inputs outputs {1}", TOKEN_BAD_LIST, {}},
        {"append outputs {1}", TOKEN_TAG_NOT_FOUND, {}},
        {"append inputs{1}", TOKEN_TAG_NOT_FOUND, {}},
    };
    for (const ListCase& c : cases) {
        // Starts with one element, to show that success replaces the contents and does not append
        // to them, and that a refused list leaves them alone.
        std::vector<double> values{42.0};
        EXPECT_EQ(GetRealList(c.line, "inputs", values), c.rc) << c.line;
        if (c.rc == TOKEN_OK) {
            EXPECT_EQ(values, c.values) << c.line;
        } else {
            EXPECT_EQ(values, std::vector<double>{42.0}) << c.line;
        }
    }
}

TEST(InterpTokeniser, OtherLists) {
    std::vector<std::string> texts;
    ASSERT_EQ(GetValueList("append labels {a, b c,d}", "labels", texts), TOKEN_OK);
    // The blank after the comma stays in " b c". Callers that want bare names must trim them.
    EXPECT_EQ(texts, (std::vector<std::string>{"a", " b c", "d"})); // elements as they stand

    std::vector<int> ints;
    ASSERT_EQ(GetIntegerList("create Nerix condition {3, -1,, 2 }", "condition", ints), TOKEN_OK);
    EXPECT_EQ(ints, (std::vector<int>{3, -1, 0, 2}));
    // The braces are right but an element is not: "2x" is no number, 2.5 is not whole, and
    // 5000000000 is beyond the int range. Such elements throw, whereas faulty braces, as in the
    // check after this loop, return TOKEN_BAD_LIST.
    for (const char* line : {"create Nerix condition {3, 2x}", "create Nerix condition {3, 2.5}",
                             "create Kohonen condition {3, 5000000000}"})
        EXPECT_THROW(GetIntegerList(line, "condition", ints), TCommandError) << line;
    EXPECT_EQ(GetIntegerList("x condition {3, 2 y {1}", "condition", ints), TOKEN_BAD_LIST);
    std::vector<double> reals;
    try {
        GetRealList("append inputs {1, inf}", "inputs", reals);
        ADD_FAILURE() << "inf was accepted";
    } catch (const TCommandError& e) {
        EXPECT_STREQ(e.what(), "value inf of tag inputs is not a number");
    }

    std::vector<bool> flags;
    ASSERT_EQ(GetBooleanList("x f {on, OFF , true}", "f", flags), TOKEN_OK);
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
    // One bad word spoils the whole list, and as with a single boolean the answer is a code and
    // not an exception.
    EXPECT_EQ(GetBooleanList("x f {on, maybe}", "f", flags), TOKEN_BAD_BOOLEAN);

    // Integer and boolean lists, like real lists, ignore text glued to the closing brace. Lists of
    // names are stricter, as the next test shows.
    ASSERT_EQ(GetIntegerList("create Kohonen mapdim {10, 10}.", "mapdim", ints), TOKEN_OK);
    EXPECT_EQ(ints, (std::vector<int>{10, 10}));
    ASSERT_EQ(GetBooleanList("x f {on,off}, y", "f", flags), TOKEN_OK);
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));

    std::vector<std::string> parsed;
    // Takes text that already begins at the brace, with no tag to look for. Without the opening
    // brace it is a bad list.
    ASSERT_EQ(ParseValueList("{x,y} tail", parsed), TOKEN_OK);
    EXPECT_EQ(parsed, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ParseValueList("x,y}", parsed), TOKEN_BAD_LIST);
}

// A name cannot hold a "}": a list of names ends at its first "}", which a
// blank, a comma or the end of the line must follow; any other text glued to
// it would end the list inside a name, and is refused.
TEST(InterpTokeniser, NameListsEndAtAFirstBraceThatEndsAWord) {
    struct NameCase {
        const char* line;
        int rc;
        std::vector<std::string> names;
    };
    // In "{a, b{x}}" the list ends after "b{x", and the second "}" is glued to that end, so it is
    // refused. "{b{x}" passes because an opening brace is allowed inside a name; a number list
    // with a second "{" before its "}" is refused. Only the first character after the brace
    // matters, so "},, x" is fine.
    const NameCase cases[] = {
        {"append labels {a, b}", TOKEN_OK, {"a", " b"}},
        {"append labels {a, b}, labelweights {1, 2}", TOKEN_OK, {"a", " b"}},
        {"append labels {c},", TOKEN_OK, {"c"}},
        {"append labels {c},, x", TOKEN_OK, {"c"}},
        {"append labels {a}\t", TOKEN_OK, {"a"}},
        {"append labels {b{x}", TOKEN_OK, {"b{x"}},
        {"append labels {b{x}, labelweights {2}", TOKEN_OK, {"b{x"}},
        {"append labels {}, x", TOKEN_OK, {}},
        {"append labels {a, b{x}}", TOKEN_BAD_LIST, {}},
        {"append labels {a}x", TOKEN_BAD_LIST, {}},
        {"append labels {a};", TOKEN_BAD_LIST, {}},
        {"append labels {a}}, b", TOKEN_BAD_LIST, {}},
        {"append labels {a, b", TOKEN_BAD_LIST, {}},
    };
    for (const NameCase& c : cases) {
        std::vector<std::string> texts{"untouched"};
        EXPECT_EQ(GetValueList(c.line, "labels", texts), c.rc) << c.line;
        // One check covers both outcomes: the expected names on success, the untouched marker on
        // refusal.
        EXPECT_EQ(texts, c.rc == TOKEN_OK ? c.names : std::vector<std::string>{"untouched"}) << c.line;
    }
    std::vector<std::string> parsed;
    ASSERT_EQ(ParseValueList("{x,y},z", parsed), TOKEN_OK);
    EXPECT_EQ(parsed, (std::vector<std::string>{"x", "y"}));
}

// A list whose tag stands in the line is never refused as a missing tag.
TEST(InterpTokeniser, ListRefusalsNameAMissingTagOnlyWhenItIsMissing) {
    std::vector<int> ints;
    struct Case { const char* line; const char* refusal; };
    // In "mapdim{3}" the brace is glued on, so no word equals the tag and it counts as missing. In
    // "mapdim 3" the tag does stand there, so the message must blame the format.
    const Case cases[] = {
        {"create Kohonen dimensions 1", "tag mapdim not found"},
        {"create Kohonen mapdim{3}", "tag mapdim not found"},
        {"create Kohonen mapdim 3", "bad array format for tag mapdim"},
        {"create Kohonen mapdim {3", "bad array format for tag mapdim"},
        {"create Kohonen mapdim {3 inputs {2}", "bad array format for tag mapdim"},
    };
    // ListRefusal turns the code from the list reader into the message, using the caller's own
    // text when the tag is missing.
    for (const Case& c : cases)
        EXPECT_EQ(ListRefusal(GetIntegerList(c.line, "mapdim", ints), "mapdim", "tag mapdim not found"), c.refusal)
            << c.line;
}

TEST(InterpTokeniser, ListElementLimitIs254Characters) {
    std::vector<std::string> texts;
    std::string e254(254, 'e');
    // The long element directly follows the brace, so no leading blank adds to its 254 characters.
    ASSERT_EQ(GetValueList("append labels {" + e254 + ", b}", "labels", texts), TOKEN_OK);
    EXPECT_EQ(texts[0], e254);
    try {
        // The element that is too long comes second, which shows that the limit holds beyond the
        // first one.
        GetValueList("append labels {a, " + std::string(255, 'e') + "}", "labels", texts);
        FAIL() << "a 255-character element was accepted";
    } catch (const TCommandError& e) {
        EXPECT_STREQ(e.what(), "list element of tag labels is longer than 254 characters");
    }
}

TEST(InterpTokeniser, ListFormats) {
    // Reals are written with up to 12 significant digits and no trailing zeros: 2.0 becomes "2"
    // and one third gets twelve threes. Reading such a text back may therefore give a slightly
    // different number.
    EXPECT_EQ(FormatRealList(std::vector<double>{0.1, 2.0, 1e-20}), "{0.1, 2, 1e-20}");
    EXPECT_EQ(FormatRealList(std::vector<double>{1.0 / 3.0, -1234567.891}), "{0.333333333333, -1234567.891}");
    EXPECT_EQ(FormatRealList(std::vector<double>{}), "{}");
    EXPECT_EQ(FormatIntegerList(std::vector<long>{3, -1}), "{3, -1}");
    EXPECT_EQ(FormatIntegerList(std::vector<int>{10}), "{10}");
    EXPECT_EQ(FormatIntegerList(std::vector<int>{}), "{}");
}

TEST(InterpTokeniser, TextOperations) {
    // The trim functions remove spaces only, so the tab stays. This differs from the value
    // readers, which also drop control bytes around a word.
    EXPECT_EQ(TrimSpaces("\tx  "), "\tx");
    EXPECT_EQ(TrimLeftSpaces("  a b  "), "a b  ");
    EXPECT_EQ(TrimRightSpaces("  a b  "), "  a b");
    EXPECT_EQ(TrimRightSpaces("   "), "");
    EXPECT_EQ(StrReverse("abc"), "cba");
    EXPECT_EQ(PadWithSpaces("x"), " x ");
    // ContainsText finds any substring, even "start" inside "restart", but respects letter case.
    // ContainsTag wants a whole word, so "nodecay" does not count as "decay".
    EXPECT_TRUE(ContainsText("log restart", "start"));
    EXPECT_FALSE(ContainsText("log Start", "start"));
    EXPECT_TRUE(ContainsTag("train decay 0.1", "decay"));
    EXPECT_FALSE(ContainsTag("train nodecay 0.1", "decay"));
    // The command word is returned as typed, without lower-casing, so the caller has to compare it
    // in any case.
    EXPECT_EQ(GetCommandWord("   Create Data alias d"), "Create");
    EXPECT_EQ(GetCommandWord("   "), "");
    // Words are counted from 0, the command word, and a run of blanks separates only once. An
    // index past the last word gives an empty text.
    EXPECT_EQ(GetWord("query   classof  x", 1), "classof");
    EXPECT_EQ(GetWord("query classof x", 2), "x");
    EXPECT_EQ(GetWord("query classof x", 3), "");
}

TEST(InterpTokeniser, ReservedWords) {
    const char* reserved[] = {
        "action", "alias", "aliasexists", "bias", "BPTrainer", "classof", "condition", "coord",
        "copy", "create", "Data", "DataStats", "decay", "destination", "denormalise", "destroy",
        "dimensions", "elitism", "epochs", "filename", "Nerix", "NerixLabels", "layers", "GATrainer",
        "generations", "getnextrow", "getstats", "gettrained", "hidden", "input", "inputs",
        "inputcmaxs", "inputcmins", "inputgmax", "inputgmin", "Kohonen", "KohonenTrainer", "label",
        "labels", "labelnerix", "labelweights", "load", "LWFTrainer", "map", "mapdim", "maxweight",
        "method", "minweight", "MLP", "mode", "mutation", "Neighbourhood", "network", "normalise",
        "normalisation", "output", "outputs", "outputcmaxs", "outputcmins", "outputgmax",
        "outputgmin", "population", "purge", "purgedata", "query", "recall", "renerix", "resetdata",
        "rows", "rules", "run", "save", "selection", "shuffle", "source", "structureof",
        "terminating", "ThresholdIn", "ThresholdOut", "train"};
    // Guards the table itself: a word dropped from it by mistake would otherwise go unnoticed,
    // since the loop would simply test fewer words.
    EXPECT_EQ(std::size(reserved), 80u);
    for (const char* w : reserved) EXPECT_TRUE(TInterpreter::IsReservedWord(w)) << w;
    // Reserved words are matched in any letter case, as aliases are, so "NERIX" cannot slip past
    // as a name.
    for (const char* w : {"data", "NERIX", "neighbourhood", "THRESHOLDIN"})
        EXPECT_TRUE(TInterpreter::IsReservedWord(w)) << w;
    // Only whole words count, so "dat" and "datas" on either side of "data" are free. The empty
    // text is not reserved either, which is why a command without its alias can answer that the
    // alias does not exist. Not every command word is in the table: "log" and "append" are absent.
    for (const char* w : {"append", "log", "rinerix", "crossover", "LearningRate", "Momentum",
                          "FuzzyRules", "NerixBP", "", "datas", "dat"})
        EXPECT_FALSE(TInterpreter::IsReservedWord(w)) << w;
}

} // namespace
