/*
 * Builds, copies, edits and runs a layered network made of two owned tables: the layers by index,
 * and one connection object for each ordered pair of layers, with an empty object where nothing is
 * linked. Init sizes both tables but leaves the layer slots null, so the caller fills them with
 * SetLayer before connecting pairs or recalling. Weight access and recall only fix the order and
 * pass the work on to the pairs and layers. Structural edits test their conditions first, then
 * change the layer, then the pairs that touch it; adding or removing a whole layer rebuilds the
 * pair table and renumbers everything.
 */
#include "nbcore/neuralnets/BasicNetwork.h"

#include <climits>
#include <string>

#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel {

namespace {
const char* const kBadParameter = "Bad Parameter";
} // namespace

TBasicNetwork::TBasicNetwork() = default;

TBasicNetwork::TBasicNetwork(int n) { Init(n); }

TBasicNetwork::TBasicNetwork(const TBasicNetwork& other) { CopyStructureFrom(other); }

TBasicNetwork& TBasicNetwork::operator=(const TBasicNetwork& other) {
    if (this != &other) CopyStructureFrom(other);
    return *this;
}

TBasicNetwork::~TBasicNetwork() {
    // Connections before layers: a connection object refers to its layers.
    conns.clear();
    layers.clear();
}

// Each slot of the source has to be filled, so a network fresh from Init, with its null layers,
// fails the check. Function names registered on the source beyond the built-ins are not carried
// over.
void TBasicNetwork::CopyStructureFrom(const TBasicNetwork& other) {
    // Everything is built aside first, so a failed copy leaves this network as it was.
    std::vector<std::unique_ptr<TBasicLayer>> newLayers(other.layers.size());
    for (size_t i = 0; i < other.layers.size(); ++i) {
        NB_CHECK(other.layers[i] != nullptr);
        newLayers[i] = other.layers[i]->Clone(*this);
    }
    auto newRegistry = std::make_unique<TFnRegistry>();
    newRegistry->RegisterBuiltins();
    // Connection clones copy their storage and need no layers of this network.
    std::vector<std::unique_ptr<TBasicConnections>> newConns(other.conns.size());
    for (size_t i = 0; i < other.conns.size(); ++i) {
        NB_CHECK(other.conns[i] != nullptr);
        newConns[i] = other.conns[i]->Clone(*this);
    }
    // From here on there are only clears, moves and integer copies, none of which throws. The old
    // connections go before the layers they refer to are replaced.
    conns.clear();
    layers = std::move(newLayers);
    conns = std::move(newConns);
    registry = std::move(newRegistry);
    nLayers = other.nLayers;
    inLayer = other.inLayer;
    outLayer = other.outLayer;
}

// Each derived kind has to override this: an inherited version would build a plain TBasicNetwork
// and lose the derived MakeConnection.
std::unique_ptr<TBasicNetwork> TBasicNetwork::Clone() const {
    return std::make_unique<TBasicNetwork>(*this);
}

// Starts from nothing, discarding existing layers and connections. With n = 4 the slots are 0 to
// 3, the input is layer 1, the output layer 3 and there are 16 pairs; with n = 2 input and output
// are both layer 1.
void TBasicNetwork::Init(int n) {
    if (n < 2 || n > kMaxLayers)
        throw TException("Invalid number of layers: " + std::to_string(n), kBadParameter,
                         "TBasicNetwork::Init", nullptr);
    conns.clear();
    layers.clear();
    nLayers = n;
    inLayer = 1;
    outLayer = n - 1;
    layers.resize(static_cast<size_t>(n));
    conns.resize(static_cast<size_t>(n) * n);
    // Filling each pair with an empty object means GetConnections can dereference its slot without
    // a null test, and Connect can ask any pair whether it is connected.
    for (int to = 0; to < n; ++to)
        for (int from = 0; from < n; ++from)
            conns[static_cast<size_t>(to) * n + from] = std::make_unique<TEmptyConnections>(this, from, to);
    registry = std::make_unique<TFnRegistry>();
    registry->RegisterBuiltins();
}

