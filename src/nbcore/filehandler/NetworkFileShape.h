#pragma once
// What each network kind allows where in a network file: the layer kinds and
// sizes in each slot, the connection kinds of each layer pair, the functions
// a layer kind can run. The reader asks these before it builds anything the
// network's own code would trust.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "nbcore/filehandler/FileTools.h"
#include "nbcore/neuralnets/ActFunctions.h"

namespace nimbrel {

class TBasicNetwork;
class TBasicLayer;
class TFnRegistry;

namespace netfile {

enum class NetKind { Basic, Connected, MLP, Kohonen, Nerix };
enum class LayerKind { Simple, Input, Gain, Condition, Output };
enum class ConnKind { Full, Pruned, ToCondition, ToOutput };

// The reader's refusal: TException, empty kind, where "NetworkFiler::LoadNetwork".
[[noreturn]] void Refuse(const std::string& detail);

// Kind words, case ignored; false for an unknown word.
bool ParseNetKind(std::string_view word, NetKind& kind);
bool ParseLayerKind(std::string_view word, LayerKind& kind);
bool ParseConnKind(std::string_view word, ConnKind& kind);

// Every function of a layer with neurons (the common one and each neuron's)
// must be one the layer kind can run: the condition layer "Nerix-condition",
// the Nerix output layer "cog", the others none of "error", "null", "cog" and
// "Nerix-condition".
void CheckFunctions(TBasicLayer& layer, LayerKind kind, const TFnRegistry& registry);
// One function named for a layer of that kind and (when count > 0) neurons.
void CheckFunction(TActivationFn fn, LayerKind kind, const TFnRegistry& registry);

// Reads the rest of the file once, word by word, for the sizes it declares
// (the neurons of its layers, the links of its fully connected and pruned
// pairs) and refuses it as too large before any neuron or link is made. Any
// other fault is left to the reading proper; the stream is put back where it
// was. A stream that cannot be put back is not read ahead.
void CheckDeclaredSizes(FileTools& tools, std::istream& in);

class Shape {
public:
    explicit Shape(NetKind kind) : kind_(kind) {}

    // Layer count and input and output layer numbers (already within range).
    void CheckHeader(int layers, int in, int out);
    // A layer of that kind and size in slot k, before it is made.
    void CheckLayer(int k, LayerKind kind, int count) const;
    // Every layer read: sizes that depend on each other.
    void CheckLayers(TBasicNetwork& net, const std::vector<int>& mapSizes) const;
    // A connection of that kind for the pair, before it is made.
    void CheckConnection(int from, int to, ConnKind kind) const;
    // Everything read: the pairs the kind needs are connected.
    void CheckComplete(TBasicNetwork& net) const;

private:
    const char* Name() const;
    [[noreturn]] void WrongLayer(int k, const char* type) const;
    [[noreturn]] void WrongSize(int k, int count) const;

    NetKind kind_;
    int layers_ = 0;
};

} // namespace netfile
} // namespace nimbrel
