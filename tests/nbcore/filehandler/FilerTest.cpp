/*
 * Tests saving and loading data sets as files: the exact bytes, the values read back, the refusals
 * and what a failed call leaves on disk. PlainSet and LabelledSet build the sets that are also
 * stored as golden files, Header and kFooter build the same frame by hand, and ReadOutcome turns
 * one read into a string, so that tables can compare return codes and exceptions alike. In memory
 * a row is found by its slot, but the file holds rows oldest first, so after a wrap the two orders
 * differ and SlotOfAge has to translate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nbcore/base/NumText.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/Filer.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, and a missing golden file therefore shows up as a mismatch.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Golden(const char* name) {
    return Slurp(fs::path(NIMBREL_SOURCE_DIR) / "tests/data/datafile" / name);
}

// Counts are passed as text so that a test can write "Labels", "-1" or a number too large for an
// integer. The result ends behind "[Data]"; the caller adds the rows and kFooter.
std::string Header(const std::string& rows, const std::string& in, const std::string& eo, const std::string& go = "0",
                   const std::string& err = "0") {
    return "[FormatVersion = 1.0]\n\n[DataSet]\n[Rows = " + rows + "]\n[Inputs = " + in +
           "]\n[ExpectedOutputs = " + eo + "]\n[GeneratedOutputs = " + go + "]\n[Error = " + err +
           "]\n\n[Data]\n";
}
const std::string kFooter = "[~Data]\n\n[~DataSet]\n";

// Takes the storage slot, not the age, of a row. The two agree only as long as the set has not
// wrapped.
std::vector<double> Inputs(const Data& d, int32_t slot) {
    return std::vector<double>(d.InputsOf(slot), d.InputsOf(slot) + d.InputCount());
}
std::vector<double> Outputs(const Data& d, int32_t slot) {
    return std::vector<double>(d.OutputsOf(slot), d.OutputsOf(slot) + d.OutputCount());
}

// Gives every test an empty directory named after it, so that Files can show exactly what a save
// left behind.
class FilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nimbrel_filer_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left files here, and they would spoil the checks on
        // the directory's contents.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& text) const {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    // Only the named files: a save must leave no temporary file behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads a text as a one-set file: the code, or the reader's message.
    std::string ReadOutcome(const std::string& text, std::unique_ptr<Data>* keep = nullptr) {
        // Each call overwrites the same file, so only the last text is on disk.
        std::string path = Put("in.dat", text);
        std::unique_ptr<Data> set;
        Filer filer;
        try {
            int r = filer.ReadDataFile(path, set);
            // The set is handed over whatever the code is; when the read throws, keep is left
            // untouched.
            if (keep) *keep = std::move(set);
            return std::to_string(r);
        } catch (const FileTools::Error& e) {
            return "!" + e.message;
        } catch (const TException& e) {
            // The "T!" prefix tells errors of the data classes and header checks from the reader's
            // own, which get a plain "!".
            return "T!" + e.detail + "|" + e.kind + "|" + e.where;
        }
    }

    fs::path dir;
};

std::unique_ptr<Data> PlainSet() {
    auto d = std::make_unique<Data>(3, 2, 1, false);
    // Each row holds two inputs and then the output. The values call for different number forms:
    // exponents, a full 15 digits, a fraction that never ends and a negative zero.
    const double rows[3][3] = {{0.5, 1, 0.25}, {-1e-05, 123456789012345, 1e15}, {1.0 / 3.0, -0.0, 0.0001}};
    for (const auto& r : rows) d->AddRow(r, r + 2, nullptr);
    return d;
}

// The middle row has an empty list, and the last one names "c" before "a", so a writer or reader
// that sorted the labels would be noticed.
std::unique_ptr<Data> LabelledSet() {
    auto d = std::make_unique<Data>(3, 2, 0, true);
    const double in[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    TLabelList l1("a", 1.0);
    l1.AppendLabel("b", 0.5);
    TLabelList l3("c", 2.0);
    l3.AppendLabel("a", 1.0);
    TLabelList empty;
    d->AddRow(in[0], nullptr, &l1);
    d->AddRow(in[1], nullptr, &empty);
    d->AddRow(in[2], nullptr, &l3);
    return d;
}

} // namespace

// Compares saved files byte for byte with the stored ones, so any change of spacing, digits or tag
// order fails here.
TEST_F(FilerTest, WritesGoldenFiles) {
    Filer filer;
    ASSERT_EQ(filer.WriteDataFile(Path("plain.dat"), PlainSet().get(), nullptr), 0);
    EXPECT_EQ(Slurp(Path("plain.dat")), Golden("plain.dat"));

    ASSERT_EQ(filer.WriteDataFile(Path("labelled.dat"), LabelledSet().get(), nullptr), 0);
    EXPECT_EQ(Slurp(Path("labelled.dat")), Golden("labelled.dat"));

    Data s1(2, 1, 1, false), s2(2, 1, 1, false);
    const double a[] = {0.1, 0.2, 0.3, 0.4}, b[] = {1, 2, 3, 4};
    // The two sets are filled in turn, but each keeps its own rows: s1 gets (0.1, 0.2) and (1, 2),
    // s2 gets (0.3, 0.4) and (3, 4). Row n of both sets shares a line of the file.
    s1.AddRow(a, a + 1, nullptr);
    s2.AddRow(a + 2, a + 3, nullptr);
    s1.AddRow(b, b + 1, nullptr);
    s2.AddRow(b + 2, b + 3, nullptr);
    ASSERT_EQ(filer.WriteDataFile(Path("twoset.dat"), &s1, &s2), 0);
    EXPECT_EQ(Slurp(Path("twoset.dat")), Golden("twoset.dat"));
    // Three saves must leave three files, with no temporary one beside them.
    EXPECT_EQ(Files(), (std::vector<std::string>{"labelled.dat", "plain.dat", "twoset.dat"}));
}

// Header, rows and footer are written by separate calls, and only this order gives a readable
// file. The row count goes into the header, so it must be known before the first row is added.
TEST_F(FilerTest, IncrementalWritingGivesTheSameFile) {
    Filer filer;
    auto set = PlainSet();
    const std::string path = Path("inc.dat");
    ASSERT_EQ(filer.WriteHeaderFile(path, 2, 1, 0, 0, 3), 0);
    ASSERT_EQ(filer.AppendRows(path, set.get(), nullptr), 0);
    ASSERT_EQ(filer.AppendFooter(path), 0);
    EXPECT_EQ(Slurp(path), Golden("plain.dat"));
    // A negative row count is refused.
    EXPECT_EQ(filer.WriteHeaderFile(path, 2, 1, 0, 0, -1), FILER_BAD_ARGS);
    EXPECT_EQ(filer.AppendFooter(Path("no/such/dir.dat")), FILER_CANNOT_OPEN);
}

TEST_F(FilerTest, ReadsGoldenFiles) {
    Filer filer;
    std::unique_ptr<Data> set;
    ASSERT_EQ(filer.ReadDataFile(NIMBREL_SOURCE_DIR "/tests/data/datafile/plain.dat", set), 0);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Capacity(), 3);
    EXPECT_EQ(set->RowsHeld(), 3);
    EXPECT_EQ(Inputs(*set, 1), (std::vector<double>{-1e-05, 123456789012345}));
    EXPECT_EQ(Outputs(*set, 1), (std::vector<double>{1e15}));
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so only the sign bit shows that the minus survived
    // the file.
    EXPECT_TRUE(std::signbit(Inputs(*set, 2)[1]));

    ASSERT_EQ(filer.ReadDataFile(NIMBREL_SOURCE_DIR "/tests/data/datafile/labelled.dat", set), 0);
    ASSERT_TRUE(set->IsLabelled());
    EXPECT_EQ(set->OutputCount(), 0);
    auto want = LabelledSet();
    for (int32_t r = 0; r < 3; ++r) {
        // The lists are compared whole, so names, weights and their order must all match.
        EXPECT_EQ(*set->LabelsOf(r), *want->LabelsOf(r)) << "row " << r;
        EXPECT_EQ(Inputs(*set, r), Inputs(*want, r));
    }

    std::unique_ptr<Data> s1, s2;
    ASSERT_EQ(filer.ReadDataFile(NIMBREL_SOURCE_DIR "/tests/data/datafile/twoset.dat", s1, s2), 0);
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(Outputs(*s1, 0), (std::vector<double>{0.2}));
    EXPECT_EQ(Inputs(*s2, 1), (std::vector<double>{3}));
    EXPECT_EQ(Outputs(*s2, 1), (std::vector<double>{4}));

    // the one-set reader refuses the second set but hands over the first
    ASSERT_EQ(filer.ReadDataFile(NIMBREL_SOURCE_DIR "/tests/data/datafile/twoset.dat", set), FILER_BAD_HEADER);
    ASSERT_TRUE(set);
    EXPECT_EQ(Outputs(*set, 1), (std::vector<double>{2}));
}

TEST_F(FilerTest, WrappedAndPartlyFilledSetsWriteTheRowsHeldOldestFirst) {
    Data ring(3, 1, 1, false);
    // The fourth row overwrites the slot of the first, so the oldest row held is 2 and the file
    // must start with it.
    for (double v : {1.0, 2.0, 3.0, 4.0}) ring.AddRow(&v, &v, nullptr); // slots hold 4, 2, 3
    Filer filer;
    ASSERT_EQ(filer.WriteDataFile(Path("ring.dat"), &ring, nullptr), 0);
    EXPECT_EQ(Slurp(Path("ring.dat")), Header("3", "1", "1") + "2   2 \n3   3 \n4   4 \n" + kFooter);

    std::unique_ptr<Data> back;
    ASSERT_EQ(filer.ReadDataFile(Path("ring.dat"), back), 0);
    std::vector<double> seen;
    // Sets the reading position back to the first row. Four reads over three rows then show the
    // order and the wrap back to 2.
    back->ResetData();
    for (int i = 0; i < 4; ++i) {
        double in = 0, out = 0;
        back->GetNextRow(&in, &out, nullptr);
        seen.push_back(in);
    }
    EXPECT_EQ(seen, (std::vector<double>{2, 3, 4, 2}));

    Data part(10, 1, 0, true);
    const double v = 7;
    TLabelList l("x", 0.25);
    part.AddRow(&v, nullptr, &l);
    ASSERT_EQ(filer.WriteDataFile(Path("part.dat"), &part, nullptr), 0);
    // Rows is the number held, 1, not the capacity of 10, and a weight is written with nine
    // decimals.
    EXPECT_EQ(Slurp(Path("part.dat")), Header("1", "1", "Labels") + "7   [x=0.250000000 ] \n" + kFooter);

    // A set without rows is still written, with its columns declared. Read back it keeps the two
    // inputs, but its capacity is 0, the number of rows in the file.
    Data none(4, 2, 1, false);
    ASSERT_EQ(filer.WriteDataFile(Path("none.dat"), &none, nullptr), 0);
    ASSERT_EQ(filer.ReadDataFile(Path("none.dat"), back), 0);
    EXPECT_EQ(back->Capacity(), 0);
    EXPECT_EQ(back->InputCount(), 2);
}

TEST_F(FilerTest, RoundTripKeepsValuesLabelsAndOrder) {
    SRand(7);
    Data set(50, 3, 0, true);
    Data rec(50, 2, 1, false);
    // 73 rows go into sets that hold 50, so the first 23 are overwritten and ages 0 to 49 stand
    // for rows 23 to 72.
    for (int r = 0; r < 73; ++r) { // wraps
        double in[3], out[3];
        for (double& x : in) x = (Rand() - 16384) * 1e-3 / (1 + Rand() % 97);
        // The exponents run from -100 to 99, so very small and very large values are covered too.
        for (double& x : out) x = std::ldexp(Rand() + 1, (Rand() % 200) - 100);
        TLabelList l;
        // names with parentheses, a "{", UTF-8 letters and a leading "~" read back whole
        static const char* const kNames[] = {"L0", "L1", "a(1)", "b{x", "gr\xc3\xbcn", "~t"};
        // Rows get 0 to 3 labels from six names, so a name can be drawn twice and its weights
        // added. The weights are quarters from 0 to 1.75, which nine decimals hold exactly; that
        // is why the lists can be compared for equality below.
        for (int k = 0; k < r % 4; ++k) l.AppendLabel(kNames[Rand() % 6], (Rand() % 8) / 4.0);
        set.AddRow(in, nullptr, &l);
        // The first two values are the inputs and the third is the output.
        rec.AddRow(out, out + 2, nullptr);
    }
    Filer filer;
    // The first pass saves one set alone and checks that the two-set reader leaves the second
    // pointer empty.
    for (const Data* second : std::initializer_list<const Data*>{nullptr, &rec}) {
        ASSERT_EQ(filer.WriteDataFile(Path("rt.dat"), &set, second), 0);
        std::unique_ptr<Data> a, b;
        ASSERT_EQ(filer.ReadDataFile(Path("rt.dat"), a, b), 0);
        ASSERT_TRUE(a);
        ASSERT_EQ(b != nullptr, second != nullptr);
        ASSERT_EQ(a->RowsHeld(), 50);
        for (int32_t k = 0; k < 50; ++k) {
            // The reader stores the row of age k in slot k, while the source set has wrapped and
            // needs the translation. Numbers are compared as 15-digit text because the file keeps
            // no more digits than that.
            const int32_t src = set.SlotOfAge(k);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(FormatG(a->InputsOf(k)[c], 15), FormatG(set.InputsOf(src)[c], 15));
            EXPECT_EQ(*a->LabelsOf(k), *set.LabelsOf(src));
            if (b) {
                EXPECT_EQ(FormatG(b->InputsOf(k)[1], 15), FormatG(rec.InputsOf(rec.SlotOfAge(k))[1], 15));
                EXPECT_EQ(FormatG(b->OutputsOf(k)[0], 15), FormatG(rec.OutputsOf(rec.SlotOfAge(k))[0], 15));
            }
        }
    }
    // a labelled second set also travels (each list in its set's place)
    Data lab2(2, 0, 1, true);
    Data plain(2, 1, 0, false);
    const double x = 1.5;
    TLabelList l("q", 3.0);
    plain.AddRow(&x, nullptr, nullptr);
    plain.AddRow(&x, nullptr, nullptr);
    // This set has no inputs, so the row passes null for them.
    lab2.AddRow(nullptr, &x, &l);
    // A row added with a null list is written as "[]".
    lab2.AddRow(nullptr, &x, nullptr);
    ASSERT_EQ(filer.WriteDataFile(Path("l2.dat"), &plain, &lab2), 0);
    // The second set uses the last two counts of the header: its labels stand under
    // GeneratedOutputs and its output under Error, while the first set fills Inputs and
    // ExpectedOutputs.
    EXPECT_EQ(Slurp(Path("l2.dat")),
              Header("2", "1", "0", "Labels", "1") + "1.5     [q=3.000000000 ]   1.5 \n1.5     []   1.5 \n" + kFooter);
    std::unique_ptr<Data> a, b;
    ASSERT_EQ(filer.ReadDataFile(Path("l2.dat"), a, b), 0);
    ASSERT_TRUE(a && b && b->IsLabelled());
    EXPECT_EQ(*b->LabelsOf(0), l);
    EXPECT_EQ(Outputs(*b, 1), (std::vector<double>{1.5}));
}

TEST_F(FilerTest, WriterRefusals) {
    Filer filer;
    Data labelledWithOutputs(2, 1, 1, true);
    Data noColumns(2, 0, 0, false);
    Data two(2, 1, 1, false), three(3, 1, 1, false);
    const double v = 1;
    two.AddRow(&v, &v, nullptr);
    three.AddRow(&v, &v, nullptr);
    three.AddRow(&v, &v, nullptr);
    // The refusals are: no first set, a labelled set that also has outputs, a set without columns,
    // and two sets holding 1 and 2 rows, which could not share lines.
    struct Case { const Data* s1; const Data* s2; } cases[] = {
        {nullptr, nullptr}, {&labelledWithOutputs, nullptr}, {nullptr, &labelledWithOutputs},
        {&noColumns, nullptr}, {&two, &three},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(filer.WriteData(out, c.s1, c.s2), FILER_BAD_ARGS);
        // The sets are checked before anything is written, so a refused call leaves the stream
        // empty.
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(filer.WriteDataFile(Path("x.dat"), c.s1, c.s2), FILER_BAD_ARGS);
    }
    // WriteDataFile must refuse just as early, without creating the target or a temporary file.
    EXPECT_TRUE(Files().empty());
    // same row count in sets of different capacity is fine
    three.PurgeData();
    // After the purge the set holds one row again, like the other one. What counts is the rows
    // held, not the capacities 2 and 3.
    three.AddRow(&v, &v, nullptr);
    EXPECT_EQ(filer.WriteDataFile(Path("x.dat"), &two, &three), 0);
}

// A save either replaces the target completely or leaves it as it was, and it reports which by its
// code.
TEST_F(FilerTest, FailedSaveKeepsTheOldFileAndReportsIt) {
    Filer filer;
    auto set = PlainSet();
    EXPECT_EQ(filer.WriteDataFile(Path("missing/dir/x.dat"), set.get(), nullptr), FILER_CANNOT_OPEN);
    EXPECT_EQ(filer.WriteDataFile("", set.get(), nullptr), FILER_CANNOT_OPEN);
    // a target that cannot be replaced: the rename fails, nothing is left behind
    fs::create_directories(dir / "occupied" / "keep");
    // The target is a directory with something in it, so a file cannot be renamed over it.
    EXPECT_EQ(filer.WriteDataFile(Path("occupied"), set.get(), nullptr), FILER_CANNOT_OPEN);
    EXPECT_TRUE(fs::is_directory(dir / "occupied" / "keep"));
    EXPECT_EQ(Files(), std::vector<std::string>{"occupied"});

    // a refused save leaves the previous file as it was
    Put("old.dat", "precious");
    Data labelledWithOutputs(2, 1, 1, true);
    EXPECT_EQ(filer.WriteDataFile(Path("old.dat"), &labelledWithOutputs, nullptr), FILER_BAD_ARGS);
    // The arguments are checked before the old file is touched.
    EXPECT_EQ(Slurp(Path("old.dat")), "precious");
    // a good save replaces it
    EXPECT_EQ(filer.WriteDataFile(Path("old.dat"), set.get(), nullptr), 0);
    EXPECT_EQ(Slurp(Path("old.dat")), Golden("plain.dat"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"occupied", "old.dat"}));
}

TEST_F(FilerTest, ReaderOutcomes) {
    const std::string ok1 = "1 2   3 \n";
    // "0" is success, "-82" the code for a header the reader refuses, and "!" or "T!" an
    // exception. The counts must keep the order Inputs, ExpectedOutputs, GeneratedOutputs, Error,
    // so ExpectedOutputs behind Error gives -82, and each stands at most once. Rows is free of
    // this, and its last value holds: "Rows=5" followed by "Rows=1" reads one row.
    struct Case { std::string text, outcome; } cases[] = {
        {Header("1", "2", "1") + ok1 + kFooter, "0"},
        // no format version line, keywords in any case, commas, comments, CRLF
        {"[dataset]\r\n[ROWS=1][inputs=2]\r\n[expectedoutputs=1]\r\n[DATA]\r\n1,2 /* c */ 3\r\n[~data]\r\n[~DATASET]\r\n", "0"},
        {Header("1", "2", "1") + "1 [FormatVersion = 1.0] 2 3 " + kFooter, "0"},
        {Header("1", "2", "1") + ok1 + kFooter + "/* trailing comment */\n", "0"},
        // Rows may stand anywhere and repeat; counts may be left out
        {"[DataSet][Rows=5][Inputs=2][Rows=1][Error=0][Data] 1 2 " + kFooter, "0"},
        {"[DataSet][Rows=1][Inputs=2][Error=0][ExpectedOutputs=1][Data]" + ok1 + kFooter, "-82"},
        {"[DataSet][Rows=5][Inputs=3][Rows=1][Data]" + ok1 + kFooter, "0"},
        // header refusals
        {"[DataSet][ExpectedOutputs=1][Inputs=2][Rows=1][Data]" + ok1 + kFooter, "-82"},
        {"[DataSet][Inputs=1][Inputs=2][Rows=1][Data]" + ok1 + kFooter, "-82"},
        {"[DataSet][Rows=1 Inputs=2][ExpectedOutputs=1][Data]" + ok1 + kFooter, "-82"},
        {"[DataSet][Rows=1][Inputs=2][Colour=1][Data]" + ok1 + kFooter, "-82"},
        {"[DataSet][Inputs=2][ExpectedOutputs=1][Data]" + ok1 + kFooter, "-82"},
        {"[DataSet][Rows=1][Inputs=0][ExpectedOutputs=-3][Data][~Data][~DataSet]", "-82"},
        {"[DataSet][Rows=1][Inputs=99999999999][Data]", "-82"},
        {"[DataSet][Rows=1][Inputs=x][Data]", "!integer-expected"},
        {"[DataSet][Rows=1][Inputs=Labels][Data]", "T!No labels in inputs||Filer::ReadHeader"},
        {"[DataSet][Rows=-1][Inputs=1][Data]", "T!Negative row count||Filer::ReadHeader"},
        {"[DataSet][Rows=1][Inputs=1][Error=labels][Data]", "T!Negative error count||Filer::ReadHeader"},
        {"[Data][Rows=1]", "![DATASET] expected"},
        {"[DataSet][Rows=1][Inputs=1][Block]", "![DATA] expected"},
        // rows
        {Header("2", "2", "1") + ok1 + kFooter, "!Token (number) expected"},
        {Header("1", "2", "1") + ok1 + ok1 + kFooter, "!End Tag expected"},
        {Header("1", "2", "1") + "1 x 3 " + kFooter, "!number-expected"},
        {Header("1", "2", "1") + ok1 + "[~Data]\n[~DataSet] extra", "!End Tag expected"},
        {Header("1", "2", "1") + ok1 + "[~DataSet]", "!Unexpected End Tag"},
        {Header("1", "2", "1") + ok1 + kFooter + "[~DataSet]", "!Unexpected End Tag"},
        {Header("1", "2", "1") + ok1, "!Unexpected end of file"},
        {Header("2000000000", "1", "1") + ok1 + kFooter, "!More rows declared than the file holds"},
        // label lists
        {Header("1", "1", "Labels") + "1 a ] " + kFooter, "!Label list expected"},
        {Header("1", "1", "Labels") + "1 [a b", "!Unexpected end of file"},
        {Header("1", "1", "Labels") + "1 [a=x] " + kFooter, "!number-expected"},
        {Header("1", "1", "Labels") + "1 [a=1e999] " + kFooter, "T!Invalid label weight|Bad Parameter|TLabelList::AppendLabel"},
        // names a reply's "{a, b}" list could not hold
        {Header("1", "1", "Labels") + "1 [a}b c{d (e) ] " + kFooter, "T!Invalid label name|Bad Parameter|TLabelList::AppendLabel"},
        {Header("1", "1", "Labels") + "1 [ok b{x} ] " + kFooter, "T!Invalid label name|Bad Parameter|TLabelList::AppendLabel"},
        // parentheses, "{" and UTF-8 letters are name bytes
        {Header("1", "1", "Labels") + "1 [a(1) b{x (e) gr\xc3\xbcn=0.5 ] " + kFooter, "0"},
        // a byte-order mark before the file's first bracket is no word
        {"\xEF\xBB\xBF" + Header("1", "2", "1") + ok1 + kFooter, "0"},
        // a minus sign U+2212 is no blank: the word is no number
        {Header("1", "2", "1") + "1 \xe2\x88\x92" "2 3 " + kFooter, "!number-expected"},
        // Rows = 0: the end tag follows the block start at once
        {Header("0", "2", "1") + kFooter, "0"},
        {Header("0", "2", "1") + ok1 + kFooter, "!End Tag expected"},
        {Header("0", "2000000000", "2000000000", "2000000000", "2000000000") + kFooter, "-82"},
        {Header("1", "2000000000", "1") + ok1 + kFooter, "!More rows declared than the file holds"},
        {"", "![DATASET] expected"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadOutcome(c.text), c.outcome) << c.text;
}

