// Save, load and save again; the writer's choices of form; what the reader
// accepts beyond what the writer writes; saving safely.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "nbcore/base/NumText.h"
#include "nbcore/base/Random.h"
#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"
#include "nbcore/netfile/NetFileTestUtil.h"
#include "nbcore/neuralnets/MatrixConnections.h"

using namespace nimbrel;
using namespace nimbrel::testing;
namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A basic network: layer 0 Simple of `first` neurons, layer 1 Input of 2,
// layer 2 Simple of `last` neurons.
std::unique_ptr<TBasicNetwork> SmallBasic(int first, int last) {
    // The layers come unconnected; each test picks its own pairs with Connect.
    auto net = std::make_unique<TBasicNetwork>(3);
    net->SetLayer(0, std::make_unique<TSimpleLayer>(net.get(), 0, first));
    net->SetLayer(1, std::make_unique<TSimpleInputLayer>(net.get(), 1, 2));
    net->SetLayer(2, std::make_unique<TSimpleLayer>(net.get(), 2, last));
    // An empty layer gets no activation function at all and is written as ActivationFunction=null,
    // which PairsWithoutNeuronsOnOneSide relies on. The sizes are not checked here: `first` = 2
    // builds without complaint and is refused only when the network is saved.
    if (first > 0) net->GetLayer(0).SetActivation(ActBias);
    if (last > 0) net->GetLayer(2).SetActivation(ActSigmoid);
    return net;
}

// Gives each test a folder of its own, named after the running test, so that tests with different
// names do not see each other's files.
class NetFileSave : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nimbrel_netfile_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown may have left files behind. They must go first, because
        // the test below counts the entries in the folder and expects exactly one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

} // namespace

