// Rule insertion: a new Nerix network with one rule neuron per rule, whose
// rule links carry the degrees of the rules' atoms.
#include <string>
#include <vector>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixLayers.h"
#include "nbcore/rules/TNetRule.h"

namespace nimbrel {

namespace {

const char* const kWhere = "TNetRule::InsertRENet";

[[noreturn]] void Refuse(const std::string& detail) { throw TException(detail, "Bad Rule Set", kWhere, nullptr); }

// The membership-function counts of a list's sets; every set must be there.
std::vector<int> Counts(const TMFSetList* list, const char* what) {
    if (list == nullptr || list->Count() == 0) Refuse(std::string("Rule set has no ") + what);
    std::vector<int> counts(static_cast<size_t>(list->Count()));
    for (int32_t i = 0; i < list->Count(); ++i) {
        const TBasicMFSet* set = list->GetMFSet(i);
        if (set == nullptr) Refuse(std::string("Rule set lacks a membership-function set of its ") + what);
        counts[static_cast<size_t>(i)] = set->Count();
    }
    return counts;
}

std::string RuleText(int32_t r) { return "rule " + std::to_string(r + 1); }

// An atom must name a variable and one of its functions: -1 or any number
// outside the lists addresses no neuron.
void CheckAtom(const TRuleAtom& atom, const std::vector<int>& counts, const char* part, int32_t r) {
    if (atom.variable < 0 || atom.variable >= static_cast<int32_t>(counts.size()))
        Refuse(std::string(part) + " atom of " + RuleText(r) + " names no variable of the rule set");
    if (atom.mf < 0 || atom.mf >= counts[static_cast<size_t>(atom.variable)])
        Refuse(std::string(part) + " atom of " + RuleText(r) + " names no membership function of its variable");
}

[[noreturn]] void TooDeep() { throw TException("Antecedent too deep", "Bad Rule Set", kWhere, nullptr); }

// An atom, or "not" over one atom: the atom with its negation turned. A
// "not" over anything else (another "not", a list) cannot be one link.
bool AsAtom(const TRuleExpression& e, TRuleAtom& atom) {
    if (e.GetKind() == TRuleExpression::ATOM) {
        atom = e.GetAtom();
        return true;
    }
    if (e.GetKind() != TRuleExpression::LIST) return false;
    const TRuleExprList& l = e.GetList();
    if (!EqualsNoCase(l.GetOperator(), "not") || l.Count() != 1) return false;
    const int kind = l.GetExpression(0).GetKind();
    if (kind == TRuleExpression::LIST) TooDeep();
    if (kind != TRuleExpression::ATOM) return false;
    atom = l.GetExpression(0).GetAtom();
    atom.negated = !atom.negated;
    return true;
}

// The antecedent's atoms: a single atom or a list of atoms, never empty.
std::vector<TRuleAtom> AntecedentAtoms(const TRule& rule, const std::vector<int>& counts, int32_t r) {
    std::vector<TRuleAtom> atoms;
    TRuleAtom atom;
    const TRuleExpression* e = rule.GetAntecedent();
    if (e != nullptr && AsAtom(*e, atom)) {
        atoms.push_back(atom);
    } else if (e != nullptr && e->GetKind() == TRuleExpression::LIST) {
        const TRuleExprList& list = e->GetList();
        for (int32_t k = 0; k < list.Count(); ++k) {
            const TRuleExpression& item = list.GetExpression(k);
            if (AsAtom(item, atom))
                atoms.push_back(atom);
            else if (item.GetKind() == TRuleExpression::LIST)
                TooDeep();
            else
                Refuse("Empty expression in the antecedent of " + RuleText(r));
        }
    }
    if (atoms.empty()) Refuse("Empty antecedent in " + RuleText(r));
    for (const TRuleAtom& a : atoms) CheckAtom(a, counts, "Antecedent", r);
    return atoms;
}

// A negated atom stands against its function: the link is minus its degree.
double LinkValue(const TRuleAtom& atom) { return atom.negated ? -atom.degree : atom.degree; }

} // namespace

std::unique_ptr<TNerix> TNetRule::InsertRENet(const TFuzzyRuleSet& rules, double minimum, double maximum) {
    // Everything is checked before the network is made.
    const std::vector<int> inCounts = Counts(rules.inputs.get(), "inputs");
    const std::vector<int> outCounts = Counts(rules.outputs.get(), "outputs");
    const int32_t numRules = rules.rules ? rules.rules->Count() : 0;
    if (numRules == 0) Refuse("Rule set has no rules");

    std::vector<std::vector<TRuleAtom>> antecedents(static_cast<size_t>(numRules));
    for (int32_t r = 0; r < numRules; ++r) {
        const TRule& rule = rules.rules->GetRule(r);
        antecedents[static_cast<size_t>(r)] = AntecedentAtoms(rule, inCounts, r);
        if (const TRuleConsequenceList* cons = rule.GetConsequences())
            for (int32_t k = 0; k < cons->Count(); ++k) CheckAtom(cons->GetConsequence(k), outCounts, "Consequence", r);
    }

    auto net = std::make_unique<TNerix>(static_cast<int>(inCounts.size()), inCounts, numRules, outCounts,
                                        static_cast<int>(outCounts.size()));
    net->Initialise(minimum, maximum);
    const TConditionLayer& cond = net->GetConditionLayer();
    const TNerixOutputLayer& out = net->GetNerixOutputLayer();
    for (int32_t r = 0; r < numRules; ++r) {
        // A later atom on the same link overwrites an earlier one.
        for (const TRuleAtom& a : antecedents[static_cast<size_t>(r)])
            net->SetWeightValue(2, cond.GetGlobalMF(a.variable, a.mf), r, LinkValue(a));
        if (const TRuleConsequenceList* cons = rules.rules->GetRule(r).GetConsequences())
            for (int32_t k = 0; k < cons->Count(); ++k) {
                const TRuleAtom& a = cons->GetConsequence(k);
                net->SetWeightValue(3, r, out.GetGlobalMF(a.variable, a.mf), LinkValue(a));
            }
    }
    return net;
}

} // namespace nimbrel
