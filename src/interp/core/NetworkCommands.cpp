// Network commands: "create MLP", "create Nerix", "create Kohonen", "save" and
// "load" of the three network kinds, "recall", the network replies of
// "query structureof" and "copy" of MLP and Nerix networks.
#include <memory>
#include <string>
#include <vector>

#include "interp/core/TInterpreter.h"
#include "nbcore/base/NumText.h"
#include "nbcore/base/Random.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/data/Data.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/kohonen/KohonenNetwork.h"
#include "nbcore/nerix/Nerix.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/neuralnets/NetData.h"

namespace nimbrel {

namespace {

// Turns command lines into networks held in the registry under an alias, and takes them out again
// to save, recall, describe or copy them. The handlers that add an object check their tags first
// and call Register last, so a refused command leaves the registry as it was. A refusal is
// answered by Fail, or by a plain -1 once a Refuse helper has turned an alias down. The type
// constant given to Register must match the class of the pointer beside it, because later commands
// choose the class to fetch from that constant alone.
bool IsNetworkKind(int32_t kind) { return kind == TYPE_MLP || kind == TYPE_NERIX || kind == TYPE_KOHONEN; }

// The network of a node of one of the three network kinds.
std::shared_ptr<TBasicNetwork> NetworkOf(const TRegistryNode& node) {
    // Each case fetches the node's object as its concrete class and lets the pointer convert to
    // the base. The caller gets shared ownership, so the network lives at least as long as the
    // returned pointer.
    switch (node.GetType()) {
    case TYPE_MLP: return node.Get<TMLPNetwork>();
    case TYPE_NERIX: return node.Get<TNerix>();
    case TYPE_KOHONEN: return node.Get<TKohonenNetwork>();
    // A negated string literal is false, so this check fails whenever it is reached. Callers test
    // IsNetworkKind first to stay out of this branch.
    default: NB_CHECK(!"not a network kind");
    }
    return nullptr;
}

// The registry holds each network as its own class.
template <class T>
std::shared_ptr<T> Take(std::unique_ptr<TBasicNetwork>& net) {
    // The cast is checked before release(): if the check throws, the unique_ptr still owns the
    // network and frees it. After a successful call the caller's pointer is empty.
    auto* p = dynamic_cast<T*>(net.get());
    NB_CHECK(p != nullptr);
    net.release();
    // If the shared_ptr cannot allocate its control block it deletes p itself, so nothing leaks
    // between release() and this line.
    return std::shared_ptr<T>(p);
}

} // namespace

// Builds a network from the tags alias, inputs, layers, hidden, outputs and bias. The tags are
// read in a fixed order, so a line with several mistakes is answered with the first one in that
// order.
int TInterpreter::CreateMLP(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK || alias.empty()) return Fail("alias tag not found");
    if (RefuseReserved(alias)) return -1;
    if (Seek(alias)) return Fail("alias already exists");
    int inputs = 0, layers = 0, outputs = 0;
    if (GetIntegerValue(line, "inputs", inputs) != TOKEN_OK) return Fail("number of inputs not specified");
    if (GetIntegerValue(line, "layers", layers) != TOKEN_OK) return Fail("number of layers not specified");
    // A network without hidden layers is written with "hidden {}".
    std::vector<int> hidden;
    // The layers tag counts the input and output layers too: "layers 3" needs exactly one hidden
    // size, and "layers 2" needs an empty list. The sum is made in 64 bits, so a negative layers
    // value simply fails to match.
    if (GetIntegerList(line, "hidden", hidden) != TOKEN_OK || static_cast<int64_t>(hidden.size()) + 2 != layers)
        return Fail("number of hidden nodes not specified or bad format");
    if (GetIntegerValue(line, "outputs", outputs) != TOKEN_OK) return Fail("number of outputs not specified");
    bool bias = false;
    const int rc = GetBooleanValue(line, "bias", bias);
    // A missing bias tag and an unreadable value get different replies, which is why the return
    // code is kept.
    if (rc == TOKEN_TAG_NOT_FOUND) return Fail("tag bias not found");
    if (rc != TOKEN_OK) return Fail("bad argument to tag bias");

