/*
 * Runs the Mirrel program on old files written into the scratch directory and checks its exit
 * status, its error text and the file it makes. The first test compares that file byte for byte,
 * while the tests of accepted headers load it with ReadSet and compare counts and rows, so they do
 * not depend on its layout. Status 0 may still come with warnings on stderr, which is why the
 * accepted cases check both. A refusal means status 1, a message and no new file.
 */
#include "converters/ConverterTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

class MirrelTest : public ConverterTest {};

// Ends with a line end, so data rows can be appended directly. Two inputs and one output make
// three words a row.
const char* const kHeader = "TITLE: Some data\nDESCRIPTION: two inputs, one output\nINPUTS: 2\nOUTPUTS: 1\n";

// The title and description are not carried over. Two extra blanks set the output apart from the
// inputs, and 1e-7 comes back as 1e-07, so a change in number formatting breaks this text too.
const char* const kExpected =
    "[FormatVersion = 1.0]\n\n[DataSet]\n[Rows = 3]\n[Inputs = 2]\n[ExpectedOutputs = 1]\n"
    "[GeneratedOutputs = 0]\n[Error = 0]\n\n[Data]\n"
    "1 2   3 \n0.25 -4   1e-07 \n7 8   9 \n"
    "[~Data]\n\n[~DataSet]\n";

// The last row counts whether or not a line end follows it.
TEST_F(MirrelTest, ConvertsEveryRowWithOrWithoutFinalLineEnd) {
    for (const char* ending : {"\n", ""}) {
        std::string old = Write("old.dat", std::string(kHeader) + "1 2 3\n0.25 -4 1e-7\n7 8 9" + ending);
        std::string out = Path("new.zelk");
        RunResult r = Run("Mirrel", {old, out});
        EXPECT_EQ(r.status, 0) << r.err;
        // A warning leaves the status at 0, so silence has to be checked separately.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Read(out), kExpected) << "ending " << (*ending ? "with" : "without") << " line end";
    }
}

TEST_F(MirrelTest, ReadsEachHeaderKind) {
    // Rows are cut by word count, not by line. With one input and one output, the words 1 2 3 give
    // the row {1, 2} and one word left over, which is warned about and dropped. In the bad words
    // case nine words still give three rows, because x takes its place as 0.
    struct Case {
        const char* name;
        std::string text;
        int32_t inputs, outputs;
        std::vector<std::vector<double>> rows;
        // Cases that leave this out expect a run without warnings.
        std::string err = "";
    } cases[] = {
        {"words before INPUTS: are skipped", "Old file\nversion 2\nINPUTS: 2 OUTPUTS: 1\n1 2 3\n", 2, 1, {{1, 2, 3}}},
        {"Nerix table is dropped",
         "TITLE: t\nDESCRIPTION: d\nINPUTS: 2\nOUTPUTS: 1\n\nNORMALISATION: linear\n\t\tMin Max\n"
         "Input  1:\t0 10\nInput  2:\t-1 1\nOutput 1:\t0 5\n\n0.1 0.2 0.3\n0.4 0.5 0.6\n",
         2, 1, {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}}},
        {"Nerix without outputs, heading in any case",
         "INPUTS: 2 NORMALISATION: none min MAX Input 1: 0 1 Input 2: 0 1\n7 8\n9 10\n", 2, 0, {{7, 8}, {9, 10}}},
        {"Nerix without table", "INPUTS: 1 OUTPUTS: 1 NORMALISATION: x\n1 2\n", 1, 1, {{1, 2}}},
        {"Kohonen", "INPUTS: 3\nNORMALISED: yes\n1 2 3\n4 5 6\n", 3, 0, {{1, 2, 3}, {4, 5, 6}}},
        {"Kohonen turned Nerix", "INPUTS: 1 NORMALISED: no NORMALISATION: lin Min Max Input 1: 0 1\n5\n6\n", 1, 0,
         {{5}, {6}}},
        {"number after the inputs is the first value", "INPUTS: 2\n1 2\n3 4\n", 2, 0, {{1, 2}, {3, 4}}},
        {"CRLF line ends", "TITLE: a\r\nINPUTS: 1\r\nOUTPUTS: 1\r\n1 2\r\n3 4", 1, 1, {{1, 2}, {3, 4}}},
        // Each word on its own: a bad word gives 0 (or its leading number) and shifts nothing.
        {"bad words", "INPUTS: 2 OUTPUTS: 1\n1 x 3\n4 5abc 6\n7 8 -\n", 2, 1, {{1, 0, 3}, {4, 5, 6}, {7, 8, 0}},
         "Warning: \"x\" in row 1 is not a number and was read as 0\n"
         "Warning: \"5abc\" in row 2 is not a number and was read as 5\n"
         "Warning: \"-\" in row 3 is not a number and was read as 0\n"},
        {"incomplete last row", "INPUTS: 1 OUTPUTS: 1\n1 2\n3\n", 1, 1, {{1, 2}},
         "Warning: the last 1 word does not make a full row and was not converted\n"},
        {"no rows", "INPUTS: 4 OUTPUTS: 2\n", 4, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = Path("new.zelk");
        // The cases share one output path, so a file from the case before could pass as this one's
        // result. Removing an absent file is no error, which lets the first case through.
        std::filesystem::remove(out);
        RunResult r = Run("Mirrel", {Write("old.dat", c.text), out});
        // A failed ASSERT leaves the whole test, so the cases after it do not run.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        auto set = ReadSet(out);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->InputCount(), c.inputs);
        EXPECT_EQ(set->OutputCount(), c.outputs);
        // Having no outputs, as in the Kohonen cases, does not make a set labelled.
        EXPECT_FALSE(set->IsLabelled());
        EXPECT_EQ(Rows(*set), c.rows);
    }
}

