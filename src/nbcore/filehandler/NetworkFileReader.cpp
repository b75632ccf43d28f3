// The network file reader. It builds the network the file describes layer by
// layer and link by link, and checks on the way everything the network's
// own code relies on (layer and connection kinds in their places, sizes that
// agree, functions the layer kind can run, links that exist), so that a
// network it hands out never reads or writes outside its arrays.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <string>
#include <vector>

#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/NetworkFileKinds.h"
#include "nbcore/filehandler/NetworkFileShape.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/neuralnets/NetLimits.h"

namespace nimbrel {

namespace {

using Token = FileTools::Token;
using netfile::ConnKind;
using netfile::LayerKind;
using netfile::NetKind;
using netfile::Refuse;

// A number too large for a double (1e999) would be kept as infinity, which the
// writer cannot save: refused here, where it enters.
double Finite(double value) {
    // The test is false for NaN as well as for both infinities.
    if (!std::isfinite(value)) Refuse("Number out of range");
    return value;
}

bool IsTag(const Token& t, std::string_view name) {
    return t.type == FileTools::TOKEN_TAG && EqualsNoCase(t.name, name);
}
bool IsBlock(const Token& t, std::string_view name) {
    return t.type == FileTools::TOKEN_BLOCK && EqualsNoCase(t.name, name);
}

// What a layer section has said so far.
struct LayerState {
    // The layer's index in the network, checked against the layer count before it is stored.
    int number = 0;
    std::string type;
    bool hasType = false;
    // A negative count in the file is refused, so -1 can stand for a missing one.
    long count = -1; // absent
    // Not owned: MakeLayer hands the layer to the network and keeps this pointer. Null means that
    // the type or the neuron count is still to come.
    TBasicLayer* layer = nullptr;
    LayerKind kind = LayerKind::Simple;
    // The function named for the whole layer, or null. When set, it takes precedence over
    // functions named on single neurons.
    TActivationFn common = nullptr;
    std::vector<double> values; // current value of each parameter
    // Parallel to values: marks the parameters set by a layer-wide item. It matters when the
    // section has no Neurons block, since then nothing else can supply the values.
    std::vector<char> given;
};

// Reads one network from one stream and is then used up, because the header values, the running
// totals and the network itself live in its fields. The section methods work with one token of
// lookahead: ReadLayer and its like get the token that starts their section and return the first
// token after it. A new section reader must keep to this, or its caller will lose or repeat a
// token.
class Reader {
public:
    // Both references are kept, so the tools and the stream must outlive the reader.
    Reader(FileTools& tools, std::istream& in) : tools_(tools), in_(in) {}
    std::unique_ptr<TBasicNetwork> Read();

private:
    // The next token; inside the current bracket when the last one left it open.
    Token Next(std::string_view blockdef) {
        // Whether a bracket is still open is carried from one token to the next in open_. A token
        // read past this method would leave that state stale, and the following items would be
        // read in the wrong context.
        Token t = tools_.ReadToken(blockdef, in_, open_);
        open_ = t.open;
        return t;
    }
    long Integer(const Token& t) { return FileTools::ParseInteger(in_, t.value); }
    // For parameters and weight list entries; matrix cells arrive as plain words and go through
    // Finite in ReadMatrix.
    double Number(const Token& t) { return Finite(FileTools::ParseNumber(in_, t.value)); }

    Token ReadInformation(std::string_view top);
    void MakeNetwork(const std::string& kindWord);
    Token ReadDimensions(Token t, std::string_view top);
    Token ReadLayer(Token t, std::string_view top);
    void LayerItem(LayerState& s, const Token& t);
    void MakeLayer(LayerState& s);
    int FindParameter(TBasicNeuron& neuron, std::string_view name, int p);
    TActivationFn Function(const std::string& name);
    Token ReadNeurons(LayerState& s, std::string_view block);
    void ReadMembership(const Token& section, LayerState& s, bool inputs);
    Token ReadConnection(Token t, std::string_view top);
    Token ReadMatrix(const Token& start, TBasicConnections& conn, ConnKind kind, std::string_view block);
    Token ReadWeightList(const Token& start, TBasicConnections& conn, ConnKind kind, std::string_view block);
    void SetLink(TBasicConnections& conn, ConnKind kind, int f, int t, double weight);
    void MarkLink(TBasicConnections& conn, ConnKind kind, int f, int t, bool trainable);

    FileTools& tools_;
    std::istream& in_;
    bool open_ = false;

    // header
    long layers_ = -1;
    long inLayer_ = -1;
    // Kept apart from the value so that an explicit -1 is refused as out of range and not replaced
    // by the default.
    bool hasInLayer_ = false;
    long outLayer_ = -1;
    long inputs_ = -1; // -1: not given, not checked
    long outputs_ = -1;
    // These two flags decide whether MakeLayer compares the counts. An explicit negative count
    // therefore matches no layer and is refused.
    bool hasInputs_ = false;
    bool hasOutputs_ = false;

