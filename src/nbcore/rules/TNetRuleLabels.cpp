// Default labels of a network, its membership functions as set lists and
// their centres back, and the reading of a network's fuzzy layers.
#include <optional>
#include <string>
#include <vector>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/base/Text.h"
#include "nbcore/nerix/NerixLayers.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/rules/TNetRule.h"
#include "nbcore/rules/TNetRuleShape.h"

namespace nimbrel {

namespace {

const char* const kBadNetwork = "Bad Network";

[[noreturn]] void Refuse(const std::string& detail, const char* where) {
    throw TException(detail, kBadNetwork, where, nullptr);
}

// HasLayer is asked before GetLayer, so a layer the network lacks counts as "not of this kind"
// instead of being fetched. The kind is compared without regard to case.
bool IsLayerKind(const TBasicNetwork& network, int layer, const char* kind) {
    return network.HasLayer(layer) && EqualsNoCase(network.GetLayer(layer).GetLayerType(), kind);
}

// The centre of a condition or action neuron is the weight of its one link.
double* CentreLink(TBasicNetwork& network, int from, int to, int f, int t, const char* where) {
    TBasicConnections& c = network.GetConnections(from, to);
    // SetNetMF writes new centres through the returned pointer, so it has to point at the
    // network's own weight, not at a copy. An invalid link and a null weight are refused alike.
    double* w = c.IsValid(f, t) ? c.GetWeight(f, t) : nullptr;
    if (w == nullptr) Refuse("Membership-function centre link missing", where);
    return w;
}

std::string OrEmpty(const std::string* name) { return name ? *name : std::string(); }

// The shoulder and triangle functions of one variable whose centres are given,
// named from `names` starting at `first`.
template <class NameOf>
void FillSet(TBasicMFSet& set, const std::vector<double>& c, int32_t first, NameOf nameOf) {
    const int32_t n = static_cast<int32_t>(c.size());
    // A fuzzy layer gives every variable at least two functions.
    if (n < 2) Refuse("Variable with fewer than 2 membership functions", "TNetRule::GetNetMF");
    // Each function is built from its own centre and those of its neighbours: centres 0, 0.5 and 1
    // give a left shoulder from (0, 0.5), a triangle from (0, 0.5, 1) and a right shoulder from
    // (0.5, 1). The first branch reads c[1], which is why n must be at least 2.
    for (int32_t j = 0; j < n; ++j) {
        // j counts within this variable, while names are numbered through the whole layer, so the
        // variable's start has to be added.
        std::string name = nameOf(first + j);
        std::unique_ptr<TBasicMF> mf;
        if (j == 0)
            mf = std::make_unique<TLShoulderTriangularMF>(std::move(name), c[0], c[1]);
        else if (j == n - 1)
            mf = std::make_unique<TRShoulderTriangularMF>(std::move(name), c[j - 1], c[j]);
        else
            mf = std::make_unique<TTriangularMF>(std::move(name), c[j - 1], c[j], c[j + 1]);
        set.SetMF(j, std::move(mf));
    }
}

// The texts of CollectCentres' refusals, as inputs and outputs report differently. countWhere is
// the place named when a set is missing or has the wrong size; the other three are the details for
// a wrong function at the first, a middle or the last position.
struct CentreCheck {
    const char* countWhere;
    const char* left;
    const char* centred;
    const char* right;
};

// Checks every set against the network's counts and function kinds and
// returns the centres in neuron order; changes nothing.
std::vector<double> CollectCentres(const TMFSetList& list, int32_t variables, const std::vector<int>& counts,
                                   const CentreCheck& texts) {
    const char* where = "TNetRule::SetNetMF";
    std::vector<double> centres;
    std::vector<const TBasicMFSet*> sets(static_cast<size_t>(variables));
    // Presence and size of all sets are settled before a single function is looked at, so the
    // second loop can use the pointers without testing them again.
    for (int32_t i = 0; i < variables; ++i) {
        sets[i] = list.GetMFSet(i);
        if (sets[i] == nullptr || sets[i]->Count() != counts[i])
            throw TException("Number of Fuzzy MF not appropriate for this network", "Bad Parameter",
                             texts.countWhere, nullptr);
    }
    for (int32_t i = 0; i < variables; ++i) {
        const int32_t n = sets[i]->Count();
        for (int32_t j = 0; j < n; ++j) {
            const TBasicMF* mf = sets[i]->GetMF(j);
            // The position decides the kind, as in FillSet: with n = 4, j = 0 needs a left
            // shoulder, 1 and 2 a triangle, 3 a right shoulder. The text and the type must be
            // chosen by the same conditions, or the message would name another kind than the one
            // tested.
            const char* expected = j == 0 ? texts.left : j == n - 1 ? texts.right : texts.centred;
            const std::string_view type = j == 0       ? TLShoulderTriangularMF::kType
                                          : j == n - 1 ? TRShoulderTriangularMF::kType
                                                       : TTriangularMF::kType;
            if (mf == nullptr || !EqualsNoCase(mf->GetType(), type))
                throw TException(expected, "Bad Parameter", where, nullptr);
            // The centre is reached through the concrete class, so a matching type name is not
            // enough; an object of neither class gets the same refusal.
            if (auto* t = dynamic_cast<const TTriangularMF*>(mf))
                centres.push_back(t->GetCentre());
            else if (auto* s = dynamic_cast<const TCentredMF*>(mf))
                centres.push_back(s->GetCentre());
            else
                throw TException(expected, "Bad Parameter", where, nullptr);
        }
    }
    return centres;
}

} // namespace

// ---- the shape of a network ------------------------------------------------------------------

TNetShape TNetShape::Of(TBasicNetwork& network, const char* where) {
    TNetShape s;
    if (!network.HasLayer(kInputLayer)) Refuse("Network has no input layer", where);
    s.numInputs = network.GetLayer(kInputLayer).Count();

    // A condition layer pushes the rules to layer 3. Without one they follow the inputs at layer 2
    // and conditions stays null, which is what callers test.
    if (IsLayerKind(network, 2, "FuzzyCondition")) {
        s.conditions = dynamic_cast<TConditionLayer*>(&network.GetLayer(2));
        // The type name does not prove the class, hence the cast and the null test first. The
        // input counts must agree because callers loop over numInputs and ask this layer for the
        // functions of each input.
        if (s.conditions == nullptr || !s.conditions->HasMFs() || s.conditions->GetNumInputs() != s.numInputs)
            Refuse("Condition layer does not fit the inputs", where);
        s.numConditions = s.conditions->Count();
        s.ruleLayer = 3;
    } else {
        s.ruleLayer = 2;
    }

    // A Defuzzify layer lies two behind the rules, with the actions between. The layer count must
    // be one more than its index: rule layer 3 gives last = 5 and needs a count of 6, rule layer 2
    // gives 4 and needs 5.
    const int last = s.ruleLayer + 2;
    if (network.GetNumLayers() == last + 1 && IsLayerKind(network, last, "Defuzzify")) {
        s.defuzzify = dynamic_cast<TNerixOutputLayer*>(&network.GetLayer(last));
        s.actionLayer = s.ruleLayer + 1;
        s.outputLayer = last;
        // The action counts must agree because GetNetMF and SetNetMF use an action's index in this
        // layer as the neuron number in the action layer when they fetch its centre link.
        if (s.defuzzify == nullptr || !network.HasLayer(s.actionLayer) || !s.defuzzify->HasMFs() ||
            s.defuzzify->GetNumActions() != network.GetLayer(s.actionLayer).Count())
            Refuse("Defuzzify layer does not fit the actions", where);
        s.numActions = s.defuzzify->GetNumActions();
    } else {
        s.outputLayer = s.ruleLayer + 1;
    }
    // This test has to wait until both branches have settled the indexes, and it must precede the
    // GetLayer call that counts the outputs.
    if (!network.HasLayer(s.ruleLayer) || !network.HasLayer(s.outputLayer))
        Refuse("Network has no rule or output layer", where);
    s.numOutputs = network.GetLayer(s.outputLayer).Count();
    return s;
}

double LinkWeight(TBasicNetwork& network, int from, int to, int f, int t) {
    TBasicConnections& c = network.GetConnections(from, to);
    // Unlike CentreLink, a missing link is a normal answer here and reads as 0.0.
    if (!c.IsValid(f, t)) return 0.0;
    const double* w = c.GetWeight(f, t);
    return w ? *w : 0.0;
}

// ---- names -------------------------------------------------------------------------------------

std::string LetterLabel(int64_t n) {
    // Writes n in base 26 with A as 0, right-aligned in five characters. 0 gives "    A", 25 gives
    // "    Z" and 26 gives "   BA", not "AA". From 26^5 on the labels repeat. A negative n would
    // make v % 26 a negative index.
    NB_CHECK(n >= 0);
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int64_t v = n % 11881376; // 26^5
    std::string text(5, 'A');
    for (int k = 4; k >= 0; --k) {
        text[static_cast<size_t>(k)] = kLetters[v % 26];
        v /= 26;
    }
    // Leading A's are leading zeros and become blanks. The loop stops before the last character so
    // that 0 keeps its single "A".
    for (int k = 0; k < 4 && text[static_cast<size_t>(k)] == 'A'; ++k) text[static_cast<size_t>(k)] = ' ';
    return text;
}

std::string LetterWord(int64_t n) { return TrimSpaces(LetterLabel(n)); }

std::unique_ptr<TNetLabel> TNetRule::MakeDefaultLabels(TBasicNetwork& network) {
    const TNetShape s = TNetShape::Of(network, "TNetRule::MakeDefaultLabels");
    // The counts stay unset, rather than empty, when the network lacks the fuzzy layer in
    // question.
    std::optional<std::vector<int32_t>> inCounts, outCounts;
    if (s.conditions) inCounts = std::vector<int32_t>(s.conditions->MFCounts().begin(), s.conditions->MFCounts().end());
    if (s.defuzzify) outCounts = std::vector<int32_t>(s.defuzzify->MFCounts().begin(), s.defuzzify->MFCounts().end());
    auto labels = std::make_unique<TNetLabel>(s.numInputs, inCounts, s.numOutputs, outCounts);

    // The neuron index runs on over all inputs while the letters restart for each one: counts of 3
    // and 2 name conditions 0 to 4 as A, B, C, A, B. Actions are named the same way below.
    int32_t condition = 0;
    for (int32_t i = 0; i < s.numInputs; ++i) {
        labels->SetInputName(i, "Input" + LetterWord(i));
        if (s.conditions)
            for (int32_t j = 0; j < (*inCounts)[i]; ++j) labels->SetConditionName(condition++, LetterWord(j));
    }
    int32_t action = 0;
    for (int32_t o = 0; o < s.numOutputs; ++o) {
        labels->SetOutputName(o, "Output" + LetterWord(o));
        if (s.defuzzify)
            for (int32_t j = 0; j < (*outCounts)[o]; ++j) labels->SetActionName(action++, LetterWord(j));
    }
    return labels;
}

// ---- membership-function sets ------------------------------------------------------------------

void TNetRule::GetNetMF(TBasicNetwork& network, const TNetLabel& labels, std::unique_ptr<TMFSetList>& inputs,
                        std::unique_ptr<TMFSetList>& outputs) {
    // Both lists are cleared before the checks, so a network or labels refused by them leave the
    // caller with null lists, not with those of an earlier call.
    inputs.reset();
    outputs.reset();
    const TNetShape s = TNetShape::Of(network, "TNetRule::GetNetMF");
    const char* unsuitable = "Labels unsuitable for this network";
    // Names are fetched by neuron index further down, so all four counts must match first. For a
    // network without a fuzzy layer the shape's count is 0, and the labels must then report 0 as
    // well.
    if (labels.NumInputs() != s.numInputs)
        throw TException(unsuitable, "Bad Format", "TNetRule::GetNetMF-inputs", nullptr);
    if (labels.NumOutputs() != s.numOutputs)
        throw TException(unsuitable, "Bad Format", "TNetRule::GetNetMF-outputs", nullptr);
    if (labels.NumConditions() != s.numConditions)
        throw TException(unsuitable, "Bad Format", "TNetRule::GetNetMF-condition", nullptr);
    if (labels.NumActions() != s.numActions)
        throw TException(unsuitable, "Bad Format", "TNetRule::GetNetMF-action", nullptr);

    auto conditionName = [&](int32_t k) { return OrEmpty(labels.GetConditionName(k)); };
    auto actionName = [&](int32_t k) { return OrEmpty(labels.GetActionName(k)); };

    inputs = std::make_unique<TMFSetList>(s.numInputs, "Inputs");
    // Index of the first condition name of the current input; it grows by the size of each set.
    int32_t first = 0;
    for (int32_t i = 0; i < s.numInputs; ++i) {
        const std::string name = OrEmpty(labels.GetInputName(i));
        if (!s.conditions) {
            // Without a condition layer there are no centres to read, so the input gets a set with
            // its name and no functions.
            inputs->SetMFSet(i, std::make_unique<TBasicMFSet>("Single", name, 0, 0.0, 1.0));
            continue;
        }
        const std::vector<int> neurons = s.conditions->GetInputMFs(i);
        std::vector<double> centres;
        for (int k : neurons)
            centres.push_back(*CentreLink(network, TNetShape::kInputLayer, 2, i, k, "TNetRule::GetNetMF"));
        auto set = std::make_unique<TBasicMFSet>("Triangular", name, static_cast<int32_t>(centres.size()), 0.0, 1.0);
        FillSet(*set, centres, first, conditionName);
        first += static_cast<int32_t>(centres.size());
        inputs->SetMFSet(i, std::move(set));
    }

    outputs = std::make_unique<TMFSetList>(s.numOutputs, "Outputs");
    // The actions are sorted to their outputs in one pass in ascending order, so each output's
    // centres end up in the order of its action neurons.
    std::vector<std::vector<double>> centres(static_cast<size_t>(s.numOutputs));
    if (s.defuzzify)
        for (int32_t a = 0; a < s.numActions; ++a)
            centres[static_cast<size_t>(s.defuzzify->OutputOf(a))].push_back(
                *CentreLink(network, s.actionLayer, s.outputLayer, a, s.defuzzify->OutputOf(a), "TNetRule::GetNetMF"));
    // Action names have their own numbering from 0, so the count left over from the conditions
    // must not carry on.
    first = 0;
    for (int32_t o = 0; o < s.numOutputs; ++o) {
        const std::string name = OrEmpty(labels.GetOutputName(o));
        if (!s.defuzzify) {
            outputs->SetMFSet(o, std::make_unique<TBasicMFSet>("Single", name, 0, 0.0, 1.0));
            continue;
        }
        const std::vector<double>& c = centres[static_cast<size_t>(o)];
        auto set = std::make_unique<TBasicMFSet>("Triangular", name, static_cast<int32_t>(c.size()), 0.0, 1.0);
        FillSet(*set, c, first, actionName);
        first += static_cast<int32_t>(c.size());
        outputs->SetMFSet(o, std::move(set));
    }
}

void TNetRule::SetNetMF(TBasicNetwork& network, const TMFSetList& inputs, const TMFSetList& outputs) {
    const char* where = "TNetRule::SetNetMF";
    const TNetShape s = TNetShape::Of(network, where);
    // A list whose fuzzy layer is absent is not looked at. CollectCentres runs before the first
    // weight of the layer is written, so a bad set throws with that layer's centres unchanged.
    if (s.conditions) {
        const std::vector<double> centres =
            CollectCentres(inputs, s.numInputs, s.conditions->MFCounts(),
                           {where, "Inappropriate Input MF type: Should be LeftShouldered",
                            "Inappropriate Input MF type: Should be Centred",
                            "Inappropriate Input MF type: Should be RightShouldered"});
        // Runs through the flat centre list in step with the neurons, so both loops must visit
        // variables and functions in the order CollectCentres stored them.
        size_t next = 0;
        for (int32_t i = 0; i < s.numInputs; ++i)
            for (int k : s.conditions->GetInputMFs(i))
                *CentreLink(network, TNetShape::kInputLayer, 2, i, k, where) = centres[next++];
    }
    if (s.defuzzify) {
        const std::vector<double> centres =
            CollectCentres(outputs, s.numOutputs, s.defuzzify->MFCounts(),
                           {"TNetRule:SetNetMF", "Inappropriate Output MF type: Should be LeftShouldered",
                            "Inappropriate Output MF type: Should be Centred",
                            "Inappropriate Output MF type: Should be RightShouldered"});
        size_t next = 0;
        for (int32_t o = 0; o < s.numOutputs; ++o)
            for (int32_t j = 0; j < s.defuzzify->GetMFCount(o); ++j) {
                // Turns function j of output o into its action neuron, the start of the centre
                // link.
                const int a = s.defuzzify->GetGlobalMF(o, j);
                *CentreLink(network, s.actionLayer, s.outputLayer, a, o, where) = centres[next++];
            }
    }
}

} // namespace nimbrel
