// The old-file readers and writers in process: the buffered word reader at
// its buffer edges, and each old writer read back by its reader.
#include <cmath>

#include "converters/ConverterTestUtil.h"
#include "converters/common/TFlatFiler.h"
#include "converters/common/TNBDataFiler.h"
#include "converters/common/TWordReader.h"
#include "nbcore/base/TException.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

// The fixture serves for its scratch paths and file helpers; no test here starts a program.
class OldFilesTest : public ConverterTest {};

// Old files hold values to 15 significant digits.
void ExpectRowsNear(const Data& got, const Data& want) {
    auto a = Rows(got), b = Rows(want);
    // The sizes must agree before the loops index both sides. A failed ASSERT leaves this helper
    // but not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    for (size_t r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size());
        // The tolerance is relative: rounding to 15 digits shifts a value by at most 5e-15 of its
        // size, well inside 1e-13. A wanted 0 has no tolerance and must come back exactly.
        for (size_t j = 0; j < a[r].size(); ++j) EXPECT_NEAR(a[r][j], b[r][j], 1e-13 * std::abs(b[r][j]));
    }
}

// Words of every length up to the limit, crossing the smallest buffer's edge
// many times, read back whole, counted, and found again by their offsets.
TEST_F(OldFilesTest, WordReaderKeepsWordsWholeAcrossRefills) {
    std::string text;
    std::vector<std::string> words;
    const char* gaps[] = {" ", "\n", "\r\n", "\t \v", "\f"};
    // The lengths run 1, 8, 15, 22, 29 and so on. Since a step of 7 moves len % 5 by 2, five words
    // in a row use all five gaps, and neighbouring words get different letters, so mixed-up pieces
    // show.
    for (size_t len = 1; len <= TWordReader::MAX_WORD; len += 7) {
        words.push_back(std::string(len, static_cast<char>('a' + len % 26)));
        text += words.back();
        text += gaps[len % 5];
    }
    std::string path = Write("words.txt", "  " + text);

    TWordReader in("Test::Read", 1); // the smallest buffer there is
    ASSERT_TRUE(in.Open(path));
    std::vector<uint64_t> offsets;
    std::string_view w;
    for (const auto& expected : words) {
        ASSERT_TRUE(in.Next(w));
        // Tell has to stand right after the word just returned, so taking off its length gives its
        // start. The first word follows two blanks and is one character long: 3 - 1 = 2.
        offsets.push_back(in.Tell() - w.size());
        ASSERT_EQ(w, expected);
    }
    EXPECT_FALSE(in.Next(w));

    // The reader has just reached the end of the file, so this also checks that Seek makes it
    // usable again. CountWords counts from the current position, and the three words before it are
    // left out.
    in.Seek(offsets[3]);
    EXPECT_EQ(in.CountWords(), words.size() - 3);
    // Jumps back, further back, then to the last word, the first of them after CountWords has read
    // to the end.
    for (size_t i : {size_t{30}, size_t{2}, words.size() - 1}) {
        in.Seek(offsets[i]);
        ASSERT_TRUE(in.Next(w));
        EXPECT_EQ(w, words[i]);
    }
}

TEST_F(OldFilesTest, WordReaderRestOfLine) {
    // The blank plus MAX_LINE - 1 letters make exactly the longest rest of line that is accepted.
    std::string longLine = " " + std::string(TWordReader::MAX_LINE - 1, 'x');
    std::string path = Write("lines.txt", "TITLE:" + longLine + "\r\nA: short\nB:\nC: last");
    TWordReader in("Test::Read", 1);
    ASSERT_TRUE(in.Open(path));
    std::string_view w;
    std::vector<std::string> rests;
    while (in.Next(w)) rests.push_back(std::string(w) + "|" + std::string(in.RestOfLine()));
    // The rest keeps its leading blank but loses the line end, CRLF included. It is empty for B:,
    // and the next word then comes from the following line.
    EXPECT_EQ(rests, (std::vector<std::string>{"TITLE:|" + longLine, "A:| short", "B:|", "C:| last"}));

    // One character more than the limit. The same reader is opened on a second file, and the error
    // comes from RestOfLine, not from reading the word before it.
    path = Write("long.txt", "T:" + longLine + "y\n");
    ASSERT_TRUE(in.Open(path));
    ASSERT_TRUE(in.Next(w));
    EXPECT_THROW(in.RestOfLine(), TException);
}

// Builds a full set whose storage has wrapped round. Row 0 is pushed out, leaving rows 1 to 3 with
// the labels green, blue and red. Row 1 starts with 10.333..., a value that no decimal text holds
// exactly, so the readers' rounding is put to use.
std::unique_ptr<Data> SampleSet(int32_t inputs, int32_t outputs, bool labelled) {
    auto set = std::make_unique<Data>(3, inputs, outputs, labelled);
    const char* names[] = {"red", "green", "blue"};
    for (int r = 0; r < 4; ++r) { // one more than it holds: the oldest goes
        std::vector<double> in(inputs), out(outputs);
        for (int i = 0; i < inputs; ++i) in[i] = r * 10 + i + 1.0 / 3;
        for (int i = 0; i < outputs; ++i) out[i] = -r - i * 1e-9;
        TLabelList labels(names[r % 3], 1.0);
        set->AddRow(in.data(), out.data(), labelled ? &labels : nullptr);
    }
    return set;
}