// Builds two MLPs, a Nerix and a Kohonen network, then checks each for three things: the saved
// text reads back as the same network type, saving the loaded copy gives the identical text, and
// recall agrees with the original.
TEST(NetFileRoundTrip, RandomNetworksOfEveryKindSaveLoadAndSaveAlike) {
    SRand(7);
    std::vector<std::unique_ptr<TBasicNetwork>> nets;
    nets.push_back(std::make_unique<TMLPNetwork>(4, std::vector<int>{3, 5, 4, 2}, true));
    nets.push_back(std::make_unique<TMLPNetwork>(2, std::vector<int>{2, 1}, false));
    // Three inputs with three centres each give 9 condition neurons, and the two outputs have 2 +
    // 4 = 6 centres. Indices run on across inputs and outputs, which the calls below use:
    // condition neuron 4 is the middle centre of input 1 (3 + 1), and output centre 3 is the
    // second of output 1 (2 + 1).
    std::vector<int> in{3, 3, 3}, out{2, 4};
    nets.push_back(std::make_unique<TNerix>(3, in, 7, out, 2));
    // The cast is valid only because the Nerix network was the last one pushed; keep these lines
    // together when adding another network to the list.
    static_cast<TNerix&>(*nets.back()).Initialise(-1.0, 1.0);
    nets.back()->GetConnections(1, 2).FreezeWeight(1, 4);   // a frozen input centre
    nets.back()->GetConnections(4, 5).FreezeWeight(3, 1);   // a frozen output centre
    nets.back()->GetConnections(2, 3).RemoveWeight(0, 0);
    nets.push_back(std::make_unique<TKohonenNetwork>(4, 3, std::vector<int>{2, 3, 2}));
    // The Nerix network is left out since Initialise has set its values, and the text checks at
    // the end expect centres at exactly 0.0 and 0.5.
    for (auto& n : nets)
        if (dynamic_cast<TNerix*>(n.get()) == nullptr) n->RandomizeWeights(-1.0, 1.0);

    // Must hold at least as many values as the widest layer 1 in the list: the slice below takes
    // the first Count() of them without a check, so a wider input layer needs a longer x.
    const std::vector<double> x{0.2, -0.4, 0.9, 0.5};
    for (auto& net : nets) {
        const std::string first = Written(*net);
        auto loaded = ReadText(first);
        ASSERT_STREQ(loaded->GetNetworkType(), net->GetNetworkType());
        // Compares text, not weights. The first save may round a weight, but from then on nothing
        // may drift: the rounded value has to print as the same digits again.
        EXPECT_EQ(Written(*loaded), first) << net->GetNetworkType();
        // Weights travel with 15 digits: recall agrees to that precision, and a
        // network read twice recalls exactly alike.
        const int outputs = dynamic_cast<TKohonenNetwork*>(net.get()) ? 4 : net->GetLayer(net->GetOutputLayer()).Count();
        const std::vector<double> in(x.begin(), x.begin() + net->GetLayer(1).Count());
        auto a = RecallOf(*net, in, outputs);
        auto b = RecallOf(*loaded, in, outputs);
        for (int i = 0; i < outputs; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << net->GetNetworkType();
        EXPECT_EQ(RecallOf(*ReadText(first), in, outputs), b);
    }
    // 9 input centre links of 27 possible are a list; the frozen ones read back frozen.
    const std::string nerix = Written(*nets[2]);
    // Of the 3 x 9 = 27 possible links only the 9 between an input and its own centres exist. A
    // third is still few enough for the list form.
    EXPECT_TRUE(Contains(nerix, "[ConnectionType = ToConditionConnections]\n[Attributes Pruneable Freezable ]\n[WeightList]\n"
                                "[From=0 To=0 Weight=0.000000000000000 Trainable ]\n"));
    EXPECT_TRUE(Contains(nerix, "[From=1 To=4 Weight=0.500000000000000 UnTrainable ]\n"));
    auto loaded = ReadText(nerix);
    EXPECT_FALSE(loaded->GetConnections(1, 2).IsTrainable(1, 4));
    EXPECT_FALSE(loaded->GetConnections(4, 5).IsTrainable(3, 1));
    // The neighbour of the frozen centre stays trainable, so the flag is kept per link and not for
    // the whole pair.
    EXPECT_TRUE(loaded->GetConnections(4, 5).IsTrainable(2, 1));
    EXPECT_FALSE(loaded->GetConnections(2, 3).IsValid(0, 0));
}

// Pins the limit from both sides: 6 of 20 (0.30) is still a list, 7 of 20 (0.35) is already a
// matrix. Either form must survive a read and a second save unchanged.
TEST(NetFileRoundTrip, ListOrMatrixByTheShareOfExistingLinks) {
    // 4 x 5 = 20 possible links: 6 existing make a list, 7 a matrix.
    for (int links : {6, 7}) {
        auto net = std::make_unique<TBasicNetwork>(3);
        net->SetLayer(0, std::make_unique<TSimpleLayer>(net.get(), 0, 0));
        net->SetLayer(1, std::make_unique<TSimpleInputLayer>(net.get(), 1, 4));
        net->SetLayer(2, std::make_unique<TSimpleLayer>(net.get(), 2, 5));
        net->GetLayer(2).SetActivation(ActLinear);
        net->Connect(1, 2);
        TBasicConnections& c = net->GetConnections(1, 2);
        // Counts through the grid one to-neuron at a time, i % 4 being the from-neuron and i / 4
        // the to-neuron. With links = 6 the pairs for i = 0 to 5 survive: all four links into
        // neuron 0, then 0 and 1 into neuron 1.
        for (int i = links; i < 20; ++i) c.RemoveWeight(i % 4, i / 4);
        const std::string text = Written(*net);
        EXPECT_EQ(Contains(text, "[WeightList]"), links == 6);
        EXPECT_EQ(Contains(text, "[Matrix Weights TrainableInfo ]"), links == 7);
        EXPECT_EQ(Written(*ReadText(text)), text);
    }
}

TEST(NetFileRoundTrip, PairsWithoutNeuronsOnOneSide) {
    // Layers 0 and 2 are empty and layer 1 has two neurons, so one pair lacks its rows and the
    // other its columns. Both still count as connected pairs and must come back as such.
    auto net = SmallBasic(0, 0);
    net->Connect(0, 1); // no from-neurons: header, no rows
    net->Connect(1, 2); // no to-neurons: row comments only
    const std::string text = Written(*net);
    EXPECT_TRUE(Contains(text, "[LayerFrom = 0]\n[LayerTo = 1]\n[ConnectionType = Pruneable]\n"
                               "[Attributes Pruneable Freezable ]\n[Matrix Weights TrainableInfo ]\n"
                               "/* To->              0                      1  From */\n[~Matrix]\n"));
    EXPECT_TRUE(Contains(text, "[Matrix Weights TrainableInfo ]\n/* To->  From */\n /* 0 */\n /* 1 */\n[~Matrix]\n"));
    EXPECT_TRUE(Contains(text, "[Layer = 0]\n[LayerType = Simple]\n[NumberOfNeurons = 0]\n"
                               "[All ActivationFunction=null ]\n[~Layer]\n"));
    auto loaded = ReadText(text);
    EXPECT_STREQ(loaded->GetNetworkType(), "Basic");
    EXPECT_EQ(Written(*loaded), text);
}

TEST(NetFileRoundTrip, NumbersAtFullLengthAndSharedParameters) {
    auto net = std::make_unique<TMLPNetwork>(2, std::vector<int>{2, 3}, false);
    auto& out = static_cast<TGainLayer&>(net->GetLayer(2));
    // Only neuron 0 gets another gain. That one difference is enough to make the writer list the
    // gains of all three neurons, while the shared function stays in the All line.
    out.Node(0).gain = 0.25;
    TBasicConnections& c = net->GetConnections(1, 2);
    // All 6 links go and two come back, because 2 of 6 is few enough for the list form, where each
    // link has its own line to look for. A link must be added before GetWeight is used to set its
    // value.
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 3; ++t) c.RemoveWeight(f, t);
    c.AddWeight(1, 0);
    *c.GetWeight(1, 0) = -123.5;
    c.AddWeight(0, 2);
    *c.GetWeight(0, 2) = 98765.4321;
    const std::string text = Written(*net);
    // One common function, gains that differ: a Neurons block without functions.
    EXPECT_TRUE(Contains(text, "[All ActivationFunction=sigmoid ]\n[Neurons]\n[Neuron=0 Gain=0.250000000000000 ]\n"
                               "[Neuron=1 Gain=1.000000000000000 ]\n[Neuron=2 Gain=1.000000000000000 ]\n[~Neurons]\n"));
    EXPECT_TRUE(Contains(text, "[From=1 To=0 Weight=-123.500000000000000 Trainable ]\n"));
    // Unlike -123.5, this value has no exact binary form, so 15 decimals show digits beyond the
    // four typed here. The expected text is therefore formatted from the same double instead of
    // being spelled out.
    EXPECT_TRUE(Contains(text, "[From=0 To=2 Weight=" + FormatFixed(98765.4321, 15) + " Trainable ]\n"));
    EXPECT_EQ(Written(*ReadText(text)), text);
}