TEST_F(FilerTest, RowsReadAlikeWhereverTheReadBlocksEnd) {
    // Files larger than the reader's blocks (64 KB), shifted byte by byte
    // over one period of their rows, so that a block ends inside every kind
    // of word and blank: signs, exponents, numbers with more after them,
    // comments, commas, CRLF and LF. Every value must be the one the file's
    // number rule gives, to the bit.
    const std::string pair = "-0.1234567890123456 +2.5e-3,.5 1.5abc  7\r\n"
                             "3 /* a /* nested */ note */ 0.25 1e5 -0  12e\n";
    // Five values to a row, in file order: "1.5abc" counts as 1.5 and "12e" as 12, and the nested
    // comment is a blank.
    const double values[] = {-0.1234567890123456, 2.5e-3, 0.5, 1.5, 7, 3, 0.25, 1e5, -0.0, 12};
    // A pair is 87 bytes long and holds two rows. That makes 300000 / 87 + 1 = 3449 pairs or 6898
    // rows, a little over 300000 bytes, so several block ends fall inside the rows.
    const int32_t rows = 2 * (300000 / static_cast<int32_t>(pair.size()) + 1);
    std::string body;
    for (int32_t r = 0; r < rows / 2; ++r) body += pair;
    // Compares the stored bytes, since == would let a lost sign of -0 pass.
    auto bits = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // 87 shifts move each block end over every byte of a pair once.
    for (size_t shift = 0; shift < pair.size(); ++shift) {
        std::unique_ptr<Data> set;
        // The leading blanks move all rows along without changing their values.
        ASSERT_EQ(ReadOutcome(Header(std::to_string(rows), "4", "1") + std::string(shift, ' ') + body + kFooter, &set),
                  "0")
            << shift;
        for (int32_t r = 0; r < rows; ++r) {
            // Even rows use the first five values, odd rows the last five; the fifth of each is
            // the output.
            const double* want = values + (r % 2) * 5;
            for (int k = 0; k < 4; ++k) ASSERT_EQ(bits(set->InputsOf(r)[k]), bits(want[k])) << shift << " " << r;
            ASSERT_EQ(bits(set->OutputsOf(r)[0]), bits(want[4])) << shift << " " << r;
        }
    }
}

