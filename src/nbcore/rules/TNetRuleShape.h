#pragma once
// Where the fuzzy layers of a network are (TNetRule's reading of a network).
#include <cstdint>

namespace nimbrel {

class TBasicNetwork;
class TConditionLayer;
class TNerixOutputLayer;

struct TNetShape {
    static constexpr int kInputLayer = 1;

    TConditionLayer* conditions = nullptr;  // the "FuzzyCondition" layer 2, if any
    TNerixOutputLayer* defuzzify = nullptr; // the "Defuzzify" output layer, if any
    int ruleLayer = 0;
    int actionLayer = -1;                   // -1 without a Defuzzify layer
    int outputLayer = 0;
    int32_t numInputs = 0;
    int32_t numConditions = 0;              // 0 without a condition layer
    int32_t numActions = 0;                 // 0 without a Defuzzify layer
    int32_t numOutputs = 0;

    // Finds the layers; a network that lacks one of them, or whose fuzzy
    // layers do not fit their neighbours, is refused (TException naming where).
    static TNetShape Of(TBasicNetwork& network, const char* where);
};

// The weight of the link from neuron f of layer `from` to neuron t of layer
// `to`; a link that does not exist carries nothing (0.0).
double LinkWeight(TBasicNetwork& network, int from, int to, int f, int t);

} // namespace nimbrel