    // Sizes run from input to output: inputs 4, hidden sizes 5 and 3 and outputs 2 give 4, 5, 3,
    // 2, which is the four entries that "layers 4" announced.
    std::vector<int> sizes{inputs};
    sizes.insert(sizes.end(), hidden.begin(), hidden.end());
    sizes.push_back(outputs);
    // The constructor refuses sizes below 1 and networks too large to hold.
    auto net = std::make_shared<TMLPNetwork>(layers, sizes, bias);
    // Seeding has to come before the weights are drawn, or the clock would have no effect on this
    // network's starting weights.
    SeedRandFromClock();
    net->RandomizeWeights(-1.0, 1.0);
    Register(alias, net, TYPE_MLP);
    return SUCCESS;
}

// The two lists are each checked against their own count before the constructor sees them, so the
// lengths it receives agree with inputs and outputs.
int TInterpreter::CreateNerix(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK || alias.empty()) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseExisting(alias)) return -1;
    int inputs = 0, rules = 0, outputs = 0;
    if (GetIntegerValue(line, "inputs", inputs) != TOKEN_OK) return Fail("tag inputs not found");
    std::vector<int> condition, action;
    // The return code goes to ListRefusal along with the text for an absent tag, so the reply can
    // depend on what was wrong with the list.
    if (int rc = GetIntegerList(line, "condition", condition); rc != TOKEN_OK)
        return Fail(ListRefusal(rc, "condition", "tag condition not found"));
    // One condition entry belongs to each input: "inputs 2" with three entries is refused here.
    // The action list follows the same rule for outputs.
    if (static_cast<int64_t>(condition.size()) != inputs)
        return Fail("number of inputs does not match number of condition elements");
    if (GetIntegerValue(line, "rules", rules) != TOKEN_OK) return Fail("tag rules not found");
    if (GetIntegerValue(line, "outputs", outputs) != TOKEN_OK) return Fail("tag outputs not found");
    if (int rc = GetIntegerList(line, "action", action); rc != TOKEN_OK)
        return Fail(ListRefusal(rc, "action", "unable to find tag action"));
    if (static_cast<int64_t>(action.size()) != outputs)
        return Fail("number of outputs does not match number of action elements");
    auto net = std::make_shared<TNerix>(inputs, condition, rules, action, outputs);
    net->Initialise(-1.0, 1.0);
    Register(alias, net, TYPE_NERIX);
    return SUCCESS;
}

// The map's shape is given twice, as a number of dimensions and as a list of sizes, and the two
// must agree: "dimensions 2" takes a mapdim of two sizes, such as 10 and 8.
int TInterpreter::CreateKohonen(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK || alias.empty()) return Fail("tag alias not found");
    if (RefuseReserved(alias) || RefuseExisting(alias)) return -1;
    int inputs = 0, dimensions = 0;
    if (GetIntegerValue(line, "inputs", inputs) != TOKEN_OK) return Fail("tag inputs not found");
    if (GetIntegerValue(line, "dimensions", dimensions) != TOKEN_OK) return Fail("tag dimensions not found");
    std::vector<int> sizes;
    if (int rc = GetIntegerList(line, "mapdim", sizes); rc != TOKEN_OK)
        return Fail(ListRefusal(rc, "mapdim", "tag mapdim not found"));
    if (static_cast<int64_t>(sizes.size()) != dimensions)
        return Fail("Number of dimensions does not match number of array elements");
    auto net = std::make_shared<TKohonenNetwork>(inputs, dimensions, sizes);
    net->RandomizeWeights(-1.0, 1.0);
    Register(alias, net, TYPE_KOHONEN);
    return SUCCESS;
}