TEST_F(FilerTest, NumberWordsReadAsTheNumberRuleGivesThem) {
    // Random decimals of 1 to 24 digits with the point anywhere (or none),
    // signs, exponents, and the edges of exact short decimals (2^53, 22
    // decimals): each value must be, to the bit, the leading number of its
    // word as the tag-file number rule reads it.
    std::vector<std::string> words = {"9007199254740992", "9007199254740993", "0.9007199254740993",
                                      "0.0000000000000000000001", "0.00000000000000000000001", "5.", ".5",
                                      "-0", "+0.1", "123456789012345678901234", "1e22", "2.5E-300"};
    SRand(3);
    for (int k = 0; k < 20000; ++k) {
        std::string w = Rand() % 4 == 0 ? "-" : "";
        // The point may fall outside the digits, and then the word has none. With 3 digits it runs
        // from 0 to 4: 0 gives ".123", 1 gives "1.23", 2 gives "12.3", and 3 and 4 give "123".
        const int digits = 1 + Rand() % 24, point = Rand() % (digits + 2);
        for (int d = 0; d < digits; ++d) {
            if (d == point) w += '.';
            w += static_cast<char>('0' + Rand() % 10);
        }
        // One word in eight gets an exponent, from -20 to 19.
        if (Rand() % 8 == 0) w += "e" + std::to_string(Rand() % 40 - 20);
        words.push_back(w);
    }
    std::string text = Header(std::to_string(words.size()), "1", "0");
    // Every third row ends in CRLF and the others in a blank and LF, so words are ended by
    // different bytes.
    for (size_t r = 0; r < words.size(); ++r) text += words[r] + (r % 3 ? " \n" : "\r\n");
    std::unique_ptr<Data> set;
    ASSERT_EQ(ReadOutcome(text + kFooter, &set), "0");
    for (size_t r = 0; r < words.size(); ++r) {
        double want = 0;
        // ScanDouble is the yardstick: the row reader may take a shorter way to the value, but
        // must arrive at the same bits.
        ASSERT_TRUE(ScanDouble(words[r], want)) << words[r];
        const double got = set->InputsOf(static_cast<int32_t>(r))[0];
        // Comparing bytes also catches a lost minus sign on zero and a difference in the last bit.
        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << words[r] << " read as " << got;
    }
}