TEST(NetFileRoundTrip, ReaderAcceptsMoreThanTheWriterWrites) {
    const std::string base = GoldenNet("mlp.wgt");
    // Replaces the first occurrence of each `from`, in order, each edit working on the result of
    // the one before. The EXPECT_NE matters: if a pattern is not found the text stays unedited,
    // and `same` would then pass without having tested anything.
    auto edited = [&](std::vector<std::pair<std::string, std::string>> edits) {
        std::string t = base;
        for (auto& [from, to] : edits) {
            size_t at = t.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) t.replace(at, from.size(), to);
        }
        return t;
    };
    // A variant counts as accepted when the network read from it is written back as exactly the
    // base text, whatever form the input had.
    auto same = [&](const std::string& text) {
        auto net = ReadText(text);
        return Written(*net) == base;
    };
    // An item alone in its bracket or after "All"; any order of items; any case.
    EXPECT_TRUE(same(edited({{"[All Gain=1.500000000000000 ]", "[gain = 1.5]"}})));
    // Here the function comes before the neuron count and the layer type, so the reader cannot
    // depend on knowing the size of a layer when it meets the layer's settings.
    EXPECT_TRUE(same(edited({{"[LayerType = Input]\n[NumberOfNeurons = 2]\n[All ActivationFunction=linear ]",
                              "[all activationfunction=LINEAR ]\n[NumberOfNeurons = 2]\n[layertype = input]"}})));
    // BiasLayer says nothing; absent input and output counts are not checked.
    EXPECT_TRUE(same(edited({{"[BiasLayer = 0]", "[BiasLayer = 3]\n[BiasLayer = 77]"},
                             {"[NumberOfInputs = 2]\n[NumberOfOutputs = 1]\n", ""}})));
    // Attributes say nothing either.
    EXPECT_TRUE(same(edited({{"[Attributes Pruneable Freezable ]", "[Attributes Colour=blue Shiny ]"}})));
    // Comments, CR line ends and format version lines after the end.
    std::string crlf;
    // Turns each line feed into CR LF and copies other characters as they are.
    for (char ch : base) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_TRUE(same(crlf + "/* a /* nested */ comment */\n[FormatVersion = 1.0]\n"));
    // Layer sections in any order; connection sections too.
    const size_t l0 = base.find("[Layer = 0]"), l2 = base.find("[Layer = 2]"), c0 = base.find("[ConnectionLayer]");
    const size_t c2 = base.find("[ConnectionLayer]\n[LayerFrom = 1]"), end = base.find("[~NeuralNetwork]");
    // Puts layer 2 and what follows it before layers 0 and 1, and the connection sections from
    // LayerFrom = 1 onwards before the earlier ones. The slices cover the whole of base once, so
    // nothing but the order differs.
    std::string shuffled = base.substr(0, l0) + base.substr(l2, c0 - l2) + base.substr(l0, l2 - l0) +
                           base.substr(c2, end - c2) + base.substr(c0, c2 - c0) + base.substr(end);
    EXPECT_TRUE(same(shuffled));
    // Matrix columns in another order.
    EXPECT_TRUE(same(edited({{"[Matrix Weights TrainableInfo ]\n", "[Matrix TrainableInfo Weights ]\n"},
                             {"0.5 T                -1.25 T                0.125 T",
                              "T 0.5 T -1.25 T 0.125"}})));
}

