#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "nbcore/base/TException.h"
#include "tools/common/ParamFile.h"

namespace nimbrel {
namespace {

// The keywords of a Hestle-like tool, read from a text.
struct Params {
    int32_t inputs = 0, rules = 0;
    std::optional<std::vector<int32_t>> mf;
    float low = -5.0f;
    std::string name = "new.wgt";
    bool batch = false;

    void Read(const std::string& text) {
        TParamFile p;
        p.Integer("Inputs", inputs);
        p.List("InputMF", inputs, mf);
        p.Integer("Rules", rules);
        p.Real("MinWeight", low);
        p.Word("FileName", name);
        p.Flag("Batch", batch, "true", 15);
        p.Integer("#Features", rules);  // a keyword that starts with '#'
        std::istringstream in(text);
        p.Read(in, "test.par");
    }
};

// The refusal a text gets, or "" when it is read.
std::string Refusal(const std::string& text) {
    Params p;
    try {
        p.Read(text);
    } catch (const TException& e) {
        EXPECT_EQ(e.kind, "Bad Parameter File");
        EXPECT_EQ(e.where, "TParamFile::Read");
        return e.detail;
    }
    return "";
}

TEST(ParamFile, ReadsKeywordsListsAndSkipsOtherWords) {
    Params p;
    p.Read("A network for the test.\nInputs = 2 InputMF = 3 4\n  Rules = 5 MinWeight = -1.5\nFileName = out.wgt\n");
    EXPECT_EQ(p.inputs, 2);
    ASSERT_TRUE(p.mf.has_value());
    EXPECT_EQ(*p.mf, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(p.rules, 5);
    EXPECT_EQ(p.low, -1.5f);
    EXPECT_EQ(p.name, "out.wgt");
}

TEST(ParamFile, SeparatorAndKeywordForms) {
    struct Case {
        const char* text;
        int32_t inputs;
        int32_t rules;
    };
    const Case cases[] = {
        {"Inputs = 3", 3, 0},
        {"inputs = 3", 3, 0},             // keywords ignore letter case
        {"INPUTS =3", 3, 0},              // the value may follow the separator directly
        {"Inputs 3 4", 4, 0},             // "3" is the separator, 4 the value
        {"Inputs : 7", 7, 0},             // any character separates
        {"Inputs = 3 Inputs = 6", 6, 0},  // the last value holds
        {"Inputs = 2 3 Rules = 1", 2, 1}, // a number after a value is a comment word
        {"Other = 4 Rules = 5", 0, 5},    // so is another tool's entry
        {"#Features = 4", 0, 4},
        // Words holding "=" whose name is no keyword of this tool are comments too.
        {"(see notes: a=b). Inputs = 3", 3, 0},
        {"LearningRate=0.5 Rules = 2", 0, 2},
        {"Colour=red Inputs = 1", 1, 0},
        {"=3 Rules = 4 a=b=c", 0, 4},
        {"Inputs-=2 Rules = 1", 0, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        Params p;
        p.Read(c.text);
        EXPECT_EQ(p.inputs, c.inputs) << c.text;
        EXPECT_EQ(p.rules, c.rules) << c.text;
    }
}

// A file is read whole or not at all: a fault names the entry and the word,
// and nothing read before it is used.
TEST(ParamFile, EntriesThatCannotBeReadAreRefused) {
    struct Case {
        const char* text;
        const char* detail;
    };
    const Case cases[] = {
        {"Inputs=3 Rules = 1", "entry Inputs written without blanks: Inputs=3 (write Inputs = value)"},
        {"Rules = 1 filename=x.wgt", "entry FileName written without blanks: filename=x.wgt (write FileName = value)"},
        {"#features=2", "entry #Features written without blanks: #features=2 (write #Features = value)"},
        {"Inputs==3", "entry Inputs written without blanks: Inputs==3 (write Inputs = value)"},
        {"Inputs= 3", "entry Inputs written without blanks: Inputs= (write Inputs = value)"},
        {"Inputs = x Rules = 5", "value x of entry Inputs is not a number"},
        {"Inputs = 2x", "value 2x of entry Inputs is not a number"},
        {"Inputs = 1.5", "value 1.5 of entry Inputs is not an integer"},
        {"Inputs = 3e5", "value 3e5 of entry Inputs is not an integer"},
        {"Inputs = 0x10", "value 0x10 of entry Inputs is not a number"},
        {"Inputs = 99999999999", "value 99999999999 of entry Inputs is out of range"},
        {"Inputs = 99999999999999999999999", "value 99999999999999999999999 of entry Inputs is out of range"},
        {"Inputs = -2147483649", "value -2147483649 of entry Inputs is out of range"},
        {"MinWeight = nan", "value nan of entry MinWeight is not a number"},
        {"MinWeight = inf", "value inf of entry MinWeight is not a number"},
        {"MinWeight = 1e50", "value 1e50 of entry MinWeight is out of range"},
        {"MinWeight = 0.5abc", "value 0.5abc of entry MinWeight is not a number"},
        {"Inputs = 2 InputMF = 3 2.5", "value 2.5 of entry InputMF is not an integer"},
        {"Rules = 5 Inputs", "entry Inputs has no value"},
        {"Rules = 5 Inputs =", "entry Inputs has no value"},
        {"FileName = ", "entry FileName has no value"},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.text), c.detail) << c.text;
    Params p;  // a long word is cut in the message
    try {
        p.Read("Inputs = " + std::string(300, '7'));
        ADD_FAILURE();
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "value " + std::string(40, '7') + "... of entry Inputs is not a number");
    }
}

TEST(ParamFile, FlagsAreSetOnlyByTheirWord) {
    struct Case {
        const char* text;
        bool batch;
    };
    const Case cases[] = {
        {"Batch = true", true},          {"Batch = TRUE", true},  {"Batch = True", true},
        {"Batch = false", false},        {"Batch = yes", false},  {"", false},
        {"Batch = true Batch = false", true},  // another word does not undo it
        {"Batch = truest", false},
    };
    for (const Case& c : cases) {
        Params p;
        p.Read(c.text);
        EXPECT_EQ(p.batch, c.batch) << c.text;
    }
}

TEST(ParamFile, TrailingBlanksAndLineEndsChangeNothing) {
    const char* base = "Inputs = 2\nInputMF = 3 3\nRules = 5\nFileName = a.wgt";
    Params plain, padded, crlf;
    plain.Read(base);
    padded.Read(std::string(base) + "   \n\n\t \n");
    crlf.Read("Inputs = 2\r\nInputMF = 3 3\r\nRules = 5\r\nFileName = a.wgt\r\n");
    for (const Params* p : {&padded, &crlf}) {
        EXPECT_EQ(p->inputs, plain.inputs);
        EXPECT_EQ(p->mf, plain.mf);
        EXPECT_EQ(p->rules, plain.rules);
        EXPECT_EQ(p->name, plain.name);
    }
    EXPECT_EQ(crlf.name, "a.wgt");
}

TEST(ParamFile, ListLengthFollowsTheCountReadBeforeIt) {
    {
        Params p;  // list before its count: an empty list, and the numbers are skipped as words
        p.Read("InputMF = 3 3 Inputs = 2 Rules = 4");
        ASSERT_TRUE(p.mf.has_value());
        EXPECT_TRUE(p.mf->empty());
    }
    {
        Params p;  // a word that is no number ends the list early and is read as it comes
        p.Read("Inputs = 3 InputMF = 2 5 Rules = 4");
        EXPECT_EQ(*p.mf, (std::vector<int32_t>{2, 5}));
        EXPECT_EQ(p.rules, 4);
    }
    {
        Params p;
        p.Read("InputMF = 3 3 Inputs = 2 Rules = 4");
        ASSERT_TRUE(p.mf.has_value());
        EXPECT_TRUE(p.mf->empty());
        EXPECT_EQ(p.inputs, 2);
        EXPECT_EQ(p.rules, 4);
    }
    {
        Params p;  // the file ends inside the list: what was read stays
        p.Read("Inputs = 3 InputMF = 2 5");
        ASSERT_TRUE(p.mf.has_value());
        EXPECT_EQ(*p.mf, (std::vector<int32_t>{2, 5}));
    }
    {
        Params p;  // a huge count makes no room in advance
        p.Read("Inputs = 2000000000 InputMF = 2 2");
        ASSERT_TRUE(p.mf.has_value());
        EXPECT_EQ(p.mf->size(), 2u);
    }
    {
        Params p;  // a list met again replaces the first
        p.Read("Inputs = 2 InputMF = 2 2 Inputs = 1 InputMF = 7");
        EXPECT_EQ(*p.mf, (std::vector<int32_t>{7}));
    }
    {
        Params p;  // no list keyword: no list
        p.Read("Inputs = 2");
        EXPECT_FALSE(p.mf.has_value());
    }
}

TEST(ParamFile, RealsAreSinglePrecisionDecimalsOnly) {
    Params p;
    p.Read("MinWeight = 0.1");
    EXPECT_EQ(p.low, 0.1f);
    EXPECT_NE(static_cast<double>(p.low), 0.1);
    p.Read("MinWeight = -3.4e38");
    EXPECT_EQ(p.low, -3.4e38f);
    p.Read("MinWeight = 2");
    EXPECT_EQ(p.low, 2.0f);
}

TEST(ParamFile, WordLengthLimits) {
    const std::string w255(255, 'n'), w256(256, 'n');
    {
        Params p;
        p.Read("FileName = " + w255);
        EXPECT_EQ(p.name, w255);
    }
    {
        Params p;  // a long word that is no keyword is skipped
        p.Read(std::string(100000, 'z') + " Rules = 3");
        EXPECT_EQ(p.rules, 3);
    }

    {
        Params p;
        EXPECT_THROW(p.Read("FileName = " + w256), TException);
    }
    {
        Params p;
        p.Read("Batch = " + std::string(15, 't'));
        EXPECT_FALSE(p.batch);
        EXPECT_THROW(p.Read("Batch = " + std::string(16, 't')), TException);
    }
}

// A NUL byte is no text: wherever it stands it is refused, with the file's
// name, and never cuts a value short.
TEST(ParamFile, NulBytesAreRefusedWithTheFileName) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "\0"s,
        "Inputs = 2\0"s,
        "Inputs = 2 \0 Rules = 3"s,
        "FileName = h\0x.wgt"s,
        "Inputs \0 3"s,             // as the separator
        "comment\0word Inputs = 2"s,
        "Inputs = 3 InputMF = 2 \0"s,
        std::string(100000, '\0'),  // as an endless device gives them
    };
    for (const std::string& t : texts) EXPECT_EQ(Refusal(t), "NUL byte in file test.par") << t.size();
}

