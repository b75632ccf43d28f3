/*
 * Checks that the network described by a file is one its network kind allows, and stops the load
 * with an exception when it is not. The parse functions turn file words into enum values, and
 * Shape applies the rules chosen by kind_. CheckHeader has to come first, because it stores
 * layers_ and fixes the layer count that CheckLayer relies on when it indexes the slot tables.
 * CheckLayers and CheckComplete look at the network object itself, so its layers and connections
 * must exist by then. CheckDeclaredSizes works apart from Shape: it runs through the words of the
 * stream, adds up neurons and weights, and rewinds.
 */
#include "nbcore/filehandler/NetworkFileShape.h"

#include <cstdint>
#include <istream>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/NetworkFileKinds.h"
#include "nbcore/base/NumText.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel::netfile {

// Always throws, so code after a failed check may rely on the condition having held.
void Refuse(const std::string& detail) { throw TException(detail, "", "NetworkFiler::LoadNetwork", nullptr); }

// On an unknown word kind keeps its old value, so callers must look at the result. The same holds
// for the two parsers below.
bool ParseNetKind(std::string_view word, NetKind& kind) {
    if (EqualsNoCase(word, "BASIC")) kind = NetKind::Basic;
    else if (EqualsNoCase(word, "CONNECTED")) kind = NetKind::Connected;
    else if (EqualsNoCase(word, "MLP")) kind = NetKind::MLP;
    else if (EqualsNoCase(word, "KOHONEN")) kind = NetKind::Kohonen;
    else if (EqualsNoCase(word, "NERIX")) kind = NetKind::Nerix;
    else return false;
    return true;
}

bool ParseLayerKind(std::string_view word, LayerKind& kind) {
    if (EqualsNoCase(word, "SIMPLE")) kind = LayerKind::Simple;
    else if (EqualsNoCase(word, "INPUT")) kind = LayerKind::Input;
    else if (EqualsNoCase(word, "GAIN")) kind = LayerKind::Gain;
    else if (EqualsNoCase(word, "FUZZYCONDITION")) kind = LayerKind::Condition;
    else if (EqualsNoCase(word, "DEFUZZIFY")) kind = LayerKind::Output;
    else return false;
    return true;
}

bool ParseConnKind(std::string_view word, ConnKind& kind) {
    if (EqualsNoCase(word, "FULLYCONNECTED")) kind = ConnKind::Full;
    else if (EqualsNoCase(word, "PRUNEABLE")) kind = ConnKind::Pruned;
    else if (EqualsNoCase(word, "ToConditionConnections")) kind = ConnKind::ToCondition;
    else if (EqualsNoCase(word, "ToOutputConnections")) kind = ConnKind::ToOutput;
    else return false;
    return true;
}

namespace {

// Gives the file's word for a kind, the reverse of ParseLayerKind. A new LayerKind needs an entry
// in both, or messages show an empty type.
const char* TypeWord(LayerKind kind) {
    switch (kind) {
    case LayerKind::Simple: return "Simple";
    case LayerKind::Input: return "Input";
    case LayerKind::Gain: return "Gain";
    case LayerKind::Condition: return "FuzzyCondition";
    case LayerKind::Output: return "Defuzzify";
    }
    return "";
}

const char* ConnWord(ConnKind kind) {
    switch (kind) {
    case ConnKind::Full: return "FullyConnected";
    case ConnKind::Pruned: return "Pruneable";
    case ConnKind::ToCondition: return "ToConditionConnections";
    case ConnKind::ToOutput: return "ToOutputConnections";
    }
    return "";
}

// ActNerixCondition and ActCog are tied to one layer kind each, in both directions: those layers
// take nothing else, and no other layer takes them.
bool Fits(LayerKind kind, TActivationFn fn) {
    switch (kind) {
    case LayerKind::Condition: return fn == ActNerixCondition;
    case LayerKind::Output: return fn == ActCog;
    default:
        // These never compute an output: they would fail at the first recall.
        return fn != ActError && fn != ActNull && fn != ActCog && fn != ActNerixCondition;
    }
}

// The fixed layer slots of the Kohonen map and the Nerix network.
struct Slot {
    // Both bounds are inclusive, so 0 and 0 describe a layer that must be present but empty.
    LayerKind kind;
    int minCount;
    int maxCount; // -1: no limit
};
// The index is the layer number, so the length must equal the layer count CheckHeader demands: 3
// here and 6 for Nerix.
constexpr Slot kKohonenSlots[] = {{LayerKind::Simple, 0, 0}, {LayerKind::Input, 1, -1}, {LayerKind::Simple, 1, -1}};
constexpr Slot kNerixSlots[] = {{LayerKind::Simple, 0, 0},    {LayerKind::Input, 1, -1},
                                {LayerKind::Condition, 2, -1}, {LayerKind::Simple, 0, -1},
                                {LayerKind::Simple, 2, -1},    {LayerKind::Output, 1, -1}};

// The 64-bit start value sets the type std::accumulate adds in; a plain 0 would make it add in
// int.
int64_t Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), int64_t{0}); }

} // namespace

