// Broken network files: each is refused with its own text, and nothing a file
// says can make the reader touch memory outside the network it builds.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "nbcore/base/TException.h"
#include "nbcore/netfile/NetFileTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

// A small MLP (2-2-1 with bias) with a sparse pair and a matrix.
const char* const kSmallMLP = R"([FormatVersion = 1.0]

[NeuralNetwork]
[NetworkType = MLP]

[NetworkInformation]
[NumberOfLayers = 4]
[InputLayer = 1]
[OutputLayer = 3]
[NumberOfInputs = 2]
[NumberOfOutputs = 1]
[BiasLayer = 0]
[~NetworkInformation]

[Layer = 0]
[LayerType = Simple]
[NumberOfNeurons = 1]
[All ActivationFunction=bias ]
[~Layer]

[Layer = 1]
[LayerType = Input]
[NumberOfNeurons = 2]
[All ActivationFunction=linear ]
[~Layer]

[Layer = 2]
[LayerType = Gain]
[NumberOfNeurons = 2]
[All ActivationFunction=sigmoid ]
[All Gain=1.000000000000000 ]
[~Layer]

[Layer = 3]
[LayerType = Gain]
[NumberOfNeurons = 1]
[All ActivationFunction=sigmoid ]
[All Gain=1.000000000000000 ]
[~Layer]

[ConnectionLayer]
[LayerFrom = 1]
[LayerTo = 2]
[ConnectionType = Pruneable]
[Attributes Pruneable Freezable ]
[WeightList]
[From=0 To=0 Weight=0.5 Trainable ]
[~WeightList]
[~ConnectionLayer]

[ConnectionLayer]
[LayerFrom = 2]
[LayerTo = 3]
[ConnectionType = Pruneable]
[Attributes Pruneable Freezable ]
[Matrix Weights TrainableInfo ]
0.25 T -0.75 F
[~Matrix]
[~ConnectionLayer]

[~NeuralNetwork]
)";

// Selects the text a case starts from: M is kSmallMLP above, N the golden nerix.wgt and K the
// golden kohonen.wgt, as Edited resolves them.
enum Base { M, N, K };

// One broken file, described as a valid base text plus the edits that break it. A case should hold
// just the edits its fault needs, since an additional fault met earlier would be reported in place
// of the expected one.
struct Case {
    Base base;
    std::vector<std::pair<std::string, std::string>> edits; // first occurrence of each replaced
    // Compared with the whole result of ReadError, so the prefix counts too: "T:" demands a
    // TException and "F:" a FileTools::Error. An empty text would mean that the file is accepted.
    const char* expected;
};