// A byte-order mark, as some editors write one, stands before the first word
// only and is no part of it.
TEST(ParamFile, ByteOrderMarkBeforeTheFirstWordIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        int32_t inputs, rules;
    };
    const Case cases[] = {
        {bom + "Inputs = 2 Rules = 4", 2, 4},
        {bom + "\r\nInputs = 2", 2, 0},
        {bom, 0, 0},
        {bom + "A comment. Rules = 1", 0, 1},
        {"Rules = 1 " + bom + "Inputs = 2", 0, 1},  // a mark elsewhere is a word's own
    };
    for (const Case& c : cases) {
        Params p;
        p.Read(c.text);
        EXPECT_EQ(p.inputs, c.inputs) << c.text;
        EXPECT_EQ(p.rules, c.rules) << c.text;
    }
    EXPECT_EQ(Refusal(bom + "Inputs=2"), "entry Inputs written without blanks: Inputs=2 (write Inputs = value)");
}

// Bytes from 0x80 up are no blanks: they belong to the word they stand in.
TEST(ParamFile, BytesFrom0x80BelongToTheirWord) {
    const std::string minus = "\xE2\x88\x92", nbsp = "\xC2\xA0";
    {
        Params p;
        p.Read("FileName = gr\xC3\xBCn.wgt Rules = 2");
        EXPECT_EQ(p.name, "gr\xC3\xBCn.wgt");
        EXPECT_EQ(p.rules, 2);
    }
    {
        Params p;  // a keyword with a byte glued to it is another word: a comment
        p.Read("Rules" + nbsp + "= 3 Inputs = 1");
        EXPECT_EQ(p.rules, 0);
        EXPECT_EQ(p.inputs, 1);
    }
    {
        Params p;  // a list ends at a word that is no number, as at any other
        p.Read("Inputs = 2 InputMF = 3 " + minus + "3");
        EXPECT_EQ(*p.mf, (std::vector<int32_t>{3}));
    }
    struct Case {
        std::string text, detail;
    };
    const Case cases[] = {
        {"Inputs = " + minus + "1", "value " + minus + "1 of entry Inputs is not a number"},
        {"MinWeight = " + minus + "1.5", "value " + minus + "1.5 of entry MinWeight is not a number"},
        {"Rules = " + nbsp + "3", "value " + nbsp + "3 of entry Rules is not a number"},
        {"Rules = 3" + nbsp, "value 3" + nbsp + " of entry Rules is not a number"},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.text), c.detail) << c.text;
}

// The shared whole-value conversion: a whole number written with a point is
// that integer; a fraction or an exponent stays refused.
TEST(ParamFile, WholeValuesWrittenWithAPointAreIntegers) {
    Params plain, pointed;
    plain.Read("Inputs = 2 InputMF = 3 4 Rules = 5");
    pointed.Read("Inputs = 2.0 InputMF = 3. 4.00 Rules = 5.0");
    EXPECT_EQ(std::tie(pointed.inputs, pointed.mf, pointed.rules), std::tie(plain.inputs, plain.mf, plain.rules));
    for (const char* text : {"Inputs = 2.5", "Inputs = 1e3", "Inputs = 2 InputMF = 3 4.01"}) {
        Params q;
        EXPECT_THROW(q.Read(text), TException) << text;
    }
}

} // namespace
} // namespace nimbrel
