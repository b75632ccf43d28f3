/*
 * Runs the Nattle program on old label files, where a row is the inputs followed by one label
 * word, and checks status, messages and the new file. Accepted files are loaded again: the inputs
 * are compared through Rows, and the labels separately, each expected as a list of one label with
 * value 1. A label that the new format cannot hold makes the program refuse the whole file rather
 * than skip the row.
 */
#include "converters/ConverterTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

class NattleTest : public ConverterTest {};

// Stops right after the last label, so that the test can append each kind of line end, or none.
const char* const kOld = "TITLE: Classes\nDESCRIPTION: two inputs\nINPUTS: 2\n0.1 0.2 alpha\n0.3 0.4 beta";

// The word Labels stands where a count of outputs would be, and each label is written in square
// brackets with a blank after it.
const char* const kExpected =
    "[FormatVersion = 1.0]\n\n[DataSet]\n[Rows = 2]\n[Inputs = 2]\n[ExpectedOutputs = Labels]\n"
    "[GeneratedOutputs = 0]\n[Error = 0]\n\n[Data]\n"
    "0.1 0.2   [alpha ] \n0.3 0.4   [beta ] \n"
    "[~Data]\n\n[~DataSet]\n";

TEST_F(NattleTest, ConvertsEveryRowWithOrWithoutFinalLineEnd) {
    // With CRLF the carriage return must not stick to the last label, or it would no longer equal
    // beta.
    for (const char* ending : {"\n", "", "\r\n"}) {
        std::string out = Path("new.zelk");
        RunResult r = Run("Nattle", {Write("old.lab", std::string(kOld) + ending), out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Read(out), kExpected);

        auto set = ReadSet(out);
        ASSERT_TRUE(set);
        ASSERT_TRUE(set->IsLabelled());
        // A label is not an output, so the count stays 0 and Rows gives the inputs alone.
        EXPECT_EQ(set->OutputCount(), 0);
        EXPECT_EQ(Rows(*set), (std::vector<std::vector<double>>{{0.1, 0.2}, {0.3, 0.4}}));
        // Age 0 is the oldest row, which is the first one in the file.
        EXPECT_EQ(*set->LabelsOf(set->SlotOfAge(0)), TLabelList("alpha", 1.0));
        EXPECT_EQ(*set->LabelsOf(set->SlotOfAge(1)), TLabelList("beta", 1.0));
    }
}

TEST_F(NattleTest, RowsStartRightAfterTheNumberOfInputs) {
    // A row takes one word more than the number of inputs, and its last word is the label even if
    // it looks like a number: with one input, 1 2 3 4 gives the values 1 and 3 with the labels "2"
    // and "4". With two inputs, 1 2 a 3 gives one row and one word left over.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<double>> rows;
        std::vector<std::string> labels;
        std::string err = "";
    } cases[] = {
        {"no title", "INPUTS: 1\n5 five\n", {{5}}, {"five"}},
        {"bad value gives 0", "INPUTS: 2\nx 1 a\n2 2y b\n", {{0, 1}, {2, 2}}, {"a", "b"},
         "Warning: \"x\" in row 1 is not a number and was read as 0\n"
         "Warning: \"2y\" in row 2 is not a number and was read as 2\n"},
        {"numbers as labels", "INPUTS: 1\n1 2\n3 4\n", {{1}, {3}}, {"2", "4"}},
        {"labels with parentheses and an open brace", "INPUTS: 1\n1 (e)\n2 a(1)\n3 b{x\n", {{1}, {2}, {3}},
         {"(e)", "a(1)", "b{x"}},
        {"incomplete last row", "INPUTS: 2\n1 2 a\n3\n", {{1, 2}}, {"a"},
         "Warning: the last 1 word does not make a full row and was not converted\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = Path("new.zelk");
        RunResult r = Run("Nattle", {Write("old.lab", c.text), out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        auto set = ReadSet(out);
        ASSERT_TRUE(set);
        EXPECT_EQ(Rows(*set), c.rows);
        std::vector<std::string> labels;
        set->ForEachRowOldestFirst([&](int32_t slot) {
            const TLabelList* list = set->LabelsOf(slot);
            // Inside the lambda a failed ASSERT leaves just this row's call, and the walk goes on.
            // The row's label is then missing from the list, so the comparison after the walk
            // fails as well.
            ASSERT_EQ(list->Count(), 1);
            EXPECT_EQ(list->Label(0).value, 1.0);
            labels.push_back(list->Label(0).name);
        });
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(NattleTest, RefusesWithMessageAndStatusOne) {
    // A header without rows is refused here, while Mirrel converts it to an empty set. A missing
    // INPUTS: gives the same message as a count below 1. Rows in messages count from 1. A closing
    // brace makes a label unusable, with or without an opening one, but an open brace alone, as in
    // b{x, is accepted by the test above.
    struct Case {
        const char* name;
        std::string text; // empty: no file
        std::string err;
    } cases[] = {
        {"missing file", "", "Unable to open file\n"},
        {"header only", "TITLE: t\nDESCRIPTION: d\nINPUTS: 2\n", "Unexpected end of file found\n"},
        {"INPUTS: without number at the end", "INPUTS:", "Unexpected end of file found\n"},
        {"INPUTS: 0", "INPUTS: 0\n1 a\n", "Inputs must be >= 1\n"},
        {"INPUTS: -2", "INPUTS: -2\n1 a\n", "Inputs must be >= 1\n"},
        {"no INPUTS:", "TITLE: t\n1 2 a\n", "Inputs must be >= 1\n"},
        {"label with a comma", "INPUTS: 1\n1 a\n2 b,c\n", "Label \"b,c\" in row 2 cannot be held by a data-set file\n"},
        {"label with =", "INPUTS: 1\n1 a=2\n", "Label \"a=2\" in row 1 cannot be held by a data-set file\n"},
        {"label with braces", "INPUTS: 1\n1 a\n2 c{d}\n", "Label \"c{d}\" in row 2 cannot be held by a data-set file\n"},
        {"label with a closing brace", "INPUTS: 1\n1 x}\n", "Label \"x}\" in row 1 cannot be held by a data-set file\n"},
        {"label with bracket", "INPUTS: 1\n1 a\n2 b\n3 [c]\n",
         "Label \"[c]\" in row 3 cannot be held by a data-set file\n"},
        {"value out of range", "INPUTS: 1\n-1e400 a\n", "Number out of range in row 1: -1e400\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string old = c.text.empty() ? Path("absent.lab") : Write("old.lab", c.text);
        std::string out = Path("new.zelk");
        RunResult r = Run("Nattle", {old, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // Some cases fail in row 2 or 3, after good rows, so this also shows that no partly
        // written file stays behind.
        EXPECT_FALSE(Exists(out));
    }
}

TEST_F(NattleTest, UsageAndFailedWrite) {
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a"}, {"a", "b", "c"}}) {
        RunResult r = Run("Nattle", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Usage: Nattle OldLabelFileName NewFileName\n");
    }
    // The old file is valid, so the failure comes from the target's missing directory.
    RunResult r = Run("Nattle", {Write("old.lab", "INPUTS: 1\n1 a\n"), Path("no/dir/new.zelk")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
}

} // namespace
