#pragma once
// The network file: one network of any kind (Basic, Connected, MLP, Kohonen,
// Nerix) in the bracketed tag syntax. It records the kind, the layer
// numbering, each layer's kind, size, functions and neuron parameters, the
// Nerix membership-function counts, the Kohonen map's dimensions and, for
// every connected layer pair, which links exist, their weights and whether
// each is trainable:
//
//   [FormatVersion = 1.0]
//
//   [NeuralNetwork]
//   [NetworkType = MLP]
//
//   [NetworkInformation]
//   [NumberOfLayers = 4]  [InputLayer = 1]  [OutputLayer = 3] ...
//   [~NetworkInformation]
//
//   [Layer = 2]
//   [LayerType = Gain]
//   [NumberOfNeurons = 3]
//   [All ActivationFunction=sigmoid ]
//   [All Gain=1.000000000000000 ]
//   [~Layer]
//
//   [ConnectionLayer]
//   [LayerFrom = 1] [LayerTo = 2] [ConnectionType = Pruneable]
//   [Attributes Pruneable Freezable ]
//   [Matrix Weights TrainableInfo ]   (or [WeightList] with one line per link)
//   ...
//   [~Matrix]
//   [~ConnectionLayer]
//
//   [~NeuralNetwork]
//
// The reader checks the whole structure before it hands a network out: a
// file it accepts gives a network that recalls, trains and saves safely.
#include <iosfwd>
#include <memory>
#include <string>

#include "nbcore/base/TKQstructure.h"
#include "nbcore/filehandler/FileTools.h"
#include "nbcore/neuralnets/Iterate.h"

namespace nimbrel {

class TBasicNetwork;
class TBasicLayer;

class NetworkFiler : public FileTools {
public:
    // Writes beside the target and renames into place, so a failed save
    // leaves the previous file as it was. Throws TException (where-text
    // "NetworkFiler::SaveNetwork") when the network cannot be written or the
    // file cannot be created or written. The options are dropped unread.
    void SaveNetwork(const std::string& fileName, TBasicNetwork& network,
                     std::unique_ptr<TKQstructure> options = nullptr);
    // The whole file to an open stream.
    void WriteNetwork(std::ostream& out, TBasicNetwork& network, std::unique_ptr<TKQstructure> options = nullptr);

    // A new network of the kind the file names. Refusals are TException
    // (empty kind, where-text "NetworkFiler::LoadNetwork") or FileTools::Error.
    std::unique_ptr<TBasicNetwork> LoadNetwork(const std::string& fileName,
                                               std::unique_ptr<TKQstructure> options = nullptr);
    std::unique_ptr<TBasicNetwork> ReadNetwork(std::istream& in, std::unique_ptr<TKQstructure> options = nullptr);

    // The network file's limits on what it reads.
    static constexpr int kMaxMatrixColumns = 9;
};

// Counts the links a connection object walks (the writer's choice of form).
class TIterateObjCount : public TIterateObj {
public:
    void Visit() override { ++count; }
    int count = 0;
};

// Writes the weight-list line of every link it visits.
class TIterateObjSaveWeights : public TIterateObj {
public:
    TIterateObjSaveWeights(std::ostream& out, FileTools& tools, bool writeMarks, int decimals)
        : out(out), tools(tools), writeMarks(writeMarks), decimals(decimals) {}
    void Visit() override;

    std::ostream& out;
    FileTools& tools;
    bool writeMarks;
    int decimals;
};

} // namespace nimbrel