// A missing function gets its own message, except in Condition and Output layers, where Fits
// refuses ActError like any other wrong function.
void CheckFunction(TActivationFn fn, LayerKind kind, const TFnRegistry& registry) {
    if (fn == ActError && kind != LayerKind::Condition && kind != LayerKind::Output)
        Refuse("No activation function defined");
    if (!Fits(kind, fn))
        Refuse("Activation function " + registry.GetName(fn) + " not allowed in layer type " + TypeWord(kind));
}

void CheckFunctions(TBasicLayer& layer, LayerKind kind, const TFnRegistry& registry) {
    const int c = layer.Count();
    if (c == 0) return; // a layer without neurons never runs its function
    // The stored common function may be null and is then skipped. The neurons are checked one by
    // one regardless, since each reports its own function.
    if (TActivationFn common = layer.StoredCommonActivation()) CheckFunction(common, kind, registry);
    for (int j = 0; j < c; ++j) CheckFunction(layer.GetNeuron(j).GetActivation(), kind, registry);
}

const char* Shape::Name() const {
    switch (kind_) {
    case NetKind::Basic: return "Basic";
    case NetKind::Connected: return "Connected";
    case NetKind::MLP: return "MLP";
    case NetKind::Kohonen: return "Kohonen";
    case NetKind::Nerix: return "Nerix";
    }
    return "";
}

void Shape::WrongLayer(int k, const char* type) const {
    Refuse(std::string(Name()) + " network: layer " + std::to_string(k) + " must be of type " + type);
}

void Shape::WrongSize(int k, int count) const {
    Refuse(std::string(Name()) + " network: layer " + std::to_string(k) + " cannot have " + std::to_string(count) +
           " neurons");
}

// The arguments in and out are layer numbers, not neuron counts. Basic and Connected networks pass
// with any header.
void Shape::CheckHeader(int layers, int in, int out) {
    layers_ = layers;
    auto need = [&](int n, int i, int o) {
        const std::string net = std::string(Name()) + " network";
        if (layers != n) Refuse(net + " needs " + std::to_string(n) + " layers");
        if (in != i) Refuse(net + ": the input layer is layer " + std::to_string(i));
        if (out != o) Refuse(net + ": the output layer is layer " + std::to_string(o));
    };
    switch (kind_) {
    case NetKind::MLP:
        // Bias slot, input layer and at least an output layer above it.
        if (layers < 3) Refuse("MLP network needs at least 3 layers");
        // The layer count is passed as its own expectation, so only in and out are tested: 4
        // layers need input 1 and output 3. The minimum above matters, since with 2 layers both
        // would be layer 1.
        need(layers, 1, layers - 1);
        break;
    case NetKind::Kohonen: need(3, 1, 2); break;
    case NetKind::Nerix: need(6, 1, 5); break;
    default: break;
    }
}

void Shape::CheckLayer(int k, LayerKind kind, int count) const {
    const Slot* slot = nullptr;
    // Declared outside the switch because slot may point to it until the checks at the end.
    Slot mlp{};
    switch (kind_) {
    case NetKind::Basic:
    case NetKind::Connected:
        // The Nerix layer kinds need the Nerix network around them.
        if (kind == LayerKind::Condition || kind == LayerKind::Output)
            Refuse(std::string(Name()) + " network: layer type " + TypeWord(kind) + " not allowed");
        // These kinds have no slots, so leaving here keeps the null slot from being dereferenced
        // below.
        return;
    case NetKind::MLP:
        // Bias slot (at most one neuron), input layer, then gain layers.
        mlp = k == 0 ? Slot{LayerKind::Simple, 0, 1} : k == 1 ? Slot{LayerKind::Input, 1, -1} : Slot{LayerKind::Gain, 1, -1};
        slot = &mlp;
        break;
    case NetKind::Kohonen: slot = &kKohonenSlots[k]; break;
    case NetKind::Nerix: slot = &kNerixSlots[k]; break;
    }
    if (kind != slot->kind) WrongLayer(k, TypeWord(slot->kind));
    // An empty MLP layer 0 passes and so does one neuron, but 2 exceed its maximum of 1. A maximum
    // of -1 skips the upper test.
    if (count < slot->minCount || (slot->maxCount >= 0 && count > slot->maxCount)) WrongSize(k, count);
}