// Builds the text of a case from its base. The golden files are read again on every call, so no
// case sees the edits of another.
std::string Edited(const Case& c) {
    // Slurp gives an empty string for a file it cannot open, so a missing golden file shows up
    // below as edits whose text was not found.
    std::string text = c.base == M ? kSmallMLP : GoldenNet(c.base == N ? "nerix.wgt" : "kohonen.wgt");
    // Edits run in the listed order, each searching the text as the edits before it left it. Only
    // the first match changes: "[LayerType = Gain]" occurs for layers 2 and 3 of kSmallMLP, and
    // replacing it alters layer 2, which is why that case expects a message about layer 2. To
    // reach a later occurrence, an edit has to include neighbouring lines, as "[LayerTo =
    // 3]\n[ConnectionType = Pruneable]" does.
    for (const auto& [from, to] : c.edits) {
        size_t at = text.find(from);
        // An edit that no longer matches its base fails here with the text it looked for. Without
        // this check, a changed golden file would only show as a puzzling wrong message from the
        // reader.
        EXPECT_NE(at, std::string::npos) << from;
        // The guard is needed because replace throws std::out_of_range for npos, which would end
        // the whole table instead of failing one case.
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// Must match kSmallMLP to the character, with all 15 decimals and the space before the bracket.
// The line stands in layers 2 and 3, so as an edit on its own it hits layer 2. These strings also
// have to stay above the tables: the tables copy them while being initialised, and that runs in
// the order of definition within a file.
const std::string kGainLine = "[All Gain=1.000000000000000 ]\n";
// The complete section of layer 3 in kSmallMLP, used both to delete the layer and to put it back
// elsewhere. A change to that section in the base text has to be repeated here, or the edits built
// from it stop matching.
const std::string kLayer3 = "[Layer = 3]\n[LayerType = Gain]\n[NumberOfNeurons = 1]\n[All ActivationFunction=sigmoid ]\n" +
                            kGainLine + "[~Layer]\n";

// The texts the reader and the tokenizer give for the faults of a file.
const Case kFileFaultTexts[] = {
    {M, {{"[NeuralNetwork]", "[NeuralNet]"}}, "F:[NEURALNETWORK] expected"},
    {M, {{"[NetworkType = MLP]", "[Type = MLP]"}}, "F:[NETWORKTYPE = <string>] expected"},
    {M, {{"[NetworkInformation]", "[Information]"}}, "F:[NETWORKINFORMATION] expected"},
    {M, {{"[NumberOfLayers = 4]", "[NumberOfLayers=4 InputLayer=1 ]"}}, "T:Too complicated statement"},
    {M, {{"[BiasLayer = 0]", "[Colour = 3]"}}, "T:Unknown keyword"},
    {M, {{"[BiasLayer = 0]", "[Colour = blue]"}}, "F:integer-expected"},
    {M, {{"[NumberOfLayers = 4]\n", ""}}, "T:Must specify number of layers"},
    {M, {{"[NumberOfLayers = 4]", "[NumberOfLayers = -4]"}}, "T:Must specify number of layers"},
    {M, {{"[NetworkType = MLP]", "[NetworkType = Hopfield]"}}, "T:Unknown network type"},
    {K, {{"[Dimensions = 2]", "[Dims = 2]"}}, "T:Missing dimensions in Kohonen"},
    {K, {{"[Dimension=1 Size=1 ]", "[Dim=1 Size=1 ]"}}, "T:invalid dimension tag"},
    {K, {{"[Dimension=1 Size=1 ]", "[Dimension=1 Width=1 ]"}}, "T:'Size' tag required for dimension data"},
    {K, {{"[Dimension=1 Size=1 ]", "[Dimension=1 Size=1 Depth=2 ]"}}, "T:'Size' tag required for dimension data"},
    {M, {{"[All ActivationFunction=bias ]", "[All]"}}, "T:[ALL] is incomplete statement"},
    {M, {{"[All ActivationFunction=bias ]", "[All bias ]"}}, "T:Required syntax is [ALL <keyword>=<val>"},
    {M, {{"[LayerType = Input]", "[LayerType=Input NumberOfNeurons=2 ]"}}, "T:Too complicated statement"},
    {M, {{"[NumberOfInputs = 2]", "[NumberOfInputs = 3]"}}, "T:wrong number of inputs in header"},
    {M, {{"[NumberOfOutputs = 1]", "[NumberOfOutputs = 2]"}}, "T:wrong number outputs in header"},
    {M, {{"[LayerType = Input]", "[LayerType = Hidden]"}}, "T:Unknown layer type"},
    {N, {{"[InputMF]\n[Input=0 MF=3 ]\n[Input=1 MF=2 ]\n[~InputMF]\n", ""}},
     "T:membership array missing in condition layer"},
    {N, {{"[OutputMF]\n[Output=0 MF=2 ]\n[~OutputMF]\n", ""}}, "T:membership array missing in output layer"},
    {M, {{kGainLine, "[Neurons]\n[Neuron=0 Gain=1 ]\n[Neuron=0 Gain=2 ]\n[~Neurons]\n"}}, "T:repeated neuron"},
    {M, {{kGainLine, "[Neurons]\n[Neuron=0 Gain=1 Shiny ]\n[~Neurons]\n"}},
     "T:Equals clause expected in neuron parameter"},
    {M,
     {{"[All ActivationFunction=sigmoid ]\n" + kGainLine,
       "[Neurons]\n[Neuron=0 ActivationFunction=tanh Gain=1 ]\n[Neuron=1 Gain=1 ]\n[~Neurons]\n"}},
     "T:No activation function defined"},
    {M, {{kGainLine, "[All Gain=1 ]\n[Neurons]\n[Neuron=1 Gain=2 ]\n[~Neurons]\n"}}, "T:Neuron not defined"},
    {M, {{kGainLine, ""}}, "T:Incomplete Layer information"},
    {M, {{"[LayerTo = 2]", "[LayerTo = 2]\n[Colour = 1]"}}, "T:Unknown keyword in connections"},
    {M, {{"[LayerTo = 2]", "[LayerTo=2 LayerFrom=1 ]"}}, "T:Too complicated statement"},
    {M, {{"[LayerTo = 2]\n", ""}}, "T:Insufficient information to construct layer"},
    {M, {{"[ConnectionType = Pruneable]", "[ConnectionType = Sparse]"}}, "T:Insufficient information to construct layer"},
    {M, {{"[LayerFrom = 2]\n[LayerTo = 3]", "[LayerFrom = 1]\n[LayerTo = 2]"}}, "T:Connections already defined"},
    {M, {{"[Matrix Weights TrainableInfo ]", "[Matrix Weights=1 ]"}}, "T:Keyword expected in matrix parameter"},
    {M, {{"[Matrix Weights TrainableInfo ]", "[Matrix Weights Colours ]"}}, "T:Unknown matric attribute"},
    {M, {{"0.25 T -0.75 F\n", "0.25 T -0.75\n"}}, "T:Token Expected"},
    {M, {{"0.25 T -0.75 F\n", "0.25 T [Gain=1] F\n"}}, "T:Token Expected"},
    {M, {{"[From=0 To=0 Weight=0.5 Trainable ]", "[From=0 To=0 Colour=1 ]"}}, "T:Unknown keyword in weights list"},
    {M, {{"[From=0 To=0 Weight=0.5 Trainable ]", "[From=0 To=0 Shiny ]"}}, "T:Unknown keyword in weights list"},
    {M, {{"[From=0 To=0 Weight=0.5 Trainable ]", "[From=0 Weight=0.5 ]"}},
     "T:Insufficient information in weights list"},
    {N, {{"[Input=1 MF=2 ]", "[Output=1 MF=2 ]"}}, "F:invalid tag in membership1"},
    {N, {{"[Input=1 MF=2 ]", "[Input=1 Count=2 ]"}}, "F:invalid tag in membership2"},
    {N, {{"[Output=0 MF=2 ]", "[Output=0 MF=2 Shape=3 ]"}}, "F:invalid tag in membership2"},
    {M, {{"[~NeuralNetwork]\n", "[~NeuralNetwork]\nextra\n"}}, "F:End Tag expected"},
    {M, {{"[~Layer]", "[Colour]\n[~Layer]"}}, "F:End Tag expected"},
    {M, {{"[ConnectionLayer]", "[Colour]\n[ConnectionLayer]"}}, "F:End Tag expected"},
    {M, {{"[~NeuralNetwork]", "[~NeuralNet]"}}, "F:Unexpected End Tag"},
    {M, {{"[~NeuralNetwork]\n", ""}}, "F:Unexpected end of file"},
    {M, {{"[FormatVersion = 1.0]", "[FormatVersion = 1.01]"}}, "F:Illegal Format Version"},
    {M, {{"[From=0 To=0 Weight=0.5 Trainable ]", "[From=0 To=0 Weight=x ]"}}, "F:number-expected"},
    // A layer moved after a connection section ends the layers.
    {M, {{kLayer3, ""}, {"[~NeuralNetwork]", kLayer3 + "[~NeuralNetwork]"}}, "T:Layer 3 not defined"},
};

// What the structure of each network kind rules out.
const Case kStructureRefusals[] = {
    // sizes and numbers
    {M, {{"[NumberOfLayers = 4]", "[NumberOfLayers = 1000000000000]"}}, "T:Invalid number of layers: 1000000000000"},
    {M, {{"[NumberOfLayers = 4]", "[NumberOfLayers = 99999999999999999999]"}}, "F:integer-expected"},
    {M, {{"[InputLayer = 1]", "[InputLayer = 7]"}}, "T:Input layer number out of range"},
    {M, {{"[InputLayer = 1]", "[InputLayer = -1]"}}, "T:Input layer number out of range"},
    {M, {{"[OutputLayer = 3]", "[OutputLayer = 4]"}}, "T:Output layer number out of range"},
    {M, {{"[Layer = 3]", "[Layer = 9]"}}, "T:Layer number out of range: 9"},
    {M, {{"[Layer = 3]", "[Layer = -1]"}}, "T:Layer number out of range: -1"},
    {M, {{"[Layer = 3]", "[Layer = 2]"}}, "T:Layer 2 defined twice"},
    {M, {{kLayer3, ""}}, "T:Layer 3 not defined"},
    {M, {{kLayer3, "[Layer = 3]\n[LayerType = Gain]\n[~Layer]\n"}}, "T:Layer 3 needs LayerType and NumberOfNeurons"},
    {M, {{"[NumberOfNeurons = 2]\n[All ActivationFunction=linear", "[NumberOfNeurons = -1]\n[All ActivationFunction=linear"}},
     "T:Invalid number of neurons: -1"},
    {M, {{"[NumberOfNeurons = 2]\n[All ActivationFunction=linear", "[NumberOfNeurons = 20000000000]\n[All ActivationFunction=linear"}},
     "T:Invalid number of neurons: 20000000000"},
    {M, {{"[LayerType = Input]", "[LayerType = Input]\n[LayerType = Input]"}}, "T:LayerType given twice"},
    {M, {{"[LayerType = Input]", "[NumberOfNeurons = 2]\n[LayerType = Input]"}}, "T:NumberOfNeurons given twice"},
    {M, {{"[LayerType = Gain]\n[NumberOfNeurons = 2]", "[Gain = 1]\n[LayerType = Gain]\n[NumberOfNeurons = 2]"}},
     "T:Neuron parameter Gain before LayerType and NumberOfNeurons"},
    {M, {{kGainLine, "[Colour = 3]\n"}}, "T:Unknown neuron parameter Colour"},
    {M, {{kGainLine, "[Neurons]\n[Neuron=0 Gain=1 Colour=2 ]\n[~Neurons]\n"}}, "T:Unknown neuron parameter Colour"},
    {M, {{"[All ActivationFunction=bias ]", "[All Gain=1 ]"}}, "T:Unknown neuron parameter Gain"},
    {M, {{"[All ActivationFunction=bias ]", "[All ActivationFunction=relu ]"}}, "T:Unknown activation function relu"},
    {M, {{kGainLine, "[Neurons]\n[Neuron=0 ActivationFunction=relu ]\n[~Neurons]\n"}},
     "T:Unknown activation function relu"},
    {M, {{kGainLine, "[All Gain=1 ]\n[Neurons]\n[Neuron=5 Gain=1 ]\n[~Neurons]\n"}}, "T:Neuron number out of range: 5"},
    // functions a layer kind cannot run
    {M, {{"[All ActivationFunction=sigmoid ]", "[All ActivationFunction=cog ]"}},
     "T:Activation function cog not allowed in layer type Gain"},
    {M, {{"[All ActivationFunction=sigmoid ]", "[All ActivationFunction=null ]"}},
     "T:Activation function null not allowed in layer type Gain"},
    {M, {{"[All ActivationFunction=sigmoid ]", "[All ActivationFunction=error ]"}}, "T:No activation function defined"},
    {M, {{"[All ActivationFunction=sigmoid ]\n" + kGainLine, "[Neurons]\n[Neuron=0 ActivationFunction=sigmoid Gain=1 ]\n"
                                                            "[Neuron=1 ActivationFunction=Nerix-condition Gain=1 ]\n[~Neurons]\n"}},
     "T:Activation function Nerix-condition not allowed in layer type Gain"},
    {N, {{"[All ActivationFunction=Nerix-condition ]", "[All ActivationFunction=sigmoid ]"}},
     "T:Activation function sigmoid not allowed in layer type FuzzyCondition"},
    {N, {{"[All ActivationFunction=cog ]", "[All ActivationFunction=linear ]"}},
     "T:Activation function linear not allowed in layer type Defuzzify"},
    // links and marks
    {M, {{"[LayerFrom = 1]", "[LayerFrom = 8]"}}, "T:Connection between layers 8 and 2 that do not exist"},
    {M, {{"[From=0 To=0 Weight=0.5 Trainable ]", "[From=2 To=0 ]"}}, "T:Neuron out of range in weights list: from 2 to 0"},
    {M, {{"[From=0 To=0 Weight=0.5 Trainable ]", "[From=0 To=-1 ]"}}, "T:Neuron out of range in weights list: from 0 to -1"},
    {M, {{"0.25 T -0.75 F", "- T -0.75 F"}}, "T:Trainable mark for a link that does not exist: from 0 to 0"},
    {M, {{"0.25 T -0.75 F", "0.25 - -0.75 F"}}, "T:Trainable mark T or F expected for the link from 0 to 0"},
    {M, {{"[LayerTo = 3]\n[ConnectionType = Pruneable]", "[LayerTo = 3]\n[ConnectionType = FullyConnected]"}},
     "T:Links of a FullyConnected layer pair cannot be untrainable"},
    {M, {{"[LayerTo = 3]\n[ConnectionType = Pruneable]", "[LayerTo = 3]\n[ConnectionType = FullyConnected]"}, {"0.25 T -0.75 F", "- T -0.75 T"}},
     "T:Links of a FullyConnected layer pair cannot be removed"},
    {M, {{"[LayerTo = 2]\n[ConnectionType = Pruneable]", "[LayerTo = 2]\n[ConnectionType = FullyConnected]"},
         {"Weight=0.5 Trainable", "Weight=0.5 UnTrainable"}},
     "T:Links of a FullyConnected layer pair cannot be untrainable"},
    {M, {{"[Matrix Weights TrainableInfo ]", "[Matrix Weights Weights Weights Weights Weights Weights Weights Weights Weights Weights ]"}},
     "T:Too many columns in matrix"},
    {N, {{"                    - -                    - -  /* 0 */", " 0.5 T - -  /* 0 */"}},
     "T:Weight for a link that does not exist: from 0 to 3"},
    {N, {{"                    - -                    - -  /* 0 */", " - T - -  /* 0 */"}},
     "T:Trainable mark for a link that does not exist: from 0 to 3"},
    {N, {{"                   0 T                  0.5 F", " - - 0.5 F"}},
     "T:Links of a ToConditionConnections layer pair cannot be removed"},
    // membership functions
    {N, {{"[Input=1 MF=2 ]", "[Input=7 MF=2 ]"}}, "T:Membership entry out of range: 7"},
    {N, {{"[Input=1 MF=2 ]", "[Input=-1 MF=2 ]"}}, "T:Membership entry out of range: -1"},
    {N, {{"[Input=1 MF=2 ]", "[Input=1 MF=1 ]"}}, "T:Must be >= 2 membership functions per variable"},
    {N, {{"[Input=1 MF=2 ]", "[Input=1 MF=3 ]"}}, "T:Membership functions do not match the condition layer's neurons"},
    {N, {{"[Input=1 MF=2 ]", "[Input=0 MF=2 ]"}}, "T:Membership functions of variable 0 given twice"},
    {N, {{"[Input=0 MF=3 ]\n[Input=1 MF=2 ]", "[Input=2 MF=3 ]\n[Input=1 MF=2 ]"}},
     "T:Membership functions of input 0 not defined"},
    {N, {{"[Output=0 MF=2 ]", "[Output=0 MF=3 ]"}},
     "T:Nerix network: the output membership functions do not match the action layer"},
    {N, {{"[Output=0 MF=2 ]\n", ""}}, "T:Membership functions of output 0 not defined"},
    {N, {{"[NumberOfInputs = 2]", "[NumberOfInputs = 3]"}, {"[NumberOfNeurons = 2]\n[All ActivationFunction=linear", "[NumberOfNeurons = 3]\n[All ActivationFunction=linear"}},
     "T:Nerix network: the condition layer's inputs do not match the input layer"},
    // the shape of each kind
    {N, {{"[NumberOfLayers = 6]", "[NumberOfLayers = 7]"}}, "T:Nerix network needs 6 layers"},
    {N, {{"[InputLayer = 1]", "[InputLayer = 0]"}}, "T:Nerix network: the input layer is layer 1"},
    {N, {{"[OutputLayer = 5]", "[OutputLayer = 4]"}}, "T:Nerix network: the output layer is layer 5"},
    {N, {{"[LayerType = Simple]\n[NumberOfNeurons = 2]", "[LayerType = Gain]\n[NumberOfNeurons = 2]"}},
     "T:Nerix network: layer 3 must be of type Simple"},
    {N, {{"[NumberOfNeurons = 0]\n[All ActivationFunction=null ]", "[NumberOfNeurons = 1]\n[All ActivationFunction=bias ]"}},
     "T:Nerix network: layer 0 cannot have 1 neurons"},
    {N, {{"[ConnectionType = ToOutputConnections]", "[ConnectionType = Pruneable]"}},
     "T:Nerix network: connection type Pruneable not allowed from layer 4 to layer 5"},
    {N, {{"[LayerFrom = 3]\n[LayerTo = 4]", "[LayerFrom = 2]\n[LayerTo = 4]"}},
     "T:Nerix network: connection type Pruneable not allowed from layer 2 to layer 4"},
    {K, {{"[NumberOfLayers = 3]", "[NumberOfLayers = 4]"}}, "T:Kohonen network needs 3 layers"},
    {K, {{"[Dimension=0 Size=3 ]", "[Dimension=0 Size=4 ]"}},
     "T:Kohonen network: the map layer's size does not match the map dimensions"},
    {K, {{"[Dimension=1 Size=1 ]", "[Dimension=2 Size=1 ]"}}, "T:Dimension number out of range: 2"},
    {K, {{"[Dimension=1 Size=1 ]", "[Dimension=0 Size=1 ]"}}, "T:Dimension 0 given twice"},
    {K, {{"[Dimension=1 Size=1 ]", "[Dimension=1 Size=0 ]"}}, "T:Invalid size of dimension 1"},
    {K, {{"[Dimensions = 2]", "[Dimensions = 3]"}}, "T:Size of dimension 2 not defined"},
    {K, {{"[Dimensions = 2]", "[Dimensions = 0]"}}, "T:Invalid number of dimensions: 0"},
    {K, {{"[Dimensions = 2]", "[Dimensions = 4000000000]"}}, "T:Invalid number of dimensions: 4000000000"},
    {K, {{"[ConnectionType = FullyConnected]", "[ConnectionType = Pruneable]"}},
     "T:Kohonen network: connection type Pruneable not allowed from layer 1 to layer 2"},
    {M, {{"[InputLayer = 1]", "[InputLayer = 2]"}}, "T:MLP network: the input layer is layer 1"},
    {M, {{"[NumberOfLayers = 4]", "[NumberOfLayers = 2]"}, {"[OutputLayer = 3]", "[OutputLayer = 1]"}},
     "T:MLP network needs at least 3 layers"},
    {M, {{"[LayerType = Gain]", "[LayerType = Simple]"}}, "T:MLP network: layer 2 must be of type Gain"},
    {M, {{"[NumberOfNeurons = 1]\n[All ActivationFunction=bias", "[NumberOfNeurons = 2]\n[All ActivationFunction=bias"}},
     "T:MLP network: layer 0 cannot have 2 neurons"},
    {M, {{"[All ActivationFunction=bias ]", "[All ActivationFunction=linear ]"}},
     "T:MLP network: the neuron of layer 0 must have the bias function"},
    {M, {{"[LayerFrom = 1]\n[LayerTo = 2]", "[LayerFrom = 0]\n[LayerTo = 1]"}},
     "T:MLP network: connection type Pruneable not allowed from layer 0 to layer 1"},
    {M, {{"[LayerFrom = 1]\n[LayerTo = 2]", "[LayerFrom = 3]\n[LayerTo = 2]"}},
     "T:MLP network: connection type Pruneable not allowed from layer 3 to layer 2"},
    {M, {{"[NetworkType = MLP]", "[NetworkType = Basic]"}, {"[LayerType = Gain]", "[LayerType = FuzzyCondition]"}},
     "T:Basic network: layer type FuzzyCondition not allowed"},
    {M, {{"[NetworkType = MLP]", "[NetworkType = Connected]"}, {"[ConnectionType = Pruneable]", "[ConnectionType = ToConditionConnections]"}},
     "T:Connected network: connection type ToConditionConnections not allowed from layer 1 to layer 2"},
};

// Runs each case through Edited and ReadError and compares the outcome. EXPECT_EQ lets the table
// go on after a failure, so one run shows every wrong message. The full edited text is printed
// with a failure because the rows have no names; it is built a second time only then. An exception
// of a type ReadError does not catch leaves the loop and skips the remaining rows.
void RunTable(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) EXPECT_EQ(ReadError(Edited(*c)), c->expected) << Edited(*c);
}

} // namespace