TEST_F(FilerTest, HeaderVariantsMakeTheRightSets) {
    std::unique_ptr<Data> set;
    // -1 reads as Labels; other negative output counts as 0
    ASSERT_EQ(ReadOutcome(Header("1", "1", "-1") + "4 [a a=0.5 b] " + kFooter, &set), "0");
    ASSERT_TRUE(set->IsLabelled());
    ASSERT_EQ(set->LabelsOf(0)->Count(), 2);
    EXPECT_EQ(set->LabelsOf(0)->Label(0).value, 1.5);
    EXPECT_EQ(set->LabelsOf(0)->Label(1).name, "b");

    ASSERT_EQ(ReadOutcome(Header("1", "1", "-3") + "4 " + kFooter, &set), "0");
    EXPECT_FALSE(set->IsLabelled());
    EXPECT_EQ(set->OutputCount(), 0);

    // With no inputs a row is nothing but its label list, and a list holding only blanks or a
    // comment is empty.
    ASSERT_EQ(ReadOutcome(Header("2", "0", "labels") + "[ ] [/* empty */] " + kFooter, &set), "0");
    EXPECT_TRUE(set->LabelsOf(0)->Empty());
    EXPECT_TRUE(set->LabelsOf(1)->Empty());

    ASSERT_EQ(ReadOutcome(Header("0", "2", "1") + kFooter, &set), "0");
    EXPECT_EQ(set->Capacity(), 0);
    EXPECT_EQ(set->RowsHeld(), 0);

    Filer filer;
    // The pointer still holds the set from the read above. A failed open must clear it, so that
    // old data cannot be taken for the new file's.
    EXPECT_EQ(filer.ReadDataFile(Path("absent.dat"), set), FILER_CANNOT_OPEN);
    EXPECT_FALSE(set);
    // A directory is answered with the same code as a missing file.
    EXPECT_EQ(filer.ReadDataFile(dir.string(), set), FILER_CANNOT_OPEN);
}

