// The reply parser on reply texts the engine writes, and on texts it never writes.
#include <gtest/gtest.h>

#include "quillon/client/NumberText.h"
#include "quillon/client/ParseFunction.h"

namespace quillon {
namespace {

// "rows" stands here both as a word of its own and as the tail of "datarows", so a lookup has to
// tell them apart. "bias" is absent, which is why the later tests use it for a missing key.
const char* const kData = "inputs 3 outputs 2 rows 10 datarows 7 labels off";

// The value column is compared only where code is SUCCESS. In the failing rows its "" is filler
// and says nothing about the output.
struct ValueCase {
    const char* reply;
    const char* key;
    int code;
    const char* value;
};

TEST(ParseFunction, GetReplyValueTable) {
    // Success does not promise a value: "a b rows" finds its key and yields "", while a missing
    // key yields PARSE_NOT_FOUND. Callers have to tell these two apart by the code, not by the
    // text.
    const ValueCase cases[] = {
        {kData, "rows", SUCCESS, "10"},
        {kData, "datarows", SUCCESS, "7"},
        {kData, "inputs", SUCCESS, "3"},      // first word of the reply
        {kData, "labels", SUCCESS, "off"},    // value is the last word
        {kData, "  rows  ", SUCCESS, "10"},   // key trimmed first
        {"datarows 7", "rows", PARSE_NOT_FOUND, ""},
        {kData, "Rows", PARSE_NOT_FOUND, ""}, // letter case counts
        {"a b rows", "rows", SUCCESS, ""},    // key is the last word
        {"rows    12   x", "rows", SUCCESS, "12"},
        {"", "rows", PARSE_NOT_FOUND, ""},
        {kData, "", PARSE_NOT_FOUND, ""},
        {kData, "   ", PARSE_NOT_FOUND, ""},
        {"labels {rows, b} rows 4", "rows", SUCCESS, "4"}, // "rows," is not the whole word rows
        {"labels {a, rows } rows 4", "rows", SUCCESS, "}"}, // first whole-word occurrence wins
    };
    for (const ValueCase& c : cases) {
        // The marker text shows whether the output was written. A failed lookup must leave it in
        // place, and a successful one must replace it even when the value found is empty.
        std::string value = "untouched";
        EXPECT_EQ(GetReplyValue(c.reply, c.key, value), c.code) << c.reply << " / " << c.key;
        EXPECT_EQ(value, c.code == SUCCESS ? c.value : "untouched") << c.reply << " / " << c.key;
    }
}

TEST(ParseFunction, BooleanWords) {
    // Blanks around the word are dropped but a tab is not, so "  on " passes and "\ton" fails. The
    // flag column counts only in the successful rows.
    const struct {
        const char* word;
        int code;
        bool flag;
    } cases[] = {
        {"on", SUCCESS, true},           {"true", SUCCESS, true},         {"off", SUCCESS, false},
        {"false", SUCCESS, false},       {"  on ", SUCCESS, true},        {"On", PARSE_BAD_BOOLEAN, false},
        {"TRUE", PARSE_BAD_BOOLEAN, false}, {"yes", PARSE_BAD_BOOLEAN, false}, {"", PARSE_BAD_BOOLEAN, false},
        {"\ton", PARSE_BAD_BOOLEAN, false},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected flag proves that success really writes. For
        // "on" the flag starts false and must turn true; for "yes" it starts true and must stay
        // true.
        bool flag = !c.flag;
        const bool before = flag;
        EXPECT_EQ(ParseBooleanWord(c.word, flag), c.code) << c.word;
        EXPECT_EQ(flag, c.code == SUCCESS ? c.flag : before) << c.word;
    }
    bool labels = true;
    EXPECT_EQ(GetReplyBoolean(kData, "labels", labels), SUCCESS);
    EXPECT_FALSE(labels);
    // The key is found here, but its value "10" is no boolean word, so the code differs from that
    // of a missing key.
    EXPECT_EQ(GetReplyBoolean(kData, "rows", labels), PARSE_BAD_BOOLEAN);
    EXPECT_EQ(GetReplyBoolean(kData, "bias", labels), PARSE_NOT_FOUND);
}

// A missing key is reported by a return code, but a value that is found and is no integer throws
// ConversionError. Callers must be ready for both.
TEST(ParseFunction, Integers) {
    int value = 0;
    EXPECT_EQ(GetReplyInteger(kData, "rows", value), SUCCESS);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(GetReplyInteger("x -42", "x", value), SUCCESS);
    EXPECT_EQ(value, -42);
    // Set anew because the lookup before left -42; an unchanged 5 shows that a missing key does
    // not write the output.
    value = 5;
    EXPECT_EQ(GetReplyInteger(kData, "bias", value), PARSE_NOT_FOUND);
    EXPECT_EQ(value, 5);
    EXPECT_THROW(GetReplyInteger("a b rows", "rows", value), ConversionError); // empty value
    EXPECT_THROW(GetReplyInteger(kData, "labels", value), ConversionError);
    // The digits are well formed, but the number is above 2147483647, the largest int the parser
    // accepts.
    EXPECT_THROW(GetReplyInteger("n 99999999999", "n", value), ConversionError);
    // Hexadecimal is refused as a whole. A reader that stopped at the "x" would wrongly return 0.
    EXPECT_THROW(GetReplyInteger("n 0x10", "n", value), ConversionError);
}

TEST(ParseFunction, TextHelpers) {
    EXPECT_EQ(ReverseText("abc"), "cba");
    EXPECT_EQ(ReverseText(""), "");
    EXPECT_EQ(TrimLeadingBlanks("  a b "), "a b ");
    EXPECT_EQ(TrimTrailingBlanks("  a b  "), "  a b");
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("\t a \t"), "\t a \t"); // only the blank counts
    EXPECT_EQ(TrimBlanks("    "), "");
    EXPECT_EQ(PadWithBlanks("x"), " x ");
    // This is a plain substring test, unlike GetReplyValue, which finds no "rows" in the same
    // text.
    EXPECT_TRUE(TextContains("datarows 7", "rows"));
    EXPECT_FALSE(TextContains("inputs 3", "outputs"));
}

TEST(ParseFunction, TextLists) {
    std::vector<std::string> items;
    // The ASSERT forms end the test at once, so items[1] is not indexed in a list that came out
    // too short.
    ASSERT_EQ(GetReplyList("inputs 3 dimensions 2 mapdim {10, 10}", "mapdim", items), SUCCESS);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], "10");
    EXPECT_EQ(items[1], " 10"); // the blank after the comma stays

    ASSERT_EQ(GetReplyList("labels {a , b }", "labels", items), SUCCESS);
    EXPECT_EQ(items, (std::vector<std::string>{"a ", " b "}));

    // Empty braces give one empty element, not an empty list. That is why the number list "x {}"
    // throws further down: its single element is not a number.
    ASSERT_EQ(GetReplyList("hidden {}", "hidden", items), SUCCESS);
    EXPECT_EQ(items, std::vector<std::string>{""});

    EXPECT_EQ(GetReplyList("outputs {1}", "inputs", items), PARSE_NOT_FOUND);
    EXPECT_EQ(GetReplyList("inputs 3", "inputs", items), PARSE_NOT_FOUND); // no "{" after the key
    // A list never closed ends with the text.
    ASSERT_EQ(GetReplyList("x {1, 2", "x", items), SUCCESS);
    EXPECT_EQ(items, (std::vector<std::string>{"1", " 2"}));
    // Without an opening brace there is no list at all, so the result has no elements, in contrast
    // to the one empty element of "{}".
    EXPECT_TRUE(SplitReplyList("").empty());
    EXPECT_TRUE(SplitReplyList("no brace").empty());
}