void Shape::CheckLayers(TBasicNetwork& net, const std::vector<int>& mapSizes) const {
    switch (kind_) {
    case NetKind::MLP: {
        TBasicLayer& bias = net.GetLayer(0);
        if (bias.Count() == 1 && bias.GetCommonActivation() != ActBias)
            Refuse("MLP network: the neuron of layer 0 must have the bias function");
        break;
    }
    case NetKind::Kohonen: {
        // Sizes 4 and 5 need a map layer of 20 neurons. With no sizes the product stays 1, which
        // matches only a single neuron.
        int64_t units = 1;
        for (int s : mapSizes) {
            units *= s;
            // Stopping here also keeps the product of many positive sizes from overflowing 64
            // bits.
            if (units > net.GetLayer(2).Count()) break; // enough to know they differ
        }
        if (units != net.GetLayer(2).Count())
            Refuse("Kohonen network: the map layer's size does not match the map dimensions");
        break;
    }
    case NetKind::Nerix: {
        std::vector<int> in, out;
        NB_CHECK(InputMFCounts(net.GetLayer(2), in) && OutputMFCounts(net.GetLayer(5), out));
        // The condition layer yields one entry per input, so the number of entries is compared
        // here, not their sum.
        if (static_cast<int64_t>(in.size()) != net.GetLayer(1).Count())
            Refuse("Nerix network: the condition layer's inputs do not match the input layer");
        // Here the sum counts: outputs with 3 and 2 membership functions need 5 neurons in layer
        // 4.
        if (Sum(out) != net.GetLayer(4).Count())
            Refuse("Nerix network: the output membership functions do not match the action layer");
        break;
    }
    default: break;
    }
}

// For an MLP, links may skip layers, as from 1 to 3, and may start at bias layer 0, but nothing
// may lead into layer 1.
void Shape::CheckConnection(int from, int to, ConnKind kind) const {
    bool ok = false;
    switch (kind_) {
    case NetKind::Basic:
    case NetKind::Connected: ok = kind == ConnKind::Full || kind == ConnKind::Pruned; break;
    case NetKind::MLP:
        // Forward pairs into the layers above the input layer.
        ok = (kind == ConnKind::Full || kind == ConnKind::Pruned) && from < to && to >= 2;
        break;
    case NetKind::Kohonen: ok = from == 1 && to == 2 && kind == ConnKind::Full; break;
    case NetKind::Nerix:
        ok = (from == 1 && to == 2 && kind == ConnKind::ToCondition) ||
             (from == 2 && to == 3 && kind == ConnKind::Pruned) || (from == 3 && to == 4 && kind == ConnKind::Pruned) ||
             (from == 4 && to == 5 && kind == ConnKind::ToOutput);
        break;
    }
    if (!ok)
        Refuse(std::string(Name()) + " network: connection type " + ConnWord(kind) + " not allowed from layer " +
               std::to_string(from) + " to layer " + std::to_string(to));
}

// CheckConnection judges only connections that are given, so a missing one shows up only here,
// once all have been read.
void Shape::CheckComplete(TBasicNetwork& net) const {
    auto need = [&](int from, int to) {
        if (!net.GetConnections(from, to).IsConnected())
            Refuse(std::string(Name()) + " network: layers " + std::to_string(from) + " and " + std::to_string(to) +
                   " must be connected");
    };
    switch (kind_) {
    case NetKind::MLP:
        // With 4 layers this asks for 1 to 2 and 2 to 3. Links from layer 0 stay optional.
        for (int k = 2; k < layers_; ++k) need(k - 1, k);
        break;
    case NetKind::Kohonen: need(1, 2); break;
    case NetKind::Nerix:
        for (int k = 2; k <= 5; ++k) need(k - 1, k);
        break;
    default: break;
    }
}

// ---- declared sizes, read ahead -------------------------------------------------

