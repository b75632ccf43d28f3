/*
 * Implements the two centre pairs of a Nerix network, in which a membership function's neuron has
 * exactly one link. One index therefore names a link: the to-neuron in the pair into the condition
 * layer, the from-neuron in the pair into the output layer. Both pairs keep a flag byte per link,
 * but the input centres live in the condition layer while the output centres live in the pair
 * itself. The Iterate methods skip links the flags rule out and hand the visitor pointers to the
 * real centres, so it can change them.
 */
#include "nbcore/nerix/NerixConnections.h"

#include <string>

#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/nerix/NerixLayers.h"

namespace nimbrel {

namespace {
const char* const kBadParameter = "Bad Parameter";

template <class Layer>
Layer* LayerAs(TBasicNetwork& net, int layer) {
    return net.HasLayer(layer) ? dynamic_cast<Layer*>(&net.GetLayer(layer)) : nullptr;
}

// Fills a visitor's position fields for one link and visits it.
template <class V>
void VisitLink(V& v, int from, int to, std::uint8_t mask) {
    // Only fills in the fields; the caller still sets the weight pointer and calls Visit. The
    // trainable field depends on one flag bit, whatever the other bits hold.
    v.fromNeuron = from;
    v.toNeuron = to;
    v.trainable = (mask & FMaskTrainable) != 0;
}
} // namespace

// ---- TToConditionConnections

TToConditionConnections::TToConditionConnections(TBasicNetwork* network, int fromLayer, int toLayer)
    : TBasicConnections(network, fromLayer, toLayer) {
    const char* where = "TToConditionConnections::TToConditionConnections";
    auto* cond = LayerAs<TConditionLayer>(*network, toLayer);
    if (!cond)
        throw TException("ToConditionConnections must lead into a FuzzyCondition layer", kBadParameter,
                         where, nullptr);
    if (!cond->HasMFs())
        throw TException("The condition layer has no membership functions", kBadParameter, where, nullptr);
    // More neurons than the condition layer has inputs are accepted; the extra ones simply have no
    // links. The output pair is stricter and wants equal counts.
    if (!network->HasLayer(fromLayer) || network->GetLayer(fromLayer).Count() < cond->GetNumInputs())
        throw TException("ToConditionConnections need a neuron for each input of the condition layer",
                         kBadParameter, where, nullptr);
    flags.assign(static_cast<size_t>(cond->Count()), FMaskAll);
}

// Copies the flags alone: the centres belong to the condition layer, so the target network's own
// layer must supply them. No layer is examined here; Conditions makes that check at each use.
TToConditionConnections::TToConditionConnections(TBasicNetwork* network,
                                                 const TToConditionConnections& source)
    : TBasicConnections(network, source.fromLayer, source.toLayer), flags(source.flags) {}

std::unique_ptr<TBasicConnections> TToConditionConnections::Clone(TBasicNetwork& net) const {
    // Not make_unique: the copying constructor is private.
    return std::unique_ptr<TBasicConnections>(new TToConditionConnections(&net, *this));
}

// Looks the layer up on each call instead of keeping a pointer, so it follows whatever layer is in
// the slot, and checks that the layer still has one neuron per flag byte.
TConditionLayer& TToConditionConnections::Conditions() const {
    auto* cond = LayerAs<TConditionLayer>(*network, toLayer);
    NB_CHECK(cond != nullptr && cond->Count() == LinkCount());
    return *cond;
}

// The static_cast tests nothing itself, so this relies on Partner returning a pair of the same
// class. Equal link counts let one index serve both networks.
TToConditionConnections& TToConditionConnections::Same(TBasicNetwork& other) const {
    auto& p = static_cast<TToConditionConnections&>(Partner(other));
    NB_CHECK(p.LinkCount() == LinkCount());
    return p;
}

int TToConditionConnections::CheckedLink(int to) const {
    NB_CHECK(to >= 0 && to < LinkCount());
    return to;
}

// The from-neuron is ignored, as the to-neuron alone fixes the link; callers who must reject a
// mismatched pair ask IsValid first.
double* TToConditionConnections::GetWeight(int, int to) {
    return &Conditions().Centre(CheckedLink(to));
}

bool TToConditionConnections::IsValid(int from, int to) const {
    return to >= 0 && to < LinkCount() && Conditions().InputOf(to) == from;
}

bool TToConditionConnections::IsTrainable(int from, int to) const {
    return IsValid(from, to) && (flags[to] & FMaskTrainable) != 0;
}

std::uint8_t TToConditionConnections::GetFlags(int, int to) const { return flags[CheckedLink(to)]; }

void TToConditionConnections::SetFlags(int, int to, std::uint8_t value) { flags[CheckedLink(to)] = value; }

void TToConditionConnections::Iterate(TIterateObj& v, int flag) {
    TConditionLayer& cond = Conditions();
    Bind(v);
    for (int j = 0; j < LinkCount(); ++j) {
        if (!FlagSelects(flags[j], flag)) continue;
        VisitLink(v, cond.InputOf(j), j, flags[j]);
        v.weight = &cond.Centre(j);
        v.Visit();
    }
}

void TToConditionConnections::IterateInto(TIterateObj& v, int to, int flag) {
    TConditionLayer& cond = Conditions();
    // A bad index is caught by the check here, whereas IterateFrom treats one as having no links.
    CheckedLink(to);
    Bind(v);
    if (!FlagSelects(flags[to], flag)) return;
    VisitLink(v, cond.InputOf(to), to, flags[to]);
    v.weight = &cond.Centre(to);
    v.Visit();
}

void TToConditionConnections::IterateFrom(TIterateObj& v, int from, int flag) {
    TConditionLayer& cond = Conditions();
    Bind(v);
    if (from < 0 || from >= cond.GetNumInputs()) return;  // an input without MFs has no links
    for (int j : cond.GetInputMFs(from)) {
        if (!FlagSelects(flags[j], flag)) continue;
        VisitLink(v, from, j, flags[j]);
        v.weight = &cond.Centre(j);
        v.Visit();
    }
}

// The first network decides which links are visited and what position and trainable state the
// visitor sees; the flags of the second are not consulted.
void TToConditionConnections::Iterate2(TIterateObj2& v, TBasicNetwork& second, int flag) {
    TConditionLayer& cond = Conditions();
    TToConditionConnections& other = Same(second);
    TConditionLayer& cond2 = other.Conditions();
    Bind2(v, other);
    for (int j = 0; j < LinkCount(); ++j) {
        if (!FlagSelects(flags[j], flag)) continue;
        VisitLink(v, cond.InputOf(j), j, flags[j]);
        v.weight1 = &cond.Centre(j);
        v.weight2 = &cond2.Centre(j);
        v.Visit();
    }
}

void TToConditionConnections::Iterate3(TIterateObj3& v, TBasicNetwork& second, TBasicNetwork& third,
                                       int flag) {
    TConditionLayer& cond = Conditions();
    TToConditionConnections& o2 = Same(second);
    TToConditionConnections& o3 = Same(third);
    TConditionLayer& cond2 = o2.Conditions();
    TConditionLayer& cond3 = o3.Conditions();
    Bind3(v, o2, o3);
    for (int j = 0; j < LinkCount(); ++j) {
        if (!FlagSelects(flags[j], flag)) continue;
        VisitLink(v, cond.InputOf(j), j, flags[j]);
        v.weight1 = &cond.Centre(j);
        v.weight2 = &cond2.Centre(j);
        v.weight3 = &cond3.Centre(j);
        v.Visit();
    }
}

void TToConditionConnections::RemoveFromNeuron(int) {
    throw TException("Neurons of a ToConditionConnections pair cannot be removed", kBadParameter,
                     "TToConditionConnections::RemoveFromNeuron", nullptr);
}

// The condition neurons are counted both by the layer's membership functions and by the flags
// here; dropping one on this side alone would break the equality that Conditions checks.
void TToConditionConnections::RemoveToNeuron(int) {
    throw TException("Neurons of a ToConditionConnections pair cannot be removed", kBadParameter,
                     "TToConditionConnections::RemoveToNeuron", nullptr);
}

// ---- TToOutputConnections

TToOutputConnections::TToOutputConnections(TBasicNetwork* network, int fromLayer, int toLayer)
    : TBasicConnections(network, fromLayer, toLayer) {
    const char* where = "TToOutputConnections::TToOutputConnections";
    auto* out = LayerAs<TNerixOutputLayer>(*network, toLayer);
    if (!out)
        throw TException("ToOutputConnections must lead into a Defuzzify layer", kBadParameter, where,
                         nullptr);
    if (!out->HasMFs())
        throw TException("The output layer has no membership functions", kBadParameter, where, nullptr);
    if (!network->HasLayer(fromLayer) || network->GetLayer(fromLayer).Count() != out->GetNumActions())
        throw TException("ToOutputConnections need one action neuron per output membership function",
                         kBadParameter, where, nullptr);
    centres.assign(static_cast<size_t>(out->GetNumActions()), 0.0);
    flags.assign(centres.size(), FMaskAll);
}

// Unlike the condition pair, this one owns its centres and so copies them along with the flags.
TToOutputConnections::TToOutputConnections(TBasicNetwork* network, const TToOutputConnections& source)
    : TBasicConnections(network, source.fromLayer, source.toLayer), centres(source.centres),
      flags(source.flags) {}

std::unique_ptr<TBasicConnections> TToOutputConnections::Clone(TBasicNetwork& net) const {
    return std::unique_ptr<TBasicConnections>(new TToOutputConnections(&net, *this));
}

TNerixOutputLayer& TToOutputConnections::Outputs() const {
    auto* out = LayerAs<TNerixOutputLayer>(*network, toLayer);
    NB_CHECK(out != nullptr && out->GetNumActions() == LinkCount());
    return *out;
}

TToOutputConnections& TToOutputConnections::Same(TBasicNetwork& other) const {
    auto& p = static_cast<TToOutputConnections&>(Partner(other));
    NB_CHECK(p.LinkCount() == LinkCount());
    return p;
}

int TToOutputConnections::CheckedLink(int from) const {
    NB_CHECK(from >= 0 && from < LinkCount());
    return from;
}

// Spreads each output's centres evenly from 0.0 to 1.0. With 3 and 2 membership functions the
// centres become 0, 0.5, 1 for output 0 and 0, 1 for output 1.
void TToOutputConnections::SetDefaultCentres() {
    const TNerixOutputLayer& out = Outputs();
    // Runs on across outputs without a reset, so each output fills the next block of centres;
    // Outputs has checked that the layer's action count equals the array size.
    int a = 0;
    for (int n : out.MFCounts()) {
        NB_CHECK(n >= 2);
        for (int k = 0; k < n; ++k, ++a)
            centres[a] = k == n - 1 ? 1.0 : static_cast<double>(k) / static_cast<double>(n - 1);
    }
}

double* TToOutputConnections::GetWeight(int from, int) { return &centres[CheckedLink(from)]; }

bool TToOutputConnections::IsValid(int from, int to) const {
    return from >= 0 && from < LinkCount() && Outputs().OutputOf(from) == to;
}

bool TToOutputConnections::IsTrainable(int from, int to) const {
    return IsValid(from, to) && (flags[from] & FMaskTrainable) != 0;
}

std::uint8_t TToOutputConnections::GetFlags(int from, int) const { return flags[CheckedLink(from)]; }

void TToOutputConnections::SetFlags(int from, int, std::uint8_t value) { flags[CheckedLink(from)] = value; }

void TToOutputConnections::Iterate(TIterateObj& v, int flag) {
    TNerixOutputLayer& out = Outputs();
    Bind(v);
    for (int a = 0; a < LinkCount(); ++a) {
        if (!FlagSelects(flags[a], flag)) continue;
        VisitLink(v, a, out.OutputOf(a), flags[a]);
        v.weight = &centres[a];
        v.Visit();
    }
}

void TToOutputConnections::IterateInto(TIterateObj& v, int to, int flag) {
    TNerixOutputLayer& out = Outputs();
    Bind(v);
    if (to < 0 || to >= out.Count()) return;
    // An output's actions are numbered consecutively, so a run replaces a search through all
    // links. With 3 and 2 membership functions, output 1 starts at 3 and covers actions 3 and 4.
    const int first = out.GetGlobalMF(to, 0);
    for (int a = first; a < first + out.GetMFCount(to); ++a) {
        if (!FlagSelects(flags[a], flag)) continue;
        VisitLink(v, a, to, flags[a]);
        v.weight = &centres[a];
        v.Visit();
    }
}

void TToOutputConnections::IterateFrom(TIterateObj& v, int from, int flag) {
    TNerixOutputLayer& out = Outputs();
    // Here the from-neuron is the link index, so it goes through the check, the reverse of the
    // condition pair.
    CheckedLink(from);
    Bind(v);
    if (!FlagSelects(flags[from], flag)) return;
    VisitLink(v, from, out.OutputOf(from), flags[from]);
    v.weight = &centres[from];
    v.Visit();
}

void TToOutputConnections::Iterate2(TIterateObj2& v, TBasicNetwork& second, int flag) {
    TNerixOutputLayer& out = Outputs();
    TToOutputConnections& other = Same(second);
    Bind2(v, other);
    for (int a = 0; a < LinkCount(); ++a) {
        if (!FlagSelects(flags[a], flag)) continue;
        VisitLink(v, a, out.OutputOf(a), flags[a]);
        v.weight1 = &centres[a];
        // Read straight from the other pair, since output centres are not kept in a layer; Same
        // has compared the link counts, so index a exists there.
        v.weight2 = &other.centres[a];
        v.Visit();
    }
}

void TToOutputConnections::Iterate3(TIterateObj3& v, TBasicNetwork& second, TBasicNetwork& third,
                                    int flag) {
    TNerixOutputLayer& out = Outputs();
    // Both partners are matched for link count before the first visit; as in Iterate2, only this
    // pair's flags select links.
    TToOutputConnections& o2 = Same(second);
    TToOutputConnections& o3 = Same(third);
    Bind3(v, o2, o3);
    for (int a = 0; a < LinkCount(); ++a) {
        if (!FlagSelects(flags[a], flag)) continue;
        VisitLink(v, a, out.OutputOf(a), flags[a]);
        v.weight1 = &centres[a];
        v.weight2 = &o2.centres[a];
        v.weight3 = &o3.centres[a];
        v.Visit();
    }
}

// Refused because action numbers index the centres and flags and must agree with the output
// layer's membership function counts, which would not change with them.
void TToOutputConnections::RemoveFromNeuron(int) {
    throw TException("Neurons of a ToOutputConnections pair cannot be removed", kBadParameter,
                     "TToOutputConnections::RemoveFromNeuron", nullptr);
}

void TToOutputConnections::RemoveToNeuron(int) {
    throw TException("Neurons of a ToOutputConnections pair cannot be removed", kBadParameter,
                     "TToOutputConnections::RemoveToNeuron", nullptr);
}

} // namespace nimbrel