// Only the range is checked, so the number can be set while the slot is still empty.
void TBasicNetwork::SetInputLayer(int layer) {
    if (layer < 0 || layer >= nLayers)
        throw TException("Invalid input layer number", kBadParameter, "TBasicNetwork::SetInputLayer",
                         nullptr);
    inLayer = layer;
}

void TBasicNetwork::SetOutputLayer(int layer) {
    if (layer < 0 || layer >= nLayers)
        throw TException("Invalid output layer number", kBadParameter,
                         "TBasicNetwork::SetOutputLayer", nullptr);
    outLayer = layer;
}

// The layer is rebound to this network, but its number must already match the slot. Pair objects
// touching slot i are left as they are.
void TBasicNetwork::SetLayer(int i, std::unique_ptr<TBasicLayer> layer) {
    NB_CHECK(i >= 0 && i < nLayers);
    NB_CHECK(layer != nullptr && layer->LayerNumber() == i);
    layer->SetNetwork(*this);
    layers[i] = std::move(layer);
}

// Unlike a layer in SetLayer, the object is not rebound: it must have been made for this network
// and this exact pair, because it finds its layers through both.
void TBasicNetwork::SetConnections(int from, int to, std::unique_ptr<TBasicConnections> c) {
    NB_CHECK(from >= 0 && from < nLayers && to >= 0 && to < nLayers);
    NB_CHECK(c != nullptr && c->FromLayer() == from && c->ToLayer() == to && &c->Network() == this);
    conns[static_cast<size_t>(to) * nLayers + from] = std::move(c);
}

// Each pair returns an int, but their sum may not fit in one, so it is kept in 64 bits and checked
// before narrowing.
int TBasicNetwork::GetNumWeights(int flag) {
    int64_t total = 0;
    for (int from = 0; from < nLayers; ++from)
        for (int to = 0; to < nLayers; ++to) total += GetConnections(from, to).GetNumWeights(flag);
    NB_CHECK(total <= INT_MAX);
    return static_cast<int>(total);
}

// The running total is also the write offset: if the first two pairs hold 6 and 4 weights, they
// fill elements 0 to 5 and 6 to 9. No length is passed, so the destination needs room for
// GetNumWeights(flag) values.
int TBasicNetwork::GetWeights(double* destination, int flag) {
    int total = 0;
    for (int from = 0; from < nLayers; ++from)
        for (int to = 0; to < nLayers; ++to)
            total += GetConnections(from, to).GetWeights(destination + total, flag);
    return total;
}

// The loops must nest as in GetWeights, and the caller must pass the same flag, or a saved vector
// would land on different links.
int TBasicNetwork::SetWeights(const double* source, int flag) {
    int total = 0;
    for (int from = 0; from < nLayers; ++from)
        for (int to = 0; to < nLayers; ++to)
            total += GetConnections(from, to).SetWeights(source + total, flag);
    return total;
}

void TBasicNetwork::RandomizeWeights(double low, double high) {
    for (int from = 0; from < nLayers; ++from)
        for (int to = 0; to < nLayers; ++to) GetConnections(from, to).RandomizeWeights(low, high);
}

// The range is tested first so that a bad index is not reported as an undefined layer.
void TBasicNetwork::CheckPair(int from, int to, const char* where) const {
    if (from < 0 || from >= nLayers || to < 0 || to >= nLayers)
        throw TException("Invalid layer number", kBadParameter, where, nullptr);
    if (!HasLayer(from) || !HasLayer(to))
        throw TException("Layer not defined", kBadParameter, where, nullptr);
}

// Connect calls this hook after its checks, so a derived kind changes the storage of new pairs by
// overriding this alone.
std::unique_ptr<TBasicConnections> TBasicNetwork::MakeConnection(int from, int to) {
    return std::make_unique<TPrunedConnections>(this, from, to);
}

// Nothing demands from < to: a layer may be connected to itself or to an earlier one.
void TBasicNetwork::Connect(int from, int to) {
    CheckPair(from, to, "TBasicNetwork::Connect");
    if (GetConnections(from, to).IsConnected()) return;
    conns[static_cast<size_t>(to) * nLayers + from] = MakeConnection(from, to);
}

