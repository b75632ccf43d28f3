/*
 * Supplies the behaviour that connection kinds share, by sending small visitor objects over the
 * links. A kind provides the walks; counting, copying, randomizing, summing and mask handling are
 * built on them here, and a kind may override those that are virtual. The Bind helpers prepare a
 * visitor with the layers and value arrays of one, two or three networks. Operations a kind may
 * lack fail a check by default.
 */
#include "nbcore/neuralnets/Connections.h"

#include <cstring>

#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel {

// ---- generic visitors that need the connection object

void TIterateObjRandomize::Visit() { *weight = low == high ? low : RandomWeight(low, high); }

// The running count is the array index, so the bytes follow walk order and TIterateObjSetFlags
// must be used with the same walk.
void TIterateObjGetFlags::Visit() { array[count++] = conn->GetFlags(fromNeuron, toNeuron); }

void TIterateObjSetFlags::Visit() { conn->SetFlags(fromNeuron, toNeuron, array[count++]); }

void TIterateObjAllUntrainable::Visit() { conn->FreezeWeight(fromNeuron, toNeuron); }

// ---- TBasicConnections

TBasicConnections::TBasicConnections(TBasicNetwork* network, int fromLayer, int toLayer)
    : network(network), fromLayer(fromLayer), toLayer(toLayer) {
    // The layer numbers are not checked, because Init creates empty pairs before any layer exists.
    NB_CHECK(network != nullptr);
}

// Looked up by number at each call, so a replaced layer is found without updating the pair.
TBasicLayer& TBasicConnections::GetFromLayer() const { return network->GetLayer(fromLayer); }
TBasicLayer& TBasicConnections::GetToLayer() const { return network->GetLayer(toLayer); }

int TBasicConnections::GetNumWeights(int flag) {
    TIterateObjGetNumWeights v;
    Iterate(v, flag);
    return v.count;
}

int TBasicConnections::GetWeights(double* destination, int flag) {
    TIterateObjGetWeights v(destination);
    Iterate(v, flag);
    return v.count;
}

int TBasicConnections::SetWeights(const double* source, int flag) {
    TIterateObjSetWeights v(source);
    Iterate(v, flag);
    return v.count;
}

void TBasicConnections::RandomizeWeights(double low, double high) {
    TIterateObjRandomize v(low, high);
    // Flag 0 selects only trainable links, so frozen weights keep their values. With low equal to
    // high, each selected weight gets exactly that value.
    Iterate(v, 0);
}

// Adds to netInputs so that several pairs can feed one layer; the caller sets the starting values.
// From-values 1 and 2 with weights 0.25 and 0.5 raise an entry of 0.5 to 1.75. Flag 1 includes
// frozen links, which still carry signal.
void TBasicConnections::Aggregate(double* netInputs) {
    const int nTo = GetToLayer().Count();
    for (int t = 0; t < nTo; ++t) {
        TIterateObjAggregate v;
        IterateInto(v, t, 1);
        netInputs[t] += v.sum;
    }
}

// A negated string literal is false, so these defaults fail the check whenever reached; a kind
// with editable links overrides them.
void TBasicConnections::RemoveWeight(int, int) { NB_CHECK(!"RemoveWeight not supported"); }
void TBasicConnections::AddWeight(int, int) { NB_CHECK(!"AddWeight not supported"); }
void TBasicConnections::UnfreezeWeight(int, int) { NB_CHECK(!"UnfreezeWeight not supported"); }
void TBasicConnections::FreezeWeight(int, int) { NB_CHECK(!"FreezeWeight not supported"); }

std::uint8_t TBasicConnections::GetFlags(int, int) const { return FMaskAll; }

// Accepts 3 and 1 but not 0 or 2, as a kind without masks cannot drop a link. Nothing is stored
// here.
void TBasicConnections::SetFlags(int, int, std::uint8_t val) {
    NB_CHECK((val == FMaskAll) || (val == FMaskExists));
}