TEST_F(FilerTest, ReadDataBlockStepsThroughTheRows) {
    Filer filer;
    Data set(5, 1, 1, false);
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) set.AddRow(&v, &v, nullptr);
    ASSERT_EQ(filer.WriteDataFile(Path("b.dat"), &set, nullptr), 0);
    // The caller keeps the offset between calls. It starts at 0 for the beginning of the file, and
    // each call moves it behind the rows just read.
    int64_t offset = 0;
    std::vector<double> got;
    // 2 + 2 + 1 takes all five rows, and each block is a set of exactly the size asked for.
    for (int32_t n : {2, 2, 1}) {
        std::unique_ptr<Data> block;
        ASSERT_EQ(filer.ReadDataBlock(Path("b.dat"), offset, n, block), 0);
        ASSERT_EQ(block->Capacity(), n);
        for (int32_t r = 0; r < n; ++r) got.push_back(block->InputsOf(r)[0]);
    }
    EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 4, 5}));
    std::unique_ptr<Data> block;
    // The offset now stands behind the last row, so asking for one more meets the end tag instead
    // of a number and throws.
    EXPECT_THROW(filer.ReadDataBlock(Path("b.dat"), offset, 1, block), FileTools::Error);
    // A negative count and a missing file are reported by code, not by an exception.
    EXPECT_EQ(filer.ReadDataBlock(Path("b.dat"), offset, -1, block), FILER_BAD_ARGS);
    EXPECT_EQ(filer.ReadDataBlock(Path("none.dat"), offset, 1, block), FILER_CANNOT_OPEN);
}