// Weights and masks go with the old object, so a later Connect starts afresh instead of restoring
// them.
void TBasicNetwork::Disconnect(int from, int to) {
    CheckPair(from, to, "TBasicNetwork::Disconnect");
    conns[static_cast<size_t>(to) * nLayers + from] = std::make_unique<TEmptyConnections>(this, from, to);
}

// Every slot must be filled, including layers above the output layer, since all of them run. Index
// order lets a layer use the values that lower layers have just computed.
void TBasicNetwork::Recall(const double* inputs, double* outputs) {
    for (int i = 0; i < nLayers; ++i) GetLayer(i).Recall(inputs);
    const TBasicLayer& out = GetLayer(outLayer);
    const double* v = out.Values();
    for (int i = 0; i < out.Count(); ++i) outputs[i] = v[i];
}

int TBasicNetwork::GetNumNeurons() const {
    int total = 0;
    for (const auto& l : layers)
        if (l) total += l->Count();
    return total;
}

// Subtracts layer sizes until the index falls inside one. With layers of 1, 3 and 2 neurons, index
// 5 becomes 4, then 1, giving neuron 1 of layer 2. Negative and too large indexes both end at the
// throw.
TBasicNeuron& TBasicNetwork::GetNeuron(int index) const {
    if (index >= 0)
        for (const auto& l : layers) {
            if (!l) continue;
            if (index < l->Count()) return l->GetNeuron(index);
            index -= l->Count();
        }
    throw TException("Invalid neuron number", kBadParameter, "TBasicNetwork::GetNeuron", nullptr);
}

void TBasicNetwork::IterateInto(TIterateObj& visitor, int layer, int neuron, int flag) {
    CheckPair(layer, layer, "TBasicNetwork::IterateInto");
    if (neuron < 0 || neuron >= GetLayer(layer).Count())
        throw TException("Invalid neuron number", kBadParameter, "TBasicNetwork::IterateInto", nullptr);
    // One visitor goes through all pairs ending in this layer, so anything it accumulates spans
    // all source layers, this one included.
    for (int i = 0; i < nLayers; ++i) GetConnections(i, layer).IterateInto(visitor, neuron, flag);
}

// The mirror of IterateInto: here the neuron is on the from side and the pairs are those leaving
// its layer.
void TBasicNetwork::IterateFrom(TIterateObj& visitor, int layer, int neuron, int flag) {
    CheckPair(layer, layer, "TBasicNetwork::IterateFrom");
    if (neuron < 0 || neuron >= GetLayer(layer).Count())
        throw TException("Invalid neuron number", kBadParameter, "TBasicNetwork::IterateFrom", nullptr);
    for (int i = 0; i < nLayers; ++i) GetConnections(layer, i).IterateFrom(visitor, neuron, flag);
}

// ---- structural editing

void TBasicNetwork::CheckEditableLayer(int layer, const char* where) const {
    if (layer < 0 || layer >= nLayers || !HasLayer(layer))
        throw TException("Invalid layer number", kBadParameter, where, nullptr);
    // Recall takes its output length from the output layer and callers size their vectors by both
    // end layers, so those counts must not change here.
    if (layer == inLayer || layer == outLayer)
        throw TException("The input and output layers cannot be edited", kBadParameter, where,
                         nullptr);
    if (!GetLayer(layer).CanEditNeurons())
        throw TException(std::string("Neurons of a layer of type ") + GetLayer(layer).GetLayerType() +
                             " cannot be edited",
                         kBadParameter, where, nullptr);
}

