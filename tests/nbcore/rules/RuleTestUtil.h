/*
 * Builds a small but varied rule set by hand, turns trees into short strings and checks the texts
 * of a TException. The builders A, E and L nest the way the tree does and copy what they are
 * given, so a part can be used again. The index constants name the slots filled by SampleInputs
 * and SampleOutputs, and the sample rules refer to those slots, so all of these and the stored
 * rules.rul have to change together.
 */
#pragma once
// Fixtures shared by the rule-file tests: the sample rule set of
// tests/data/rules/rules.rul built in memory, and a compact text form of
// expression trees to compare parses against.
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "nbcore/base/NumText.h"
#include "nbcore/base/TException.h"
#include "nbcore/rules/RuleModel.h"

namespace nimbrel::testing_rules {

inline std::string DataPath(const std::string& name) {
    return std::string(NIMBREL_SOURCE_DIR) + "/tests/data/rules/" + name;
}

inline std::string ReadAll(const std::string& path) {
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string, so a wrong path shows up as a failed comparison in the test.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// An mf of -1 makes an atom that names the variable alone, without an MF.
inline TRuleAtom A(int32_t variable, int32_t mf, double degree = 1.0, bool negated = false) {
    TRuleAtom a;
    a.variable = variable;
    a.mf = mf;
    a.degree = degree;
    a.negated = negated;
    return a;
}

inline TRuleExpression E(const TRuleAtom& a) { return TRuleExpression(a); }

inline TRuleExpression L(const std::string& op, std::initializer_list<TRuleExpression> items) {
    auto l = std::make_unique<TRuleExprList>(op);
    for (const TRuleExpression& e : items) {
        // The items of an initializer_list are const, while InsertExpression takes over the
        // content of what it gets, so a copy is handed in.
        TRuleExpression copy(e);
        l->InsertExpression(copy);
    }
    return TRuleExpression(std::move(l));
}

// Inputs: Temp (Cold, Mild, Hot) and Wind (Calm, Gusty); output Fan (Low, High).
inline std::unique_ptr<TMFSetList> SampleInputs() {
    auto list = std::make_unique<TMFSetList>(2, "Inputs");
    // Temp and Wind use five MF classes between them, so writing and reading the sample covers
    // each of these.
    auto temp = std::make_unique<TBasicMFSet>("Triangular", "Temp", 3, 0.0, 1.0);
    temp->SetMF(0, std::make_unique<TLShoulderTriangularMF>("Cold", 0.0, 0.5));
    temp->SetMF(1, std::make_unique<TTriangularMF>("Mild", 0.0, 0.5, 1.0));
    temp->SetMF(2, std::make_unique<TRShoulderTriangularMF>("Hot", 0.5, 1.0));
    auto wind = std::make_unique<TBasicMFSet>("Single", "Wind", 2, -1.5, 2.25);
    wind->SetMF(0, std::make_unique<TRectangularMF>("Calm", -1.5, 0.0));
    wind->SetMF(1, std::make_unique<TSingletonMF>("Gusty", 2.25));
    list->SetMFSet(0, std::move(temp));
    list->SetMFSet(1, std::move(wind));
    return list;
}

inline std::unique_ptr<TMFSetList> SampleOutputs() {
    auto list = std::make_unique<TMFSetList>(1, "Outputs");
    auto fan = std::make_unique<TBasicMFSet>("Triangular", "Fan", 2, 0.0, 1.0);
    fan->SetMF(0, std::make_unique<TLShoulderTriangularMF>("Low", 0.0, 1.0));
    fan->SetMF(1, std::make_unique<TRShoulderTriangularMF>("High", 0.0, 1.0));
    list->SetMFSet(0, std::move(fan));
    return list;
}

// Numbering starts again at 0 for each variable, and COLD, CALM and LOW are all 0. The compiler
// therefore cannot tell when an MF is paired with the wrong variable.
enum { TEMP = 0, WIND = 1, FAN = 0, COLD = 0, MILD = 1, HOT = 2, CALM = 0, GUSTY = 1, LOW = 0, HIGH = 1 };

inline void AddRule(TRuleList& list, const TRuleExpression& antecedent, std::initializer_list<TRuleAtom> cons,
                    bool noConsequences = false) {
    // With noConsequences the rule gets a null list and cons is ignored; an empty cons alone gives
    // an empty list instead.
    std::unique_ptr<TRuleConsequenceList> c;
    if (!noConsequences) {
        c = std::make_unique<TRuleConsequenceList>();
        for (const TRuleAtom& a : cons) c->InsertConsequence(a);
    }
    list.InsertRule(TRule(std::make_unique<TRuleExpression>(antecedent), std::move(c)));
}

// The rule set of tests/data/rules/rules.rul.
inline std::unique_ptr<TFuzzyRuleSet> SampleRuleSet() {
    auto set = std::make_unique<TFuzzyRuleSet>();
    set->inputs = SampleInputs();
    set->outputs = SampleOutputs();
    set->rules = std::make_unique<TRuleList>("RENet");
    TRuleList& r = *set->rules;
    AddRule(r, L("and", {E(A(TEMP, HOT, 0.75)), E(A(WIND, CALM))}), {A(FAN, HIGH, 0.9)});
    // One third has no finite decimal form, so the written degree is rounded, and the rounded
    // value has to give the same text when written again.
    AddRule(r, L("or", {E(A(TEMP, COLD)), L("and", {L("not", {E(A(WIND, GUSTY, 0.5))}), E(A(TEMP, MILD, 1.0 / 3))})}),
            {}, true);
    AddRule(r, E(A(WIND, -1, 0.5, true)), {A(FAN, LOW), A(FAN, HIGH, 0.25, true)});
    AddRule(r,
            L("and", {E(A(TEMP, MILD)),
                      L("or", {E(A(WIND, CALM)), L("not", {L("or", {E(A(TEMP, HOT)), E(A(WIND, GUSTY, 1e-7))})})})}),
            {A(FAN, -1)});
    // The inner "or" stands on the left because the reader builds a or b or c that way. A flat
    // list of three would not match its own text read back.
    AddRule(r, L("or", {L("or", {E(A(TEMP, COLD)), E(A(TEMP, HOT))}), E(A(WIND, -1))}), {A(FAN, LOW, 0.5)});
    return set;
}

// "Temp.Hot", "!Wind", "Temp.Mild:0.333333"; lists as op(item, item).
inline std::string ShowAtom(const TRuleAtom& a, const TMFSetList& list) {
    const TBasicMFSet* set = list.GetMFSet(a.variable);
    std::string s = a.negated ? "!" : "";
    s += set->GetName();
    if (a.mf >= 0) s += "." + set->GetMF(a.mf)->GetName();
    // Six digits hide small differences: 1/3 and the rounded 0.333333 look the same.
    if (a.degree != 1.0) s += ":" + FormatG(a.degree, 6);
    return s;
}

inline std::string Show(const TRuleExpression& e, const TMFSetList& list) {
    if (e.GetKind() == TRuleExpression::EMPTY) return "EMPTY";
    if (e.GetKind() == TRuleExpression::ATOM) return ShowAtom(e.GetAtom(), list);
    const TRuleExprList& l = e.GetList();
    std::string s = l.GetOperator() + "(";
    for (int32_t i = 0; i < l.Count(); ++i) {
        if (i) s += ", ";
        // Calls itself once per nesting level, so it suits trees within the reader's depth limit,
        // not ones of unbounded depth.
        s += Show(l.GetExpression(i), list);
    }
    return s + ")";
}

inline std::string ShowConsequences(const TRuleConsequenceList* c, const TMFSetList& list) {
    // A null list and an empty one stay apart in the result: "none" against an empty string.
    if (c == nullptr) return "none";
    std::string s;
    for (int32_t i = 0; i < c->Count(); ++i) {
        if (i) s += ", ";
        s += ShowAtom(c->GetConsequence(i), list);
    }
    return s;
}

inline std::string ShowRule(const TRule& r, const TFuzzyRuleSet& set) {
    // The antecedent is dereferenced unchecked, so the rule must have one. Its indexes count in
    // the inputs and those of the consequences in the outputs: variable 0 is Temp on the left and
    // Fan on the right.
    return Show(*r.GetAntecedent(), *set.inputs) + " => " + ShowConsequences(r.GetConsequences(), *set.outputs);
}

// Runs f and expects a TException with these texts.
inline void ExpectTException(const std::function<void()>& f, const std::string& detail, const std::string& kind,
                             const std::string& where, const std::string& context = {}) {
    try {
        f();
        // The failure is recorded without a throw, so loops over cases go on. Exceptions of other
        // types are not caught here and end the calling test.
        ADD_FAILURE() << context << ": no exception, expected " << kind;
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, detail) << context;
        EXPECT_EQ(e.kind, kind) << context;
        EXPECT_EQ(e.where, where) << context;
    }
}

} // namespace nimbrel::testing_rules
