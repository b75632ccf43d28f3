/*
 * Runs the Orrin program on flat files, which are bare numbers without a header, so the rows,
 * inputs and outputs come from the command line in that order. The tests check how those counts
 * cut the numbers into rows, which counts and words are refused, and what the new file holds when
 * it is loaded again. Unlike Mirrel and Nattle, which read a bad word as 0 and warn, Orrin refuses
 * the file.
 */
#include "converters/ConverterTestUtil.h"
#include "nbcore/base/TKQstructure.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

class OrrinTest : public ConverterTest {};

const char* const kExpected =
    "[FormatVersion = 1.0]\n\n[DataSet]\n[Rows = 2]\n[Inputs = 2]\n[ExpectedOutputs = 1]\n"
    "[GeneratedOutputs = 0]\n[Error = 0]\n\n[Data]\n"
    "1 2   3 \n4 5   6 \n"
    "[~Data]\n\n[~DataSet]\n";

// Line structure does not matter, and numbers after the last one needed are not read.
TEST_F(OrrinTest, ConvertsNumbersWhateverTheirLines) {
    // Two rows of 2 + 1 columns need six numbers. In the last text the sixth number ends the
    // reading, so 7, 8 and even the word junk bring neither an error nor a warning.
    for (const char* text : {"1 2 3\n4 5 6\n", "1 2\n3 4\n5 6", "1\t2 3 4\r\n5\n\n6 7 8 junk"}) {
        std::string out = Path("new.zelk");
        RunResult r = Run("Orrin", {Write("in.flat", text), out, "2", "2", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Read(out), kExpected);
    }
}

TEST_F(OrrinTest, ColumnsComeFromTheCommandLine) {
    // The same six numbers are cut in different ways: 2 rows of 3, 3 rows of 2, or 1 row of 6. The
    // last case needs 2 * (1 + 1) = 4 numbers, so 5 and 6 are left unread.
    struct Case {
        const char* rows;
        const char* inputs;
        const char* outputs;
        int32_t n, m;
        std::vector<std::vector<double>> values;
    } cases[] = {
        {"2", "0", "3", 0, 3, {{1, 2, 3}, {4, 5, 6}}},
        {"3", "2", "0", 2, 0, {{1, 2}, {3, 4}, {5, 6}}},
        {"1", "6", "0", 6, 0, {{1, 2, 3, 4, 5, 6}}},
        {" 2", "+1", "1 ", 1, 1, {{1, 2}, {3, 4}}}, // blanks and a sign around a whole number
    };
    // Written once, since the cases differ in their counts alone.
    std::string in = Write("in.flat", "1 2 3\n4 5 6\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " " + c.inputs + " " + c.outputs);
        std::string out = Path("new.zelk");
        RunResult r = Run("Orrin", {in, out, c.rows, c.inputs, c.outputs});
        ASSERT_EQ(r.status, 0) << r.err;
        auto set = ReadSet(out);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->InputCount(), c.n);
        EXPECT_EQ(set->OutputCount(), c.m);
        EXPECT_EQ(Rows(*set), c.values);
    }
}