    // Null until MakeNetwork has run and again after Read has returned; Function and the section
    // readers depend on it.
    std::unique_ptr<TBasicNetwork> net_;
    // The Basic kind is a placeholder that MakeNetwork replaces once the type word is known.
    netfile::Shape shape_{NetKind::Basic};
    // One flag per layer, set when its section has been read to the end.
    std::vector<char> layerRead_;
    // Sizes of the map's dimensions, with 0 for one not yet read; stays empty for the other
    // network kinds.
    std::vector<int> mapSizes_;
    bool isKohonen_ = false;
    int64_t neurons_ = 0; // over all layers
    // Pruned pairs count in full, from-neurons times to-neurons, however few links the file names
    // for them.
    int64_t storage_ = 0; // weights held by the matrix connection kinds
};

// Runs the sections in the order the file must have: header, map dimensions, layers, connections.
// Connections have to wait for all layers, because their index ranges and storage come from the
// layers' neuron counts. The whole-network checks come last, when all links are in place.
std::unique_ptr<TBasicNetwork> Reader::Read() {
    // A small file can declare a network far beyond the limits: refused
    // before anything is made for it, not when its links are being made.
    netfile::CheckDeclaredSizes(tools_, in_);
    Token t = Next({});
    const std::string top = FileTools::ExpectBlockStart(t, in_, "NEURALNETWORK");
    t = Next(top);
    const std::string kindWord = FileTools::ExpectString(t, in_, "NETWORKTYPE");
    t = ReadInformation(top);
    MakeNetwork(kindWord);
    if (isKohonen_) t = ReadDimensions(std::move(t), top);
    while (IsTag(t, "Layer")) t = ReadLayer(std::move(t), top);
    // A missing section shows up only here: with three layers and sections for 0 and 2, the
    // refusal names layer 1. Connections must not be read before this, as they ask both of their
    // layers for a neuron count.
    for (int k = 0; k < net_->GetNumLayers(); ++k)
        if (!layerRead_[k]) Refuse("Layer " + std::to_string(k) + " not defined");
    // Gets the dimension sizes before the map does, so that sizes it refuses are not handed to
    // SetMapDimensions.
    shape_.CheckLayers(*net_, mapSizes_);
    if (isKohonen_) netfile::SetMapDimensions(*net_, mapSizes_);
    while (IsBlock(t, "ConnectionLayer")) t = ReadConnection(std::move(t), top);
    FileTools::ExpectEndTag(t, in_);
    // Only blanks, comments and format version lines may follow.
    FileTools::ExpectEndTag(Next({}), in_);
    shape_.CheckComplete(*net_);
    netfile::CheckWhole(*net_, "NetworkFiler::LoadNetwork");
    // The move is needed because a member is not moved implicitly on return; the reader is left
    // without a network.
    return std::move(net_);
}

// Collects the header tags in whatever order they come, a repeated tag replacing the earlier
// value. Ranges are not judged here but in MakeNetwork, where the number of layers is known.
Token Reader::ReadInformation(std::string_view top) {
    Token t = Next(top);
    const std::string block = FileTools::ExpectBlockStart(t, in_, "NETWORKINFORMATION");
    for (t = Next(block); t.type == FileTools::TOKEN_TAG; t = Next(block)) {
        // An open tag means more items in the same bracket; a header bracket may hold just one.
        if (t.open) Refuse("Too complicated statement");
        // Parsed before the name is looked at, so the value of BiasLayer has to be an integer too,
        // although it is then dropped.
        const long v = Integer(t);
        if (EqualsNoCase(t.name, "NumberOfLayers")) {
            layers_ = v;
        } else if (EqualsNoCase(t.name, "InputLayer")) {
            inLayer_ = v;
            hasInLayer_ = true;
        } else if (EqualsNoCase(t.name, "OutputLayer")) {
            outLayer_ = v;
        } else if (EqualsNoCase(t.name, "NumberOfInputs")) {
            inputs_ = v;
            hasInputs_ = true;
        } else if (EqualsNoCase(t.name, "NumberOfOutputs")) {
            outputs_ = v;
            hasOutputs_ = true;
        } else if (!EqualsNoCase(t.name, "BiasLayer")) { // a bias layer is one by its function
            Refuse("Unknown keyword");
        }
    }
    FileTools::ExpectEndTag(t, in_);
    return Next(top);
}

// Turns the header into an empty network of the right class. The layer count is limited before
// anything is allocated, and all numbers are range checked as long before they are narrowed to
// int.
void Reader::MakeNetwork(const std::string& kindWord) {
    if (layers_ < 0) Refuse("Must specify number of layers");
    NetKind kind;
    if (!netfile::ParseNetKind(kindWord, kind)) Refuse("Unknown network type");
    shape_ = netfile::Shape(kind);
    if (layers_ < 2 || layers_ > kMaxLayers) Refuse("Invalid number of layers: " + std::to_string(layers_));
    // With three layers and neither tag in the header, the input layer becomes 1 and the output
    // layer 3 - 1 = 2.
    if (!hasInLayer_) inLayer_ = 1;
    if (outLayer_ < 0) outLayer_ = layers_ - 1;
    if (inLayer_ < 0 || inLayer_ >= layers_) Refuse("Input layer number out of range");
    if (outLayer_ >= layers_) Refuse("Output layer number out of range");
    const int n = static_cast<int>(layers_);
    // Must come before the switch: the Kohonen and Nerix makers take no layer count, so a count
    // that does not suit them has to be refused here or the NB_CHECK below trips.
    shape_.CheckHeader(n, static_cast<int>(inLayer_), static_cast<int>(outLayer_));
    switch (kind) {
    case NetKind::Basic: net_ = std::make_unique<TBasicNetwork>(n); break;
    case NetKind::Connected: net_ = std::make_unique<TConnectedNetwork>(n); break;
    // This constructor is given one less than the number of layers: a file with three layers
    // passes 2, and the check below confirms that three result.
    case NetKind::MLP: net_ = std::make_unique<TMLPNetwork>(n - 1); break;
    case NetKind::Kohonen: net_ = netfile::MakeEmptyKohonen(); break;
    case NetKind::Nerix: net_ = netfile::MakeEmptyNerix(); break;
    }
    NB_CHECK(net_->GetNumLayers() == n);
    net_->SetInputLayer(static_cast<int>(inLayer_));
    net_->SetOutputLayer(static_cast<int>(outLayer_));
    isKohonen_ = kind == NetKind::Kohonen;
    layerRead_.assign(static_cast<size_t>(n), 0);
}

// Reads the number of dimensions and then one bracket per dimension, holding its number and its
// size. Dimension = 1 with Size = 5 sets mapSizes_[1] to 5; the brackets may come in any order.
Token Reader::ReadDimensions(Token t, std::string_view top) {
    if (!IsTag(t, "Dimensions")) Refuse("Missing dimensions in Kohonen");
    if (t.open) Refuse("Too complicated statement");
    const long d = Integer(t);
    if (d < 1 || d > kMaxMapDimensions) Refuse("Invalid number of dimensions: " + std::to_string(d));
    // Copied because t is overwritten in the loop while the block name is still needed. The other
    // section readers do the same.
    const std::string block = t.name;
    mapSizes_.assign(static_cast<size_t>(d), 0);
    // Only a bracket with a further item continues the loop. A Dimension tag without a size ends
    // it and then fails as a missing end tag.
    for (t = Next(block); t.type == FileTools::TOKEN_TAG && t.open; t = Next(block)) {
        if (!EqualsNoCase(t.name, "Dimension")) Refuse("invalid dimension tag");
        const long k = Integer(t);
        Token size = Next(block);
        if (!IsTag(size, "Size") || size.open) Refuse("'Size' tag required for dimension data");
        const long s = Integer(size);
        if (k < 0 || k >= d) Refuse("Dimension number out of range: " + std::to_string(k));
        // Zero can mark an unread entry because sizes below 1 are refused.
        if (mapSizes_[k] != 0) Refuse("Dimension " + std::to_string(k) + " given twice");
        if (s < 1 || s > kMaxLayerNeurons) Refuse("Invalid size of dimension " + std::to_string(k));
        mapSizes_[k] = static_cast<int>(s);
    }
    FileTools::ExpectEndTag(t, in_);
    for (long k = 0; k < d; ++k)
        if (mapSizes_[k] == 0) Refuse("Size of dimension " + std::to_string(k) + " not defined");
    return Next(top);
}

// Looks the name up in the registry of the network being built, so MakeNetwork must have run. The
// result is not null, which lets callers use null for "no function named".
TActivationFn Reader::Function(const std::string& name) {
    TActivationFn fn = net_->GetFnRegistry().GetFunction(name);
    if (!fn) Refuse("Unknown activation function " + name);
    return fn;
}

// Returns the position of the parameter in the neuron's own order, which is also its index in
// LayerState::values. The limit p is the length of that array and keeps the index inside it; a
// name not found ends in a refusal, not in a return value.
int Reader::FindParameter(TBasicNeuron& neuron, std::string_view name, int p) {
    const int own = neuron.GetNumParameters();
    for (int i = 0; i < own && i < p; ++i)
        if (EqualsNoCase(neuron.GetParameterName(i), name)) return i;
    Refuse("Unknown neuron parameter " + std::string(name));
}

// Reads one layer section: the items, the membership block if the kind needs one, then an optional
// Neurons block. The order is fixed, since each step starts from the token at which the one before
// it stopped.
Token Reader::ReadLayer(Token t, std::string_view top) {
    LayerState s;
    const long k = Integer(t);
    if (k < 0 || k >= net_->GetNumLayers()) Refuse("Layer number out of range: " + std::to_string(k));
    if (layerRead_[k]) Refuse("Layer " + std::to_string(k) + " defined twice");
    s.number = static_cast<int>(k);
    const std::string block = t.name;

    for (t = Next(block); t.type == FileTools::TOKEN_TAG || IsBlock(t, "All"); t = Next(block)) {
        if (t.type == FileTools::TOKEN_BLOCK) {
            // All is just a prefix: the tag after it in the same bracket is handled like one
            // standing alone.
            if (!t.open) Refuse("[ALL] is incomplete statement");
            t = Next(block);
            if (t.type != FileTools::TOKEN_TAG) Refuse("Required syntax is [ALL <keyword>=<val>");
        }
        if (t.open) Refuse("Too complicated statement");
        LayerItem(s, t);
        // The layer is made as soon as both facts are known, whichever came first, because later
        // items name parameters that have to be looked up in its neurons.
        if (!s.layer && s.hasType && s.count >= 0) MakeLayer(s);
    }
    if (!s.layer) Refuse("Layer " + std::to_string(k) + " needs LayerType and NumberOfNeurons");
    if (s.common) {
        // The layer kind may set its own functions later; what the file names must fit all the same.
        if (s.layer->Count() > 0) netfile::CheckFunction(s.common, s.kind, net_->GetFnRegistry());
        s.layer->SetActivation(s.common);
    }

    // The counts go into the layer before its neurons are read; both kinds are refused without
    // them.
    if (s.kind == LayerKind::Condition) {
        if (!IsBlock(t, "InputMF")) Refuse("membership array missing in condition layer");
        ReadMembership(t, s, true);
        t = Next(block);
    } else if (s.kind == LayerKind::Output) {
        if (!IsBlock(t, "OutputMF")) Refuse("membership array missing in output layer");
        ReadMembership(t, s, false);
        t = Next(block);
    }

    const int c = s.layer->Count();
    const int p = static_cast<int>(s.values.size());
    if (IsBlock(t, "Neurons")) {
        const std::string neurons = t.name;
        t = ReadNeurons(s, neurons);
        FileTools::ExpectEndTag(t, in_);
        t = Next(block);
    } else {
        // Without a Neurons block all neurons share the layer-wide values, so none may be missing:
        // with two parameters and one of them named, the layer is refused.
        for (int i = 0; i < p; ++i)
            if (!s.given[i]) Refuse("Incomplete Layer information");
        if (p > 0)
            for (int j = 0; j < c; ++j) s.layer->GetNeuron(j).SetParameters(s.values.data());
    }
    FileTools::ExpectEndTag(t, in_);
    // Checked after the Neurons block, so that functions set on single neurons are covered as well
    // as a common one.
    netfile::CheckFunctions(*s.layer, s.kind, net_->GetFnRegistry());
    layerRead_[k] = 1;
    return Next(top);
}

// Handles one tag of a layer section. The three fixed keywords are tried first, so a neuron
// parameter with one of those names could not be reached.
void Reader::LayerItem(LayerState& s, const Token& t) {
    if (EqualsNoCase(t.name, "LayerType")) {
        if (s.hasType) Refuse("LayerType given twice");
        s.type = t.value;
        s.hasType = true;
    } else if (EqualsNoCase(t.name, "NumberOfNeurons")) {
        if (s.count >= 0) Refuse("NumberOfNeurons given twice");
        const long c = Integer(t);
        if (c < 0 || c > kMaxLayerNeurons) Refuse("Invalid number of neurons: " + std::to_string(c));
        // Fits an int later on, since the limit was checked while it was still a long.
        s.count = c;
    } else if (EqualsNoCase(t.name, "ActivationFunction")) {
        s.common = Function(t.value);
    } else {
        // Any other key names a parameter of the layer's neurons.
        if (!s.layer) Refuse("Neuron parameter " + t.name + " before LayerType and NumberOfNeurons");
        // An empty layer has no neuron 0 to ask for parameter names.
        if (s.layer->Count() == 0) Refuse("Unknown neuron parameter " + t.name);
        // Neuron 0 speaks for the whole layer here; parameters that only other neurons have must
        // be given in the Neurons block.
        const int i = FindParameter(s.layer->GetNeuron(0), t.name, static_cast<int>(s.values.size()));
        s.values[i] = Number(t);
        s.given[i] = 1;
    }
}

// Makes the layer and gives it to the network. All refusals come before the construction, so an
// oversized or misplaced layer costs no memory.
void Reader::MakeLayer(LayerState& s) {
    const int k = s.number;
    const int c = static_cast<int>(s.count);
    if (k == inLayer_ && hasInputs_ && inputs_ != c) Refuse("wrong number of inputs in header");
    if (k == outLayer_ && hasOutputs_ && outputs_ != c) Refuse("wrong number outputs in header");
    if (!netfile::ParseLayerKind(s.type, s.kind)) Refuse("Unknown layer type");
    shape_.CheckLayer(k, s.kind, c);
    // The limit applies to the sum over all layers, not just to this one: a layer that fits alone
    // is refused when the earlier ones have used up the room.
    neurons_ += c;
    if (neurons_ > kMaxLayerNeurons) Refuse("Network too large: more than " + std::to_string(kMaxLayerNeurons) + " neurons");
    std::unique_ptr<TBasicLayer> layer;
    TBasicNetwork* net = net_.get();
    switch (s.kind) {
    case LayerKind::Simple: layer = std::make_unique<TSimpleLayer>(net, k, c); break;
    case LayerKind::Input: layer = std::make_unique<TSimpleInputLayer>(net, k, c); break;
    case LayerKind::Gain: layer = std::make_unique<TGainLayer>(net, k, c, 1.0); break;
    case LayerKind::Condition: layer = netfile::MakeConditionLayer(*net, k, c); break;
    case LayerKind::Output: layer = netfile::MakeNerixOutputLayer(*net, k, c); break;
    }
    // Taken before the move, which leaves the local pointer null.
    s.layer = layer.get();
    net_->SetLayer(k, std::move(layer));
    // Neurons of one layer may differ in their number of parameters. The largest is used so that
    // SetParameters finds enough values for any of them: neurons with 1 and 3 parameters give
    // arrays of 3.
    int p = 0;
    for (int j = 0; j < c; ++j) p = std::max(p, s.layer->GetNeuron(j).GetNumParameters());
    s.values.assign(static_cast<size_t>(p), 0.0);
    s.given.assign(static_cast<size_t>(p), 0);
}

// Reads one bracket per neuron, in any order, and requires every neuron of the layer exactly once.
// Returns the token that ended the list; the caller checks that it is the end tag.
Token Reader::ReadNeurons(LayerState& s, std::string_view block) {
    const int c = s.layer->Count();
    const int p = static_cast<int>(s.values.size());
    std::vector<char> defined(static_cast<size_t>(c), 0);
    Token t;
    for (t = Next(block); IsTag(t, "Neuron"); t = Next(block)) {
        const long j = Integer(t);
        if (j < 0 || j >= c) Refuse("Neuron number out of range: " + std::to_string(j));
        if (defined[j]) Refuse("repeated neuron");
        TBasicNeuron& neuron = s.layer->GetNeuron(static_cast<int>(j));
        TActivationFn fn = nullptr;
        // The remaining items of the bracket belong to this neuron; the loop ends with the item
        // that closes it.
        while (t.open) {
            t = Next(block);
            if (t.type != FileTools::TOKEN_TAG) Refuse("Equals clause expected in neuron parameter");
            if (EqualsNoCase(t.name, "ActivationFunction")) {
                fn = Function(t.value);
            } else {
                const int i = FindParameter(neuron, t.name, p);
                // Goes into the array shared by the whole layer: if neuron 0 sets a parameter to
                // 0.5 and the next line leaves it out, that neuron gets 0.5 too. A parameter not
                // named so far is 0.
                s.values[i] = Number(t);
            }
        }
        // Values carry over from "All" items and earlier neuron lines.
        if (p > 0) neuron.SetParameters(s.values.data());
        // A function for the whole layer wins over one named here, whose name must still be known
        // to the registry. Without a common one, each neuron has to name its own.
        if (!s.common) {
            if (!fn) Refuse("No activation function defined");
            neuron.SetActivation(fn);
        }
        defined[j] = 1;
    }
    for (int j = 0; j < c; ++j)
        if (!defined[j]) Refuse("Neuron not defined");
    return t;
}

// Reads the membership function counts and passes them to the layer. For a condition layer the
// entries are inputs and their sum must equal the neurons; for an output layer there is one entry
// per neuron. So a condition layer of 5 neurons can have inputs with 2 and 3 functions.
void Reader::ReadMembership(const Token& section, LayerState& s, bool inputs) {
    const std::string block = section.name;
    const int c = s.layer->Count();
    // For inputs this is an upper limit, cut to the real number below: each input needs at least
    // two neurons, so there are fewer inputs than neurons.
    std::vector<int> counts(static_cast<size_t>(c), 0);
    long largest = -1;
    int64_t sum = 0;
    Token t;
    for (t = Next(block); t.type == FileTools::TOKEN_TAG && t.open; t = Next(block)) {
        if (!EqualsNoCase(t.name, inputs ? "Input" : "Output"))
            throw FileTools::Error("invalid tag in membership1", &in_);
        const long i = Integer(t);
        Token mf = Next(block);
        if (!IsTag(mf, "MF") || mf.open) throw FileTools::Error("invalid tag in membership2", &in_);
        const long m = Integer(mf);
        if (i < 0 || i >= c) Refuse("Membership entry out of range: " + std::to_string(i));
        if (counts[i] != 0) Refuse("Membership functions of variable " + std::to_string(i) + " given twice");
        // With at least 2 required, 0 in counts can mean "not read yet". The upper limit keeps the
        // value within an int.
        if (m < 2 || m > kMaxLayerNeurons) Refuse("Must be >= 2 membership functions per variable");
        counts[i] = static_cast<int>(m);
        largest = std::max(largest, i);
        sum += m;
    }
    FileTools::ExpectEndTag(t, in_);
    if (inputs) {
        // One entry per input, inputs 0 to the largest; their MFs are the layer's neurons.
        counts.resize(static_cast<size_t>(largest + 1));
        // No entries at all leave largest at -1 and counts empty; the sum is then 0 and fails the
        // comparison below unless the layer is empty.
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] == 0) Refuse("Membership functions of input " + std::to_string(i) + " not defined");
        if (sum != c) Refuse("Membership functions do not match the condition layer's neurons");
        netfile::SetInputMFs(*s.layer, counts);
    } else {
        for (int i = 0; i < c; ++i)
            if (counts[i] == 0) Refuse("Membership functions of output " + std::to_string(i) + " not defined");
        // SetOutputMFs adds the counts up in an int and relies on this limit.
        if (sum > kMaxLayerNeurons) Refuse("Too many output membership functions");
        netfile::SetOutputMFs(*s.layer, counts);
    }
}