// Matches the default CanEditNeurons, which answers false, so the network refuses the edit before
// getting here.
void TBasicConnections::InsertFromNeuron(int, double, double, bool) {
    NB_CHECK(!"InsertFromNeuron not supported");
}
void TBasicConnections::InsertToNeuron(int, double, double, bool) {
    NB_CHECK(!"InsertToNeuron not supported");
}

std::vector<std::uint8_t> TBasicConnections::GetAllFlags() {
    std::vector<std::uint8_t> flags(static_cast<size_t>(GetNumWeights(1)));
    TIterateObjGetFlags v(flags.data());
    Iterate(v, 1);
    // Fails if a kind's own GetNumWeights disagrees with its walk.
    NB_CHECK(v.count == static_cast<int>(flags.size()));
    return flags;
}

// Absent links have no byte, so a saved vector fits only while the same links exist.
void TBasicConnections::SetAllFlags(const std::vector<std::uint8_t>& flags) {
    NB_CHECK(static_cast<int>(flags.size()) == GetNumWeights(1));
    TIterateObjSetFlags v(flags.data());
    Iterate(v, 1);
}

void TBasicConnections::FreezeAll() {
    TIterateObjAllUntrainable v;
    Iterate(v, 1);
}

// The pointers are borrowed from the current layers, so both must exist and stay in place during
// the walk.
void TBasicConnections::Bind(TIterateObj& v) {
    v.fromLayerNum = fromLayer;
    v.toLayerNum = toLayer;
    v.conn = this;
    v.fromLayer = &GetFromLayer();
    v.toLayer = &GetToLayer();
    v.fromValues = v.fromLayer->Values();
    v.toValues = v.toLayer->Values();
}

// One pair of layer numbers serves both networks, while layers and values come from each network's
// own.
void TBasicConnections::Bind2(TIterateObj2& v, TBasicConnections& second) {
    v.fromLayerNum = fromLayer;
    v.toLayerNum = toLayer;
    v.conn1 = this;
    v.conn2 = &second;
    v.fromLayer1 = &GetFromLayer();
    v.toLayer1 = &GetToLayer();
    v.fromLayer2 = &second.GetFromLayer();
    v.toLayer2 = &second.GetToLayer();
    v.fromValues1 = v.fromLayer1->Values();
    v.toValues1 = v.toLayer1->Values();
    v.fromValues2 = v.fromLayer2->Values();
    v.toValues2 = v.toLayer2->Values();
}

void TBasicConnections::Bind3(TIterateObj3& v, TBasicConnections& second, TBasicConnections& third) {
    v.fromLayerNum = fromLayer;
    v.toLayerNum = toLayer;
    v.conn1 = this;
    v.conn2 = &second;
    v.conn3 = &third;
    v.fromLayer1 = &GetFromLayer();
    v.toLayer1 = &GetToLayer();
    v.fromLayer2 = &second.GetFromLayer();
    v.toLayer2 = &second.GetToLayer();
    v.fromLayer3 = &third.GetFromLayer();
    v.toLayer3 = &third.GetToLayer();
    v.fromValues1 = v.fromLayer1->Values();
    v.toValues1 = v.toLayer1->Values();
    v.fromValues2 = v.fromLayer2->Values();
    v.toValues2 = v.toLayer2->Values();
    v.fromValues3 = v.fromLayer3->Values();
    v.toValues3 = v.toLayer3->Values();
}

// Compares the kind names by content, since a joint walk relies on both objects being of one kind.
// Neuron counts are not compared.
TBasicConnections& TBasicConnections::Partner(TBasicNetwork& other) const {
    TBasicConnections& p = other.GetConnections(fromLayer, toLayer);
    NB_CHECK(std::strcmp(GetConnectionsNType(), p.GetConnectionsNType()) == 0);
    return p;
}

// ---- TEmptyConnections

double* TEmptyConnections::GetWeight(int, int) {
    NB_CHECK(!"an empty pair has no weights");
    return nullptr;
}

// Binds the copy to the network passed in, not to the source's.
std::unique_ptr<TBasicConnections> TEmptyConnections::Clone(TBasicNetwork& net) const {
    return std::make_unique<TEmptyConnections>(&net, fromLayer, toLayer);
}

} // namespace nimbrel