TEST_F(OrrinTest, RefusesWithMessageAndStatusOne) {
    // A count of rows with no leading number, such as many, gets the same message as 0, while 2x
    // or 1e3 is named as not whole; for inputs, abc gets the whole-number message. 99999999999 is
    // above the 32-bit limit of 2147483647. Numbers needed are rows times columns, so 1000000 * (2
    // + 1) = 3000000. A bad word's row follows from its place: with three columns, x is the fifth
    // word and so in row 2.
    struct Case {
        const char* name;
        std::string text; // empty: no file
        std::vector<std::string> counts;
        // Bad counts give one line. Errors about the flat file give three: what happened, the
        // words File Error, and the method that raised it.
        std::string err;
    } cases[] = {
        {"rows 0", "1 2", {"0", "1", "1"}, "Number of rows must be > 0\n"},
        {"rows not a number", "1 2", {"many", "1", "1"}, "Number of rows must be > 0\n"},
        {"rows negative", "1 2", {"-4", "1", "1"}, "Number of rows must be > 0\n"},
        {"negative inputs", "1 2", {"1", "-1", "3"}, "Number of inputs must be >= 0\n"},
        {"negative outputs", "1 2", {"1", "1", "-2"}, "Number of outputs must be >= 0\n"},
        {"no columns", "1 2", {"1", "0", "0"}, "Number of inputs plus outputs must be > 0\n"},
        {"too large", "1 2", {"1", "99999999999", "0"}, "Number of rows, inputs or outputs too large\n"},
        {"beyond 64 bits", "1 2", {"99999999999999999999999", "1", "1"}, "Number of rows, inputs or outputs too large\n"},
        {"beyond 64 bits, negative", "1 2", {"-99999999999999999999999", "1", "1"}, "Number of rows must be > 0\n"},
        // Counts are whole numbers: never cut to their leading digits.
        {"rows with exponent", "1 2", {"1e3", "1", "1"}, "Number of rows must be a whole number: 1e3\n"},
        {"rows with fraction", "1 2", {"2.5", "1", "1"}, "Number of rows must be a whole number: 2.5\n"},
        {"rows with trailing letter", "1 2", {"2x", "1", "1"}, "Number of rows must be a whole number: 2x\n"},
        {"inputs not a number", "1 2", {"1", "abc", "1"}, "Number of inputs must be a whole number: abc\n"},
        {"inputs empty", "1 2", {"1", "", "1"}, "Number of inputs must be a whole number: \n"},
        {"outputs with exponent", "1 2", {"1", "1", "1e0"}, "Number of outputs must be a whole number: 1e0\n"},
        {"outputs with Unicode minus", "1 2", {"1", "1", "\xE2\x88\x92" "1"},
         "Number of outputs must be a whole number: \xE2\x88\x92" "1\n"},
        {"rows with Unicode minus", "1 2", {"\xE2\x88\x92" "1", "1", "1"}, "Number of rows must be > 0\n"},
        {"missing file", "", {"1", "1", "1"}, "Unable to open file for input\nFile Error\nTFlatFiler::LoadData\n"},
        {"too few numbers", "1 2 3\n4 5", {"2", "2", "1"},
         "Too few numbers in file: 6 needed, 5 found\nFile Error\nTFlatFiler::ReadRows\n"},
        {"far too few numbers", "1 2 3\n4 5", {"1000000", "2", "1"},
         "Too few numbers in file: 3000000 needed, 5 found\nFile Error\nTFlatFiler::ReadRows\n"},
        {"word that is no number", "1 2 3\n4 x 6", {"2", "2", "1"},
         "Not a number in row 2: x\nFile Error\nTFlatFiler::ReadRows\n"},
        {"number with trailing letters", "1 2 3.5e", {"1", "2", "1"},
         "Not a number in row 1: 3.5e\nFile Error\nTFlatFiler::ReadRows\n"},
        {"number out of range", "1e999 2 3", {"1", "2", "1"},
         "Not a number in row 1: 1e999\nFile Error\nTFlatFiler::ReadRows\n"},
        {"Unicode minus", "1 2\n\xE2\x88\x92" "1 4", {"2", "1", "1"},
         "Not a number in row 2: \xE2\x88\x92" "1\nFile Error\nTFlatFiler::ReadRows\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string in = c.text.empty() ? Path("absent.flat") : Write("in.flat", c.text);
        std::string out = Path("new.zelk");
        std::vector<std::string> args{in, out};
        // The counts must follow the two file names in the order rows, inputs, outputs.
        args.insert(args.end(), c.counts.begin(), c.counts.end());
        RunResult r = Run("Orrin", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // Some files turn bad in row 2, after a good first row, and still no output may appear.
        EXPECT_FALSE(Exists(out));
    }
}

// A whole value written with a point is a whole number exactly where the
// commands' whole-value conversion takes it as one.
TEST_F(OrrinTest, CountWithAPointIsWholeAsTheCommandsReadIt) {
    // Needed as a place for the result; the test uses just the returned status.
    long whole = 0;
    const bool accepted = ReadIntegerValue("2.0", whole) == ValueRead::Ok;
    // Four numbers are exactly enough for two rows of 1 + 1 columns, so if the count is accepted
    // nothing else can make the run fail.
    RunResult r = Run("Orrin", {Write("in.flat", "1 2 3 4"), Path("new.zelk"), "2.0", "1", "1"});
    if (accepted) {
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Rows(*ReadSet(Path("new.zelk"))), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Number of rows must be a whole number: 2.0\n");
    }
}

// The largest doubles are written so that the data-set file loads again.
TEST_F(OrrinTest, LargestValuesConvertToAFileThatLoads) {
    std::string out = Path("new.zelk");
    RunResult r = Run("Orrin", {Write("in.flat", "1.7976931348623157e308 -1.7976931348623157e308\n"), out, "1", "1", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Rounding the largest double to the nearest 15 digits would give 1.79769313486232e+308, which
    // is above the range and could not be read back as a finite number. The expected text
    // therefore ends in 231, one step nearer to zero, for both signs. The line ends around it make
    // the search match the whole row.
    EXPECT_NE(Read(out).find("\n1.79769313486231e+308   -1.79769313486231e+308 \n"), std::string::npos) << Read(out);
    auto set = ReadSet(out);
    ASSERT_TRUE(set);
    // The last digits are lost in writing, so the values are compared with the 15-digit ones and
    // not with those in the flat file.
    EXPECT_EQ(Rows(*set), (std::vector<std::vector<double>>{{1.79769313486231e308, -1.79769313486231e308}}));
}

TEST_F(OrrinTest, UsageAndFailedWrite) {
    // Five arguments are required, so none, four and six are tried.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a", "b", "1", "1"}, {"a", "b", "1", "1", "1", "x"}}) {
        RunResult r = Run("Orrin", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Usage: Orrin source_file.flat destination_file.zelk #rows #inputs #outputs\n");
    }
    // The numbers and counts are valid here, which leaves the missing directory as the reason for
    // the failure.
    RunResult r = Run("Orrin", {Write("in.flat", "1 2"), Path("no/dir/new.zelk"), "1", "1", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
}

} // namespace