// Reads one layer pair: its tags, then any number of Matrix and WeightList sections. The
// connection object is made and placed in the network between the two, because the sections write
// straight into it.
Token Reader::ReadConnection(Token t, std::string_view top) {
    const std::string block = t.name;
    long from = -1, to = -1;
    std::string kindWord;
    bool hasFrom = false, hasTo = false, hasKind = false;
    for (t = Next(block); t.type == FileTools::TOKEN_TAG || IsBlock(t, "Attributes"); t = Next(block)) {
        if (t.type == FileTools::TOKEN_BLOCK) {
            while (t.open) t = Next(block); // the kind alone decides; attributes are dropped
            continue;
        }
        if (t.open) Refuse("Too complicated statement");
        if (EqualsNoCase(t.name, "LayerFrom")) {
            from = Integer(t);
            hasFrom = true;
        } else if (EqualsNoCase(t.name, "LayerTo")) {
            to = Integer(t);
            hasTo = true;
        } else if (EqualsNoCase(t.name, "ConnectionType")) {
            kindWord = t.value;
            hasKind = true;
        } else {
            Refuse("Unknown keyword in connections");
        }
    }
    // Left unset until ParseConnKind succeeds, which is why that call stands last in the
    // condition: any earlier failure refuses the pair before kind is read.
    ConnKind kind;
    if (!hasFrom || !hasTo || !hasKind || !netfile::ParseConnKind(kindWord, kind))
        Refuse("Insufficient information to construct layer");
    const int n = net_->GetNumLayers();
    if (from < 0 || from >= n || to < 0 || to >= n)
        Refuse("Connection between layers " + std::to_string(from) + " and " + std::to_string(to) +
               " that do not exist");
    const int f = static_cast<int>(from), tl = static_cast<int>(to);
    // A layer pair may have one section only; a second would replace the links already read.
    if (net_->GetConnections(f, tl).IsConnected()) Refuse("Connections already defined");
    shape_.CheckConnection(f, tl, kind);

    TBasicNetwork& net = *net_;
    const int nFrom = net.GetLayer(f).Count();
    const int nTo = net.GetLayer(tl).Count();
    std::unique_ptr<TBasicConnections> conn;
    if (kind == ConnKind::Full || kind == ConnKind::Pruned) {
        // Widened before multiplying so that the product cannot overflow an int. A pair of 100 and
        // 50 neurons adds 5000, and the total is checked before the pair is allocated.
        storage_ += static_cast<int64_t>(nFrom) * nTo;
        if (storage_ > kMaxPairWeights)
            Refuse("Network too large: more than " + std::to_string(kMaxPairWeights) + " weights");
    }
    switch (kind) {
    case ConnKind::Full: conn = std::make_unique<TConnectedConnections>(&net, f, tl); break;
    case ConnKind::Pruned: conn = std::make_unique<TPrunedConnections>(&net, f, tl); break;
    case ConnKind::ToCondition: conn = netfile::MakeToConditionConnections(net, f, tl); break;
    case ConnKind::ToOutput: conn = netfile::MakeToOutputConnections(net, f, tl); break;
    }
    // The reference is taken before the move and stays good because the network now owns the same
    // object.
    TBasicConnections& c = *conn;
    net.SetConnections(f, tl, std::move(conn));
    // A pruned pair has exactly the links its weight sections name. (The
    // Nerix kinds' links are fixed by their layers.)
    if (kind == ConnKind::Pruned)
        for (int i = 0; i < nFrom; ++i)
            for (int j = 0; j < nTo; ++j) c.RemoveWeight(i, j);

    // Sections are applied in file order, so a later one overrides the links an earlier one set.
    // With no section at all, a pruned pair ends up without links.
    for (;;) {
        if (IsBlock(t, "Matrix"))
            t = ReadMatrix(t, c, kind, block);
        else if (IsBlock(t, "WeightList"))
            t = ReadWeightList(t, c, kind, block);
        else
            break;
    }
    FileTools::ExpectEndTag(t, in_);
    return Next(top);
}

