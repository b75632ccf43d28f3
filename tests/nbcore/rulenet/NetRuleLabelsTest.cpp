// Default labels and a network's membership functions as set lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rulenet/RuleNetTestUtil.h"

using namespace nimbrel;
using nimbrel::testing_rulenet::MakeNerix;
using nimbrel::testing_rules::ExpectTException;

namespace {

// Turns a null label pointer into visible text, so an unset name shows up as a failed comparison
// and not as a null dereference.
std::string Name(const std::string* s) { return s ? *s : "<unset>"; }

// "Type name centre/bounds" of one function.
std::string ShowMF(const TBasicMF* mf) {
    // A slot that was never filled reads back as null and must be caught before GetType is called.
    // The casts below pick the numbers to print: a shoulder has one bound and a centre, a triangle
    // has both bounds and a centre. A function of another class shows only its type and name.
    if (mf == nullptr) return "<empty>";
    std::string s = mf->GetType() + " " + mf->GetName();
    if (auto* l = dynamic_cast<const TLShoulderTriangularMF*>(mf))
        s += " c=" + FormatG(l->GetCentre(), 6) + " r=" + FormatG(l->GetRightBound(), 6);
    else if (auto* r = dynamic_cast<const TRShoulderTriangularMF*>(mf))
        s += " l=" + FormatG(r->GetLeftBound(), 6) + " c=" + FormatG(r->GetCentre(), 6);
    else if (auto* t = dynamic_cast<const TTriangularMF*>(mf))
        s += " l=" + FormatG(t->GetLeftBound(), 6) + " c=" + FormatG(t->GetCentre(), 6) +
             " r=" + FormatG(t->GetRightBound(), 6);
    return s;
}

// The first line describes the set itself, and one line per slot follows, so a set without
// functions gives just the header. Six significant digits turn a centre of 2/3 into 0.666667,
// which lets whole sets be compared as text.
std::vector<std::string> ShowSet(const TBasicMFSet& set) {
    std::vector<std::string> lines{set.GetType() + " " + set.GetName() + " [" + FormatG(set.GetLowerBound(), 6) +
                                   ", " + FormatG(set.GetUpperBound(), 6) + "]"};
    for (int32_t j = 0; j < set.Count(); ++j) lines.push_back(ShowMF(set.GetMF(j)));
    return lines;
}

// The letters form a base-26 number in which A is the digit 0. 26 = 1*26 + 0 gives BA, not AA, and
// 675 = 25*26 + 25 gives ZZ. LetterLabel pads with spaces on the left to five characters,
// LetterWord returns the same letters without padding. 26^5 = 11881376 no longer fits in five
// letters and starts again at A.
TEST(NetRuleLabels, LetterLabelAndWord) {
    struct Case { int64_t n; const char* label; const char* word; };
    const Case cases[] = {
        {0, "    A", "A"},      {1, "    B", "B"},        {25, "    Z", "Z"},     {26, "   BA", "BA"},
        {27, "   BB", "BB"},    {675, "   ZZ", "ZZ"},     {676, "  BAA", "BAA"}, {11881375, "ZZZZZ", "ZZZZZ"},
        {11881376, "    A", "A"}, {11881376 + 26, "   BA", "BA"}, {int64_t{1} << 40, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::string label = LetterLabel(c.n);
        EXPECT_EQ(label.size(), 5u) << c.n;
        // For 2^40 only the length is checked: the label must stay five characters wide even far
        // beyond the wrap.
        if (c.label == nullptr) continue; // large numbers only wrap
        EXPECT_EQ(label, c.label) << c.n;
        EXPECT_EQ(LetterWord(c.n), c.word) << c.n;
    }
}

TEST(NetRuleLabels, DefaultLabelsOfANerixNetwork) {
    // Two inputs with 3 and 2 functions, four rules, one output with 3 functions. Conditions are
    // numbered through over all inputs, so there are 3 + 2 = 5 of them. The number of rules leaves
    // no trace in the labels.
    auto net = MakeNerix({3, 2}, 4, {3});
    auto labels = TNetRule::MakeDefaultLabels(*net);
    ASSERT_EQ(labels->NumInputs(), 2);
    ASSERT_EQ(labels->NumConditions(), 5);
    ASSERT_EQ(labels->NumOutputs(), 1);
    ASSERT_EQ(labels->NumActions(), 3);
    EXPECT_EQ(*labels->InputMFCounts(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(*labels->OutputMFCounts(), (std::vector<int32_t>{3}));
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) names.push_back(Name(labels->GetInputName(i)));
    for (int k = 0; k < 5; ++k) names.push_back(Name(labels->GetConditionName(k)));
    names.push_back(Name(labels->GetOutputName(0)));
    for (int k = 0; k < 3; ++k) names.push_back(Name(labels->GetActionName(k)));
    // The function letters start again at A for each variable: conditions 0 to 2 are A, B, C of
    // the first input, conditions 3 and 4 are A, B of the second.
    EXPECT_EQ(names, (std::vector<std::string>{"InputA", "InputB", "A", "B", "C", "A", "B", "OutputA", "A", "B",
                                               "C"}));
}

TEST(NetRuleLabels, TwentySeventhInputIsInputBA) {
    // 27 inputs go one past the single letters. With two functions each, condition 53 = 26*2 + 1
    // is the second function of the last input, hence B.
    auto net = MakeNerix(std::vector<int>(27, 2), 1, {2, 2});
    auto labels = TNetRule::MakeDefaultLabels(*net);
    EXPECT_EQ(Name(labels->GetInputName(25)), "InputZ");
    EXPECT_EQ(Name(labels->GetInputName(26)), "InputBA");
    EXPECT_EQ(Name(labels->GetConditionName(53)), "B");
    EXPECT_EQ(Name(labels->GetOutputName(1)), "OutputB");
}

TEST(NetRuleLabels, NetworkWithoutFuzzyLayers) {
    // This network has two inputs and one output but no membership functions. Its labels name the
    // variables only, and the function counts are null, not an empty list.
    TMLPNetwork mlp(3, {2, 3, 1}, true);
    auto labels = TNetRule::MakeDefaultLabels(mlp);
    EXPECT_EQ(labels->NumInputs(), 2);
    EXPECT_EQ(labels->NumConditions(), 0);
    EXPECT_EQ(labels->InputMFCounts(), nullptr);
    EXPECT_EQ(Name(labels->GetInputName(1)), "InputB");
    EXPECT_EQ(Name(labels->GetOutputName(0)), "OutputA");

    std::unique_ptr<TMFSetList> in, out;
    // GetNetMF still delivers one set per variable here. Each has the type "Single", the range [0,
    // 1] and no functions, so callers can go through the lists without treating such a network
    // apart.
    TNetRule::GetNetMF(mlp, *labels, in, out);
    ASSERT_EQ(in->Count(), 2);
    EXPECT_EQ(ShowSet(*in->GetMFSet(1)), (std::vector<std::string>{"Single InputB [0, 1]"}));
    EXPECT_EQ(ShowSet(*out->GetMFSet(0)), (std::vector<std::string>{"Single OutputA [0, 1]"}));
}

TEST(NetRuleLabels, NetMFShouldersAndTriangles) {
    auto net = MakeNerix({3, 2}, 1, {4});
    // Centres out of order are taken as they stand.
    net->SetWeightValue(1, 1, 3, 0.9);
    // Layer 1 is addressed as input, then condition, with the condition counted over all inputs: 3
    // and 4 are the two functions of input 1.
    net->SetWeightValue(1, 1, 4, 0.2);
    // Layer 4 is addressed the other way round, as action, then output: this moves the second
    // function of output 0 from its default centre 1/3 to 0.25.
    net->SetWeightValue(4, 1, 0, 0.25);
    auto labels = TNetRule::MakeDefaultLabels(*net);
    labels->SetInputName(0, "Temp");
    labels->SetConditionName(1, "Mild");
    std::unique_ptr<TMFSetList> in, out;
    TNetRule::GetNetMF(*net, *labels, in, out);

    EXPECT_EQ(in->GetName(), "Inputs");
    EXPECT_EQ(out->GetName(), "Outputs");
    // The network holds centres only, so each bound is the centre of the neighbouring function:
    // Mild, centred at 0.5, runs from 0 to 1, the centres of A and C. The first and last functions
    // become shoulders because they have a neighbour on one side only.
    EXPECT_EQ(ShowSet(*in->GetMFSet(0)), (std::vector<std::string>{
                                             "Triangular Temp [0, 1]",
                                             "LeftShoulderedTriangular A c=0 r=0.5",
                                             "Triangular Mild l=0 c=0.5 r=1",
                                             "RightShoulderedTriangular C l=0.5 c=1",
                                         }));
    // With the centres crossed, A gets the right bound 0.2, left of its own centre 0.9. Neither
    // the functions nor their bounds are sorted.
    EXPECT_EQ(ShowSet(*in->GetMFSet(1)), (std::vector<std::string>{
                                             "Triangular InputB [0, 1]",
                                             "LeftShoulderedTriangular A c=0.9 r=0.2",
                                             "RightShoulderedTriangular B l=0.9 c=0.2",
                                         }));
    // Action 1 at 0.25 also shifts its neighbours: it becomes the right bound of A and the left
    // bound of C, while C keeps its default centre 2/3.
    EXPECT_EQ(ShowSet(*out->GetMFSet(0)), (std::vector<std::string>{
                                              "Triangular OutputA [0, 1]",
                                              "LeftShoulderedTriangular A c=0 r=0.25",
                                              "Triangular B l=0 c=0.25 r=0.666667",
                                              "Triangular C l=0.25 c=0.666667 r=1",
                                              "RightShoulderedTriangular D l=0.666667 c=1",
                                          }));
}

TEST(NetRuleLabels, LabelsThatDoNotFitAreRefusedInOrder) {
    auto net = MakeNerix({3, 2}, 2, {3});
    struct Case { std::vector<int> in; std::vector<int> out; const char* where; };
    // Each case passes the checks that come before the one it names. The second has wrong inputs
    // and wrong outputs, and the inputs are reported. {4, 2} gives 6 conditions where the network
    // has 5. {2, 3} gives the right total of 5, so the complaint moves on to the actions, 4
    // against 3.
    const Case cases[] = {
        {{3, 2, 2}, {3}, "TNetRule::GetNetMF-inputs"},
        {{3, 2, 2}, {3, 2}, "TNetRule::GetNetMF-inputs"},
        {{3, 2}, {3, 2}, "TNetRule::GetNetMF-outputs"},
        {{4, 2}, {3}, "TNetRule::GetNetMF-condition"},
        {{2, 3}, {4}, "TNetRule::GetNetMF-action"},
    };
    for (const Case& c : cases) {
        auto other = MakeNerix(c.in, 1, c.out);
        auto labels = TNetRule::MakeDefaultLabels(*other);
        // The list starts out non-null, so that the check after the call can tell a cleared
        // argument from an untouched one.
        std::unique_ptr<TMFSetList> in = std::make_unique<TMFSetList>(0), out;
        ExpectTException([&] { TNetRule::GetNetMF(*net, *labels, in, out); }, "Labels unsuitable for this network",
                         "Bad Format", c.where, c.where);
        EXPECT_EQ(in, nullptr); // out-arguments are cleared first
    }
    // Only totals count: (2, 3) labels fit a (3, 2) network.
    auto swapped = TNetRule::MakeDefaultLabels(*MakeNerix({2, 3}, 1, {3}));
    std::unique_ptr<TMFSetList> in, out;
    TNetRule::GetNetMF(*net, *swapped, in, out);
    // The sizes of the sets come from the network, not from the labels: input 0 has three
    // functions although the labels counted two for it.
    EXPECT_EQ(in->GetMFSet(0)->Count(), 3);
}

TEST(NetRuleLabels, SetNetMFWritesCentresBack) {
    auto net = MakeNerix({3, 2}, 2, {3, 2});
    // One centre on each side is moved off its default, so that a write-back which merely restored
    // the defaults would be noticed. Action 3 in the next line is the first function of output 1,
    // as output 0 takes actions 0 to 2.
    net->SetWeightValue(1, 0, 1, 0.4);
    net->SetWeightValue(4, 3, 1, 0.1);
    auto labels = TNetRule::MakeDefaultLabels(*net);
    std::unique_ptr<TMFSetList> in, out;
    TNetRule::GetNetMF(*net, *labels, in, out);
    const std::vector<double> before1 = net->GetWeightLayer(1), before4 = net->GetWeightLayer(4);

    // Reading and writing back leaves the network as it was.
    TNetRule::SetNetMF(*net, *in, *out);
    EXPECT_EQ(net->GetWeightLayer(1), before1);
    EXPECT_EQ(net->GetWeightLayer(4), before4);

    // Only centres travel; bounds and names are ignored.
    static_cast<TTriangularMF*>(in->GetMFSet(0)->GetMF(1))->SetCentre(0.3);
    static_cast<TTriangularMF*>(in->GetMFSet(0)->GetMF(1))->SetLeftBound(-7);
    static_cast<TRShoulderTriangularMF*>(in->GetMFSet(1)->GetMF(1))->SetCentre(0.8);
    static_cast<TLShoulderTriangularMF*>(out->GetMFSet(1)->GetMF(0))->SetCentre(0.05);
    // A fresh network with default centres takes the lists, so every value found in it that
    // differs from a default must have come through them. The left bound of -7 appears nowhere.
    auto other = MakeNerix({3, 2}, 2, {3, 2});
    TNetRule::SetNetMF(*other, *in, *out);
    EXPECT_EQ(other->GetWeightLayer(1), (std::vector<double>{0.0, 0.3, 1.0, 0.0, 0.8}));
    EXPECT_EQ(other->GetWeightLayer(4), (std::vector<double>{0.0, 0.5, 1.0, 0.05, 1.0}));
}

TEST(NetRuleLabels, SetNetMFRefusals) {
    auto net = MakeNerix({3, 2}, 1, {2});
    auto labels = TNetRule::MakeDefaultLabels(*net);
    std::unique_ptr<TMFSetList> in, out;
    TNetRule::GetNetMF(*net, *labels, in, out);
    const std::string bad = "Bad Parameter", where = "TNetRule::SetNetMF";

    // The factory is a plain function pointer, so the table can hold it. The unary plus in the
    // rows below turns each captureless lambda into one.
    struct Case { int list; int set; int mf; std::unique_ptr<TBasicMF> (*make)(); const char* detail; };
    auto tri = [] { return std::unique_ptr<TBasicMF>(std::make_unique<TTriangularMF>("x", 0, 0.5, 1)); };
    auto left = [] { return std::unique_ptr<TBasicMF>(std::make_unique<TLShoulderTriangularMF>("x", 0, 1)); };
    auto single = [] { return std::unique_ptr<TBasicMF>(std::make_unique<TSingletonMF>("x", 0.5)); };
    // The position in the set decides which class is required. In the input set of three
    // functions, slot 0 must be a left shoulder and slot 1 a triangle. In the sets of two, slot 1
    // is already the last and must be a right shoulder.
    const Case cases[] = {
        {0, 0, 0, +tri, "Inappropriate Input MF type: Should be LeftShouldered"},
        {0, 0, 1, +left, "Inappropriate Input MF type: Should be Centred"},
        {0, 1, 1, +single, "Inappropriate Input MF type: Should be RightShouldered"},
        {1, 0, 0, +single, "Inappropriate Output MF type: Should be LeftShouldered"},
        {1, 0, 1, +tri, "Inappropriate Output MF type: Should be RightShouldered"},
    };
    for (const Case& c : cases) {
        // Copying a list copies its functions too, so each case spoils one slot of its own copy
        // and the good lists stay usable for the next case.
        TMFSetList badIn(*in), badOut(*out);
        (c.list == 0 ? badIn : badOut).GetMFSet(c.set)->SetMF(c.mf, c.make());
        ExpectTException([&] { TNetRule::SetNetMF(*net, badIn, badOut); }, c.detail, bad, where, c.detail);
    }

    // Counts: the input side says "::", the output side ":" only.
    TMFSetList shortIn(*in);
    // Despite the list's name, this set is too long: three slots where input 1 has two functions.
    // The slots are empty, yet the expected complaint is about the count.
    shortIn.SetMFSet(1, std::make_unique<TBasicMFSet>("Triangular", "B", 3, 0.0, 1.0));
    ExpectTException([&] { TNetRule::SetNetMF(*net, shortIn, *out); },
                     "Number of Fuzzy MF not appropriate for this network", bad, where);
    TMFSetList wideOut(*out);
    wideOut.SetMFSet(0, std::make_unique<TBasicMFSet>("Triangular", "O", 3, 0.0, 1.0));
    ExpectTException([&] { TNetRule::SetNetMF(*net, *in, wideOut); },
                     "Number of Fuzzy MF not appropriate for this network", bad, "TNetRule:SetNetMF");
    TMFSetList oneSet(1, "Inputs");
    // The only set fits input 0, so the call gets as far as asking the list for set 1. The list
    // itself refuses that, which is why the error carries its name as the place.
    oneSet.SetMFSet(0, std::make_unique<TBasicMFSet>(*in->GetMFSet(0)));
    ExpectTException([&] { TNetRule::SetNetMF(*net, oneSet, *out); }, "Invalid MF set number", bad,
                     "TMFSetList::GetMFSet");

    // A late input failure changes no input; an output failure keeps the new inputs.
    const std::vector<double> centres = net->GetWeightLayer(1);
    TMFSetList moved(*in), badLast(*in);
    static_cast<TLShoulderTriangularMF*>(moved.GetMFSet(0)->GetMF(0))->SetCentre(0.125);
    static_cast<TLShoulderTriangularMF*>(badLast.GetMFSet(0)->GetMF(0))->SetCentre(0.125);
    // The wrong class sits in the very last input slot, while the changed centre is in the first.
    // If centres were written as they are checked, 0.125 would already be in the network when the
    // error comes.
    badLast.GetMFSet(1)->SetMF(1, tri());
    EXPECT_THROW(TNetRule::SetNetMF(*net, badLast, *out), TException);
    EXPECT_EQ(net->GetWeightLayer(1), centres);
    // Here the inputs are all good and only the output set has the wrong size. The inputs are
    // written before the outputs are checked, so a caller that catches this error holds a network
    // with new input centres.
    EXPECT_THROW(TNetRule::SetNetMF(*net, moved, wideOut), TException);
    EXPECT_EQ(net->GetWeightValue(1, 0, 0), 0.125);
}

} // namespace