TEST(NetFileRoundTrip, WeightSectionsApplyOnTopOfEachOther) {
    const std::string base = GoldenNet("mlp.wgt");
    // A list, then a matrix over it: the matrix's links and weights win.
    std::string text = base;
    // Inserting right behind the end of the first list keeps the matrix inside the same connection
    // section, so both describe the pair 1 to 2.
    const std::string list = "[~WeightList]\n";
    text.insert(text.find(list) + list.size(),
                "[Matrix Weights ]\n0.5 - - 1 2 3\n[~Matrix]\n");
    // The six entries fill 2 from-neurons by 3 to-neurons, row by row: 0.5 is link 0-0, the two
    // dashes are 0-1 and 0-2, and 1 2 3 belong to from-neuron 1. So link 1-2 weighs 3, and a dash
    // means no link even if the list had one.
    auto net = ReadText(text);
    TBasicConnections& c = net->GetConnections(1, 2);
    EXPECT_TRUE(c.IsValid(0, 0));
    EXPECT_EQ(*c.GetWeight(0, 0), 0.5);
    EXPECT_FALSE(c.IsValid(0, 1));
    EXPECT_EQ(*c.GetWeight(1, 2), 3.0);
    // Asking about a link that does not exist answers false instead of failing.
    EXPECT_FALSE(c.IsTrainable(0, 1));
    // An empty list leaves a pruned pair without links.
    std::string empty = base;
    // 13 is the length of "[WeightList]" with its line feed, so `from` is the start of the first
    // entry. Erasing up to the end marker leaves both markers in place with nothing between them.
    const size_t from = empty.find("[WeightList]\n") + 13;
    empty.erase(from, empty.find(list) - from);
    auto bare = ReadText(empty);
    EXPECT_EQ(bare->GetConnections(1, 2).GetNumWeights(1), 0);
    // A pair without a single link is still a connected pair; the two must not be confused.
    EXPECT_TRUE(bare->GetConnections(1, 2).IsConnected());
}