TEST_F(OldFilesTest, OldDataWriterReadsBackForEveryKind) {
    auto set = SampleSet(2, 1, false);
    auto inputsOnly = SampleSet(3, 0, false); // a Kohonen file holds no outputs
    // Kept under its own type until the bounds are set, then moved into the list of base pointers.
    auto nerix = std::make_unique<TNBNerixDataFileInfo>("x", "Title", "Desc", "linear", 2, 1);
    nerix->SetInputMin({0, -1});
    nerix->SetInputMax({10, 1});
    nerix->SetOutputMin({-3});
    nerix->SetOutputMax({0.5});
    std::vector<std::unique_ptr<TNBDataFileInfo>> infos;
    infos.push_back(std::make_unique<TNBDataFileInfo>("x", NB_BP_DATA_KIND, "Title", "Desc", NB_BP_DATA_FILE));
    infos.push_back(std::make_unique<TNBKohDataFileInfo>("x", "Title", "Desc", "yes"));
    infos.push_back(std::move(nerix));
    infos.push_back(std::make_unique<TNBNerixDataFileInfo>("x", "T", "D", "none", 2, 1)); // no table

    for (const auto& info : infos) {
        SCOPED_TRACE(info->formatCode);
        // The source must match the kind, or the outputs could not come back and the comparison
        // would fail.
        const Data& source = info->formatCode == NB_KOHONEN_DATA_FILE ? *inputsOnly : *set;
        std::string path = Path("old.dat");
        TNBDataFiler::SaveData(path, source, *info);
        std::unique_ptr<Data> back;
        std::unique_ptr<TNBDataFileInfo> got;
        TNBDataFiler::LoadData(path, back, got);
        ASSERT_TRUE(back && got);
        EXPECT_EQ(got->formatCode, info->formatCode);
        EXPECT_EQ(got->kind, info->kind);
        // The infos were made with the name "x", so the loaded name has to come from the path
        // given to LoadData.
        EXPECT_EQ(got->fileName, path);
        ExpectRowsNear(*back, source);
        EXPECT_EQ(back->InputCount(), source.InputCount());
        EXPECT_EQ(back->OutputCount(), source.OutputCount());
        // Null for the BP and Kohonen infos, which have no bounds to compare. For the last info,
        // which was given no table, the four bounds must come back empty.
        if (auto* n = dynamic_cast<const TNBNerixDataFileInfo*>(got.get())) {
            auto* want = dynamic_cast<const TNBNerixDataFileInfo*>(info.get());
            EXPECT_EQ(n->normalisation, want->normalisation);
            EXPECT_EQ(n->GetInputMin(), want->GetInputMin());
            EXPECT_EQ(n->GetInputMax(), want->GetInputMax());
            EXPECT_EQ(n->GetOutputMin(), want->GetOutputMin());
            EXPECT_EQ(n->GetOutputMax(), want->GetOutputMax());
        }
    }
}

TEST_F(OldFilesTest, OldLabelWriterReadsBack) {
    auto set = SampleSet(2, 0, true);
    std::string path = Path("old.lab");
    TNBDataFiler::SaveLabelData(path, *set, TNBLabelFileInfo("x", "Title", "Desc"));
    std::unique_ptr<Data> back;
    std::unique_ptr<TNBLabelFileInfo> info;
    TNBDataFiler::LoadData(path, back, info);
    ASSERT_TRUE(back && info);
    EXPECT_EQ(info->kind, "Nimbrel Kohonen LabelFile");
    EXPECT_EQ(info->formatCode, NB_LABEL_FILE);
    // The title was saved as "Title" and comes back with four blanks before it: leading blanks
    // after the heading are kept, not trimmed.
    EXPECT_EQ(info->title, "    Title");
    ExpectRowsNear(*back, *set);
    // Rows leaves labels out, so they are compared here, by age and not by slot, since the source
    // has wrapped round and its oldest row need not be in the same slot as in the loaded set.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(*back->LabelsOf(back->SlotOfAge(k)), *set->LabelsOf(set->SlotOfAge(k)));
}

TEST_F(OldFilesTest, FlatWriterUsesNineDigitsAndReadsBack) {
    auto set = SampleSet(2, 1, false);
    std::string path = Path("out.flat");
    TFlatFiler::SaveData(path, *set);
    // Nine significant digits turn 10 + 1/3 into 10.3333333. Each value is followed by a blank,
    // even the last one on a line.
    EXPECT_EQ(Read(path), "10.3333333 11.3333333 -1 \n20.3333333 21.3333333 -2 \n30.3333333 31.3333333 -3 \n");
    std::unique_ptr<Data> back;
    // A flat file has no header, so the caller must give rows, inputs and outputs, in that order.
    TFlatFiler::LoadData(path, back, 3, 2, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->RowsHeld(), 3);
    // Age 2 is the newest of three rows. Whole values this small survive nine digits unchanged, so
    // exact equality holds.
    EXPECT_EQ(back->GetOutputDatum(back->SlotOfAge(2), 0), -3.0);
}

TEST_F(OldFilesTest, NerixBoundsMustFitTheCounts) {
    TNBNerixDataFileInfo info("x", "", "", "", 2, 1);
    EXPECT_TRUE(info.GetInputMin().empty());
    // With two inputs and one output, one input bound is too few and two output bounds are too
    // many.
    EXPECT_THROW(info.SetInputMin({1}), TException);
    EXPECT_THROW(info.SetOutputMax({1, 2}), TException);
    info.SetInputMax({1, 2});
    auto copy = info.GetInputMax();
    copy[0] = 9;
    EXPECT_EQ(info.GetInputMax(), (std::vector<double>{1, 2}));
    // Negative counts are refused on construction, before there are bounds to set.
    EXPECT_THROW(TNBNerixDataFileInfo("x", "", "", "", -1, 0), TException);
}

} // namespace
