/*
 * Builds a fixed six-layer fuzzy network and gives access to its weights, which sit in three kinds
 * of place: the input centres in the condition layer, the rule weights in two matrices, the output
 * centres in the pair that leads into the output layer. Weight layers 1 to 4 number these for
 * callers, and typed getters find the right part or throw when the slot holds something else. A
 * network gets its shape either from the checking constructor, followed by Initialise, or from
 * empty slots that are filled in and then tested with CheckStructure.
 */
#include "nbcore/nerix/Nerix.h"

#include <cstring>
#include <string>

#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetData.h"
#include "nbcore/neuralnets/NetLimits.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"

namespace nimbrel {

namespace {
const char* const kBadParameter = "Bad Parameter";
const char* const kCtor = "TNerix::TNerix";

// Checks the number of variables and their MF counts; returns their sum.
int CheckedMFs(int variables, std::span<const int> counts, const char* what, const char* mfText) {
    if (variables < 1 || variables > kMaxLayerNeurons)
        throw TException(std::string("Invalid number of ") + what + ": " + std::to_string(variables),
                         kBadParameter, kCtor, nullptr);
    if (static_cast<int64_t>(counts.size()) != variables)
        throw TException(std::string("Number of MF counts does not match the number of ") + what,
                         kBadParameter, kCtor, nullptr);
    // Summed in 64 bits: each count may be as large as an int allows, so two of them could already
    // overflow an int. The limit below is therefore tested on the true sum, before the cast back
    // to int.
    int64_t sum = 0;
    for (int n : counts) {
        if (n < 2) throw TException(mfText, kBadParameter, kCtor, nullptr);
        sum += n;
    }
    if (sum > kMaxLayerNeurons)
        throw TException(std::string("Too many membership functions of the ") + what, kBadParameter, kCtor,
                         nullptr);
    return static_cast<int>(sum);
}

[[noreturn]] void Fail(const std::string& detail, const char* kind, const char* where) {
    throw TException(detail, kind, where, nullptr);
}

// Called before a weight layer number is used to choose a part, because the branches that follow
// treat every number other than those they test for as a rule matrix.
void CheckWeightLayer(int weightLayer, const char* where) {
    if (weightLayer < 1 || weightLayer > 4)
        throw TException("Invalid weight layer", kBadParameter, where, nullptr);
}
} // namespace

TNerix::TNerix() : TConnectedNetwork(6) {}

TNerix::TNerix(int inputs, std::span<const int> mfPerInput, int rules, std::span<const int> mfPerOutput,
               int outputs) {
    // Everything is checked before anything is allocated; inputs before outputs.
    const int conditions = CheckedMFs(inputs, mfPerInput, "inputs", "Must be >= 2 MF per input");
    const int actions = CheckedMFs(outputs, mfPerOutput, "outputs", "Must be >= 2 MF per output");
    if (rules < 0 || rules > kMaxLayerNeurons)
        throw TException("Invalid number of rules: " + std::to_string(rules), kBadParameter, kCtor, nullptr);
    // One operand is widened first so the product is formed in 64 bits: 100000 conditions times
    // 100000 rules is 10000000000, beyond an int. Only the two rule matrices are tested, because
    // the centre pairs hold one weight per membership function and are bounded by the sums above.
    if (int64_t{conditions} * rules > kMaxPairWeights || int64_t{rules} * actions > kMaxPairWeights)
        throw TException("Network too large", kBadParameter, kCtor, nullptr);

    Init(6);
    SetLayer(0, std::make_unique<TSimpleLayer>(this, 0, 0));
    SetLayer(kInputLayer, std::make_unique<TSimpleInputLayer>(this, kInputLayer, inputs));
    auto cond = std::make_unique<TConditionLayer>(this, kConditionLayer, conditions);
    // The membership functions must be set before Connect runs, because the input centre pair
    // refuses a condition layer that has none and takes its number of links from this one. The
    // output layer below follows the same order.
    cond->SetMFs(inputs, mfPerInput);
    SetLayer(kConditionLayer, std::move(cond));
    SetLayer(kRuleLayer, std::make_unique<TSimpleLayer>(this, kRuleLayer, rules));
    GetLayer(kRuleLayer).SetActivation(ActSigmoid);
    SetLayer(kActionLayer, std::make_unique<TSimpleLayer>(this, kActionLayer, actions));
    GetLayer(kActionLayer).SetActivation(ActSigmoid);
    auto out = std::make_unique<TNerixOutputLayer>(this, kOutputLayer, outputs);
    out->SetMFs(actions, mfPerOutput);
    SetLayer(kOutputLayer, std::move(out));

    // Joins each layer to the next only. Layers 1 to 5 all stand by now, which matters because the
    // centre pairs look up their layers while being constructed.
    Connect(kInputLayer, kConditionLayer);
    Connect(kConditionLayer, kRuleLayer);
    Connect(kRuleLayer, kActionLayer);
    Connect(kActionLayer, kOutputLayer);
}

std::unique_ptr<TBasicNetwork> TNerix::Clone() const { return std::make_unique<TNerix>(*this); }

// Any pair is answered, even one with no place in a Nerix network, such as 2 to 4; CheckStructure
// is what rejects such a pair once it is connected.
std::unique_ptr<TBasicConnections> TNerix::MakeConnection(int from, int to) {
    if (from == kInputLayer && to == kConditionLayer)
        return std::make_unique<TToConditionConnections>(this, from, to);
    if (from == kActionLayer && to == kOutputLayer) return std::make_unique<TToOutputConnections>(this, from, to);
    return std::make_unique<TPrunedConnections>(this, from, to);
}

// ---- the fuzzy parts

TConditionLayer& TNerix::GetConditionLayer() const {
    // HasLayer comes first so that an empty slot ends in the exception below. The method is const
    // but returns a changeable layer, so a const network does not protect its centres.
    auto* l = HasLayer(kConditionLayer) ? dynamic_cast<TConditionLayer*>(&GetLayer(kConditionLayer)) : nullptr;
    if (!l) throw TException("Nerix network without a condition layer", "Bad Network", "TNerix", nullptr);
    return *l;
}

TNerixOutputLayer& TNerix::GetNerixOutputLayer() const {
    auto* l = HasLayer(kOutputLayer) ? dynamic_cast<TNerixOutputLayer*>(&GetLayer(kOutputLayer)) : nullptr;
    if (!l) throw TException("Nerix network without a Defuzzify layer", "Bad Network", "TNerix", nullptr);
    return *l;
}

TToConditionConnections& TNerix::GetInputCentres() const {
    // The cast fails when this slot holds a pair of another class, as in a network whose pairs
    // have not been built; callers may then use the centre-specific methods without testing again.
    auto* c = dynamic_cast<TToConditionConnections*>(&GetConnections(kInputLayer, kConditionLayer));
    if (!c) throw TException("Nerix network without input centres", "Bad Network", "TNerix", nullptr);
    return *c;
}

TToOutputConnections& TNerix::GetOutputCentres() const {
    auto* c = dynamic_cast<TToOutputConnections*>(&GetConnections(kActionLayer, kOutputLayer));
    if (!c) throw TException("Nerix network without output centres", "Bad Network", "TNerix", nullptr);
    return *c;
}

TMatrixConnections& TNerix::RuleLinks(int weightLayer) const {
    // Any number other than 2 selects the rule-to-action pair, so callers pass only 2 or 3.
    const int from = weightLayer == 2 ? kConditionLayer : kRuleLayer;
    auto* c = dynamic_cast<TMatrixConnections*>(&GetConnections(from, from + 1));
    // The matrix must have exactly the shape of its two layers, since GetWeightLayer and
    // SetWeightLayer index its storage directly using these counts.
    if (!c || !HasLayer(from) || !HasLayer(from + 1) || c->FromCount() != GetLayer(from).Count() ||
        c->ToCount() != GetLayer(from + 1).Count())
        throw TException("Nerix network without rule links", "Bad Network", "TNerix", nullptr);
    return *c;
}

void TNerix::Initialise(double minimum, double maximum) {
    // Written as a negation so that a bound that is not a number is refused too; minimum > maximum
    // would let it through.
    if (!(minimum <= maximum))
        throw TException("Minimum weight above maximum weight", kBadParameter, "TNerix::Initialise", nullptr);
    GetConditionLayer().SetDefaultCentres();
    RuleLinks(2).RandomizeWeights(minimum, maximum);
    RuleLinks(3).RandomizeWeights(minimum, maximum);
    GetOutputCentres().SetDefaultCentres();
}

// ---- single weights and weight layers

double* TNerix::WeightPointer(int weightLayer, int from, int to, const char* where) {
    CheckWeightLayer(weightLayer, where);
    TBasicConnections* conn = nullptr;
    bool valid = false;
    if (weightLayer == 1 || weightLayer == 4) {
        conn = weightLayer == 1 ? static_cast<TBasicConnections*>(&GetInputCentres()) : &GetOutputCentres();
        // Each centre belongs to one variable only. With 2 and 3 membership functions per output,
        // actions 2 to 4 belong to output 1, so (2, 1) is accepted in weight layer 4 and (2, 0) is
        // refused.
        valid = conn->IsValid(from, to);
    } else {
        TMatrixConnections& m = RuleLinks(weightLayer);
        conn = &m;
        // The matrices are tested for range alone; a link's flags play no part in whether its
        // weight can be read or set.
        valid = from >= 0 && from < m.FromCount() && to >= 0 && to < m.ToCount();
    }
    if (!valid) throw TException("Invalid weight number", kBadParameter, where, nullptr);
    return conn->GetWeight(from, to);
}

double TNerix::GetWeightValue(int weightLayer, int from, int to) {
    return *WeightPointer(weightLayer, from, to, "TNerix::GetWeightValue");
}

void TNerix::SetWeightValue(int weightLayer, int from, int to, double value) {
    *WeightPointer(weightLayer, from, to, "TNerix::SetWeightValue") = value;
}

int TNerix::GetWeightLayerSize(int weightLayer) const {
    CheckWeightLayer(weightLayer, "TNerix::GetWeightLayerSize");
    if (weightLayer == 1) return GetConditionLayer().Count();
    if (weightLayer == 4) return GetOutputCentres().LinkCount();
    const TMatrixConnections& m = RuleLinks(weightLayer);
    return m.FromCount() * m.ToCount();
}

std::vector<double> TNerix::GetWeightLayer(int weightLayer) {
    CheckWeightLayer(weightLayer, "TNerix::GetWeightLayer");
    std::vector<double> values;
    if (weightLayer == 1) {
        TConditionLayer& cond = GetConditionLayer();
        values.resize(static_cast<size_t>(cond.Count()));
        for (int j = 0; j < cond.Count(); ++j) values[j] = cond.Centre(j);
    } else if (weightLayer == 4) {
        values = GetOutputCentres().Centres();
    } else {
        // Stored row by row (to-neuron); given from-neuron major.
        TMatrixConnections& m = RuleLinks(weightLayer);
        const int nFrom = m.FromCount(), nTo = m.ToCount();
        values.resize(static_cast<size_t>(nFrom) * nTo);
        const double* w = m.WeightData();
        // Transposes while copying. With 2 conditions and 3 rules, the weight from condition 1 to
        // rule 0 is read from w[0 * 2 + 1] = w[1] and goes to values[1 * 3 + 0] = values[3].
        for (int f = 0; f < nFrom; ++f)
            for (int t = 0; t < nTo; ++t)
                values[static_cast<size_t>(f) * nTo + t] = w[static_cast<size_t>(t) * nFrom + f];
    }
    return values;
}

void TNerix::SetWeightLayer(int weightLayer, std::span<const double> values) {
    const char* where = "TNerix::SetWeightLayer";
    CheckWeightLayer(weightLayer, where);
    // The size is compared before any weight is written, so a span that is too short changes
    // nothing. Surplus values are ignored.
    const int size = GetWeightLayerSize(weightLayer);
    if (values.size() < static_cast<size_t>(size))
        throw TException("Too few values for weight layer " + std::to_string(weightLayer), kBadParameter, where,
                         nullptr);
    if (weightLayer == 1) {
        TConditionLayer& cond = GetConditionLayer();
        for (int j = 0; j < size; ++j) cond.Centre(j) = values[j];
    } else if (weightLayer == 4) {
        TToOutputConnections& out = GetOutputCentres();
        // The to-neuron passed as 0 has no effect: this pair finds a centre by the action neuron
        // alone.
        for (int a = 0; a < size; ++a) *out.GetWeight(a, 0) = values[a];
    } else {
        TMatrixConnections& m = RuleLinks(weightLayer);
        const int nFrom = m.FromCount(), nTo = m.ToCount();
        double* w = m.WeightData();
        // The same index mapping as in GetWeightLayer with source and target swapped, so what one
        // returns the other puts back in place.
        for (int f = 0; f < nFrom; ++f)
            for (int t = 0; t < nTo; ++t)
                w[static_cast<size_t>(t) * nFrom + f] = values[static_cast<size_t>(f) * nTo + t];
    }
}

TNerixStructure TNerix::GetStructure() const {
    TNerixStructure s;
    const TConditionLayer& cond = GetConditionLayer();
    const TNerixOutputLayer& out = GetNerixOutputLayer();
    s.inputs = InputCount();
    s.conditions = cond.Count();
    s.mfPerInput = cond.MFCounts();
    s.rules = GetLayer(kRuleLayer).Count();
    s.actions = GetLayer(kActionLayer).Count();
    s.mfPerOutput = out.MFCounts();
    s.outputs = out.Count();
    return s;
}

// ---- recall over a data set

std::unique_ptr<Data> TNerix::RecallOutputOnly(Data* data) {
    const int nIn = InputCount();
    const int nOut = OutputCount();
    CheckDataFits(data, nIn, -1, "TNerix::RecallOutputOnly");
    const int rows = data->RowsHeld();
    auto result = std::make_unique<Data>(rows, 0, nOut, false);
    std::vector<double> in(static_cast<size_t>(nIn));
    std::vector<double> out(static_cast<size_t>(nOut));
    // The row count taken above bounds the loop, and the cursor is reset first so that reading
    // starts from the beginning. The caller's cursor position is not restored afterwards.
    data->ResetData();
    for (int r = 0; r < rows; ++r) {
        data->GetNextRow(in.data(), nullptr, nullptr);
        Recall(in.data(), out.data());
        result->AddRow(nullptr, out.data(), nullptr);
    }
    return result;
}

double TNerix::RecallOutputOnly(Data* data, double& error) {
    const int nIn = InputCount();
    const int nOut = OutputCount();
    CheckDataFits(data, nIn, nOut, "TNerix::RecallOutputOnly");
    TErrorRMSObj err(nOut);
    std::vector<double> in(static_cast<size_t>(nIn));
    std::vector<double> target(static_cast<size_t>(nOut));
    std::vector<double> out(static_cast<size_t>(nOut));
    const int rows = data->RowsHeld();
    data->ResetData();
    for (int r = 0; r < rows; ++r) {
        data->GetNextRow(in.data(), target.data(), nullptr);
        Recall(in.data(), out.data());
        err.AddPattern(target.data(), out.data());
    }
    error = err.GetError();
    return error;
}

// ---- shape check

void TNerix::CheckStructure(const char* kind, const char* where) const {
    auto fail = [&](const std::string& detail) { Fail(detail, kind, where); };
    // The layer count comes first because the loops below use it to index kTypes, which has six
    // entries; each slot must then be known to be filled before GetLayer is called on it.
    if (nLayers != 6) fail("A Nerix network has 6 layers");
    if (inLayer != kInputLayer || outLayer != kOutputLayer)
        fail("A Nerix network has its input in layer 1 and its output in layer 5");
    for (int i = 0; i < nLayers; ++i)
        if (!HasLayer(i)) fail("Nerix layer " + std::to_string(i) + " is missing");
    static const char* const kTypes[6] = {"Simple", "Input", "FuzzyCondition", "Simple", "Simple", "Defuzzify"};
    for (int i = 0; i < nLayers; ++i)
        if (std::strcmp(GetLayer(i).GetLayerType(), kTypes[i]) != 0)
            fail("Nerix layer " + std::to_string(i) + " must be of type " + kTypes[i]);
    auto* cond = dynamic_cast<const TConditionLayer*>(&GetLayer(kConditionLayer));
    auto* out = dynamic_cast<const TNerixOutputLayer*>(&GetLayer(kOutputLayer));
    if (!cond || !out) Fail("Nerix network without its fuzzy layers", kind, where);
    if (!cond->HasMFs() || cond->GetNumInputs() != InputCount())
        fail("The input membership functions do not fit the inputs");
    if (!out->HasMFs() || out->GetNumActions() != GetLayer(kActionLayer).Count())
        fail("The output membership functions do not fit the action layer");
    // A network without rules is allowed: every action then sits at 0.5.
    if (cond->Count() == 0 || out->Count() == 0) fail("A Nerix network needs inputs and outputs");
    // Visits all 36 ordered pairs, including backward ones and a layer with itself. Four of them
    // must hold their own kind of pair with matching sizes; the other 32 must not be connected.
    for (int from = 0; from < nLayers; ++from)
        for (int to = 0; to < nLayers; ++to) {
            const TBasicConnections& c = GetConnections(from, to);
            const char* type = c.GetConnectionsNType();
            const std::string pair = std::to_string(from) + " -> " + std::to_string(to);
            if (from == kInputLayer && to == kConditionLayer) {
                auto* cc = dynamic_cast<const TToConditionConnections*>(&c);
                if (!cc || cc->LinkCount() != cond->Count())
                    fail("Layers " + pair + " must have ToConditionConnections");
            } else if (from == kActionLayer && to == kOutputLayer) {
                auto* oc = dynamic_cast<const TToOutputConnections*>(&c);
                if (!oc || oc->LinkCount() != out->GetNumActions())
                    fail("Layers " + pair + " must have ToOutputConnections");
            } else if ((from == kConditionLayer || from == kRuleLayer) && to == from + 1) {
                auto* m = dynamic_cast<const TMatrixConnections*>(&c);
                if (!m || m->FromCount() != GetLayer(from).Count() || m->ToCount() != GetLayer(to).Count())
                    fail("Layers " + pair + " must be connected");
            } else if (c.IsConnected()) {
                fail("A Nerix network has no connection " + pair + " (" + type + ")");
            }
        }
}

} // namespace nimbrel