TEST(ParseFunction, NumberLists) {
    // The same vector serves both calls, so each success has to replace its contents. Appending
    // would leave six numbers after the second call.
    std::vector<int> ints;
    ASSERT_EQ(GetReplyIntegerList("layers 5 hidden {4, 3, 2} outputs 1", "hidden", ints), SUCCESS);
    EXPECT_EQ(ints, (std::vector<int>{4, 3, 2}));
    // Elements are accepted as reals and then rounded, so 2.6 gives 3, although TryParseInteger
    // refuses a text such as "0.5".
    ASSERT_EQ(GetReplyIntegerList("x {2.4, 2.6, -1}", "x", ints), SUCCESS);
    EXPECT_EQ(ints, (std::vector<int>{2, 3, -1})); // nearest integer

    std::vector<double> reals;
    ASSERT_EQ(GetReplyRealList("inputs {0.5, 1e-05, -3} outputs {7}", "inputs", reals), SUCCESS);
    // Exact comparison holds because the text and the literal both convert to the nearest double.
    EXPECT_EQ(reals, (std::vector<double>{0.5, 1e-05, -3}));
    ASSERT_EQ(GetReplyRealList("inputs {0.5} outputs {7}", "outputs", reals), SUCCESS);
    EXPECT_EQ(reals, std::vector<double>{7});

    EXPECT_EQ(GetReplyRealList("inputs {1}", "outputs", reals), PARSE_NOT_FOUND);
    EXPECT_THROW(GetReplyRealList("x {}", "x", reals), ConversionError);
    EXPECT_THROW(GetReplyRealList("x {1, a}", "x", reals), ConversionError);
    EXPECT_THROW(GetReplyRealList("x {inf}", "x", reals), ConversionError);
    EXPECT_THROW(GetReplyRealList("x {nan}", "x", reals), ConversionError);
    ASSERT_EQ(GetReplyRealList("x {1,5}", "x", reals), SUCCESS); // a comma always separates
    EXPECT_EQ(reals, (std::vector<double>{1, 5}));
    // 1e30 is a valid real, but it does not fit an int, so the rounding step must throw instead of
    // converting it.
    EXPECT_THROW(GetReplyIntegerList("x {1e30}", "x", ints), ConversionError);
}