// The tables rest on this: a refusal can be put down to an edit only if the unedited base is read
// without error. When this test fails, look here before looking at the tables' failures.
TEST(NetFileRefusal, BaseFilesAreAccepted) {
    EXPECT_EQ(ReadError(kSmallMLP), "");
    EXPECT_EQ(ReadError(GoldenNet("nerix.wgt")), "");
    EXPECT_EQ(ReadError(GoldenNet("kohonen.wgt")), "");
}

// These rows mostly concern how statements are written: missing or misspelt sections, tags and
// tokens. For example, "[NumberOfLayers = 4]" erased and the same line with -4 give the same
// message, as no usable count is left in either case.
TEST(NetFileRefusal, FileFaultsGetTheirTexts) { RunTable(std::begin(kFileFaultTexts), std::end(kFileFaultTexts)); }

// Here the statements can mostly be read, but their values do not fit together or do not suit the
// network kind. Giving input 1 of the Nerix file 3 membership functions makes 3 + 3 = 6 for a
// condition layer of 5 neurons; giving dimension 0 of the Kohonen map size 4 makes 4 * 1 = 4 units
// for a layer of 3.
TEST(NetFileRefusal, StructureFaultsAreRefused) {
    RunTable(std::begin(kStructureRefusals), std::end(kStructureRefusals));
}