namespace {

// What the words of a file declare. Only "key = value" pairs and the
// ConnectionLayer brackets matter; a value that is no plain number counts as
// not given, so the reading proper reports it.
class SizeSurvey {
public:
    // Works on one word at a time and remembers the previous one. For "Layer = 2" the equals sign
    // turns the remembered "Layer" into the key, and the next word goes to Value.
    void Word(std::string_view w) {
        // Tested first, so the word after an equals sign is a value even if it reads
        // "ConnectionLayer".
        if (pendingKey_) {
            pendingKey_ = false;
            Value(w);
        } else if (w == "=") {
            key_ = last_;
            pendingKey_ = true;
        } else if (EqualsNoCase(w, "ConnectionLayer")) {
            // A fresh Connection keeps values of an earlier block from leaking into this one.
            if (last_ == "[") connection_ = Connection{};
            if (last_ == "[~") Commit();
        }
        // Must come last, as the branches above need the previous word.
        last_.assign(w);
    }

    int64_t Neurons() const {
        int64_t n = 0;
        for (const auto& [layer, count] : counts_) n += count;
        return n;
    }
    int64_t Links() const {
        int64_t n = 0;
        // Layers of 3 and 4 neurons count 12 weights, pruned or not. The lookups cannot fail,
        // because Commit admits only pairs whose layers are both in counts_.
        for (const auto& [from, to] : pairs_) n += counts_.at(from) * counts_.at(to);
        return n;
    }

private:
    struct Connection {
        long from = -1, to = -1;
        ConnKind kind = ConnKind::ToCondition; // counts no links
    };

    void Value(std::string_view w) {
        long v = -1;
        size_t used = 0;
        // The number must fill the whole word, so "12x" becomes -1.
        if (!ScanLong(w, v, &used) || used != w.size()) v = -1;
        const std::string_view key = key_;
        if (EqualsNoCase(key, "Layer")) {
            // A bad number sets -1, which makes the following NumberOfNeurons be ignored instead
            // of being credited to the previous layer.
            layer_ = v;
        } else if (EqualsNoCase(key, "NumberOfNeurons")) {
            // A layer given twice, or a count out of range, is the reading's to refuse.
            if (layer_ >= 0 && v >= 0 && v <= kMaxLayerNeurons) counts_.emplace(layer_, v);
        } else if (EqualsNoCase(key, "LayerFrom")) {
            connection_.from = v;
        } else if (EqualsNoCase(key, "LayerTo")) {
            connection_.to = v;
        } else if (EqualsNoCase(key, "ConnectionType")) {
            // The reset is needed because a failed parse leaves the kind alone, and an earlier
            // type in the same block would still count.
            if (!ParseConnKind(w, connection_.kind)) connection_.kind = ConnKind::ToCondition;
        }
    }

    // Layers have to be declared before the connection block that names them; otherwise the pair
    // adds nothing to the total.
    void Commit() {
        const Connection& c = connection_;
        if (c.kind != ConnKind::Full && c.kind != ConnKind::Pruned) return;
        // A pair given twice is refused when read; it holds one matrix.
        if (counts_.count(c.from) && counts_.count(c.to)) pairs_.emplace(c.from, c.to);
    }

    std::map<long, int64_t> counts_; // neurons by layer number
    std::set<std::pair<long, long>> pairs_;
    Connection connection_;
    long layer_ = -1;
    bool pendingKey_ = false;
    std::string last_, key_;
};

} // namespace

void CheckDeclaredSizes(FileTools& tools, std::istream& in) {
    const std::streampos start = in.tellg();
    // Without a known position the stream could not be rewound, so the survey is skipped.
    if (start < 0) return;
    SizeSurvey survey;
    bool read = true;
    try {
        for (std::string_view w = tools.ReadWordView(in); !w.empty(); w = tools.ReadWordView(in)) survey.Word(w);
    } catch (...) {
        read = false; // the reading proper meets the same fault and reports it
    }
    // Reading to the end leaves the stream in a failed state, in which seekg would not move it.
    in.clear();
    in.seekg(start);
    if (!in) Refuse("Error on file open");
    // Tested after the rewind, so the stream is back at its start even when the survey broke off.
    // Partial totals are not judged.
    if (!read) return;
    // The limit that Value applies to a single layer bounds the sum over all layers here.
    if (survey.Neurons() > kMaxLayerNeurons)
        Refuse("Network too large: more than " + std::to_string(kMaxLayerNeurons) + " neurons");
    if (survey.Links() > kMaxPairWeights)
        Refuse("Network too large: more than " + std::to_string(kMaxPairWeights) + " weights");
}

} // namespace nimbrel::netfile
