/*
 * Checks the in-memory rule tree and its lists apart from their text form: what new objects hold,
 * how positions are counted, who owns content after an insert, a move or a copy, and whether very
 * deep trees can be freed. Atoms are tagged with a variable number that is read back later, so a
 * string like "0 9 1 2" shows both order and survival. Inserting a named expression or rule takes
 * its content and leaves it empty, while copying and AppendRules leave the source whole.
 */
#include <gtest/gtest.h>

#include "nbcore/base/TException.h"
#include "nbcore/rules/RuleModel.h"

using namespace nimbrel;

namespace {

// The variable number serves as a label here and need not point into an MF list.
TRuleAtom Atom(int32_t variable, double degree = 1.0) {
    TRuleAtom a;
    a.variable = variable;
    a.degree = degree;
    return a;
}

// The variables of a list's atoms, in order, e.g. "0 9 1".
std::string Variables(const TRuleExprList& l) {
    // GetAtom is called without a look at the kind, so the list must hold atoms and no nested
    // lists.
    std::string s;
    for (int32_t i = 0; i < l.Count(); ++i) {
        if (i) s += ' ';
        s += std::to_string(l.GetExpression(i).GetAtom().variable);
    }
    return s;
}

std::string Variables(const TRuleConsequenceList& l) {
    std::string s;
    for (int32_t i = 0; i < l.Count(); ++i) {
        if (i) s += ' ';
        s += std::to_string(l.GetConsequence(i).variable);
    }
    return s;
}

} // namespace

TEST(RuleModel, DefaultsOfAtomsListsAndRules) {
    TRuleAtom a;
    EXPECT_EQ(a.variable, 0);
    EXPECT_EQ(a.mf, 0);
    EXPECT_EQ(a.degree, 1.0);
    EXPECT_FALSE(a.negated);

    TRuleExprList l;
    // The rule writer refuses this default operator, so a list needs a real one before it can be
    // saved.
    EXPECT_EQ(l.GetOperator(), "no-op");
    EXPECT_EQ(l.Count(), 0);

    TRuleExpression e;
    EXPECT_EQ(e.GetKind(), TRuleExpression::EMPTY);
    TRule r;
    EXPECT_EQ(r.GetAntecedent(), nullptr);
    EXPECT_EQ(r.GetConsequences(), nullptr);
}

TEST(RuleModel, InsertRemoveAndReplaceByPosition) {
    TRuleExprList l("and");
    for (int v : {0, 1, 2}) l.InsertExpression(TRuleExpression(Atom(v)));
    TRuleExpression x(Atom(9));
    l.InsertExpression(x, 1);
    EXPECT_EQ(x.GetKind(), TRuleExpression::EMPTY); // its content was taken over
    EXPECT_EQ(Variables(l), "0 9 1 2");
    // For removal, -1 stands for the last item, here the atom 2.
    l.RemoveExpression(-1);
    EXPECT_EQ(Variables(l), "0 9 1");
    TRuleExpression y(Atom(7));
    l.ReplaceExpression(y, 0);
    EXPECT_EQ(Variables(l), "7 9 1");
    l.RemoveExpression(0);
    l.RemoveExpression(0);
    l.RemoveExpression(0);
    EXPECT_EQ(l.Count(), 0);

    TRuleConsequenceList c;
    for (int v : {0, 1, 2}) c.InsertConsequence(Atom(v));
    c.InsertConsequence(Atom(9), 1);
    // For an insert, -1 means behind the last item, so 8 goes to the end.
    c.InsertConsequence(Atom(8), -1);
    EXPECT_EQ(Variables(c), "0 9 1 2 8");
    c.RemoveConsequence(-1);
    c.SetConsequence(Atom(5), 0);
    EXPECT_EQ(Variables(c), "5 9 1 2");

    TRuleList rules("RENet");
    for (int v : {0, 1}) {
        rules.InsertRule(TRule(std::make_unique<TRuleExpression>(Atom(v)), nullptr));
    }
    rules.InsertRule(TRule(std::make_unique<TRuleExpression>(Atom(4)), nullptr), 0);
    EXPECT_EQ(rules.Count(), 3);
    EXPECT_EQ(rules.GetRule(0).GetAntecedent()->GetAtom().variable, 4);
    rules.RemoveRule(-1);
    // The insert at 0 gave the order 4, 0, 1. With the last rule removed 4, 0 remain, and -1 now
    // finds 0.
    EXPECT_EQ(rules.GetRule(-1).GetAntecedent()->GetAtom().variable, 0);
}