void TBasicNetwork::InsertNeuron(int layer, int node, double low, double high, bool attached) {
    const char* where = "TBasicNetwork::InsertNeuron";
    CheckEditableLayer(layer, where);
    const int count = GetLayer(layer).Count();
    // The position may equal the count, which allows a neuron after the last one; RemoveNeuron
    // stops one short of that.
    if (node < 0 || node > count)
        throw TException("Invalid neuron number", kBadParameter, where, nullptr);
    // Everything is checked before the first change.
    for (int i = 0; i < nLayers; ++i) {
        TBasicConnections& out = GetConnections(layer, i);
        TBasicConnections& in = GetConnections(i, layer);
        if (!out.CanEditNeurons(attached) || !in.CanEditNeurons(attached))
            throw TException("The connections of this layer cannot be edited", kBadParameter, where,
                             nullptr);
        // Sizes are those after the insertion. A layer of 9 neurons is tested as 10 * 4 against a
        // neighbour of 4, but as 10 * 10 against itself, because both sides of its own pair grow.
        // An unfilled neighbour counts as 0.
        const int64_t other = i == layer ? count + 1 : (HasLayer(i) ? GetLayer(i).Count() : 0);
        if ((out.IsConnected() || in.IsConnected()) && int64_t{count + 1} * other > kMaxPairWeights)
            throw TException("Too many links between two layers", kBadParameter, where, nullptr);
    }
    GetLayer(layer).InsertNeuron(node);
    // When i is the layer itself, both calls reach the same object: its from side is extended
    // first, then its to side, while the layer already reports the final count.
    for (int i = 0; i < nLayers; ++i) {
        GetConnections(layer, i).InsertFromNeuron(node, low, high, attached);
        GetConnections(i, layer).InsertToNeuron(node, low, high, attached);
    }
}

void TBasicNetwork::RemoveNeuron(int layer, int node) {
    const char* where = "TBasicNetwork::RemoveNeuron";
    CheckEditableLayer(layer, where);
    if (node < 0 || node >= GetLayer(layer).Count())
        throw TException("Invalid neuron number", kBadParameter, where, nullptr);
    // All pairs are asked before anything is removed, so a refusal leaves the layer and its
    // connections matching.
    for (int i = 0; i < nLayers; ++i)
        if (!GetConnections(layer, i).CanEditNeurons(true) || !GetConnections(i, layer).CanEditNeurons(true))
            throw TException("The connections of this layer cannot be edited", kBadParameter, where,
                             nullptr);
    GetLayer(layer).RemoveNeuron(node);
    for (int i = 0; i < nLayers; ++i) {
        GetConnections(layer, i).RemoveFromNeuron(node);
        GetConnections(i, layer).RemoveToNeuron(node);
    }
}

// Removes neurons without an existing outgoing link; frozen links count as links. Going down from
// the output catches chains in one pass: once a neuron of layer 3 is removed, a neuron of layer 2
// that fed only that one has no links left when its turn comes. The input layer and everything
// from the output layer up are left alone.
int TBasicNetwork::PruneDeadNodes() {
    int removed = 0;
    for (int l = outLayer - 1; l >= 0; --l) {
        if (l == inLayer || !HasLayer(l)) continue;
        // Counting down keeps the positions still to be visited unchanged when a neuron is
        // removed.
        for (int j = GetLayer(l).Count() - 1; j >= 0; --j) {
            TIterateObjPruneNode v;
            IterateFrom(v, l, j, 1);
            if (v.count == 0) {
                RemoveNeuron(l, j);
                ++removed;
            }
        }
    }
    return removed;
}

// Pair objects look up their layers by number, so after a move stale numbers would lead them to
// the wrong layers. This is also where a layer added by InsertLayer is bound to the network.
void TBasicNetwork::Renumber() {
    for (int i = 0; i < nLayers; ++i)
        if (layers[i]) {
            layers[i]->SetNetwork(*this);
            layers[i]->SetLayerNumber(i);
        }
    for (int to = 0; to < nLayers; ++to)
        for (int from = 0; from < nLayers; ++from)
            conns[static_cast<size_t>(to) * nLayers + from]->SetLayerNumbers(from, to);
}

