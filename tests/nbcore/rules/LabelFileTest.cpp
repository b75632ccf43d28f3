/*
 * Tests the set of names a network's variables and functions carry, and the bracketed text format
 * that stores it. SampleLabels builds in memory what the sample file labels.lab holds, so the two
 * can be compared in both directions. The refusal tests take the text of that file, spoil one
 * entry with Replace and pass it to Load. A value that is out of range or repeated ends in a
 * TException, a broken tag structure in a FileTools::Error, and the two are checked separately.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "nbcore/filehandler/FileTools.h"
#include "nbcore/rules/LabelFile.h"
#include "nbcore/rules/RuleTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing_rules;

namespace {

// Two inputs with 3 and 2 functions, one output with 3, named as the
// default labels of such a network are.
TNetLabel SampleLabels() {
    TNetLabel l(2, std::vector<int32_t>{3, 2}, 1, std::vector<int32_t>{3});
    l.SetInputName(0, "InputA");
    l.SetInputName(1, "InputB");
    // Conditions are numbered through over both inputs: 0 to 2 belong to InputA, 3 and 4 to
    // InputB.
    const char* conditions[] = {"A", "B", "C", "A", "B"};
    for (int32_t k = 0; k < 5; ++k) l.SetConditionName(k, conditions[k]);
    l.SetOutputName(0, "OutputA");
    for (int32_t k = 0; k < 3; ++k) l.SetActionName(k, std::string(1, static_cast<char>('A' + k)));
    return l;
}

// When the loader throws, whatever it had already put into the local pointer is lost with it. A
// test that wants to look at a half-read label set has to call the loader itself.
std::unique_ptr<TNetLabel> Load(const std::string& text) {
    std::istringstream in(text);
    std::unique_ptr<TNetLabel> out;
    LoadNerixLabelFile(in, out);
    return out;
}

// Changes the first occurrence only. If the text to replace is not found, the test is marked as
// failed, since the unchanged file would otherwise load well and point to the wrong cause.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Puts all names on one line in the order inputs, conditions, outputs, actions. Each name is
// followed by a space and an unset one shows as "?", so a group without names leaves just its bar,
// as in "x | | y | ".
std::string Names(const TNetLabel& l) {
    std::string s;
    auto add = [&](const std::string* n) { s += n ? *n : "?"; s += ' '; };
    for (int32_t i = 0; i < l.NumInputs(); ++i) add(l.GetInputName(i));
    s += "| ";
    for (int32_t i = 0; i < l.NumConditions(); ++i) add(l.GetConditionName(i));
    s += "| ";
    for (int32_t i = 0; i < l.NumOutputs(); ++i) add(l.GetOutputName(i));
    s += "| ";
    for (int32_t i = 0; i < l.NumActions(); ++i) add(l.GetActionName(i));
    return s;
}

} // namespace

TEST(NetLabel, CountsNamesAndBounds) {
    TNetLabel l = SampleLabels();
    EXPECT_EQ(l.NumConditions(), 5);
    EXPECT_EQ(l.NumActions(), 3);
    EXPECT_EQ(*l.InputMFCounts(), (std::vector<int32_t>{3, 2}));

    // Leaving out the counts is not the same as giving an empty list: the count pointer is then
    // null, while the number of conditions is 0.
    TNetLabel fresh(1, std::nullopt, 2, std::vector<int32_t>{2, 2});
    EXPECT_EQ(fresh.GetOutputName(0), nullptr); // unset
    EXPECT_EQ(fresh.NumConditions(), 0);
    EXPECT_EQ(fresh.InputMFCounts(), nullptr);
    fresh.SetInputName(0, "any text, even <this>");
    EXPECT_EQ(*fresh.GetInputName(0), "any text, even <this>");

    ExpectTException([&] { fresh.GetOutputName(-1); }, "Output number out of bounds", "Bad Parameter",
                     "TNetLabel::GetOutputName");
    ExpectTException([&] { fresh.SetInputName(1, "x"); }, "Input number out of bounds", "Bad Parameter",
                     "TNetLabel::SetInputName");
    // There are no conditions in this set, so even number 0 is out of bounds. The two outputs have
    // 2 + 2 = 4 actions, which makes 4 the first number refused below.
    ExpectTException([&] { fresh.SetConditionName(0, "x"); }, "Condition number out of bounds", "Bad Parameter",
                     "TNetLabel::SetConditionName");
    ExpectTException([&] { fresh.GetActionName(4); }, "Action number out of bounds", "Bad Parameter",
                     "TNetLabel::GetActionName");

    // The constructor wants one count per variable, no negative count and no negative number of
    // variables.
    EXPECT_THROW(TNetLabel(2, std::vector<int32_t>{3}, 0, std::nullopt), TException);
    EXPECT_THROW(TNetLabel(1, std::vector<int32_t>{-1}, 0, std::nullopt), TException);
    EXPECT_THROW(TNetLabel(-1, std::nullopt, 0, std::nullopt), TException);
    // The limit holds for the sum of the counts: these add up to kMaxCount + 1.
    EXPECT_THROW(TNetLabel(2, std::vector<int32_t>{TNetLabel::kMaxCount, 1}, 0, std::nullopt), TException);
}

TEST(LabelFile, WritesTheSampleByteForByteAndReadsItBack) {
    const std::string golden = ReadAll(DataPath("labels.lab"));
    EXPECT_EQ(NerixLabelText(SampleLabels()), golden);

    auto back = Load(golden);
    EXPECT_EQ(*back->InputMFCounts(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(*back->OutputMFCounts(), (std::vector<int32_t>{3}));
    EXPECT_EQ(Names(*back), "InputA InputB | A B C A B | OutputA | A B C ");
    // Writing the loaded set again must give the same bytes, which shows that reading lost nothing
    // the writer uses.
    EXPECT_EQ(NerixLabelText(*back), golden);

    const std::string path = std::string(NIMBREL_BINARY_DIR) + "/labels_saved.lab";
    ASSERT_TRUE(WriteNerixLabelFile(path, SampleLabels()));
    EXPECT_EQ(ReadAll(path), golden);
    std::filesystem::remove(path);
    // A path that cannot be opened is reported by the return value, not by an exception.
    EXPECT_FALSE(WriteNerixLabelFile(std::string(NIMBREL_BINARY_DIR) + "/no/such/dir/x.lab", SampleLabels()));
}

TEST(LabelFile, ReadsAnyCaseAnyEntryOrderAndFreeLayout) {
    // Tags mix upper and lower case, lines end in CR LF, and a version tag and a comment stand
    // before the first section. Within a section the entries come in any order, because each one
    // carries its own index.
    const std::string text =
        "[FormatVersion = 1.0] /* hand made */\r\n"
        "[nerixlabels] [structureinfo] [inputs=2] [inputmf]\r\n"
        "[input=1 mf=1] [INPUT = 0 , MF = 2 ] [~INPUTMF]\r\n"
        "[outputs=1] [outputmf] [output=0 mf=2] [~outputmf] [~structureinfo]\r\n"
        "[inputlabels] [input=1 label=Wind] [input=0 label=Temp] [~inputlabels]\r\n"
        "[inputmflabels] [condition=2 label=Calm] [condition=0 label=Cold] [condition=1 label=Hot] [~inputmflabels]\r\n"
        "[outputlabels] [output=0 label=Fan] [~outputlabels]\r\n"
        "[outputmflabels] [action=0 label=Low] [action=1 label=High] [~outputmflabels]\r\n"
        "[~nerixlabels]";
    auto l = Load(text);
    // The entry for input 1 comes first in the file, but the counts are stored by index. Temp
    // therefore owns conditions 0 and 1, Cold and Hot, and Wind owns condition 2, Calm.
    EXPECT_EQ(*l->InputMFCounts(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(Names(*l), "Temp Wind | Cold Hot Calm | Fan | Low High ");
}

TEST(LabelFile, UTF8AndParenthesisedNamesReadBackWhole) {
    TNetLabel l(1, std::vector<int32_t>{2}, 1, std::vector<int32_t>{2});
    const char* names[] = {"gr\xc3\xbcn", "a(1)", "b{x", "\u22121" /* minus sign, then 1 */, "caf\xc3\xa9", "x"};
    l.SetInputName(0, names[0]);
    l.SetConditionName(0, names[1]);
    l.SetConditionName(1, names[2]);
    l.SetOutputName(0, names[3]);
    l.SetActionName(0, names[4]);
    l.SetActionName(1, names[5]);
    // a byte-order mark before the file's first bracket is skipped
    auto back = Load("\xEF\xBB\xBF" + NerixLabelText(l));
    // A \x escape takes as many hex digits as follow it, so the literal is split before the 1.
    // Otherwise the digit would be read as part of the last byte.
    EXPECT_EQ(Names(*back), std::string("gr\xc3\xbcn | a(1) b{x | \xe2\x88\x92" "1 | caf\xc3\xa9 x "));
}

TEST(LabelFile, EmptyLabelSetWritesEmptyListsAndReadsBack) {
    const std::string expected =
        "[NerixLabels]\n\n[StructureInfo]\n\n[Inputs = 0]\n[InputMF]\n[~InputMF]\n\n"
        "[Outputs = 0]\n[OutputMF]\n[~OutputMF]\n\n[~StructureInfo]\n\n"
        "[InputLabels]\n[~InputLabels]\n\n[InputMFLabels]\n[~InputMFLabels]\n\n"
        "[OutputLabels]\n[~OutputLabels]\n\n[OutputMFLabels]\n[~OutputMFLabels]\n\n[~NerixLabels]\n";
    TNetLabel empty(0, std::vector<int32_t>{}, 0, std::vector<int32_t>{});
    EXPECT_EQ(NerixLabelText(empty), expected);
    // A set without counts and a set with empty count lists give the same text when there are no
    // variables.
    EXPECT_EQ(NerixLabelText(TNetLabel(0, std::nullopt, 0, std::nullopt)), expected);
    auto back = Load(expected);
    EXPECT_EQ(back->NumInputs(), 0);
    EXPECT_EQ(back->NumActions(), 0);
}

TEST(LabelFile, LabelSetWithoutCountsIsWrittenWithZeroFunctions) {
    TNetLabel l(1, std::nullopt, 1, std::nullopt);
    l.SetInputName(0, "x");
    l.SetOutputName(0, "y");
    auto back = Load(NerixLabelText(l));
    // The file has no way to say that counts were not given. They are written as 0 for each
    // variable, so a null count list comes back as a list of zeros.
    EXPECT_EQ(*back->InputMFCounts(), (std::vector<int32_t>{0}));
    EXPECT_EQ(back->NumConditions(), 0);
    EXPECT_EQ(Names(*back), "x | | y | ");
}

TEST(LabelFile, WriterRefusesUnsetAndUnreadableNames) {
    // A label must be one word the reader can take back: not empty, and without spaces, control
    // characters or a closing bracket. The first case swaps in a set whose names were never given.
    struct Case { std::function<void(TNetLabel&)> edit; const char* detail; } cases[] = {
        {[](TNetLabel& l) { l = TNetLabel(2, std::vector<int32_t>{3, 2}, 1, std::vector<int32_t>{3}); },
         "Input 0 has no label"},
        {[](TNetLabel& l) { l.SetConditionName(2, "a b"); }, "Label is not one word: a b"},
        {[](TNetLabel& l) { l.SetOutputName(0, ""); }, "Label is not one word: "},
        {[](TNetLabel& l) { l.SetActionName(1, "x]"); }, "Label is not one word: x]"},
        {[](TNetLabel& l) { l.SetInputName(1, "a\x01" "b"); }, "Label is not one word: a\x01" "b"},
    };
    for (const auto& c : cases) {
        TNetLabel l = SampleLabels();
        c.edit(l);
        std::ostringstream out;
        ExpectTException([&] { WriteNerixLabelFile(out, l); }, c.detail, "Bad Parameter", "WriteNerixLabelFile",
                         c.detail);
        // Nothing may reach the stream before all names are checked, or a refused set would leave
        // half a file behind. The name spoiled in the outputs or actions comes late enough to show
        // this.
        EXPECT_EQ(out.str(), "");
    }
}

TEST(LabelFile, BadIndexesAndCountsAreRefused) {
    const std::string good = ReadAll(DataPath("labels.lab"));
    const char* where = "LoadNerixLabelFile";
    // The place in the error shows who noticed it. Label indexes are refused by the setters of
    // TNetLabel, while repeated entries and bad counts are refused by the loader, which needs the
    // counts before it can create the label set. The index 4294967296 is 2^32 and would turn into
    // the valid 0 if it were cut to 32 bits. In the case with 1048576 functions, the other input's
    // 2 still come on top.
    struct Case { std::string text; std::string detail; std::string kind; std::string where; } cases[] = {
        {Replace(good, "[Input=1 Label=InputB ]", "[Input=2 Label=InputB ]"), "Input number out of bounds",
         "Bad Parameter", "TNetLabel::SetInputName"},
        {Replace(good, "[Action=2 Label=C ]", "[Action=4294967296 Label=C ]"), "Action number out of bounds",
         "Bad Parameter", "TNetLabel::SetActionName"},
        {Replace(good, "[Condition=4 Label=B ]", "[Condition=0 Label=B ]"), "Condition label repeated",
         "Bad File Data", where},
        {Replace(good, "[Output=0 Label=OutputA ]", "[Output=-1 Label=OutputA ]"), "Output number out of bounds",
         "Bad Parameter", "TNetLabel::SetOutputName"},
        {Replace(good, "[Input=1 MF=2 ]", "[Input=0 MF=2 ]"), "Input number repeated", "Bad File Data", where},
        {Replace(good, "[Input=1 MF=2 ]", "[Input=2 MF=2 ]"), "Input number out of bounds", "Bad File Data", where},
        {Replace(good, "[Output=0 MF=3 ]", "[Output=-1 MF=3 ]"), "Output number out of bounds", "Bad File Data",
         where},
        {Replace(good, "[Output=0 MF=3 ]", "[Output=0 MF=-1 ]"), "Membership function count out of range",
         "Bad File Data", where},
        {Replace(good, "[Input=0 MF=3 ]", "[Input=0 MF=1048576 ]"), "Too many membership functions",
         "Bad File Data", where},
        {Replace(good, "[Inputs = 2]", "[Inputs = -1]"), "Number of Inputs out of range", "Bad File Data", where},
        {Replace(good, "[Outputs = 1]", "[Outputs = 99999999]"), "Number of Outputs out of range", "Bad File Data",
         where},
    };
    for (const auto& c : cases)
        ExpectTException([&] { Load(c.text); }, c.detail, c.kind, c.where, c.detail);

    // Each list is read by its announced length, not up to its end tag. One entry too many is thus
    // met where the end tag should be, and one too few makes the end tag appear where an entry
    // should be.
    struct TagCase { std::string text; const char* message; } tagCases[] = {
        {Replace(good, "[Input=0 MF=3 ]", "[Input=0] [MF=3]"), "Unexpected special character"},
        {Replace(good, "[~OutputLabels]", "[Output=0 Label=X ]\n[~OutputLabels]"), "End Tag expected"},
        {Replace(good, "[Condition=4 Label=B ]\n", ""), "Unexpected End Tag"},
        {Replace(good, "[NerixLabels]", "[Labels]"), "[NerixLabels] expected"},
        {Replace(good, "[Inputs = 2]", "[Inputs = two]"), "integer-expected"},
        {Replace(good, "[Input=0 Label=InputA ]", "[Input=0 Name=InputA ]"), "[Label = <string>] expected"},
        {good.substr(0, good.find("[~NerixLabels]")), "Unexpected end of file"},
    };
    for (const auto& c : tagCases) {
        // These errors are not TExceptions, so the helper used above does not apply and the
        // message is compared by hand.
        try {
            Load(c.text);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const FileTools::Error& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
}

TEST(LabelFile, FailureAfterTheStructureLeavesTheLabelSetWithTheCaller) {
    // Action 1 now appears twice, so the error comes at the last entry of the last list, when
    // everything before it has been stored.
    const std::string bad = Replace(ReadAll(DataPath("labels.lab")), "[Action=2 Label=C ]", "[Action=1 Label=C ]");
    std::istringstream in(bad);
    std::unique_ptr<TNetLabel> out;
    EXPECT_THROW(LoadNerixLabelFile(in, out), TException);
    // The loader hands over the label set once the structure is read and fills in the names
    // afterwards. The caller therefore gets an object with all conditions named but action 2 still
    // unset, and a non-null pointer does not mean that loading succeeded.
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*out->GetConditionName(4), "B");
    EXPECT_EQ(out->GetActionName(2), nullptr);
}