// Covers what the tables cannot express: failures of the path itself, which need LoadNetwork
// instead of ReadError, and a section moved to another place in the file.
TEST(NetFileRefusal, MissingFileAndMovedDimensions) {
    try {
        NetworkFiler().LoadNetwork("/nonexistent/dir/net.wgt");
        // Reached only if no exception came. FAIL returns from the test, so the checks after it
        // are then not run.
        FAIL() << "loaded a file that does not exist";
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "Error on file open");
        // The same empty kind and where-text that ReadError demands of every refusal read from a
        // text, checked by hand because this path does not go through it.
        EXPECT_EQ(e.kind, "");
        EXPECT_EQ(e.where, "NetworkFiler::LoadNetwork");
    }
    // A directory is a case of its own: on Linux a file stream can open one and fail only at the
    // first read, so testing the open alone would not be enough to give this message. The path is
    // joined from adjacent literals, which requires NIMBREL_SOURCE_DIR to be a string literal.
    try {
        NetworkFiler().LoadNetwork(NIMBREL_SOURCE_DIR "/tests/data/netfile");
        FAIL() << "loaded a directory";
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "Error on file open");
    }
    // The Dimensions section after a layer section is not where it belongs.
    std::string text = GoldenNet("kohonen.wgt");
    // Copied from kohonen.wgt including the blank line after the end tag, so that cutting it out
    // leaves the rest of the file as it was.
    const std::string dims = "[Dimensions = 2]\n[Dimension=0 Size=3 ]\n[Dimension=1 Size=1 ]\n[~Dimensions]\n\n";
    const size_t at = text.find(dims);
    // ASSERT, because erase would throw for npos if the golden file no longer held exactly this
    // text.
    ASSERT_NE(at, std::string::npos);
    text.erase(at, dims.size());
    // The section is cut out first and then put in front of layer 1, so the file holds it once,
    // just in the wrong place. The insert position is searched for after the erase, since removing
    // the section shifts whatever follows it.
    text.insert(text.find("[Layer = 1]"), dims);
    // The same message as for a file whose Dimensions tag is misspelt: a section in the wrong
    // place counts as missing.
    EXPECT_EQ(ReadError(text), "T:Missing dimensions in Kohonen");
}