TEST_F(FilerTest, ProbeFileDescribesWithoutReadingRows) {
    Filer filer;
    // Flattens a record into its head and "keyword=value" pairs, in the order they are stored.
    auto describe = [](const TKQstructure& r) {
        std::string s = r.Head();
        for (int i = 0; i < r.Count(); ++i) s += " " + r.KeywordAt(i) + "=" + r.ValueAt(i).Head();
        return s;
    };
    // The "garbage" behind the first header shows that probing stops at "[Data]", as reading it
    // for a number would throw. Labels are reported as -1 outputs, and a header without Rows as -1
    // rows.
    struct Case { std::string text, record; } cases[] = {
        {Header("3", "2", "Labels") + "garbage", "data rows=3 inputs=2 actual-outputs=-1 calc-outputs=0 errors=0"},
        {"[DataSet][Inputs=4][Data]", "data rows=-1 inputs=4 actual-outputs=0 calc-outputs=0 errors=0"},
        {"[DataSet][Rows=1 Inputs=4]", "error type=bad-header"},
        {"[FormatVersion = 1.0]\n[NeuralNetwork]", "network"},
        {"[network]", "network"},
        {"[FuzzyRules]", "error type=unknown-header header=FuzzyRules"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(*filer.ProbeFile(Put("p.dat", c.text))), c.record);
    // A file that cannot be opened gives an error record, while text that does not start with a
    // block throws. A caller has to deal with both.
    EXPECT_EQ(describe(*filer.ProbeFile(Path("absent"))), "error type=file-read-error");
    try {
        filer.ProbeFile(Put("p.dat", "word"));
        FAIL();
    } catch (const FileTools::Error& e) {
        EXPECT_EQ(e.message, "start of block expected");
    }
}

TEST(FilerLabelList, WriteAndReadOnAStream) {
    TLabelList l("a", 1.0);
    l.AppendLabel("b", -0.125);
    std::ostringstream out;
    Filer::WriteLabelList(out, l);
    Filer::WriteLabelList(out, TLabelList());
    // A weight of 1 is left out, as a bare name reads back as 1. The blank behind each "]" lets
    // another list or number follow directly.
    EXPECT_EQ(out.str(), "[a b=-0.125000000 ] [] ");
    std::istringstream in(out.str());
    Filer filer;
    EXPECT_EQ(filer.ReadLabelList(in), l);
    // The first read must stop right behind its own "]", or the empty list after it would be lost.
    EXPECT_TRUE(filer.ReadLabelList(in).Empty());
}
