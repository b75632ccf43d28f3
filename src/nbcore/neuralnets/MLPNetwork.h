#pragma once
// The multi-layer perceptron: bias slot, input layer, hidden and output gain
// layers with "sigmoid", every layer fully linked to the next through pruned
// pairs, and the bias neuron linked to every layer above the input.
#include <memory>
#include <vector>

#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel {

class Data;
class TErrorObj;
class TLayeredRecall;

class TMLPNetwork : public TBasicNetwork {
public:
    // layers counts the input, hidden and output layers; sizes holds their sizes.
    // All weights start at 0.0.
    TMLPNetwork(int layers, const std::vector<int>& sizes, bool bias);
    // layers + 1 empty layer slots, for the network file reader.
    explicit TMLPNetwork(int layers);
    TMLPNetwork(const TMLPNetwork&) = default;
    TMLPNetwork& operator=(const TMLPNetwork&) = default;

    std::unique_ptr<TBasicNetwork> Clone() const override;
    const char* GetNetworkType() const override { return "MLP"; }

    // Recalls every row the set holds, oldest first: a new set of those rows
    // with no inputs and one output column per output neuron.
    std::unique_ptr<Data> RecallOutputOnly(Data* data);
    // Recalls every row and adds (target row, outputs) to err; returns
    // err's GetError. err is not reset here.
    double Test(Data* data, TErrorObj* err);
    // As RecallOutputOnly, with the input rows kept beside the outputs.
    std::unique_ptr<Data> Recall(Data* data);
    using TBasicNetwork::Recall;

    int InputCount() const { return GetLayer(inLayer).Count(); }
    int OutputCount() const { return GetLayer(outLayer).Count(); }

private:
    std::unique_ptr<Data> RecallRows(Data* data, bool keepInputs, const char* where);
    // The basic recall, over layered's copy of the weights when there is one.
    void RecallWith(TLayeredRecall* layered, const double* inputs, double* outputs);
};

} // namespace nimbrel
