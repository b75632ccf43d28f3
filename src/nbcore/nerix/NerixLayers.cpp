/*
 * Turns input values into membership degrees and action activations into crisp outputs, using
 * tables that tie the neurons to inputs or outputs. SetMFs has to run before Recall on a layer
 * that has neurons: it checks the counts, then builds the tables that the lookups, Recall and
 * Clone share. The condition layer reads the layer below, repeats each input value once per
 * membership function and replaces it in place by the membership. The output layer takes
 * activations from the layer below and centres from the connections between the two, then divides
 * two sums per output.
 */
#include "nbcore/nerix/NerixLayers.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "nbcore/base/NumText.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/nerix/NerixConnections.h"

namespace nimbrel {

namespace {
const char* const kBadParameter = "Bad Parameter";
const char* const kBadNetwork = "Bad Network";

// Checks one MF count per variable (each at least 2) adding up to total,
// before any table is touched.
void CheckCounts(std::span<const int> counts, int total, const char* variable, const char* where) {
    // The sum is 64-bit so that large int counts cannot overflow and wrap round to a value that
    // happens to equal total.
    int64_t sum = 0;
    for (int n : counts) {
        if (n < 2)
            throw TException(std::string("Must be >= 2 MF per ") + variable, kBadParameter, where, nullptr);
        sum += n;
    }
    if (sum != total)
        throw TException("MF counts add up to " + std::to_string(sum) + " but the layer has " +
                             std::to_string(total) + " neurons",
                         kBadParameter, where, nullptr);
}

// Index of each variable's first neuron and the variable of every neuron.
void BuildTables(std::span<const int> counts, std::vector<int>& first, std::vector<int>& owner) {
    // Counts {2, 3} give first = {0, 2} and owner = {0, 0, 1, 1, 1}. Both vectors are cleared
    // first, so repeated calls replace the tables instead of extending them.
    first.clear();
    owner.clear();
    int start = 0;
    for (size_t v = 0; v < counts.size(); ++v) {
        first.push_back(start);
        owner.insert(owner.end(), static_cast<size_t>(counts[v]), static_cast<int>(v));
        start += counts[v];
    }
}

// Evenly spread centres: k/(n-1) for MF k of n, exactly 1.0 for the last.
template <class SetCentre>
void DefaultCentres(const std::vector<int>& counts, SetCentre set) {
    // The index runs on across variables while k restarts for each, so counts {2, 3} produce the
    // centres 0, 1, 0, 0.5, 1 for indexes 0 to 4.
    int index = 0;
    for (int n : counts) {
        // A count of 1 would make the divisor n - 1 zero; CheckCounts has already refused it for
        // tables set through SetMFs.
        NB_CHECK(n >= 2);
        for (int k = 0; k < n; ++k, ++index)
            set(index, k == n - 1 ? 1.0 : static_cast<double>(k) / static_cast<double>(n - 1));
    }
}
} // namespace

// ---- TConditionLayer

TConditionLayer::TConditionLayer(TBasicNetwork* network, int layerNumber, int count)
    : TBasicLayer(network, layerNumber, count) {
    BuildNodes(nodes);
    SetActivation(ActNerixCondition);
}

// The counts may be longer than inputs; the surplus entries are ignored. All checks come before
// the first assignment, so a refused call leaves the previous tables in place.
void TConditionLayer::SetMFs(int inputs, std::span<const int> counts) {
    const char* where = "TConditionLayer::SetMFs";
    if (inputs < 0 || static_cast<size_t>(inputs) > counts.size())
        throw TException("Invalid number of inputs", kBadParameter, where, nullptr);
    counts = counts.first(static_cast<size_t>(inputs));
    CheckCounts(counts, count, "input", where);
    mfCounts.assign(counts.begin(), counts.end());
    BuildTables(counts, firstMF, inputOf);
    for (int j = 0; j < count; ++j) {
        TConditionNeuron& n = nodes[j];
        n.layerNumber = layerNumber;
        n.index = j;
        n.activation = ActNerixCondition;
    }
    StoreCommon(ActNerixCondition);
    RebindNodes(nodes);
    // Needs the three tables filled above, because they decide where one input's run of neurons
    // ends and the next begins.
    LinkNeighbours();
    SetDefaultCentres();
}

void TConditionLayer::LinkNeighbours() {
    for (int j = 0; j < count; ++j) {
        const int first = firstMF[inputOf[j]];
        const int last = first + mfCounts[inputOf[j]] - 1;
        // Neighbours never cross from one input to another. With counts {2, 3}, neuron 2 is the
        // first of input 1 and gets no left neighbour, although neuron 1 precedes it. The pointers
        // lead into this layer's own nodes vector, so anything that reallocates it must link
        // again.
        nodes[j].left = j > first ? &nodes[j - 1] : nullptr;
        nodes[j].right = j < last ? &nodes[j + 1] : nullptr;
    }
}

void TConditionLayer::SetDefaultCentres() {
    // Overwrites whatever centres the neurons had, so a repeated SetMFs also discards trained
    // ones.
    DefaultCentres(mfCounts, [this](int j, double c) { nodes[j].centre = c; });
}

int TConditionLayer::GetMFCount(int input) const {
    if (input < 0 || input >= GetNumInputs())
        throw TException("Invalid input number", kBadParameter, "TConditionLayer::GetMFCount", nullptr);
    return mfCounts[input];
}

std::vector<int> TConditionLayer::GetInputMFs(int input) const {
    const int n = GetMFCount(input);
    std::vector<int> result(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m) result[m] = firstMF[input] + m;
    return result;
}

int TConditionLayer::InputOf(int neuron) const {
    if (neuron < 0 || neuron >= static_cast<int>(inputOf.size()))
        throw TException("Invalid condition neuron number", kBadParameter, "TConditionLayer::InputOf",
                         nullptr);
    return inputOf[neuron];
}

// InputOf checks the range before firstMF is read. With counts {2, 3}, neuron 3 belongs to input
// 1, whose first neuron is 2, so its local number is 1.
int TConditionLayer::GetLocalMF(int neuron) const { return neuron - firstMF[InputOf(neuron)]; }

int TConditionLayer::GetGlobalMF(int input, int mf) const {
    // GetMFCount throws for a bad input, so firstMF below is indexed with a valid one.
    if (mf < 0 || mf >= GetMFCount(input))
        throw TException("Invalid MF number", kBadParameter, "TConditionLayer::GetGlobalMF", nullptr);
    return firstMF[input] + mf;
}

TConditionNeuron& TConditionLayer::Node(int neuron) {
    NB_CHECK(neuron >= 0 && neuron < count);
    return nodes[neuron];
}

// A write through this reference also changes the memberships of adjacent neurons, since they read
// this centre through their left and right pointers at the next activation.
double& TConditionLayer::Centre(int neuron) { return Node(neuron).centre; }

double TConditionLayer::Centre(int neuron) const {
    NB_CHECK(neuron >= 0 && neuron < count);
    return nodes[neuron].centre;
}

void TConditionLayer::Activate(const double* x) {
    if (commonFn != ActNerixCondition) {
        ActivateNodes(nodes, x);
        return;
    }
    // The membership of every neuron without an indirect call per neuron; a
    // missing neighbour makes that side a shoulder or no membership.
    double* v = values.data();
    for (int j = 0; j < count; ++j) {
        const TConditionNeuron& n = nodes[j];
        // Recall passes the layer's own values as x. That works because x[j] is read before v[j]
        // is written and no later step needs it; the neighbours contribute their centres, not
        // their outputs.
        v[j] = NerixMembership(x[j], n.centre, n.left ? &n.left->centre : nullptr,
                               n.right ? &n.right->centre : nullptr);
    }
}

void TConditionLayer::Recall(const double*) {
    const char* where = "TConditionLayer::Recall";
    if (!HasMFs())
        throw TException("Condition layer has no membership functions", kBadNetwork, where, nullptr);
    // The layer below may have more neurons than there are inputs; the extra ones are not read.
    if (!network->HasLayer(layerNumber - 1) || network->GetLayer(layerNumber - 1).Count() < GetNumInputs())
        throw TException("Condition layer has no input for each of its membership functions", kBadNetwork,
                         where, nullptr);
    const double* in = network->GetLayer(layerNumber - 1).Values();
    double* v = values.data();
    // With counts {2, 3} and inputs 0.2 and 0.7 this writes 0.2, 0.2, 0.7, 0.7, 0.7, the arguments
    // for the activation that follows.
    for (int j = 0; j < count; ++j) v[j] = in[inputOf[j]];
    Activate(v);
}

std::unique_ptr<TBasicLayer> TConditionLayer::Clone(TBasicNetwork& net) const {
    auto copy = std::make_unique<TConditionLayer>(&net, layerNumber, count);
    // Comes before the copying because SetMFs resets activations and centres to defaults. It is
    // skipped for a layer without tables, whose zero inputs would not add up to a nonzero count.
    if (!inputOf.empty() || !mfCounts.empty()) copy->SetMFs(GetNumInputs(), mfCounts);
    copy->CopyBase(*this);
    for (int j = 0; j < count; ++j) {
        TConditionNeuron& d = copy->nodes[j];
        d.layerNumber = nodes[j].layerNumber;
        d.index = nodes[j].index;
        d.activation = nodes[j].activation;
        // The left and right pointers are not assigned here: the source's lead into the source's
        // nodes, while SetMFs has linked the copy's to its own.
        d.centre = nodes[j].centre;
        d.CopyFrom(nodes[j]);
    }
    copy->RebindNodes(copy->nodes);
    return copy;
}

// ---- TNerixOutputLayer

TNerixOutputLayer::TNerixOutputLayer(TBasicNetwork* network, int layerNumber, int count)
    : TSimpleLayer(network, layerNumber, count) {
    SetActivation(ActCog);
}

void TNerixOutputLayer::SetMFs(int actions, std::span<const int> counts) {
    const char* where = "TNerixOutputLayer::SetMFs";
    if (static_cast<int64_t>(counts.size()) != count)
        throw TException("One MF count per output expected", kBadParameter, where, nullptr);
    CheckCounts(counts, actions, "output", where);
    numActions = actions;
    mfCounts.assign(counts.begin(), counts.end());
    BuildTables(counts, firstMF, outputOf);
    weighted.assign(static_cast<size_t>(count), 0.0);
    activation.assign(static_cast<size_t>(count), 0.0);
}

int TNerixOutputLayer::GetMFCount(int output) const {
    if (output < 0 || output >= static_cast<int>(mfCounts.size()))
        throw TException("Invalid output number", kBadParameter, "TNerixOutputLayer::GetMFCount", nullptr);
    return mfCounts[output];
}

int TNerixOutputLayer::OutputOf(int action) const {
    if (action < 0 || action >= static_cast<int>(outputOf.size()))
        throw TException("Invalid action neuron number", kBadParameter, "TNerixOutputLayer::OutputOf",
                         nullptr);
    return outputOf[action];
}

int TNerixOutputLayer::GetLocalMF(int action) const { return action - firstMF[OutputOf(action)]; }

int TNerixOutputLayer::GetGlobalMF(int output, int mf) const {
    if (mf < 0 || mf >= GetMFCount(output))
        throw TException("Invalid MF number", kBadParameter, "TNerixOutputLayer::GetGlobalMF", nullptr);
    return firstMF[output] + mf;
}

void TNerixOutputLayer::Recall(const double*) {
    const char* where = "TNerixOutputLayer::Recall";
    if (!HasMFs())
        throw TException("Output layer has no membership functions", kBadNetwork, where, nullptr);
    const int below = layerNumber - 1;
    // The layer is tested first so that no connections are requested for a missing one. The
    // pointer form of dynamic_cast yields null for another connection type, which the next check
    // refuses.
    auto* conn = network->HasLayer(below)
                     ? dynamic_cast<TToOutputConnections*>(&network->GetConnections(below, layerNumber))
                     : nullptr;
    // These equal sizes are what allow the loop below to index act, centre and outputOf with the
    // same a.
    if (!conn || network->GetLayer(below).Count() != numActions || conn->LinkCount() != numActions)
        throw TException("Output layer is not linked to its action layer by its MF centres", kBadNetwork,
                         where, nullptr);
    const double* act = network->GetLayer(below).Values();
    const double* centre = conn->Centres().data();
    // The sums persist between calls, so the previous row has to be cleared.
    std::fill(weighted.begin(), weighted.end(), 0.0);
    std::fill(activation.begin(), activation.end(), 0.0);
    for (int a = 0; a < numActions; ++a) {
        const int o = outputOf[a];
        weighted[o] += act[a] * centre[a];
        activation[o] += act[a];
    }
    double* v = values.data();
    for (int o = 0; o < count; ++o) {
        // Activations 0.2 and 0.6 with centres 0 and 0.5 give 0.3 / 0.8 = 0.375. When no action
        // fires, the test avoids 0 / 0 and the output is 0.
        v[o] = (weighted[o] == 0.0 || activation[o] == 0.0) ? 0.0 : weighted[o] / activation[o];
        // Reported, not clipped: it comes from a centre outside [0, 1].
        if (v[o] < 0.0 || v[o] > 1.0) std::cout << FormatG(v[o], 6) << '\n';
    }
}

std::unique_ptr<TBasicLayer> TNerixOutputLayer::Clone(TBasicNetwork& net) const {
    auto copy = std::make_unique<TNerixOutputLayer>(&net, layerNumber, count);
    // Also sizes the per-output sums that Recall writes to. The centres are not part of this copy;
    // they belong to the connections, which have their own Clone.
    if (!mfCounts.empty()) copy->SetMFs(numActions, mfCounts);
    copy->CopyLayerFrom(*this);
    return copy;
}

void TNerixOutputLayer::RemoveNeuron(int) {
    throw TException("Neurons of a Defuzzify layer cannot be edited", kBadParameter,
                     "TNerixOutputLayer::RemoveNeuron", nullptr);
}

void TNerixOutputLayer::InsertNeuron(int) {
    throw TException("Neurons of a Defuzzify layer cannot be edited", kBadParameter,
                     "TNerixOutputLayer::InsertNeuron", nullptr);
}

} // namespace nimbrel