// Sets the weight of one link. A pruned pair first gets the link, as it starts empty; in the other
// kinds the link must exist already. The caller must have range checked both neuron numbers.
void Reader::SetLink(TBasicConnections& conn, ConnKind kind, int f, int t, double weight) {
    if (kind == ConnKind::Pruned) conn.AddWeight(f, t);
    if (!conn.IsValid(f, t))
        Refuse("Weight for a link that does not exist: from " + std::to_string(f) + " to " + std::to_string(t));
    *conn.GetWeight(f, t) = weight;
}

// Freezes or unfreezes a link that exists. It creates nothing, so for a new link SetLink has to
// come first.
void Reader::MarkLink(TBasicConnections& conn, ConnKind kind, int f, int t, bool trainable) {
    if (!conn.IsValid(f, t))
        Refuse("Trainable mark for a link that does not exist: from " + std::to_string(f) + " to " +
               std::to_string(t));
    if (trainable) {
        conn.UnfreezeWeight(f, t);
    } else {
        if (kind == ConnKind::Full) Refuse("Links of a FullyConnected layer pair cannot be untrainable");
        conn.FreezeWeight(f, t);
    }
}

// The rest of the opening bracket names the columns, and the data follow with one word per column
// for each link, the to-neuron running fastest. With Weights and TrainableInfo, a pair of 2 and 3
// neurons takes 2 * 3 * 2 = 12 words.
Token Reader::ReadMatrix(const Token& start, TBasicConnections& conn, ConnKind kind, std::string_view outer) {
    const std::string block = start.name;
    std::vector<bool> isWeight; // per column: weight, else trainable mark
    Token t = start;
    while (t.open) {
        t = Next(block);
        if (t.type != FileTools::TOKEN_BLOCK) Refuse("Keyword expected in matrix parameter");
        if (EqualsNoCase(t.name, "Weights"))
            isWeight.push_back(true);
        else if (EqualsNoCase(t.name, "TrainableInfo"))
            isWeight.push_back(false);
        else
            Refuse("Unknown matric attribute");
        // Checked while the columns are being collected, so a long bracket cannot make the list
        // grow without limit.
        if (isWeight.size() > static_cast<size_t>(NetworkFiler::kMaxMatrixColumns))
            Refuse("Too many columns in matrix");
    }
    const int nFrom = conn.GetFromLayer().Count();
    const int nTo = conn.GetToLayer().Count();
    std::vector<std::string> cells(isWeight.size());
    for (int f = 0; f < nFrom; ++f)
        for (int to = 0; to < nTo; ++to) {
            // All words of a link are read before any is applied, since a mark column may stand
            // before the weight column.
            for (std::string& cell : cells) {
                Token w = Next(block);
                if (w.type != FileTools::TOKEN_WORD) Refuse("Token Expected");
                cell = std::move(w.name);
            }
            // Weights first, so a mark applies to the link as the cell leaves it.
            for (size_t i = 0; i < cells.size(); ++i) {
                if (!isWeight[i]) continue;
                // A dash means "no link". It removes one that an earlier column or section made in
                // a pruned pair; in the other kinds it may stand only where there is no link
                // anyway.
                if (cells[i] != "-") {
                    SetLink(conn, kind, f, to, Finite(FileTools::ParseNumber(in_, cells[i])));
                } else if (conn.IsValid(f, to)) {
                    if (kind != ConnKind::Pruned)
                        Refuse(std::string("Links of a ") + conn.GetConnectionsNType() +
                               " layer pair cannot be removed");
                    conn.RemoveWeight(f, to);
                }
            }
            for (size_t i = 0; i < cells.size(); ++i) {
                if (isWeight[i]) continue;
                // Where no link exists, any word but T or F is accepted as filler. T or F there is
                // refused by MarkLink.
                if (EqualsNoCase(cells[i], "T") || EqualsNoCase(cells[i], "F"))
                    MarkLink(conn, kind, f, to, EqualsNoCase(cells[i], "T"));
                else if (conn.IsValid(f, to))
                    Refuse("Trainable mark T or F expected for the link from " + std::to_string(f) + " to " +
                           std::to_string(to));
            }
        }
    t = Next(block);
    FileTools::ExpectEndTag(t, in_);
    return Next(outer);
}