// Existing pairs keep their objects and weights, and the new layer starts unconnected. Its own
// number does not matter, since Renumber sets it. A position equal to nLayers appends.
void TBasicNetwork::InsertLayer(int position, std::unique_ptr<TBasicLayer> layer) {
    const char* where = "TBasicNetwork::InsertLayer";
    if (position < 0 || position > nLayers)
        throw TException("Invalid layer number", kBadParameter, where, nullptr);
    if (!layer) throw TException("Null layer pointer", "Null Pointer Parameter", where, nullptr);
    if (nLayers + 1 > kMaxLayers)
        throw TException("Too many layers", kBadParameter, where, nullptr);
    const int n = nLayers + 1;
    std::vector<std::unique_ptr<TBasicConnections>> table(static_cast<size_t>(n) * n);
    for (int to = 0; to < n; ++to)
        for (int from = 0; from < n; ++from) {
            auto& slot = table[static_cast<size_t>(to) * n + from];
            if (from == position || to == position) {
                slot = std::make_unique<TEmptyConnections>(this, from, to);
            } else {
                // Maps new numbers back to old ones. Inserting at 2 into 4 layers, new pair (1, 4)
                // takes old pair (1, 3), moving from element 3 * 4 + 1 = 13 to 4 * 5 + 1 = 21;
                // nLayers must therefore still hold the old count.
                const int oldFrom = from < position ? from : from - 1;
                const int oldTo = to < position ? to : to - 1;
                slot = std::move(conns[static_cast<size_t>(oldTo) * nLayers + oldFrom]);
            }
        }
    conns = std::move(table);
    layers.insert(layers.begin() + position, std::move(layer));
    nLayers = n;
    // The layer now at the position moves up as well, hence >= and not >.
    if (inLayer >= position) ++inLayer;
    if (outLayer >= position) ++outLayer;
    Renumber();
}

void TBasicNetwork::RemoveLayer(int position) {
    const char* where = "TBasicNetwork::RemoveLayer";
    if (position < 0 || position >= nLayers)
        throw TException("Invalid layer number", kBadParameter, where, nullptr);
    if (position == inLayer || position == outLayer)
        throw TException("The input and output layers cannot be removed", kBadParameter, where,
                         nullptr);
    // Keeps the minimum of two layers that Init demands.
    if (nLayers - 1 < 2) throw TException("Too few layers", kBadParameter, where, nullptr);
    const int n = nLayers - 1;
    std::vector<std::unique_ptr<TBasicConnections>> table(static_cast<size_t>(n) * n);
    for (int to = 0; to < n; ++to)
        for (int from = 0; from < n; ++from) {
            // Numbers from the position on take the object one further along, which skips the
            // removed layer. Removing layer 2 of 5, new pair (1, 3) takes old pair (1, 4).
            const int oldFrom = from < position ? from : from + 1;
            const int oldTo = to < position ? to : to + 1;
            table[static_cast<size_t>(to) * n + from] =
                std::move(conns[static_cast<size_t>(oldTo) * nLayers + oldFrom]);
        }
    conns = std::move(table);  // the objects of the removed layer's pairs go here
    layers.erase(layers.begin() + position);
    nLayers = n;
    // Equality was ruled out above, so a strict comparison is enough.
    if (inLayer > position) --inLayer;
    if (outLayer > position) --outLayer;
    Renumber();
}

// ---- TConnectedNetwork

TConnectedNetwork::TConnectedNetwork(int n, const std::vector<int>& sizes) : TBasicNetwork(n) {
    // Init has already set inLayer to 1, so sizes {1, 4, 3, 2} give an input layer of 4 neurons in
    // slot 1 and simple layers in the other slots.
    if (static_cast<int>(sizes.size()) != n)
        throw TException("Number of layer sizes does not match the number of layers", kBadParameter,
                         "TConnectedNetwork::TConnectedNetwork", nullptr);
    for (int i = 0; i < n; ++i) {
        if (i == inLayer)
            SetLayer(i, std::make_unique<TSimpleInputLayer>(this, i, sizes[i]));
        else
            SetLayer(i, std::make_unique<TSimpleLayer>(this, i, sizes[i]));
    }
}

// Keeps the copy's type, so pairs connected later in the copy are dense too.
std::unique_ptr<TBasicNetwork> TConnectedNetwork::Clone() const {
    return std::make_unique<TConnectedNetwork>(*this);
}

std::unique_ptr<TBasicConnections> TConnectedNetwork::MakeConnection(int from, int to) {
    return std::make_unique<TConnectedConnections>(this, from, to);
}

} // namespace nimbrel