TEST_F(MirrelTest, RefusesWithMessageAndStatusOne) {
    // The long cases sit beyond the limits their messages name: the word has 300 digits against
    // 255, and the blank plus 260 letters after TITLE: make 261 characters against 254. 1e999 is
    // refused because a double ends near 1.8e308, whereas a word that is no number would just be
    // read as 0.
    struct Case {
        const char* name;
        std::string text; // the old file; empty: none is made
        std::string err;
    } cases[] = {
        {"missing file", "", "Unable to open file\n"},
        {"no INPUTS:", "TITLE: x\n1 2 3\n", "Bad File Format\n"},
        {"INPUTS: 0", "INPUTS: 0\n1 2\n", "Bad File Format\n"},
        {"INPUTS: -3", "INPUTS: -3\n1 2\n", "Bad File Format\n"},
        {"INPUTS: without number", "INPUTS: many\n1 2\n", "Bad File Format\n"},
        {"negative outputs", "INPUTS: 2 OUTPUTS: -1\n1 2 3\n", "Number of outputs must be >= 0\n"},
        {"file ends in the table", "INPUTS: 2 OUTPUTS: 1 NORMALISATION: x Min Max Input 1: 0 1 Input 2: 0\n",
         "Bad File Format\n"},
        {"value out of range", "INPUTS: 1 OUTPUTS: 1\n1 2\n1 1e999\n", "Number out of range in row 2: 1e999\n"},
        {"word too long", "INPUTS: 1\n" + std::string(300, '1') + "\n", "Word longer than 255 characters\n"},
        {"header line too long", "TITLE: " + std::string(260, 'x') + "\nINPUTS: 1\n1\n",
         "Header line longer than 254 characters\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string old = c.text.empty() ? Path("absent.dat") : Write("old.dat", c.text);
        std::string out = Path("new.zelk");
        RunResult r = Run("Mirrel", {old, out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // Nothing clears the output path between cases, so a file left by one case also fails
        // those after it. The first case named in the failures is the one to look at.
        EXPECT_FALSE(Exists(out));
    }
}

TEST_F(MirrelTest, HeaderLinesUpToTheLimitAreRead) {
    // Each text after the colon is exactly 254 characters: one blank or tab plus 253 letters. The
    // first line ends in CRLF, so counting the carriage return would make it 255 and have it
    // refused.
    std::string old = Write("old.dat", "TITLE: " + std::string(253, 't') + "\r\nDESCRIPTION:\t" + std::string(253, 'd') +
                                           "\nINPUTS: 1\n5\n");
    RunResult r = Run("Mirrel", {old, Path("new.zelk")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The single row {5} shows that no part of the long lines was taken as data.
    EXPECT_EQ(Rows(*ReadSet(Path("new.zelk"))), (std::vector<std::vector<double>>{{5}}));
}

TEST_F(MirrelTest, UsageForAnyOtherNumberOfArguments) {
    // The usage text is expected whether or not these names exist, so the argument count has to be
    // checked before a file is opened.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a"}, {"a", "b", "c"}}) {
        RunResult r = Run("Mirrel", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Usage: Mirrel OldFileName NewFileName\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(MirrelTest, FailedWriteIsRefusedAndKeepsTheOldFile) {
    std::string old = Write("old.dat", "INPUTS: 1\n1\n2\n");
    RunResult r = Run("Mirrel", {old, Path("no/such/dir/new.zelk")});
    EXPECT_EQ(r.status, 1);
    // Any message will do here, so its wording can change without breaking the test.
    EXPECT_NE(r.err, "");

    // A target that cannot be replaced stays as it was.
    std::filesystem::create_directory(Path("taken"));
    // The target is now an existing directory, which a file cannot replace.
    r = Run("Mirrel", {old, Path("taken")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
    EXPECT_TRUE(std::filesystem::is_directory(Path("taken")));
}

} // namespace
