// What the converters make of input that is not plain numbers and words:
// NUL bytes and endless devices, words that are no numbers, bytes from 0x80 up.
#include "converters/ConverterTestUtil.h"
#include "nbcore/data/TLabel.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

class WordsAndBytes : public ConverterTest {};

struct Converter {
    const char* name;
    std::string header;             // text before the rows
    std::vector<std::string> args;  // after the two file names
    std::string kindAndWhere;       // the lines after a reader's refusal
};

const Converter kConverters[] = {
    {"Mirrel", "INPUTS: 1\nOUTPUTS: 1\n", {}, ""},
    {"Nattle", "INPUTS: 1\n", {}, ""},
    {"Orrin", "", {"2", "1", "1"}, "File Error\nTFlatFiler::ReadRows\n"},
};

// A NUL byte is refused at once, with the file's name: an endless device is
// never read until memory runs out.
TEST_F(WordsAndBytes, NulBytesAreRefusedWithTheFileName) {
    using namespace std::string_literals;
    for (const Converter& c : kConverters) {
        SCOPED_TRACE(c.name);
        const std::string inRows = Write("rows.txt", c.header + "1 2\n3\0 4\n"s);
        const std::string inHeader = Write("header.txt", "\0"s + c.header + "1 2\n3 4\n");
        for (const std::string& file : {std::string("/dev/zero"), std::string("/dev/urandom"), inRows, inHeader}) {
            std::vector<std::string> args{file, Path("new.zelk")};
            args.insert(args.end(), c.args.begin(), c.args.end());
            RunResult r = Run(c.name, args);
            EXPECT_EQ(r.status, 1) << file;
            EXPECT_EQ(r.err, "NUL byte in file " + file + "\n" + c.kindAndWhere) << file;
            EXPECT_FALSE(Exists(Path("new.zelk"))) << file;
        }
    }
}

// Mirrel and Nattle keep the old conversion of a word that is no number (the
// number it starts with, or 0) but tell each one with its row.
TEST_F(WordsAndBytes, WordsThatAreNoNumbersAreToldWithTheirRows) {
    const struct {
        std::string word;
        double value;
        const char* shown;  // as the warning gives the value
    } words[] = {
        {"nan", 0, "0"},        {"inf", 0, "0"},  {"-inf", 0, "0"},       {"0x10", 0, "0"},
        {"1,5", 1, "1"},        {"abc", 0, "0"},  {"1.5e", 1.5, "1.5"},   {"-.5x", -0.5, "-0.5"},
        {"\xE2\x88\x92" "1", 0, "0"},  // U+2212, a minus sign that is no '-'
    };
    for (const char* program : {"Mirrel", "Nattle"}) {
        SCOPED_TRACE(program);
        const bool labels = std::string(program) == "Nattle";
        std::string text = "INPUTS: 2\n", err;
        std::vector<std::vector<double>> rows;
        int row = 0;
        for (const auto& w : words) {
            ++row;
            text += "7 " + w.word + (labels ? " a\n" : "\n");
            rows.push_back({7, w.value});
            err += "Warning: \"" + w.word + "\" in row " + std::to_string(row) + " is not a number and was read as " +
                   w.shown + "\n";
        }
        RunResult r = Run(program, {Write("old.txt", text), Path("new.zelk")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(Rows(*ReadSet(Path("new.zelk"))), rows);
    }
}

TEST_F(WordsAndBytes, AtMostTenWordsAreToldThenHowManyMore) {
    const struct {
        int bad;
        std::string last;  // the line after the ten
    } cases[] = {
        {10, ""},
        {11, "Warning: 1 more word is not a number and was read as the number it starts with, or 0\n"},
        {25, "Warning: 15 more words are not numbers and were read as the numbers they start with, or 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        std::string text = "INPUTS: 1 OUTPUTS: 1\n", err;
        for (int i = 1; i <= c.bad; ++i) {
            text += "x 1\n";
            if (i <= 10) err += "Warning: \"x\" in row " + std::to_string(i) + " is not a number and was read as 0\n";
        }
        text += "5 6 7";  // the word of an incomplete last row is told after them
        RunResult r = Run("Mirrel", {Write("old.dat", text), Path("new.zelk")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, err + c.last + "Warning: the last 1 word does not make a full row and was not converted\n");
        EXPECT_EQ(ReadSet(Path("new.zelk"))->RowsHeld(), c.bad + 1);
    }
}

// A UTF-8 byte-order mark at the start of the input is no part of the first
// word, as in scripts and parameter files: the file converts as it would
// without it, its first header word included.
TEST_F(WordsAndBytes, AByteOrderMarkAtTheStartIsPassedOver) {
    const std::string bom = "\xEF\xBB\xBF";
    const Converter withTitles[] = {
        {"Mirrel", "TITLE: old data\nINPUTS: 1\nOUTPUTS: 1\n", {}, ""},
        {"Nattle", "TITLE: old labels\nINPUTS: 1\n", {}, ""},
    };
    std::vector<Converter> all(std::begin(kConverters), std::end(kConverters));
    all.insert(all.end(), std::begin(withTitles), std::end(withTitles));
    for (const Converter& c : all) {
        SCOPED_TRACE(c.name + (" " + c.header));
        const std::string rows = c.header + "1.5 2\n3 4\n";
        for (const std::string& mark : {bom, bom + "\n", bom + " "}) {
            std::vector<std::string> plain{Write("in.txt", rows), Path("plain.zelk")};
            plain.insert(plain.end(), c.args.begin(), c.args.end());
            RunResult expected = Run(c.name, plain);
            ASSERT_EQ(expected.status, 0) << expected.err;
            std::vector<std::string> marked{Write("in.txt", mark + rows), Path("marked.zelk")};
            marked.insert(marked.end(), c.args.begin(), c.args.end());
            RunResult r = Run(c.name, marked);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, expected.err);
            EXPECT_EQ(Read(Path("marked.zelk")), Read(Path("plain.zelk")));
        }
    }
}

// Bytes from 0x80 up belong to the word they stand in: a label that holds
// them is one label, carried whole into the data-set file.
TEST_F(WordsAndBytes, LabelsWithBytesFrom0x80AreOneWord) {
    const std::string gruen = "gr\xC3\xBCn";
    RunResult r = Run("Nattle", {Write("old.lab", "INPUTS: 1\n1 " + gruen + "\n2 b\n"), Path("new.zelk")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto set = ReadSet(Path("new.zelk"));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->RowsHeld(), 2);
    EXPECT_EQ(*set->LabelsOf(set->SlotOfAge(0)), TLabelList(gruen, 1.0));
    EXPECT_EQ(*set->LabelsOf(set->SlotOfAge(1)), TLabelList("b", 1.0));
}

} // namespace
