#pragma once
// The Nerix fuzzy neural network: six layers (bias slot, input, condition,
// rule, action, output) and four weight layers: the input MF centres, the
// condition-to-rule links, the rule-to-action links and the output MF centres.
#include <memory>
#include <span>
#include <vector>

#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel {

class Data;
class TConditionLayer;
class TNerixOutputLayer;
class TToConditionConnections;
class TToOutputConnections;
class TMatrixConnections;

// The counts of a Nerix network's layers.
struct TNerixStructure {
    int inputs = 0;
    int conditions = 0;
    std::vector<int> mfPerInput;
    int rules = 0;
    int actions = 0;
    std::vector<int> mfPerOutput;
    int outputs = 0;
};

class TNerix : public TConnectedNetwork {
public:
    static constexpr int kInputLayer = 1;
    static constexpr int kConditionLayer = 2;
    static constexpr int kRuleLayer = 3;
    static constexpr int kActionLayer = 4;
    static constexpr int kOutputLayer = 5;

    // Every input and output needs at least 2 MFs. Rule and action weights
    // start at 0.0, input centres at their defaults, output centres at 0.0;
    // creators call Initialise next.
    TNerix(int inputs, std::span<const int> mfPerInput, int rules, std::span<const int> mfPerOutput,
           int outputs);
    // Six empty layer slots and every pair empty, for the network file reader.
    TNerix();
    // Centres, weights and every trainable flag are copied.
    TNerix(const TNerix&) = default;
    TNerix& operator=(const TNerix&) = default;

    std::unique_ptr<TBasicNetwork> Clone() const override;
    const char* GetNetworkType() const override { return "Nerix"; }

    // Default input and output centres; condition-to-rule and rule-to-action
    // weights drawn in [minimum, maximum] (all set to minimum when equal).
    void Initialise(double minimum, double maximum);

    // One weight of weight layer 1 to 4, addressed (from-neuron, to-neuron).
    double GetWeightValue(int weightLayer, int from, int to);
    void GetWeightValue(int weightLayer, int from, int to, double& value) {
        value = GetWeightValue(weightLayer, from, to);
    }
    void SetWeightValue(int weightLayer, int from, int to, double value);

    // All weights of one weight layer: 1 the centres in condition order,
    // 2 condition-major (c * rules + r), 3 rule-major (r * actions + a),
    // 4 the centres in action order.
    std::vector<double> GetWeightLayer(int weightLayer);
    // The inverse; values must hold at least the layer's size.
    void SetWeightLayer(int weightLayer, std::span<const double> values);
    int GetWeightLayerSize(int weightLayer) const;

    TNerixStructure GetStructure() const;

    // Recalls every row the set holds, oldest first: a new set of as many rows
    // with no inputs and one output column per network output.
    std::unique_ptr<Data> RecallOutputOnly(Data* data);
    // The RMS error of the network over every row the set holds.
    double RecallOutputOnly(Data* data, double& error);
    using TBasicNetwork::Recall;

    // Throws TException(detail, kind, where) unless the layers and pairs have
    // the fixed Nerix shape (for networks read from a file).
    void CheckStructure(const char* kind, const char* where) const;

    TConditionLayer& GetConditionLayer() const;
    TNerixOutputLayer& GetNerixOutputLayer() const;
    TToConditionConnections& GetInputCentres() const;
    TToOutputConnections& GetOutputCentres() const;
    int InputCount() const { return GetLayer(kInputLayer).Count(); }
    int OutputCount() const { return GetLayer(kOutputLayer).Count(); }

protected:
    // (1, 2) input centres, (4, 5) output centres, any other pair pruned.
    std::unique_ptr<TBasicConnections> MakeConnection(int from, int to) override;

private:
    // The condition-to-rule (2) or rule-to-action (3) links.
    TMatrixConnections& RuleLinks(int weightLayer) const;
    double* WeightPointer(int weightLayer, int from, int to, const char* where);
};

} // namespace nimbrel