// The broken files come from the writer here, not from text edits: a network with a pair
// disconnected in memory can still be written, and it is the reader that must refuse the result.
// Each kind gets a fresh golden network and loses one pair it cannot do without.
TEST(NetFileRefusal, PairsEachKindNeedsMustBeConnected) {
    auto mlp = GoldenMLP();
    mlp->Disconnect(1, 2);
    EXPECT_EQ(ReadError(Written(*mlp)), "T:MLP network: layers 1 and 2 must be connected");
    // Links 3 to 4 lead from the rules to the output membership functions; the other pairs of the
    // network stay connected, so the message must name exactly this one.
    auto nerix = GoldenNerix();
    nerix->Disconnect(3, 4);
    EXPECT_EQ(ReadError(Written(*nerix)), "T:Nerix network: layers 3 and 4 must be connected");
    auto map = GoldenKohonen();
    map->Disconnect(1, 2);
    EXPECT_EQ(ReadError(Written(*map)), "T:Kohonen network: layers 1 and 2 must be connected");
}

// The files are tiny and only claim large sizes, so the test stays cheap as long as the reader
// refuses before allocating. Two budgets are tried: neurons over the whole network, where 0 + 1 +
// 10000000 is one more than allowed, and weights over all pairs, where a pair counts as the
// product of its two layer sizes.
TEST(NetFileRefusal, SizesAreCheckedBeforeAllocating) {
    // Builds the text of a network of the Connected kind from the neuron count of each layer, in
    // order from layer 0, and ready-made connection sections. The layers argument has to equal the
    // number of counts, otherwise the header and the layer sections would disagree and another
    // fault could be reported first.
    auto big = [](int layers, const std::vector<long>& counts, const char* connections) {
        // The header gives the layer count alone. Input layer, output layer and their neuron
        // numbers are left out, as the cases below are meant to fail on sizes or weights.
        std::string t = "[NeuralNetwork]\n[NetworkType = Connected]\n[NetworkInformation]\n[NumberOfLayers = " +
                        std::to_string(layers) + "]\n[~NetworkInformation]\n";
        // Layer 1 becomes the Input layer and the others Simple ones. One All line sets the
        // function for a whole layer, so the text stays short however many neurons it claims.
        for (size_t k = 0; k < counts.size(); ++k)
            t += "[Layer = " + std::to_string(k) + "]\n[LayerType = " + (k == 1 ? "Input" : "Simple") +
                 "]\n[NumberOfNeurons = " + std::to_string(counts[k]) + "]\n[All ActivationFunction=linear ]\n[~Layer]\n";
        return t + connections + "[~NeuralNetwork]\n";
    };
    // The layer that would pass the budget is refused before it is made.
    EXPECT_EQ(ReadError(big(3, {0, 1, 10000000}, "")), "T:Network too large: more than 10000000 neurons");
    // 9000 * 9000 = 81000000 weights pass the limit of 67108864, while 18000 neurons are far below
    // theirs. The weight list is empty, which shows that the size of the matrix counts and not the
    // number of links listed.
    EXPECT_EQ(ReadError(big(3, {0, 9000, 9000},
                            "[ConnectionLayer]\n[LayerFrom = 1]\n[LayerTo = 2]\n[ConnectionType = FullyConnected]\n"
                            "[WeightList]\n[~WeightList]\n[~ConnectionLayer]\n")),
              "T:Network too large: more than 67108864 weights");
    // The whole file's sizes come first: a first pair that fits alone is not
    // made (and its fault not reached) when the pairs after it pass the budget.
    const std::string pair = "[ConnectionLayer]\n[LayerFrom = 1]\n[LayerTo = 2]\n[ConnectionType = FullyConnected]\n"
                             "[WeightList]\n[From = 0 To = 0 Weight = x]\n[~WeightList]\n[~ConnectionLayer]\n";
    // With layers of 8000 neurons each pair takes 64000000 weights: one fits the budget, two make
    // 128000000 and do not. This section has no weights at all, yet it has to be counted.
    const std::string next = "[ConnectionLayer]\n[LayerFrom = 2]\n[LayerTo = 3]\n[ConnectionType = Pruneable]\n"
                             "[~ConnectionLayer]\n";
    // The first pair holds "Weight = x", which would give "F:number-expected" if its list were
    // read. Getting the size message instead proves that the sizes of both pairs are added up
    // before the first one is filled. In the last case below the second pair stands inside a
    // comment, only 64000000 weights count, and that same fault is reached.
    EXPECT_EQ(ReadError(big(4, {0, 8000, 8000, 8000}, (pair + next).c_str())),
              "T:Network too large: more than 67108864 weights");
    // Only what the reading would make counts: the same pairs written in a
    // comment, or of a kind with no matrix, leave the first fault to be reported.
    EXPECT_EQ(ReadError(big(4, {0, 8000, 8000, 8000}, (pair + "/* " + next + " */").c_str())), "F:number-expected");
}