TEST(ParseFunction, LongTextsStayInBounds) {
    // Values and elements longer than the engine ever writes are read whole.
    const std::string longWord(5000, 'w');
    std::string value;
    ASSERT_EQ(GetReplyValue("k " + longWord, "k", value), SUCCESS);
    EXPECT_EQ(value, longWord);
    std::vector<std::string> items;
    ASSERT_EQ(GetReplyList("k {" + longWord + "}", "k", items), SUCCESS);
    EXPECT_EQ(items, std::vector<std::string>{longWord});
}

TEST(NumberText, ParsingTable) {
    // A text that is an integer is also a real here, but not the reverse: "5." and "1e3" are real
    // only. At the edge, 2147483647 is both, while 2147483648 is only a real. "1e999" is neither,
    // as it overflows a double.
    const struct {
        const char* text;
        bool isInteger;
        bool isReal;
        double value;
    } cases[] = {
        {"0", true, true, 0},          {"-12", true, true, -12},      {"+7", true, true, 7},
        {" 3 ", true, true, 3},        {"0.5", false, true, 0.5},     {".5", false, true, 0.5},
        {"5.", false, true, 5},        {"1e3", false, true, 1000},    {"-2.5E-2", false, true, -0.025},
        {"", false, false, 0},         {"-", false, false, 0},        {".", false, false, 0},
        {"0,5", false, false, 0},      {"1e", false, false, 0},       {"inf", false, false, 0},
        {"nan", false, false, 0},      {"0x1A", false, false, 0},     {"1e999", false, false, 0},
        {"2147483647", true, true, 2147483647.0},                     {"2147483648", false, true, 2147483648.0},
        {"-2147483648", true, true, -2147483648.0},                   {"1 2", false, false, 0},
    };
    for (const auto& c : cases) {
        int i = 0;
        double d = 0;
        EXPECT_EQ(TryParseInteger(c.text, i), c.isInteger) << c.text;
        EXPECT_EQ(TryParseReal(c.text, d), c.isReal) << c.text;
        if (c.isReal) {
            EXPECT_EQ(d, c.value) << c.text;
        }
        if (c.isInteger) {
            // The cast is defined because the rows marked as integers all lie within the range of
            // int.
            EXPECT_EQ(i, static_cast<int>(c.value)) << c.text;
        }
    }
    EXPECT_THROW(ParseInteger("abc"), ConversionError);
    EXPECT_THROW(ParseReal("1,5"), ConversionError);
}

TEST(NumberText, FormattingTable) {
    // The texts carry at most 15 significant digits, without trailing zeros, so 0.1 does not show
    // its binary error. 123456789012345 has 15 digits and stays plain; 1e15 would need 16 and
    // takes the exponent form.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},      {0.3, "0.3"},         {1.0, "1"},           {-2.5, "-2.5"},
        {0.001, "0.001"},  {1e-05, "1e-05"},     {123456789012345.0, "123456789012345"},
        {1e15, "1e+15"},   {1.0 / 3.0, "0.333333333333333"}, {0.0, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value), c.text);
    EXPECT_EQ(FormatInteger(-42), "-42");
}

} // namespace
} // namespace quillon