TEST(NetFileRoundTrip, BasicAndConnectedFilesAreRead) {
    // One neuron in layer 0, as the writer refuses a bias layer of two (see the save test below).
    auto basic = SmallBasic(1, 2);
    basic->Connect(0, 2);
    basic->Connect(1, 2);
    basic->RandomizeWeights(-1.0, 1.0);
    const std::string b = Written(*basic);
    EXPECT_TRUE(Contains(b, "[NetworkType = Basic]\n"));
    EXPECT_TRUE(Contains(b, "[BiasLayer = 0]\n"));
    auto loaded = ReadText(b);
    EXPECT_STREQ(loaded->GetNetworkType(), "Basic");
    EXPECT_EQ(Written(*loaded), b);

    // Layer 0 is empty here. The fully connected pair has no trainable flags, so its matrix is
    // written with the Weights column alone.
    TConnectedNetwork connected(3, {0, 2, 3});
    connected.GetLayer(2).SetActivation(ActTanh);
    connected.Connect(1, 2);
    connected.RandomizeWeights(-1.0, 1.0);
    const std::string c = Written(connected);
    EXPECT_TRUE(Contains(c, "[ConnectionType = FullyConnected]\n[Attributes UnPrunable UnFreezable ]\n[Matrix Weights ]\n"
                            "/* To->            0                    1                    2  From */\n"));
    auto back = ReadText(c);
    EXPECT_STREQ(back->GetNetworkType(), "Connected");
    EXPECT_EQ(Written(*back), c);
}

// Saves a good network first, then tries two that must fail over the same path, and checks that
// the good file survives both.
TEST_F(NetFileSave, SavesBesideAndReplacesOnlyWhenComplete) {
    auto net = GoldenMLP();
    const std::string path = Path("net.wgt");
    NetworkFiler().SaveNetwork(path, *net);
    EXPECT_EQ(Slurp(path), GoldenNet("mlp.wgt"));
    auto loaded = NetworkFiler().LoadNetwork(path);
    EXPECT_EQ(Written(*loaded), GoldenNet("mlp.wgt"));

    // A network that cannot be written leaves the file as it was.
    auto bad = SmallBasic(2, 2);
    try {
        // FAIL is reached only if no exception comes. The fields are compared one by one, since
        // EXPECT_THROW would prove the type but not the message or the place it names.
        NetworkFiler().SaveNetwork(path, *bad);
        FAIL() << "saved a bias layer of two neurons";
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "Illegal number of bias nodes");
        EXPECT_EQ(e.kind, "");
        EXPECT_EQ(e.where, "NetworkFiler::SaveNetwork");
    }
    *net->GetConnections(2, 3).GetWeight(0, 0) = std::numeric_limits<double>::quiet_NaN();
    // The NaN stays in `net` from here on. That is why the last save below uses `loaded`: with
    // `net` it could fail for the weight and not for the folder.
    EXPECT_THROW(NetworkFiler().SaveNetwork(path, *net), TException);
    EXPECT_EQ(Slurp(path), GoldenNet("mlp.wgt"));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A file that cannot be created is an error, not a silent success.
    try {
        // SetUp creates only `dir`, so the subfolder does not exist. The end of the expected
        // message is the system's own wording for a missing path.
        NetworkFiler().SaveNetwork(Path("missing/net.wgt"), *loaded);
        FAIL() << "saved into a folder that does not exist";
    } catch (const TException& e) {
        EXPECT_EQ(e.detail, "Cannot create file " + Path("missing/net.wgt") + ": No such file or directory");
        EXPECT_EQ(e.where, "NetworkFiler::SaveNetwork");
    }
}

// A Nerix network may have no rules (the tools accept Rules = 0): every action
// then sits at 0.5 and each output is the mean of its centres.
TEST(NetFileRoundTrip, NerixWithoutRules) {
    TNerix net(2, std::vector<int>{3, 3}, 0, std::vector<int>{3}, 1);
    net.Initialise(-1.0, 1.0);
    const double in[2] = {0.2, 0.9};
    // Starts at 0.0 so that the 0.5 expected below can only have been written by Recall.
    double out[1] = {0.0};
    net.Recall(in, out);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    const std::string text = Written(net);
    auto loaded = ReadText(text);
    EXPECT_STREQ(loaded->GetNetworkType(), "Nerix");
    EXPECT_EQ(Written(*loaded), text);
    // Zero is the lowest rule count allowed; a negative one is refused by the constructor, before
    // any network exists.
    EXPECT_THROW(TNerix(2, std::vector<int>{3, 3}, -1, std::vector<int>{3}, 1), TException);
}