// Reads a list with one bracket per link, its items in any order. Links not listed keep the state
// they had.
Token Reader::ReadWeightList(const Token& start, TBasicConnections& conn, ConnKind kind, std::string_view outer) {
    const std::string block = start.name;
    const int nFrom = conn.GetFromLayer().Count();
    const int nTo = conn.GetToLayer().Count();
    Token t;
    for (t = Next(block); t.type == FileTools::TOKEN_TAG || t.type == FileTools::TOKEN_BLOCK; t = Next(block)) {
        // Fresh for each entry, so nothing carries over from the one before. An entry with just
        // From = 0 and To = 2 gives link 0 to 2 the weight 0 and makes it trainable.
        long from = -1, to = -1;
        bool hasFrom = false, hasTo = false, trainable = true;
        double weight = 0.0;
        // The outer loop has already read the first item; this one goes on until the bracket
        // closes.
        for (;;) {
            if (t.type == FileTools::TOKEN_TAG) {
                if (EqualsNoCase(t.name, "From")) {
                    from = Integer(t);
                    hasFrom = true;
                } else if (EqualsNoCase(t.name, "To")) {
                    to = Integer(t);
                    hasTo = true;
                } else if (EqualsNoCase(t.name, "Weight")) {
                    weight = Number(t);
                } else {
                    Refuse("Unknown keyword in weights list");
                }
            } else if (t.type == FileTools::TOKEN_BLOCK && EqualsNoCase(t.name, "Trainable")) {
                trainable = true;
            } else if (t.type == FileTools::TOKEN_BLOCK && EqualsNoCase(t.name, "UnTrainable")) {
                trainable = false;
            } else if (t.type == FileTools::TOKEN_BLOCK) {
                std::cout << t.name << std::endl;
                Refuse("Unknown keyword in weights list");
            } else {
                Refuse("Unknown keyword in weights list");
            }
            if (!t.open) break;
            t = Next(block);
        }
        if (!hasFrom || !hasTo) Refuse("Insufficient information in weights list");
        // SetLink and MarkLink do not check the range themselves, so this must come before both.
        if (from < 0 || from >= nFrom || to < 0 || to >= nTo)
            Refuse("Neuron out of range in weights list: from " + std::to_string(from) + " to " +
                   std::to_string(to));
        const int f = static_cast<int>(from), tt = static_cast<int>(to);
        // The weight goes first: in a pruned pair it creates the link that the mark then needs.
        SetLink(conn, kind, f, tt, weight);
        MarkLink(conn, kind, f, tt, trainable);
    }
    FileTools::ExpectEndTag(t, in_);
    return Next(outer);
}

} // namespace

// A new Reader for each call keeps state from crossing over between files. If reading throws, the
// half-built network is destroyed together with the reader.
std::unique_ptr<TBasicNetwork> NetworkFiler::ReadNetwork(std::istream& in, std::unique_ptr<TKQstructure>) {
    Reader reader(*this, in);
    return reader.Read();
}

std::unique_ptr<TBasicNetwork> NetworkFiler::LoadNetwork(const std::string& fileName,
                                                         std::unique_ptr<TKQstructure> options) {
    // A directory opens as a stream on some systems but is no file to read.
    std::error_code ec;
    // The error_code form does not throw: a path that does not exist gives false here and is
    // refused by the open below.
    if (std::filesystem::is_directory(fileName, ec)) Refuse("Error on file open");
    // Binary mode keeps the platform from translating line ends, so the tokenizer sees the bytes
    // as they are stored.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) Refuse("Error on file open");
    return ReadNetwork(in, std::move(options));
}

} // namespace nimbrel