// Seek comes before Find because Find's result is dereferenced at once. The file name is read
// before the kind is tested, so a line wrong in both is answered about the file name.
int TInterpreter::SaveNetwork(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK) return Fail("alias tag not found");
    if (!Seek(alias)) return Fail("object not found");
    const TRegistryNode& node = *Find(alias);
    std::string fileName;
    if (GetParenthesisedValue(line, "filename", fileName) != TOKEN_OK) return Fail("filename tag not found");
    if (!IsNetworkKind(node.GetType())) return Fail("object not an ANN type");
    // A file that cannot be written is an error; the previous file stays.
    NetworkFiler().SaveNetwork(TrimSpaces(fileName), *NetworkOf(node));
    return SUCCESS;
}

// The alias is checked before the file is opened, so a reserved or taken name is refused without
// reading a network that could not be registered.
int TInterpreter::LoadNetwork(std::string_view line) {
    std::string alias;
    if (GetValueToken(line, "alias", alias) != TOKEN_OK || alias.empty()) return Fail("cannot find alias tag");
    if (RefuseReserved(alias)) return -1;
    if (Seek(alias)) return Fail("alias already exists");
    std::string fileName;
    if (GetParenthesisedValue(line, "filename", fileName) != TOKEN_OK) return Fail("unable to find filename tag");
    std::unique_ptr<TBasicNetwork> net;
    try {
        net = NetworkFiler().LoadNetwork(TrimSpaces(fileName));
    } catch (const FileTools::Error& e) {
        // Only these two exception types become replies here; others pass on to the caller.
        // Explain gets the trimmed name, the same one that was opened.
        return Fail(FileTools::Explain(e, TrimSpaces(fileName)));
    } catch (const TException& e) {
        return Fail(e.detail); // a reader's refusal reads best alone
    }
    // The kind comes from the file, whatever word the command used.
    const char* type = net->GetNetworkType();
    // Take checks the object's real class against the type name it reported, so a mismatch stops
    // before Register. On an unknown name, net still owns the network and frees it on return.
    if (EqualsNoCase(type, "MLP"))
        Register(alias, Take<TMLPNetwork>(net), TYPE_MLP);
    else if (EqualsNoCase(type, "Nerix"))
        Register(alias, Take<TNerix>(net), TYPE_NERIX);
    else if (EqualsNoCase(type, "Kohonen"))
        Register(alias, Take<TKohonenNetwork>(net), TYPE_KOHONEN);
    else
        return Fail("unknown network type");
    return SUCCESS;
}

// Runs a data set through a network and registers the answer as a new data set. Both sources and
// the output alias are checked before the calculation starts, so a taken output name costs no
// work.
int TInterpreter::Recall(std::string_view line) {
    std::string network, input, output;
    if (GetValueToken(line, "network", network) != TOKEN_OK) return Fail("cannot find tag network");
    if (RefuseReserved(network) || RefuseMissing(network)) return -1;
    const TRegistryNode& netNode = *Find(network);
    if (!IsNetworkKind(netNode.GetType())) return Fail(network + " is not an ANN");
    if (GetValueToken(line, "input", input) != TOKEN_OK) return Fail("cannot find tag input");
    if (RefuseReserved(input) || RefuseMissing(input)) return -1;
    const TRegistryNode& dataNode = *Find(input);
    if (dataNode.GetType() != TYPE_DATA) return Fail(input + " must be type data");
    // An output tag with no word after it names nothing to register.
    if (GetValueToken(line, "output", output) != TOKEN_OK || output.empty()) return Fail("cannot find tag output");
    if (RefuseReserved(output)) return -1;
    if (Seek(output)) return Fail("object " + output + " already exists");

    // The raw pointer outlives the temporary shared_ptr because the registry node still owns the
    // set, and this command removes nothing from the registry.
    Data* data = dataNode.Get<Data>().get();
    std::shared_ptr<TBasicNetwork> net = NetworkOf(netNode);
    // An empty set, or one whose rows do not give the network's inputs, is
    // refused before anything is recalled.
    CheckDataFits(data, net->GetLayer(net->GetInputLayer()).Count(), -1, "TInterpreter::Recall");
    std::unique_ptr<Data> result;
    // MLP and Nerix networks give their outputs, while a Kohonen map gives coordinates, the kind
    // of set that "label" reads through its coord tag. The default branch can only be Kohonen,
    // since IsNetworkKind admitted just three kinds.
    switch (netNode.GetType()) {
    case TYPE_MLP: result = netNode.Get<TMLPNetwork>()->RecallOutputOnly(data); break;
    case TYPE_NERIX: result = netNode.Get<TNerix>()->RecallOutputOnly(data); break;
    default: result = netNode.Get<TKohonenNetwork>()->MapToCoordinates(data); break;
    }
    Register(output, std::shared_ptr<Data>(std::move(result)), TYPE_DATA);
    return SUCCESS;
}

