#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "nbcore/base/TException.h"
#include "nbcore/data/TLabel.h"

using namespace nimbrel;

TEST(LabelTest, AppendAddsWeightsOfTheSameExactName) {
    TLabelList l;
    l.AppendLabel("A", 1.0);
    l.AppendLabel("B", 0.5);
    l.AppendLabel("A", 2.0);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Label(0).name, "A");
    EXPECT_EQ(l.Label(0).value, 3.0);
    EXPECT_EQ(l.Label(1).name, "B");
    EXPECT_EQ(l.Label(1).value, 0.5);
    l.AppendLabel("a", 1.0); // names differ by case
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Label(2).name, "a");
    TLabelList before = l;
    l.AppendLabel("B", 0.0);
    EXPECT_EQ(l, before);
}

TEST(LabelTest, CopiesAreIndependent) {
    TLabelList src("x", 1.0);
    TLabelList copy(src);
    src.AppendLabel("y", 1.0);
    src.AppendLabel("x", 1.0);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Label(0).value, 1.0);
    TLabelList& self = src;
    src = self;
    EXPECT_EQ(src.Count(), 2);
    src = TLabelList();
    EXPECT_TRUE(src.Empty());
}

TEST(LabelTest, NamesTheFileCannotHoldAreRefused) {
    const std::string bad[] = {
        "", "a b", "a,b", "[a", "a]", "a/b", "a*", "a=b", "<a", "a>", "a\tb", "a\nb", "\x7f", "a\x01",
        // a reply's "{a, b}" list ends at the first "}"
        "a}b", "}", "b{x}",
        std::string("a\0b", 3), std::string(LABEL_NAME_MAX + 1, 'x'),
    };
    for (const auto& name : bad) {
        EXPECT_FALSE(IsValidLabelName(name)) << name;
        TLabelList l("ok", 1.0);
        try {
            l.AppendLabel(name, 1.0);
            ADD_FAILURE() << "accepted " << name;
        } catch (const TException& e) {
            EXPECT_EQ(e.detail, "Invalid label name");
            EXPECT_EQ(e.kind, "Bad Parameter");
            EXPECT_EQ(e.where, "TLabelList::AppendLabel");
        }
        EXPECT_EQ(l.Count(), 1);
    }
    for (const char* good : {"a", "class_1", "x-y.z", "~tilde", "!#$%&'+-.:;?@\\^_`|~", "12",
                             // parentheses, "{" and UTF-8 letters are name bytes
                             "a(1)", "(e)", "c{d", "{", ")", "gr\xc3\xbcn", "caf\xc3\xa9", "\xe2\x88\x92" "1"})
        EXPECT_TRUE(IsValidLabelName(good)) << good;
    EXPECT_TRUE(IsValidLabelName(std::string(LABEL_NAME_MAX, 'x')));
}

TEST(LabelTest, WeightsMustStayFinite) {
    TLabelList l("a", std::numeric_limits<double>::max());
    EXPECT_THROW(l.AppendLabel("a", std::numeric_limits<double>::max()), TException);
    EXPECT_THROW(l.AppendLabel("b", std::nan("")), TException);
    EXPECT_THROW(l.AppendLabel("b", INFINITY), TException);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Label(0).value, std::numeric_limits<double>::max());
}

// Long lists find names through an index; order, case and sums must stay
// exactly those of a plain walk.
TEST(LabelTest, LongListsKeepOrderCaseAndSums) {
    constexpr int kNames = 5000;
    TLabelList l;
    for (int i = 0; i < kNames; ++i) {
        l.AppendLabel("n" + std::to_string(i), 1.0);
        l.AppendLabel("N" + std::to_string(i), 0.5);
    }
    for (int i = kNames - 1; i >= 0; i -= 3) l.AppendLabel("n" + std::to_string(i), 2.0);
    ASSERT_EQ(l.Count(), 2 * kNames);
    for (int i = 0; i < kNames; ++i) {
        const TLabel& lower = l.Label(2 * i);
        const TLabel& upper = l.Label(2 * i + 1);
        EXPECT_EQ(lower.name, "n" + std::to_string(i));
        EXPECT_EQ(lower.value, (kNames - 1 - i) % 3 == 0 ? 3.0 : 1.0) << i;
        EXPECT_EQ(upper.name, "N" + std::to_string(i));
        EXPECT_EQ(upper.value, 0.5);
        EXPECT_EQ(l.Find(upper.name), 2 * i + 1);
    }
    EXPECT_EQ(l.Find("n" + std::to_string(kNames)), -1);
    EXPECT_EQ(l.Find("n"), -1);

    // a copy carries its own index: appends to either leave the other alone
    TLabelList copy = l;
    copy.AppendLabel("extra", 1.0);
    l.AppendLabel("other", 1.0);
    EXPECT_EQ(copy.Find("other"), -1);
    EXPECT_EQ(l.Find("extra"), -1);
    EXPECT_EQ(copy.Find("extra"), 2 * kNames);
    EXPECT_EQ(l.Find("other"), 2 * kNames);

    // a refused name leaves a long list as it was; a cleared list starts over
    const TLabelList before = l;
    EXPECT_THROW(l.AppendLabel("x}y", 1.0), TException);
    EXPECT_EQ(l, before);
    l.Clear();
    EXPECT_EQ(l.Find("n0"), -1);
    l.AppendLabel("n1", 1.0);
    EXPECT_EQ(l.Find("n1"), 0);
}

// A data set's lists: large arrays come mapped from the system, small ones
// from the heap; both must copy, grow and free like any vector.
TEST(LabelTest, ArraysOfListsLargeAndSmall) {
    for (size_t n : {size_t{3}, size_t{200000}}) {
        TLabelLists lists(n);
        lists.back().AppendLabel("last", 2.0);
        lists.front().AppendLabel("first", 1.0);
        TLabelLists copy = lists;
        copy.resize(n + 100000);
        copy.back().AppendLabel("grown", 1.0);
        EXPECT_EQ(copy[n - 1], TLabelList("last", 2.0));
        EXPECT_EQ(copy.front(), TLabelList("first", 1.0));
        EXPECT_EQ(lists[n - 1], TLabelList("last", 2.0));
        EXPECT_TRUE(copy[n].Empty());
    }
}
