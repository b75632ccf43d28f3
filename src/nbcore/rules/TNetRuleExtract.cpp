// Rule extraction: a fuzzy rule set read out of the weights of a Nerix
// network by RENerix, NodeLocation or Corvask2. The network is only read.
#include <cstdio>
#include <string>
#include <vector>

#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/TKQstructure.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/nerix/NerixLayers.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rules/TNetRuleShape.h"

namespace nimbrel {

namespace {

// The pair's weights from-neuron major: w[f * nTo + t].
std::vector<double> ReadPair(TBasicNetwork& network, int from, int to) {
    const int nFrom = network.GetLayer(from).Count();
    const int nTo = network.GetLayer(to).Count();
    // The first factor is widened before multiplying, so the size is not computed in int. With 3
    // target neurons, the link from neuron 2 to neuron 1 stands at 2 * 3 + 1 = 7.
    std::vector<double> w(static_cast<size_t>(nFrom) * static_cast<size_t>(nTo));
    for (int f = 0; f < nFrom; ++f)
        for (int t = 0; t < nTo; ++t) w[static_cast<size_t>(f) * nTo + t] = LinkWeight(network, from, to, f, t);
    return w;
}

// Callers that read a negative link pass its magnitude as the degree and put the sign into
// `negated`.
TRuleAtom Atom(int32_t variable, int32_t mf, double degree, bool negated = false) {
    TRuleAtom a;
    a.variable = variable;
    a.mf = mf;
    a.degree = degree;
    a.negated = negated;
    return a;
}

// Builds one rule neuron's rule; the parts are made when their first atom comes.
class RuleBuilder {
public:
    explicit RuleBuilder(const char* op) : op_(op) {}
    void AddCondition(const TRuleAtom& atom) {
        // Even a single condition is wrapped in a list, so the antecedents built here have the
        // same form whatever their length.
        if (!antecedent_) antecedent_ = std::make_unique<TRuleExprList>(op_);
        antecedent_->InsertExpression(TRuleExpression(atom));
    }
    void AddAction(const TRuleAtom& atom) {
        if (!consequences_) consequences_ = std::make_unique<TRuleConsequenceList>();
        consequences_->InsertConsequence(atom);
    }
    // A rule needs both parts; a neuron that gave only one gives none.
    void AppendTo(TRuleList& list) {
        if (!antecedent_ || !consequences_) return;
        // Both parts are moved into the new rule, which leaves the builder empty; the extraction
        // loops therefore make a fresh builder for each rule neuron.
        list.InsertRule(TRule(std::make_unique<TRuleExpression>(std::move(antecedent_)), std::move(consequences_)));
    }

private:
    // Only the pointer is kept, so the text must outlive the builder; the callers pass string
    // literals.
    const char* op_;
    std::unique_ptr<TRuleExprList> antecedent_;
    std::unique_ptr<TRuleConsequenceList> consequences_;
};

void PrintTable(const TNetRule::TNeuronTable& table) {
    std::string text;
    for (const auto& [variable, mf] : table) {
        AppendInteger(text, variable);
        text += ' ';
        AppendInteger(text, mf);
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The table of the neurons of a fuzzy layer; `print` only for NodeLocation.
TNetRule::TNeuronTable Conditions(TBasicNetwork& network, bool print) {
    TNetRule::TNeuronTable table;
    // Both the layer's type name and its class must match; otherwise the network is treated as
    // having no condition layer.
    auto* cond = network.HasLayer(2) && EqualsNoCase(network.GetLayer(2).GetLayerType(), "FuzzyCondition")
                     ? dynamic_cast<TConditionLayer*>(&network.GetLayer(2))
                     : nullptr;
    // Without a condition layer each input neuron stands for itself: three inputs give (0, -1),
    // (1, -1), (2, -1). This branch returns before the printing.
    if (cond == nullptr) {
        if (!network.HasLayer(TNetShape::kInputLayer))
            throw TException("Network has no input layer", "Bad Network", "TNetRule::ConditionTable", nullptr);
        const int n = network.GetLayer(TNetShape::kInputLayer).Count();
        for (int i = 0; i < n; ++i) table.emplace_back(i, -1);
        return table;
    }
    // NodeLocation looks entries up by neuron number, so the order matters: conditions are
    // numbered input by input, and with 2 and 3 functions entry 3 is the second function of input
    // 1.
    for (int i = 0; i < cond->GetNumInputs(); ++i)
        for (int c : cond->GetInputMFs(i)) table.emplace_back(i, cond->GetLocalMF(c));
    // A shorter or longer table would make the lookup by neuron number run out of range or miss
    // neurons.
    if (static_cast<int>(table.size()) != cond->Count())
        throw TException("Condition layer does not fit the inputs", "Bad Network", "TNetRule::ConditionTable",
                         nullptr);
    if (print) PrintTable(table);
    return table;
}

TNetRule::TNeuronTable Actions(TBasicNetwork& network, bool print) {
    TNetRule::TNeuronTable table;
    const int outLayer = network.GetOutputLayer();
    if (!network.HasLayer(outLayer))
        throw TException("Network has no output layer", "Bad Network", "TNetRule::ActionTable", nullptr);
    auto* out = EqualsNoCase(network.GetLayer(outLayer).GetLayerType(), "Defuzzify")
                    ? dynamic_cast<TNerixOutputLayer*>(&network.GetLayer(outLayer))
                    : nullptr;
    // Without a Defuzzify layer the output neurons themselves take the place of the actions, again
    // with -1 and without printing.
    if (out == nullptr) {
        const int n = network.GetLayer(outLayer).Count();
        for (int o = 0; o < n; ++o) table.emplace_back(o, -1);
        return table;
    }
    // The actions are the layer just before the output layer, and its size must equal the number
    // of actions the output layer knows, since the loop below numbers them by neuron.
    if (!network.HasLayer(outLayer - 1) || !out->HasMFs() ||
        out->GetNumActions() != network.GetLayer(outLayer - 1).Count())
        throw TException("Defuzzify layer does not fit the actions", "Bad Network", "TNetRule::ActionTable",
                         nullptr);
    for (int a = 0; a < out->GetNumActions(); ++a) table.emplace_back(out->OutputOf(a), out->GetLocalMF(a));
    if (print) PrintTable(table);
    return table;
}

// A threshold is the six-decimal value the record shows (renerix passes its
// tags so), not the double behind it.
double Threshold(const TKQstructure* field) { return str2doubleThrow(field->Head()); }

} // namespace

void TNetRule::ExtractRules(TBasicNetwork& network, std::unique_ptr<TFuzzyRuleSet>& rules,
                            std::unique_ptr<TKQstructure> params, const TNetLabel* labels) {
    // With no parameters both thresholds are zero, so RENerix takes any positive link and
    // NodeLocation any nonzero one.
    double thresholdIn = 0.0, thresholdOut = 0.0;
    std::string method = "RENerix";
    if (params) {
        // "threshold" sets both; the specific ones override it wherever they stand.
        if (const TKQstructure* f = params->Find("threshold")) thresholdIn = thresholdOut = Threshold(f);
        // For example, "threshold" 0.3 with "thresholdout" 0.5 ends as 0.3 for conditions and 0.5
        // for actions.
        if (const TKQstructure* f = params->Find("thresholdin")) thresholdIn = Threshold(f);
        if (const TKQstructure* f = params->Find("thresholdout")) thresholdOut = Threshold(f);
        if (const TKQstructure* f = params->Find("method")) method = f->Head();
    }
    std::unique_ptr<TNetLabel> defaults;
    // `defaults` owns the labels made here and must live until GetNetMF has used them; labels
    // given by the caller are only read.
    if (labels == nullptr) {
        defaults = MakeDefaultLabels(network);
        labels = defaults.get();
    }
    rules = std::make_unique<TFuzzyRuleSet>();
    // The function lists are filled before the method name is looked at, so an unknown method
    // still leaves them in the caller's set, without extracted rules.
    GetNetMF(network, *labels, rules->inputs, rules->outputs);
    if (EqualsNoCase(method, "RENerix")) {
        rules->rules = RENerix(network, thresholdIn, thresholdOut);
    } else if (EqualsNoCase(method, "NodeLocation")) {
        rules->rules = NodeLocation(network, thresholdIn, thresholdOut);
    } else if (EqualsNoCase(method, "Corvask2")) {
        // One threshold applies to the whole path sum, so "thresholdout" has no effect for this
        // method.
        rules->rules = Corvask2(network, thresholdIn);
    } else {
        std::string line = method + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        throw TException("Unknown extraction method " + method, "Bad Parameter", "TNetRule::ExtractRules",
                         nullptr);
    }
}

// Works per rule neuron: first one winning condition per input, then the actions. Both weight
// arrays are fetched once, before the loop.
std::unique_ptr<TRuleList> TNetRule::RENerix(TBasicNetwork& network, double thresholdIn, double thresholdOut) {
    auto list = std::make_unique<TRuleList>("RENet");
    auto* nerix = dynamic_cast<TNerix*>(&network);
    // The type name and the class are both required, because the typed layer accessors below exist
    // only on TNerix.
    if (!EqualsNoCase(network.GetNetworkType(), "Nerix") || nerix == nullptr)
        throw TException("RENerix only works on Nerix", "Invalid Network Type", "TNetRule::RENerix", nullptr);
    const TConditionLayer& cond = nerix->GetConditionLayer();
    const TNerixOutputLayer& out = nerix->GetNerixOutputLayer();
    const int rules = nerix->GetLayer(TNerix::kRuleLayer).Count();
    const int actions = nerix->GetLayer(TNerix::kActionLayer).Count();
    const std::vector<double> wCR = nerix->GetWeightLayer(2); // c * rules + r
    const std::vector<double> wRA = nerix->GetWeightLayer(3); // r * actions + a

    for (int r = 0; r < rules; ++r) {
        RuleBuilder rule("and");
        for (int i = 0; i < cond.GetNumInputs(); ++i) {
            // Starting at zero means that even a negative threshold lets only positive links win.
            double best = 0.0;
            int bestNeuron = -1;
            for (int c : cond.GetInputMFs(i)) {
                // With weights 0.4, 0.7, 0.7 and a threshold of 0.5, the first fails the
                // threshold, the second wins with degree 0.7 and the third does not replace it.
                const double w = wCR[static_cast<size_t>(c) * rules + r];
                // Strictly greater: the first of equal maxima wins.
                if (w > best && w > thresholdIn) {
                    best = w;
                    bestNeuron = c;
                }
            }
            // An input with no winning link is left out of the antecedent, so the rule does not
            // depend on it.
            if (bestNeuron >= 0) rule.AddCondition(Atom(i, cond.GetLocalMF(bestNeuron), best));
        }
        for (int a = 0; a < actions; ++a) {
            const double w = wRA[static_cast<size_t>(r) * actions + a];
            // Unlike the conditions, the actions do not compete: each one above the threshold is
            // added, so one rule may name several functions of the same output.
            if (w > thresholdOut) rule.AddAction(Atom(out.OutputOf(a), out.GetLocalMF(a), w));
        }
        rule.AppendTo(*list);
    }
    return list;
}

TNetRule::TNeuronTable TNetRule::ConditionTable(TBasicNetwork& network) { return Conditions(network, true); }

TNetRule::TNeuronTable TNetRule::ActionTable(TBasicNetwork& network) { return Actions(network, true); }

// Reads the weights through layer numbers and neuron tables instead of the TNerix class, so
// networks without fuzzy layers work too, provided their layers fit the tables.
std::unique_ptr<TRuleList> TNetRule::NodeLocation(TBasicNetwork& network, double thresholdIn, double thresholdOut) {
    const char* where = "TNetRule::NodeLocation";
    // With a condition layer the conditions, rules and actions are layers 2, 3 and 4; without one
    // the inputs serve as conditions and the layers are 1, 2 and 3.
    const int condLayer =
        network.HasLayer(2) && EqualsNoCase(network.GetLayer(2).GetLayerType(), "FuzzyCondition") ? 2 : 1;
    const int ruleLayer = condLayer + 1;
    const int actionLayer = ruleLayer + 1;
    if (!network.HasLayer(condLayer) || !network.HasLayer(ruleLayer) || !network.HasLayer(actionLayer))
        throw TException("Network has no rule or action layer", "Bad Network", where, nullptr);

    // The conditions are printed before the actions, and both before the size check below, so the
    // output can appear even when that check throws.
    const TNeuronTable conditions = ConditionTable(network);
    const TNeuronTable actions = ActionTable(network);
    const int rules = network.GetLayer(ruleLayer).Count();
    const int nC = network.GetLayer(condLayer).Count();
    const int nA = network.GetLayer(actionLayer).Count();
    // The action table is counted from the output layer backwards, while `actionLayer` is counted
    // from the front. Comparing sizes keeps the table lookups in the loops within range when the
    // two disagree.
    if (static_cast<int>(conditions.size()) != nC || static_cast<int>(actions.size()) != nA)
        throw TException("Network layers do not fit conditions and actions", "Bad Network", where, nullptr);
    auto list = std::make_unique<TRuleList>("RENet");
    const std::vector<double> wCR = ReadPair(network, condLayer, ruleLayer);
    const std::vector<double> wRA = ReadPair(network, ruleLayer, actionLayer);

    for (int r = 0; r < rules; ++r) {
        RuleBuilder rule("or");
        for (int c = 0; c < nC; ++c) {
            // With a threshold of 0.5, a weight of 0.8 gives a plain atom of degree 0.8, -0.6 a
            // negated atom of degree 0.6, and 0.5 or -0.5 none, as both comparisons are strict.
            const double w = wCR[static_cast<size_t>(c) * rules + r];
            const auto [variable, mf] = conditions[static_cast<size_t>(c)];
            if (w > thresholdIn)
                rule.AddCondition(Atom(variable, mf, w));
            else if (w < -thresholdIn)
                rule.AddCondition(Atom(variable, mf, -w, true));
        }
        for (int a = 0; a < nA; ++a) {
            // The same sign rule applies to the actions with their own threshold.
            const double w = wRA[static_cast<size_t>(r) * nA + a];
            const auto [variable, mf] = actions[static_cast<size_t>(a)];
            if (w > thresholdOut)
                rule.AddAction(Atom(variable, mf, w));
            else if (w < -thresholdOut)
                rule.AddAction(Atom(variable, mf, -w, true));
        }
        // A neuron whose links pass on one side only adds nothing, so the list can be shorter than
        // the rule layer and positions in it need not match neuron numbers.
        rule.AppendTo(*list);
    }
    return list;
}

// Judges each condition and action pair by its total link through all rule neurons, so a resulting
// rule does not belong to a single rule neuron.
std::unique_ptr<TRuleList> TNetRule::Corvask2(TBasicNetwork& network, double threshold) {
    auto list = std::make_unique<TRuleList>("RENerix");
    const TNetShape s = TNetShape::Of(network, "TNetRule::Corvask2");
    // Both fuzzy layers are needed because the loops below use them to turn neuron numbers into
    // variable and function numbers.
    if (!s.conditions || !s.defuzzify)
        throw TException("Corvask2 needs condition and action layers", "Invalid Network Type", "TNetRule::Corvask2",
                         nullptr);
    const int rules = network.GetLayer(s.ruleLayer).Count();
    const int actions = s.numActions;
    const std::vector<double> wCR = ReadPair(network, s.ruleLayer - 1, s.ruleLayer);
    const std::vector<double> wRA = ReadPair(network, s.ruleLayer, s.actionLayer);

    std::string sums;
    for (int i = 0; i < s.numInputs; ++i) {
        for (int c : s.conditions->GetInputMFs(i)) {
            const int m = s.conditions->GetLocalMF(c);
            for (int a = 0; a < actions; ++a) {
                // Each rule neuron adds the product of its two links. Condition links 0.5 and 1.0
                // with action links 0.4 and 0.2 give 0.2 + 0.2 = 0.4, which makes a rule at a
                // threshold of 0.3. Products of opposite sign cancel.
                double sum = 0.0;
                for (int r = 0; r < rules; ++r)
                    sum += wCR[static_cast<size_t>(c) * rules + r] * wRA[static_cast<size_t>(r) * actions + a];
                AppendG(sums, sum, 6);
                sums += '\n';
                // Written as a negation so that a NaN sum is skipped; testing `sum <= threshold`
                // would let it through and make a rule.
                if (!(sum > threshold)) continue;
                auto consequences = std::make_unique<TRuleConsequenceList>();
                // The sum becomes the degree of the action, while the condition gets the fixed
                // degree 1.0.
                consequences->InsertConsequence(Atom(s.defuzzify->OutputOf(a), s.defuzzify->GetLocalMF(a), sum));
                list->InsertRule(TRule(std::make_unique<TRuleExpression>(Atom(i, m, 1.0)), std::move(consequences)));
            }
        }
    }
    // The sums are collected and written in one go after the loops, in the order input, condition,
    // action, so nothing is printed if building a rule throws.
    std::fwrite(sums.data(), 1, sums.size(), stdout);
    std::fflush(stdout);
    return list;
}

} // namespace nimbrel