// The reply uses the tag words of "create MLP". Its return value of 1 marks a result text, which
// WriteLog adds to the log for results above zero.
int TInterpreter::StructureOfMLP(const TRegistryNode& node) {
    const TMLPNetwork& net = *node.Get<TMLPNetwork>();
    std::vector<int> hidden;
    // Takes the layers strictly between input and output, so a network without hidden layers
    // yields an empty list.
    for (int k = net.GetInputLayer() + 1; k < net.GetOutputLayer(); ++k) hidden.push_back(net.GetLayer(k).Count());
    std::string text = "layers ";
    // Layer 0 is the bias layer, whose node count decides "bias on" or "bias off" below. It is
    // left out of the total so that the number keeps the meaning it has in the create command.
    AppendInteger(text, net.GetNumLayers() - 1);
    text += " inputs ";
    AppendInteger(text, net.GetLayer(net.GetInputLayer()).Count());
    text += " hidden " + FormatIntegerList(hidden) + " outputs ";
    AppendInteger(text, net.GetLayer(net.GetOutputLayer()).Count());
    text += net.GetLayer(0).Count() > 0 ? " bias on" : " bias off";
    SetResultText(std::move(text));
    return 1;
}

// The per-input and per-output lists appear under condition and action, the tags through which
// CreateNerix takes them.
int TInterpreter::StructureOfNerix(const TRegistryNode& node) {
    const TNerixStructure s = node.Get<TNerix>()->GetStructure();
    std::string text = "inputs ";
    AppendInteger(text, s.inputs);
    text += " condition " + FormatIntegerList(s.mfPerInput) + " rules ";
    AppendInteger(text, s.rules);
    text += " action " + FormatIntegerList(s.mfPerOutput) + " outputs ";
    AppendInteger(text, s.outputs);
    SetResultText(std::move(text));
    return 1;
}

int TInterpreter::StructureOfKohonen(const TRegistryNode& node) {
    const TKohonenNetwork& net = *node.Get<TKohonenNetwork>();
    std::string text = "inputs ";
    AppendInteger(text, net.InputCount());
    text += " dimensions ";
    AppendInteger(text, net.GetNumDimensions());
    text += " mapdim " + FormatIntegerList(net.Dimensions());
    SetResultText(std::move(text));
    return 1;
}

// Copy has already checked the source's kind and the destination alias. The copy constructor makes
// a separate object, so the two aliases do not share one network.
int TInterpreter::CopyMLP(const TRegistryNode& source, const std::string& destination) {
    Register(destination, std::make_shared<TMLPNetwork>(*source.Get<TMLPNetwork>()), TYPE_MLP);
    return SUCCESS;
}

int TInterpreter::CopyNerix(const TRegistryNode& source, const std::string& destination) {
    // The copy keeps the centres' trainable flags.
    Register(destination, std::make_shared<TNerix>(*source.Get<TNerix>()), TYPE_NERIX);
    return SUCCESS;
}

} // namespace nimbrel
