/*
 * Builds a sigmoid network from layer slots and pairs, and runs whole data sets through it. Sizes
 * are checked before the layers are made, and the layers are made before they are linked. The
 * recalls and Test share one path: each call builds a single TLayeredRecall, resets the set's
 * reading and sends row after row through RecallWith, which falls back to the basic recall when
 * there is none. Recalled rows land in a new set, while Test hands its outputs to the caller's
 * error object.
 */
#include "nbcore/neuralnets/MLPNetwork.h"

#include <string>

#include "nbcore/data/Data.h"
#include "nbcore/neuralnets/ErrorObj.h"
#include "nbcore/neuralnets/LayeredRecall.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetData.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel {

namespace {
const char* const kCtor = "TMLPNetwork::TMLPNetwork";

// The slot for the bias layer counts against kMaxLayers too, hence layers + 1. Returns its
// argument so that a constructor can check and use it in one expression.
int CheckedLayers(int layers) {
    if (layers < 1 || layers + 1 > kMaxLayers)
        throw TException("Invalid number of layers: " + std::to_string(layers), "Bad Parameter", kCtor,
                         nullptr);
    return layers;
}

void CheckSizes(int layers, const std::vector<int>& sizes, bool bias) {
    if (static_cast<int>(sizes.size()) != layers)
        throw TException("Number of layer sizes does not match the number of layers", "Bad Parameter",
                         kCtor, nullptr);
    for (int s : sizes)
        if (s < 1 || s > kMaxLayerNeurons)
            throw TException("Invalid layer size: " + std::to_string(s), "Bad Parameter", kCtor, nullptr);
    // The whole weight vector, counted in 64 bits before anything is allocated.
    int64_t links = 0;
    // A bias adds one link per neuron above the input: sizes {2, 3, 1} give 2*3 + 3 and then 3*1 +
    // 1, 13 links with it and 9 without. Widening the first factor makes the product 64-bit.
    for (int i = 1; i < layers; ++i) links += int64_t{sizes[i - 1]} * sizes[i] + (bias ? sizes[i] : 0);
    if (links > kMaxPairWeights)
        throw TException("Network too large: " + std::to_string(links) + " weights", "Bad Parameter",
                         kCtor, nullptr);
}
} // namespace

TMLPNetwork::TMLPNetwork(int layers, const std::vector<int>& sizes, bool bias) {
    CheckedLayers(layers);
    CheckSizes(layers, sizes, bias);
    // Slot 0 is kept even without a bias, as a layer of no neurons, so the input layer is slot 1
    // either way.
    Init(layers + 1);
    SetLayer(0, std::make_unique<TSimpleLayer>(this, 0, bias ? 1 : 0));
    SetLayer(1, std::make_unique<TSimpleInputLayer>(this, 1, sizes[0]));
    // Slot i takes sizes[i - 1], since the bias slot shifts the layers by one. All layers must be
    // in place before the links are made: a pair reads both layers' counts to size its weights.
    for (int i = 2; i <= layers; ++i) SetLayer(i, std::make_unique<TGainLayer>(this, i, sizes[i - 1], 1.0));
    for (int i = 2; i <= layers; ++i) {
        Connect(i - 1, i);
        GetLayer(i).SetActivation(ActSigmoid);
    }
    if (bias) {
        GetLayer(0).SetActivation(ActBias);
        // Starts at 2: the input layer gets no bias link.
        for (int i = 2; i <= layers; ++i) Connect(0, i);
    }
    inLayer = 1;
}

TMLPNetwork::TMLPNetwork(int layers) { Init(CheckedLayers(layers) + 1); }

void TMLPNetwork::RecallWith(TLayeredRecall* layered, const double* inputs, double* outputs) {
    if (layered)
        layered->Recall(inputs, outputs);
    else
        TBasicNetwork::Recall(inputs, outputs);
}

std::unique_ptr<TBasicNetwork> TMLPNetwork::Clone() const { return std::make_unique<TMLPNetwork>(*this); }

// The layered recall is built once, ahead of the loop, so its copy of the weights serves all rows.
// The returned set has room for exactly the rows held; a set with none gives an empty result.
std::unique_ptr<Data> TMLPNetwork::RecallRows(Data* data, bool keepInputs, const char* where) {
    // Both MLP and Nerix report a missing data set under this name.
    if (!data)
        throw TException("Null data pointer", "Null Pointer Parameter", "TNerix::RecallOutputOnly", nullptr);
    const int nIn = InputCount();
    const int nOut = OutputCount();
    // No targets are read here, so -1 goes where Test passes its output count.
    CheckDataFits(data, nIn, -1, where);
    const int rows = data->RowsHeld();
    auto result = std::make_unique<Data>(rows, keepInputs ? nIn : 0, nOut, false);
    std::vector<double> in(static_cast<size_t>(nIn));
    std::vector<double> out(static_cast<size_t>(nOut));
    std::unique_ptr<TLayeredRecall> layered = TLayeredRecall::For(*this);
    data->ResetData();
    for (int r = 0; r < rows; ++r) {
        data->GetNextRow(in.data(), nullptr, nullptr);
        RecallWith(layered.get(), in.data(), out.data());
        result->AddRow(keepInputs ? in.data() : nullptr, out.data(), nullptr);
    }
    return result;
}

std::unique_ptr<Data> TMLPNetwork::RecallOutputOnly(Data* data) {
    return RecallRows(data, false, "TMLPNetwork::RecallOutputOnly");
}

std::unique_ptr<Data> TMLPNetwork::Recall(Data* data) { return RecallRows(data, true, "TMLPNetwork::Recall"); }

// Only adds to err, so patterns it already holds count in the returned error. With no rows, the
// result is whatever err reports as it came in.
double TMLPNetwork::Test(Data* data, TErrorObj* err) {
    const char* where = "TMLPNetwork::Test";
    if (!err) throw TException("Null error object", "Null Pointer Parameter", where, nullptr);
    const int nIn = InputCount();
    const int nOut = OutputCount();
    CheckDataFits(data, nIn, nOut, where);
    // AddPattern gets bare pointers, so the widths have to agree before the first row.
    if (err->GetOutputs() != nOut)
        throw TException("Error object does not match the network's outputs", "Bad Parameter", where,
                         nullptr);
    std::vector<double> in(static_cast<size_t>(nIn));
    std::vector<double> target(static_cast<size_t>(nOut));
    std::vector<double> out(static_cast<size_t>(nOut));
    const int rows = data->RowsHeld();
    std::unique_ptr<TLayeredRecall> layered = TLayeredRecall::For(*this);
    data->ResetData();
    for (int r = 0; r < rows; ++r) {
        data->GetNextRow(in.data(), target.data(), nullptr);
        RecallWith(layered.get(), in.data(), out.data());
        err->AddPattern(target.data(), out.data());
    }
    return err->GetError();
}

} // namespace nimbrel
