// The network file writer. Numbers go through NumText, so the file does not
// depend on the process locale: "%ld" integers, "%.15f" in weight lists and
// neuron parameters, "%.15g" in matrix cells.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "nbcore/base/NumText.h"
#include "nbcore/base/StrCase.h"
#include "nbcore/base/TException.h"
#include "nbcore/filehandler/NetworkFileKinds.h"
#include "nbcore/filehandler/NetworkFiler.h"
#include "nbcore/filehandler/SafeFileWriter.h"
#include "nbcore/neuralnets/BasicNetwork.h"

namespace nimbrel {

namespace {

// Turns a network into bracketed tag text and puts it into the target file. SaveNetwork opens a
// SafeFileWriter, passes its stream to WriteNetwork and commits at the end. WriteNetwork writes
// the general information, then the layers by number, then the connected pairs, each through a
// helper here that writes its own opening and closing tags. The helpers share nothing but the
// stream, so the order of their calls is the order of the text. A value that cannot be written
// throws from whatever depth it is found at, which skips the commit.
const char* const kWhere = "NetworkFiler::SaveNetwork";
constexpr int kDecimals = 15;

// Carries the where-text of saving; netfile::Refuse is the counterpart for loading.
[[noreturn]] void Refuse(const std::string& detail) { throw TException(detail, "", kWhere, nullptr); }

void Put(std::ostream& out, std::string_view text) { out.write(text.data(), static_cast<std::streamsize>(text.size())); }

// Right-aligned in a field, as a stream field width does (never truncated).
void PutRight(std::ostream& out, std::string_view text, size_t width) {
    // Starting at the text's own length makes the padding width minus length: a 5-character text
    // in a field of 20 gets 15 blanks, one of 22 characters gets none.
    for (size_t i = text.size(); i < width; ++i) out.put(' ');
    Put(out, text);
}

// A value that would not read back (nan, inf) makes the network unwritable.
double Finite(double value) {
    if (!std::isfinite(value)) Refuse("Cannot save a weight or parameter that is not a finite number");
    return value;
}

const std::string& FunctionName(const TBasicNetwork& network, TActivationFn fn) {
    const std::string& name = network.GetFnRegistry().GetName(fn);
    // An empty name counts as unregistered, since the tag written from it would name no function.
    if (name.empty()) Refuse("Activation function without a registered name");
    return name;
}

// A tag written inside an item line: key=value and a blank.
void Item(std::ostream& out, std::string_view key, std::string_view value) {
    FileTools::WriteString(out, key, value, false);
}

void WriteInformation(std::ostream& out, TBasicNetwork& net) {
    FileTools::WriteBlockStart(out, "NetworkInformation", true);
    FileTools::WriteInteger(out, "NumberOfLayers", net.GetNumLayers(), true);
    FileTools::WriteInteger(out, "InputLayer", net.GetInputLayer(), true);
    FileTools::WriteInteger(out, "OutputLayer", net.GetOutputLayer(), true);
    FileTools::WriteInteger(out, "NumberOfInputs", net.GetLayer(net.GetInputLayer()).Count(), true);
    FileTools::WriteInteger(out, "NumberOfOutputs", net.GetLayer(net.GetOutputLayer()).Count(), true);
    for (int k = 0; k < net.GetNumLayers(); ++k) {
        // WriteNetwork has checked beforehand that every number below the layer count has a layer.
        TBasicLayer& layer = net.GetLayer(k);
        // Only a layer whose common function is ActBias gets a BiasLayer line; one without a
        // common function is passed over, as is an empty one. Several bias layers give one line
        // each.
        if (layer.GetCommonActivation() != ActBias || layer.Count() < 1) continue;
        if (layer.Count() != 1) Refuse("Illegal number of bias nodes");
        FileTools::WriteInteger(out, "BiasLayer", k, true);
    }
    FileTools::WriteEndTag(out, "NetworkInformation");
}

void WriteDimensions(std::ostream& out, const std::vector<int>& sizes) {
    FileTools::WriteNewLine(out);
    // The count goes in the opening tag, then one line per dimension: sizes {4, 3} give Dimensions
    // 2, then Dimension 0 with Size 4 and Dimension 1 with Size 3.
    FileTools::WriteInteger(out, "Dimensions", static_cast<long>(sizes.size()), true);
    for (size_t k = 0; k < sizes.size(); ++k) {
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteInteger(out, "Dimension", static_cast<long>(k), false);
        FileTools::WriteInteger(out, "Size", sizes[k], false);
        FileTools::WriteCloseBracket(out, true, true);
    }
    FileTools::WriteEndTag(out, "Dimensions");
}

// One [Key=i MF=n ] line per variable.
void WriteMembership(std::ostream& out, const char* section, const char* key, const std::vector<int>& counts) {
    FileTools::WriteBlockStart(out, section, true);
    for (size_t i = 0; i < counts.size(); ++i) {
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteInteger(out, key, static_cast<long>(i), false);
        FileTools::WriteInteger(out, "MF", counts[i], false);
        FileTools::WriteCloseBracket(out, true, true);
    }
    FileTools::WriteEndTag(out, section);
}

// "All" lines for the parameters every neuron shares; a "Neurons" block when
// the layer has no common function or some parameter differs.
void WriteParameters(std::ostream& out, const TBasicNetwork& net, TBasicLayer& layer, TActivationFn common) {
    const int c = layer.Count();
    // Neuron 0 is read without a test, so the layer must not be empty; WriteLayer sees to that.
    TBasicNeuron& first = layer.GetNeuron(0);
    const int p = first.GetNumParameters();
    std::vector<double> firstValues(static_cast<size_t>(p));
    std::vector<std::string> names(static_cast<size_t>(p));
    std::vector<char> shared(static_cast<size_t>(p), 1);
    std::vector<double> values(static_cast<size_t>(p));
    if (p > 0) first.GetParameters(firstValues.data());
    for (int i = 0; i < p; ++i) names[i] = first.GetParameterName(i);
    // Every neuron of a layer is of one class, so all have neuron 0's count.
    for (int j = 1; j < c && p > 0; ++j) {
        TBasicNeuron& n = layer.GetNeuron(j);
        // The values buffer is sized by neuron 0's count, so a neuron with more parameters would
        // be written past its end.
        NB_CHECK(n.GetNumParameters() == p);
        n.GetParameters(values.data());
        // The comparison is exact, and a flag once cleared stays cleared. A nan differs even from
        // itself, so among several neurons it goes to the per-neuron lines, where Finite refuses
        // it.
        for (int i = 0; i < p; ++i)
            if (shared[i] && (values[i] != firstValues[i] || !EqualsNoCase(n.GetParameterName(i), names[i])))
                shared[i] = 0;
    }
    // Without a common function WriteLayer has written no function line, so each neuron must name
    // its own even when all parameters are shared.
    bool needNeurons = common == nullptr;
    // With three neurons, parameter 0 being 1, 1, 1 and parameter 1 being 1, 1, 2, this writes one
    // "All" line for parameter 0; the "Neurons" block then has three lines holding parameter 1
    // only.
    for (int i = 0; i < p; ++i) {
        if (!shared[i]) {
            needNeurons = true;
            continue;
        }
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteBlockStart(out, "All", false);
        FileTools::WriteNumber(out, names[i], Finite(firstValues[i]), kDecimals, false);
        FileTools::WriteCloseBracket(out, true, true);
    }
    if (!needNeurons) return;
    FileTools::WriteBlockStart(out, "Neurons", true);
    for (int j = 0; j < c; ++j) {
        TBasicNeuron& n = layer.GetNeuron(j);
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteInteger(out, "Neuron", j, false);
        if (common == nullptr) Item(out, "ActivationFunction", FunctionName(net, n.GetActivation()));
        // The buffer still holds another neuron's values from the comparison or the previous turn,
        // so it is filled again for each neuron.
        if (p > 0) n.GetParameters(values.data());
        for (int i = 0; i < p; ++i)
            if (!shared[i]) FileTools::WriteNumber(out, n.GetParameterName(i), Finite(values[i]), kDecimals, false);
        FileTools::WriteCloseBracket(out, true, true);
    }
    FileTools::WriteEndTag(out, "Neurons");
}

void WriteLayer(std::ostream& out, const TBasicNetwork& net, int k) {
    TBasicLayer& layer = net.GetLayer(k);
    FileTools::WriteNewLine(out);
    FileTools::WriteInteger(out, "Layer", k, true);
    FileTools::WriteString(out, "LayerType", layer.GetLayerType(), true);
    FileTools::WriteInteger(out, "NumberOfNeurons", layer.Count(), true);
    TActivationFn common = layer.GetCommonActivation();
    if (common) {
        FileTools::WriteOpenBracket(out, true);
        FileTools::WriteBlockStart(out, "All", false);
        Item(out, "ActivationFunction", FunctionName(net, common));
        FileTools::WriteCloseBracket(out, true, true);
    }
    std::vector<int> counts;
    if (EqualsNoCase(layer.GetLayerType(), "FuzzyCondition")) {
        NB_CHECK(netfile::InputMFCounts(layer, counts));
        WriteMembership(out, "InputMF", "Input", counts);
    } else if (EqualsNoCase(layer.GetLayerType(), "Defuzzify")) {
        NB_CHECK(netfile::OutputMFCounts(layer, counts));
        WriteMembership(out, "OutputMF", "Output", counts);
    }
    // An empty layer has no neuron 0 to compare with, so its block ends after the tags above.
    if (layer.Count() > 0) WriteParameters(out, net, layer, common);
    FileTools::WriteEndTag(out, "Layer");
}

void WriteMatrix(std::ostream& out, TBasicConnections& conn, int nFrom, int nTo, bool marks) {
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteBlockStart(out, "Matrix", false);
    FileTools::WriteBlockStart(out, "Weights", false);
    if (marks) FileTools::WriteBlockStart(out, "TrainableInfo", false);
    FileTools::WriteCloseBracket(out, true, true);
    // Each index stands above the last character of its column.
    Put(out, "/* To->");
    // A cell takes 20 characters and a blank, and with marks a letter and another blank. The
    // opening text is 7 characters, so the first index ends at 7 + 13 = 20 and the next at 41, the
    // last digits of their cells. With marks they end at 22 and 45, above the T or F. Changing the
    // cell width means changing these numbers too.
    for (int t = 0; t < nTo; ++t) PutRight(out, FormatInteger(t), (t == 0 ? 13u : 21u) + (marks ? 2u : 0u));
    Put(out, "  From */\n");
    std::string cell;
    for (int f = 0; f < nFrom; ++f) {
        for (int t = 0; t < nTo; ++t) {
            // The weight and the trainable flag are asked for only where the link exists; a
            // missing one is written as "-".
            const bool exists = conn.IsValid(f, t);
            cell.clear();
            if (exists)
                AppendG(cell, Finite(*conn.GetWeight(f, t)), kDecimals);
            else
                cell.push_back('-');
            // A long value such as one with a three-digit exponent can exceed 20 characters; it is
            // written whole and pushes the rest of its row to the right, still parted by the
            // blank.
            PutRight(out, cell, 20);
            out.put(' ');
            // A missing link gets a mark as well, so with marks every cell is two words and the
            // columns stay in step.
            if (marks) Put(out, !exists ? "- " : conn.IsTrainable(f, t) ? "T " : "F ");
        }
        Put(out, " /* ");
        Put(out, FormatInteger(f));
        Put(out, " */\n");
    }
    FileTools::WriteEndTag(out, "Matrix");
}

void WriteConnection(std::ostream& out, FileTools& tools, TBasicConnections& conn) {
    FileTools::WriteNewLine(out);
    FileTools::WriteBlockStart(out, "ConnectionLayer", true);
    FileTools::WriteInteger(out, "LayerFrom", conn.FromLayer(), true);
    FileTools::WriteInteger(out, "LayerTo", conn.ToLayer(), true);
    FileTools::WriteString(out, "ConnectionType", conn.GetConnectionsNType(), true);
    // Every type but "FullyConnected" carries a trainable mark per link. The same flag picks the
    // attribute words, so the attributes and the links below them agree.
    const bool marks = !EqualsNoCase(conn.GetConnectionsNType(), "FullyConnected");
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteBlockStart(out, "Attributes", false);
    FileTools::WriteBlockStart(out, marks ? "Pruneable" : "UnPrunable", false);
    FileTools::WriteBlockStart(out, marks ? "Freezable" : "UnFreezable", false);
    FileTools::WriteCloseBracket(out, true, true);

    const int nFrom = conn.GetFromLayer().Count();
    const int nTo = conn.GetToLayer().Count();
    TIterateObjCount counter;
    // The links are counted first because the form depends on how full the pair is: of 10 x 20 =
    // 200 possible links the limit is 70, so 60 links make a list and 80 a matrix. The product is
    // taken in 64 bits, as two large layers could overflow an int.
    conn.Iterate(counter, 1);
    // A sparse pair is a list of its links, a dense one a matrix.
    if (counter.count < 0.35 * static_cast<double>(static_cast<int64_t>(nFrom) * nTo)) {
        FileTools::WriteBlockStart(out, "WeightList", true);
        TIterateObjSaveWeights saver(out, tools, marks, kDecimals);
        conn.Iterate(saver, 1);
        FileTools::WriteEndTag(out, "WeightList");
    } else {
        WriteMatrix(out, conn, nFrom, nTo, marks);
    }
    FileTools::WriteEndTag(out, "ConnectionLayer");
}

} // namespace

// Writes one line from the link data the base class holds during the walk. A weight that is not
// finite throws out of Iterate and ends the save.
void TIterateObjSaveWeights::Visit() {
    FileTools::WriteOpenBracket(out, true);
    FileTools::WriteInteger(out, "From", fromNeuron, false);
    FileTools::WriteInteger(out, "To", toNeuron, false);
    FileTools::WriteNumber(out, "Weight", Finite(*weight), decimals, false);
    if (writeMarks) FileTools::WriteBlockStart(out, trainable ? "Trainable" : "UnTrainable", false);
    FileTools::WriteCloseBracket(out, true, true);
}

void NetworkFiler::WriteNetwork(std::ostream& out, TBasicNetwork& net, std::unique_ptr<TKQstructure>) {
    out.precision(15);
    const int n = net.GetNumLayers();
    // Checked for all layers before anything is written, since the helpers take each layer by
    // reference without asking again.
    for (int k = 0; k < n; ++k) NB_CHECK(net.HasLayer(k));
    WriteFormatVersion(out);
    WriteBlockStart(out, "NeuralNetwork", true);
    WriteString(out, "NetworkType", net.GetNetworkType(), true);
    WriteNewLine(out);
    WriteInformation(out, net);
    if (EqualsNoCase(net.GetNetworkType(), "KOHONEN")) {
        std::vector<int> sizes;
        NB_CHECK(netfile::MapDimensions(net, sizes));
        WriteDimensions(out, sizes);
    }
    for (int k = 0; k < n; ++k) WriteLayer(out, net, k);
    // Every ordered pair is asked, a layer with itself and backward pairs included: 3 layers make
    // 9 questions. The layers come before this, so a connection block refers only to layer numbers
    // already written.
    for (int from = 0; from < n; ++from)
        for (int to = 0; to < n; ++to) {
            TBasicConnections& conn = net.GetConnections(from, to);
            if (conn.IsConnected()) WriteConnection(out, *this, conn);
        }
    WriteNewLine(out);
    WriteEndTag(out, "NeuralNetwork");
}

void NetworkFiler::SaveNetwork(const std::string& fileName, TBasicNetwork& network,
                               std::unique_ptr<TKQstructure> options) {
    SafeFileWriter file;
    if (!file.Open(fileName)) Refuse("Cannot create file " + fileName + ": " + file.Reason());
    // If this throws, Commit is not reached and the destructor of file removes the temporary file.
    WriteNetwork(file.Stream(), network, std::move(options));
    // WriteNetwork does not look at the stream's state, so a write error on the way, such as a
    // full disk, is reported here: Commit flushes what is buffered and fails if the stream has
    // failed at any point.
    if (!file.Commit()) Refuse("Error writing file " + fileName + ": " + file.Reason());
}

} // namespace nimbrel
