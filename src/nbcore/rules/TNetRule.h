#pragma once
// The bridge between a Nerix network and fuzzy rules: default names for a
// network's variables and membership functions, the network's functions as
// membership-function set lists (and their centres back), rule extraction
// from the weights and rule insertion into a new network. No TNetRule object
// is ever made; every operation takes what it works on.
//
// Networks are read by their layer kinds: layer 1 the inputs, a
// "FuzzyCondition" layer 2 the conditions, then the rules, and, when the
// last layer is a "Defuzzify" layer, the actions before it. A Nerix network
// has all of them: conditions 2, rules 3, actions 4, outputs 5.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nbcore/rules/RuleModel.h"
#include "nbcore/rules/TNetLabel.h"

namespace nimbrel {

class TBasicNetwork;
class TKQstructure;
class TNerix;

// Five characters: n modulo 26^5 in base 26 with the letters A..Z as digits,
// leading A's but the last character turned into blanks (0 is "    A",
// 26 "   BA"). n must not be negative.
std::string LetterLabel(int64_t n);
// The same without the blanks: A, B, ..., Z, BA, BB, ...
std::string LetterWord(int64_t n);

class TNetRule {
public:
    // (variable number, membership-function number) of a condition or action
    // neuron; -1 as function number when the network has no fuzzy layer there.
    using TNeuronTable = std::vector<std::pair<int32_t, int32_t>>;

    TNetRule() = delete;

    // Inputs "InputA", "InputB", ...; each input's conditions "A", "B", ...;
    // outputs and actions likewise.
    static std::unique_ptr<TNetLabel> MakeDefaultLabels(TBasicNetwork& network);

    // The network's functions as the lists "Inputs" and "Outputs", named by
    // the labels. Refuses labels whose totals differ from the network's. A
    // list stored in its out-argument is the caller's even if a later step throws.
    static void GetNetMF(TBasicNetwork& network, const TNetLabel& labels, std::unique_ptr<TMFSetList>& inputs,
                         std::unique_ptr<TMFSetList>& outputs);
    // Writes the centres of the lists' functions into the network; all inputs
    // are checked before any input centre changes, all outputs likewise.
    static void SetNetMF(TBasicNetwork& network, const TMFSetList& inputs, const TMFSetList& outputs);

    // Extracts a rule set. params (taken over, may be null): "threshold",
    // "thresholdin", "thresholdout" and "method" (RENerix, NodeLocation or
    // Corvask2). labels may be null: default labels are used. The set is
    // stored in `rules` before anything is read from the network, so after a
    // failure the caller holds what was made.
    static void ExtractRules(TBasicNetwork& network, std::unique_ptr<TFuzzyRuleSet>& rules,
                             std::unique_ptr<TKQstructure> params, const TNetLabel* labels);

    // One rule per rule neuron: per input the strongest positive condition
    // link above thresholdIn, joined by "and"; actions above thresholdOut.
    static std::unique_ptr<TRuleList> RENerix(TBasicNetwork& network, double thresholdIn, double thresholdOut);
    // One rule per rule neuron: every condition link beyond +-thresholdIn
    // (negative ones negated), joined by "or"; actions likewise. Prints the
    // condition and action tables first.
    static std::unique_ptr<TRuleList> NodeLocation(TBasicNetwork& network, double thresholdIn,
                                                   double thresholdOut);
    // One single-atom rule per (condition, action) pair whose path sum over
    // the rule neurons exceeds the threshold. Prints every sum.
    static std::unique_ptr<TRuleList> Corvask2(TBasicNetwork& network, double threshold);

    // The tables NodeLocation reads; printed one pair per line when the
    // network has that fuzzy layer.
    static TNeuronTable ConditionTable(TBasicNetwork& network);
    static TNeuronTable ActionTable(TBasicNetwork& network);

    // A new Nerix network with one rule neuron per rule: each antecedent atom
    // sets its condition-to-rule link to its degree, each consequence atom
    // its rule-to-action link; a negated atom (or "not" over one atom) gives
    // minus its degree. An antecedent is an atom or one list of atoms, its
    // operator unused. Other rule links are drawn between minimum and
    // maximum; centres take their defaults. The whole set is checked
    // (TException "Bad Rule Set") before the network is made: no inputs,
    // outputs or rules, an empty antecedent, a list inside the antecedent
    // list, or an atom naming no variable or function of the lists.
    static std::unique_ptr<TNerix> InsertRENet(const TFuzzyRuleSet& rules, double minimum, double maximum);
};

} // namespace nimbrel
