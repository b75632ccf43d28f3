#pragma once
// The two fuzzy layers of a Nerix network. The condition layer fuzzifies: one
// condition neuron per membership function (MF) of each input, whose output is
// the membership of that input's value. The output layer defuzzifies: each
// output is the centre of gravity of its action neurons' activations weighted
// by their output MF centres. Both keep the tables that tie neurons to inputs
// and outputs, which labels, rule extraction and insertion read.
#include <memory>
#include <span>
#include <vector>

#include "nbcore/neuralnets/Layer.h"

namespace nimbrel {

class TConditionLayer : public TBasicLayer {
public:
    // count condition neurons with "Nerix-condition", no neighbours and empty MF
    // tables until SetMFs.
    TConditionLayer(TBasicNetwork* network, int layerNumber, int count);

    // Ties the neurons to inputs (counts[0] MFs of input 0, then input 1, ...),
    // links the neighbours within each input and sets the default centres.
    // Refuses a count below 2 and counts that do not add up to the layer size.
    void SetMFs(int inputs, std::span<const int> counts);
    // Centres 0, 1/(n-1), ..., exactly 1.0 for the last MF of each input.
    void SetDefaultCentres();

    // The layer indexes of input i's condition neurons, ascending.
    std::vector<int> GetInputMFs(int input) const;
    // The MF number of neuron j within its input.
    int GetLocalMF(int neuron) const;
    // The layer index of MF m of input i.
    int GetGlobalMF(int input, int mf) const;

    int GetNumInputs() const { return static_cast<int>(mfCounts.size()); }
    int GetMFCount(int input) const;
    const std::vector<int>& MFCounts() const { return mfCounts; }
    // The input of condition neuron j.
    int InputOf(int neuron) const;
    bool HasMFs() const { return count == 0 || !inputOf.empty(); }
    // The centre of neuron j is also the weight of the link from its input.
    double& Centre(int neuron);
    double Centre(int neuron) const;
    TConditionNeuron& Node(int neuron);

    void Activate(const double* x) override;
    TBasicNeuron& GetNeuron(int i) override { return Node(i); }
    // values[j] := the output of neuron input(j) of the layer below, then the memberships.
    void Recall(const double* inputs) override;
    const char* GetLayerType() const override { return "FuzzyCondition"; }
    std::unique_ptr<TBasicLayer> Clone(TBasicNetwork& network) const override;
    // Condition neurons follow the MF tables; removing one changes nothing.
    void RemoveNeuron(int) override {}
    int GetLayerKind() const override { return 4; }

private:
    void LinkNeighbours();

    std::vector<TConditionNeuron> nodes;
    std::vector<int> inputOf;   // input of each condition neuron
    std::vector<int> mfCounts;  // MF count of each input
    std::vector<int> firstMF;   // layer index of each input's first MF
};

class TNerixOutputLayer : public TSimpleLayer {
public:
    // count output neurons with "cog" (never applied: Recall defuzzifies) and
    // empty MF tables until SetMFs.
    TNerixOutputLayer(TBasicNetwork* network, int layerNumber, int count);

    // One MF count per output neuron; actions is their sum, the size of the
    // action layer below. Refuses a count below 2 and counts that do not fit.
    void SetMFs(int actions, std::span<const int> counts);

    int GetLocalMF(int action) const;
    int GetGlobalMF(int output, int mf) const;
    int GetNumActions() const { return numActions; }
    int GetMFCount(int output) const;
    const std::vector<int>& MFCounts() const { return mfCounts; }
    // The output of action neuron a.
    int OutputOf(int action) const;
    bool HasMFs() const { return count == 0 || static_cast<int>(mfCounts.size()) == count; }

    // The centre of gravity of each output's actions; a value outside [0, 1]
    // is written to the standard output and kept.
    void Recall(const double* inputs) override;
    const char* GetLayerType() const override { return "Defuzzify"; }
    std::unique_ptr<TBasicLayer> Clone(TBasicNetwork& network) const override;
    // The MF tables fix the neurons: no editing.
    void RemoveNeuron(int k) override;
    void InsertNeuron(int k) override;
    bool CanEditNeurons() const override { return false; }
    int GetLayerKind() const override { return 5; }

private:
    int numActions = 0;
    std::vector<int> mfCounts;  // MF count of each output
    std::vector<int> outputOf;  // output of each action neuron
    std::vector<int> firstMF;   // action index of each output's first MF
    std::vector<double> weighted, activation;  // per-output sums, kept to avoid allocating per row
};

} // namespace nimbrel