TEST(RuleModel, IndexesOutsideTheListAreInternalFaults) {
    TRuleExprList l("or");
    TRuleExpression e(Atom(1));
    // The index has to be checked before the content is taken, or a refused insert would lose the
    // caller's expression.
    EXPECT_THROW(l.InsertExpression(e, 1), TInternalError);
    EXPECT_EQ(e.GetKind(), TRuleExpression::ATOM); // nothing taken
    EXPECT_THROW(l.RemoveExpression(0), TInternalError);
    EXPECT_THROW(l.ReplaceExpression(e, -1), TInternalError);
    TRuleConsequenceList c;
    EXPECT_THROW(c.SetConsequence(Atom(0), 0), TInternalError);
    EXPECT_THROW(c.InsertConsequence(Atom(0), -2), TInternalError);
    TRuleList r("x");
    // -1 needs at least one rule to stand for.
    EXPECT_THROW(r.RemoveRule(-1), TInternalError);
    EXPECT_THROW(r.GetRule(0), TInternalError);
}

TEST(RuleModel, CopiesAreDeepAndIndependent) {
    auto inner = std::make_unique<TRuleExprList>("or");
    inner->InsertExpression(TRuleExpression(Atom(1)));
    inner->InsertExpression(TRuleExpression(Atom(2)));
    auto outer = std::make_unique<TRuleExprList>("and");
    outer->InsertExpression(TRuleExpression(Atom(0)));
    outer->InsertExpression(TRuleExpression(std::move(inner)));
    TRuleExpression tree(std::move(outer));

    TRuleExpression copy = tree;
    // The change is made two lists down, where a copy that shared its inner list would alter the
    // original too.
    copy.GetList().GetExpression(1).GetList().GetExpression(0).GetAtom().degree = 0.5;
    copy.Clear();
    EXPECT_EQ(copy.GetKind(), TRuleExpression::EMPTY);
    const TRuleExprList& orig = tree.GetList().GetExpression(1).GetList();
    EXPECT_EQ(orig.GetOperator(), "or");
    EXPECT_EQ(Variables(orig), "1 2");
    EXPECT_EQ(orig.GetExpression(0).GetAtom().degree, 1.0);

    TFuzzyRuleSet set;
    set.rules = std::make_unique<TRuleList>("RENet");
    set.rules->InsertRule(TRule(std::make_unique<TRuleExpression>(tree), std::make_unique<TRuleConsequenceList>()));
    TFuzzyRuleSet setCopy(set);
    set.rules->RemoveRule(0);
    ASSERT_EQ(setCopy.rules->Count(), 1);
    // The two items are the atom 0 and the inner "or" list.
    EXPECT_EQ(setCopy.rules->GetRule(0).GetAntecedent()->GetList().Count(), 2);
}

TEST(RuleModel, MovingIntoOwnDescendantKeepsTheTakenPart) {
    auto l = std::make_unique<TRuleExprList>("not");
    l->InsertExpression(TRuleExpression(Atom(3)));
    TRuleExpression e(std::move(l));
    // The source lives inside e's own list. Move has to detach it before letting go of that list,
    // or the source would be destroyed along with it.
    e.Move(e.GetList().GetExpression(0)); // unwrap: e becomes its own item
    ASSERT_EQ(e.GetKind(), TRuleExpression::ATOM);
    EXPECT_EQ(e.GetAtom().variable, 3);

    TRuleList rules("x");
    rules.InsertRule(TRule(std::make_unique<TRuleExpression>(Atom(1)), nullptr));
    rules.InsertRule(rules.GetRule(0)); // the list may grow while the rule is taken from it
    EXPECT_EQ(rules.Count(), 2);
    // The taken rule leaves an empty one behind in its slot; the list does not close up.
    EXPECT_EQ(rules.GetRule(0).GetAntecedent(), nullptr);
    EXPECT_EQ(rules.GetRule(1).GetAntecedent()->GetAtom().variable, 1);
}

TEST(RuleModel, AppendRulesCopiesSoBothListsStayValid) {
    TRuleList a("a"), b("b");
    b.InsertRule(TRule(std::make_unique<TRuleExpression>(Atom(5)), nullptr));
    a.AppendRules(b);
    // Source and target are the same list here, so the append has to stop at the length from
    // before the call: one rule becomes two.
    a.AppendRules(a);
    b.RemoveRule(0);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.GetRule(1).GetAntecedent()->GetAtom().variable, 5);
}

TEST(RuleModel, VeryDeepTreeIsFreedWithoutExhaustingTheStack) {
    TRuleExpression e(Atom(0));
    for (int i = 0; i < 1000000; ++i) {
        auto l = std::make_unique<TRuleExprList>("or", 2);
        // Taking the content of e keeps each step short. A copy would walk the whole tree built so
        // far on each of the million passes.
        l->InsertExpression(e);
        l->InsertExpression(TRuleExpression(Atom(1)));
        e = TRuleExpression(std::move(l));
    }
    // One nested destructor call per level would run out of stack at this depth, so the tree has
    // to be taken apart without such recursion.
    e.Clear();
    EXPECT_EQ(e.GetKind(), TRuleExpression::EMPTY);
}
