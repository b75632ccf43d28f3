/*
 * Pins down how layered networks are built, weighted, run, copied and reshaped, using shapes small
 * enough to count by hand. Most tests build a network, change it through one call, then read it
 * back through the flat weight vector, the layers or a (from, to) connection pair. That vector is
 * the common yardstick: its order is fixed in one test and relied on by the others, including the
 * hand-worked network. Where weights are random, a scripted generator in scope supplies the draws
 * and counts them, so both the values and the number of calls can be checked. A network here has
 * one layer more than the sizes given, because layer 0 holds the bias.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "NetTestUtil.h"
#include "nbcore/base/TException.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/neuralnets/MatrixConnections.h"

using namespace nimbrel;
using nimbrel::testing::ScriptedRand;
using nimbrel::testing::WeightFor;

namespace {

// Sizes the buffer from the count and then checks that the same number was written, so the two
// calls must agree on what the flag selects. Flag 1 takes frozen links too; flag 0 leaves them
// out.
std::vector<double> AllWeights(TBasicNetwork& n, int flag = 1) {
    std::vector<double> w(static_cast<size_t>(n.GetNumWeights(flag)));
    EXPECT_EQ(n.GetWeights(w.data(), flag), static_cast<int>(w.size()));
    return w;
}

double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// A 2-2-1 MLP with bias and weights worked out by hand; its weight vector is
// bias->h0, bias->h1, bias->out, x0->h0, x1->h0, x0->h1, x1->h1, h0->out, h1->out.
TMLPNetwork HandMLP() {
    TMLPNetwork net(3, {2, 2, 1}, true);
    // Nine values: three bias links, 2 * 2 from the inputs and 2 * 1 to the output. The return
    // value checks that all of them were consumed.
    const double w[] = {0.1, -0.2, 0.3, 0.5, -1.0, 2.0, 1.0, 1.5, -0.5};
    EXPECT_EQ(net.SetWeights(w, 1), 9);
    return net;
}

} // namespace

TEST(MLPNetwork, StructureWithBias) {
    TMLPNetwork net(3, {2, 3, 1}, true);
    EXPECT_STREQ(net.GetNetworkType(), "MLP");
    ASSERT_EQ(net.GetNumLayers(), 4);
    EXPECT_EQ(net.GetInputLayer(), 1);
    EXPECT_EQ(net.GetOutputLayer(), 3);
    const char* types[] = {"Simple", "Input", "Gain", "Gain"};
    const int counts[] = {1, 2, 3, 1};
    const TActivationFn fns[] = {ActBias, ActLinear, ActSigmoid, ActSigmoid};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(net.GetLayer(i).GetLayerType(), types[i]);
        EXPECT_EQ(net.GetLayer(i).Count(), counts[i]);
        EXPECT_EQ(net.GetLayer(i).GetCommonActivation(), fns[i]);
        EXPECT_EQ(net.GetLayer(i).LayerNumber(), i);
    }
    double g[1];
    // A hidden neuron carries one parameter, its gain, which starts at 1.0 and so leaves the plain
    // sigmoid unchanged.
    net.GetLayer(2).GetNeuron(1).GetParameters(g);
    EXPECT_EQ(g[0], 1.0);
    int connected = 0;
    // Walks all 16 pairs, since an unconnected pair still has an object that knows its two layer
    // numbers. Just four are linked: input to hidden, hidden to output, and the bias to both.
    for (int f = 0; f < 4; ++f)
        for (int t = 0; t < 4; ++t) {
            TBasicConnections& c = net.GetConnections(f, t);
            EXPECT_EQ(c.FromLayer(), f);
            EXPECT_EQ(c.ToLayer(), t);
            if (!c.IsConnected()) continue;
            ++connected;
            EXPECT_STREQ(c.GetConnectionsNType(), "Pruneable");
        }
    EXPECT_EQ(connected, 4);
    for (auto [f, t] : {std::pair{1, 2}, {2, 3}, {0, 2}, {0, 3}}) EXPECT_TRUE(net.GetConnections(f, t).IsConnected());
    // 2 * 3 + 3 * 1 for the layers plus 3 + 1 for the bias.
    EXPECT_EQ(net.GetNumWeights(1), 13);
    for (double w : AllWeights(net)) EXPECT_EQ(w, 0.0);
    EXPECT_EQ(net.GetNumNeurons(), 7);
    // Network-wide numbering runs through the layers in order: 0 is the bias, 1 and 2 are the
    // inputs, so 3 is the first hidden neuron and 6 the last valid index.
    EXPECT_EQ(&net.GetNeuron(3), &net.GetLayer(2).GetNeuron(0));
    EXPECT_THROW(net.GetNeuron(7), TException);
}

TEST(MLPNetwork, StructureWithoutBias) {
    TMLPNetwork net(3, {2, 3, 1}, false);
    // Without bias, layer 0 stays in place but is empty, so input and output layers keep the same
    // numbers in both variants.
    EXPECT_EQ(net.GetLayer(0).Count(), 0);
    EXPECT_EQ(net.GetNumWeights(1), 9);
    for (int t = 0; t < 4; ++t) EXPECT_FALSE(net.GetConnections(0, t).IsConnected());
    // No hidden layers at all.
    TMLPNetwork flat(2, {3, 2}, true);
    EXPECT_EQ(flat.GetNumLayers(), 3);
    EXPECT_EQ(flat.GetNumWeights(1), 3 * 2 + 2);
}

TEST(MLPNetwork, ConstructorRefusesBadShapes) {
    // The first argument must match the number of sizes, and each size must be positive; zero
    // layers are refused as well.
    EXPECT_THROW(TMLPNetwork(3, {2, 3}, true), TException);
    EXPECT_THROW(TMLPNetwork(3, {2, 0, 1}, true), TException);
    EXPECT_THROW(TMLPNetwork(3, {2, -4, 1}, true), TException);
    EXPECT_THROW(TMLPNetwork(0, {}, true), TException);
    // Too many weights is refused before anything is allocated.
    EXPECT_THROW(TMLPNetwork(3, {1000000, 1000000, 1}, true), TException);
    EXPECT_THROW(TMLPNetwork(2000, std::vector<int>(2000, 1), true), TException);
}

TEST(MLPNetwork, WeightVectorTakesPairsFromLayerFirst) {
    TMLPNetwork net(3, {2, 3, 1}, true);
    std::vector<double> w(13);
    // Distinct values 1 to 13 show where each position of the vector lands, so a swapped loop or
    // pair order cannot pass.
    std::iota(w.begin(), w.end(), 1.0);
    ASSERT_EQ(net.SetWeights(w.data(), 1), 13);
    // (0, 2) first, then (0, 3), (1, 2) to-neuron by to-neuron, (2, 3).
    EXPECT_EQ(*net.GetConnections(0, 2).GetWeight(0, 0), 1.0);
    EXPECT_EQ(*net.GetConnections(0, 2).GetWeight(0, 2), 3.0);
    EXPECT_EQ(*net.GetConnections(0, 3).GetWeight(0, 0), 4.0);
    EXPECT_EQ(*net.GetConnections(1, 2).GetWeight(0, 0), 5.0);
    EXPECT_EQ(*net.GetConnections(1, 2).GetWeight(1, 0), 6.0);
    EXPECT_EQ(*net.GetConnections(1, 2).GetWeight(0, 1), 7.0);
    EXPECT_EQ(*net.GetConnections(2, 3).GetWeight(2, 0), 13.0);
    EXPECT_EQ(AllWeights(net), w);
    // The trainable selection skips frozen links, in the same order.
    net.GetConnections(1, 2).FreezeWeight(1, 0);
    std::vector<double> trainable = AllWeights(net, 0);
    ASSERT_EQ(trainable.size(), 12u);
    // Freezing x1->h0 takes out the value 6, so index 5 now holds 7 and the values before it keep
    // their places.
    EXPECT_EQ(trainable[5], 7.0);
}

TEST(MLPNetwork, RandomWeightsAreDrawnInWeightVectorOrder) {
    TMLPNetwork net(3, {2, 3, 1}, true);
    std::vector<int> script(13);
    // The draws differ from one another and reach 30007, within the 32767 range, so a weight drawn
    // out of turn would show up as a mismatch.
    for (int i = 0; i < 13; ++i) script[i] = 2500 * i + 7;
    {
        ScriptedRand rnd(script);
        net.RandomizeWeights(-1.0, 1.0);
        EXPECT_EQ(rnd.Draws(), 13);
    }
    std::vector<double> w = AllWeights(net);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(w[i], WeightFor(-1.0, 1.0, script[i]));
    // With equal bounds the value is assigned directly, leaving the random sequence where it was
    // for later callers.
    ScriptedRand none({1});
    net.RandomizeWeights(0.75, 0.75);
    EXPECT_EQ(none.Draws(), 0);
    for (double x : AllWeights(net)) EXPECT_EQ(x, 0.75);
}

TEST(MLPNetwork, RecallOfAHandWorkedNetwork) {
    TMLPNetwork net = HandMLP();
    const double in[] = {1.0, 0.5};
    double out[1];
    net.Recall(in, out);
    // The brackets follow the network's order of addition: the bias first, then the whole sum from
    // the previous layer. EXPECT_EQ compares doubles exactly, so a regrouped sum could fail here.
    // The arguments come to 0.1 for h0 and 2.3 for h1.
    const double h0 = Sigmoid(0.1 + (1.0 * 0.5 + 0.5 * -1.0));
    const double h1 = Sigmoid(-0.2 + (1.0 * 2.0 + 0.5 * 1.0));
    EXPECT_EQ(net.GetLayer(2).Values()[0], h0);
    EXPECT_EQ(net.GetLayer(2).Values()[1], h1);
    EXPECT_NEAR(out[0], 0.6531762469618758, 1e-15);
    EXPECT_EQ(out[0], Sigmoid(0.3 + (h0 * 1.5 + h1 * -0.5)));
    // Recall leaves every layer's values as computed.
    EXPECT_EQ(net.GetLayer(0).Values()[0], 1.0);
    EXPECT_EQ(net.GetLayer(1).Values()[1], 0.5);
}

TEST(MLPNetwork, ConnectKeepsWeightsDisconnectDropsThem) {
    TMLPNetwork net = HandMLP();
    // The pair is already linked, so connecting again must keep 1.5. After a disconnect the two
    // links are gone (9 - 2 = 7), and a new connect starts them at 0.0.
    net.Connect(2, 3);
    EXPECT_EQ(*net.GetConnections(2, 3).GetWeight(0, 0), 1.5);
    net.Disconnect(2, 3);
    EXPECT_FALSE(net.GetConnections(2, 3).IsConnected());
    EXPECT_EQ(net.GetNumWeights(1), 7);
    net.Connect(2, 3);
    EXPECT_EQ(*net.GetConnections(2, 3).GetWeight(0, 0), 0.0);
    EXPECT_THROW(net.Connect(2, 4), TException);
    EXPECT_THROW(net.Disconnect(-1, 0), TException);
}

TEST(MLPNetwork, CopiesAreDeepAndRecallAlike) {
    TMLPNetwork src = HandMLP();
    src.GetConnections(1, 2).FreezeWeight(0, 1);
    TMLPNetwork copy(src);
    std::unique_ptr<TBasicNetwork> clone = src.Clone();
    EXPECT_STREQ(clone->GetNetworkType(), "MLP");
    EXPECT_NE(dynamic_cast<TMLPNetwork*>(clone.get()), nullptr);
    const double in[] = {0.3, -0.7};
    double a[1], b[1], c[1];
    src.Recall(in, a);
    copy.Recall(in, b);
    clone->Recall(in, c);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[0], c[0]);
    // The exists bit alone marks a link that is present but frozen, so flags travel with the
    // weights in a copy.
    EXPECT_EQ(copy.GetConnections(1, 2).GetFlags(0, 1), FMaskExists);
    // Layers and connections refer back to their network. A copy has to point them at itself, or
    // they would still refer to the source and dangle once it is gone.
    EXPECT_EQ(&copy.GetLayer(2).Network(), &copy);
    EXPECT_EQ(&copy.GetConnections(1, 2).Network(), &copy);
    EXPECT_NE(&copy.GetFnRegistry(), &src.GetFnRegistry());
    copy.RandomizeWeights(2.0, 2.0);
    EXPECT_EQ(*src.GetConnections(2, 3).GetWeight(0, 0), 1.5);
    // Assignment copies as well; assigning to itself changes nothing.
    TMLPNetwork other(2, {1, 1}, false);
    other = src;
    EXPECT_EQ(other.GetNumLayers(), 4);
    EXPECT_EQ(AllWeights(other), AllWeights(src));
    EXPECT_EQ(&other.GetLayer(3).Network(), &other);
    TMLPNetwork& self = other;
    other = self;
    EXPECT_EQ(AllWeights(other), AllWeights(src));
}

TEST(MLPNetwork, InsertAndRemoveHiddenNeurons) {
    TMLPNetwork net = HandMLP();
    const std::vector<double> before = AllWeights(net);
    {
        ScriptedRand rnd({32767 / 2});
        net.InsertNeuron(2, 1, -1.0, 1.0, true);
        // One draw per link of the new neuron: to it from the bias and two inputs, from it to the output.
        EXPECT_EQ(rnd.Draws(), 4);
    }
    ASSERT_EQ(net.GetLayer(2).Count(), 3);
    EXPECT_EQ(net.GetNumWeights(1), 13);
    const double r = WeightFor(-1.0, 1.0, 32767 / 2);
    EXPECT_EQ(*net.GetConnections(1, 2).GetWeight(1, 1), r);
    EXPECT_EQ(*net.GetConnections(2, 3).GetWeight(1, 0), r);
    // Weights follow their neuron when indices shift: the old h1 becomes index 2, and so do its
    // incoming links, such as the 2.0 from x0.
    EXPECT_EQ(*net.GetConnections(2, 3).GetWeight(2, 0), -0.5);  // old h1 moved up
    EXPECT_EQ(*net.GetConnections(1, 2).GetWeight(0, 2), 2.0);
    EXPECT_EQ(net.GetLayer(2).GetNeuron(1).GetActivation(), ActSigmoid);
    net.RemoveNeuron(2, 1);
    EXPECT_EQ(AllWeights(net), before);

    // A neuron inserted unattached has no links at all.
    net.InsertNeuron(2, 0, -1.0, 1.0, false);
    EXPECT_EQ(net.GetNumWeights(1), 9);
    EXPECT_FALSE(net.GetConnections(1, 2).IsValid(0, 0));

    // Neurons can be added or removed in hidden layers alone. Layer 2 holds three neurons by now,
    // so index 3 cannot be removed and position 4 lies beyond the end.
    EXPECT_THROW(net.InsertNeuron(1, 0, -1, 1, true), TException);  // input layer
    EXPECT_THROW(net.RemoveNeuron(3, 0), TException);              // output layer
    EXPECT_THROW(net.RemoveNeuron(2, 3), TException);
    EXPECT_THROW(net.InsertNeuron(2, 4, -1, 1, true), TException);
    EXPECT_THROW(net.InsertNeuron(7, 0, -1, 1, true), TException);
}

TEST(MLPNetwork, PruneDeadNodesRemovesNeuronsWithoutOutgoingLinks) {
    TMLPNetwork net(4, {2, 3, 2, 1}, true);
    // Neuron 1 of layer 2 loses both outgoing links and neuron 0 of layer 3 its single one. These
    // two go; the other neurons still feed something.
    net.GetConnections(2, 3).RemoveWeight(1, 0);
    net.GetConnections(2, 3).RemoveWeight(1, 1);
    net.GetConnections(3, 4).RemoveWeight(0, 0);
    EXPECT_EQ(net.PruneDeadNodes(), 2);
    EXPECT_EQ(net.GetLayer(3).Count(), 1);
    EXPECT_EQ(net.GetLayer(2).Count(), 2);
    EXPECT_EQ(net.GetLayer(0).Count(), 1);  // the bias neuron still feeds the layers above
    EXPECT_EQ(net.PruneDeadNodes(), 0);
    const double in[] = {0.1, 0.2};
    double out[1];
    EXPECT_NO_THROW(net.Recall(in, out));
}

TEST(MLPNetwork, InsertAndRemoveLayersRenumber) {
    TMLPNetwork net = HandMLP();
    // The new layer arrives unlinked and pushes the output from 3 to 4. The pair (2, 3) becomes
    // (2, 4) with its weights, so the total stays 9, and removing the layer brings the old
    // numbering and the old output value back.
    net.InsertLayer(3, std::make_unique<TSimpleLayer>(&net, 3, 2));
    ASSERT_EQ(net.GetNumLayers(), 5);
    EXPECT_EQ(net.GetOutputLayer(), 4);
    EXPECT_EQ(net.GetInputLayer(), 1);
    EXPECT_EQ(net.GetLayer(4).GetNeuron(0).layerNumber, 4);
    EXPECT_EQ(*net.GetConnections(2, 4).GetWeight(0, 0), 1.5);
    EXPECT_EQ(net.GetConnections(2, 4).ToLayer(), 4);
    EXPECT_FALSE(net.GetConnections(2, 3).IsConnected());
    EXPECT_EQ(net.GetNumWeights(1), 9);
    net.RemoveLayer(3);
    ASSERT_EQ(net.GetNumLayers(), 4);
    EXPECT_EQ(net.GetOutputLayer(), 3);
    const double in[] = {1.0, 0.5};
    double out[1];
    net.Recall(in, out);
    EXPECT_NEAR(out[0], 0.6531762469618758, 1e-15);
    EXPECT_THROW(net.RemoveLayer(1), TException);
    EXPECT_THROW(net.InsertLayer(9, std::make_unique<TSimpleLayer>(&net, 9, 1)), TException);
}

TEST(ConnectedNetwork, DensePairs) {
    TConnectedNetwork net(3, {0, 2, 3});
    EXPECT_STREQ(net.GetNetworkType(), "Connected");
    EXPECT_STREQ(net.GetLayer(1).GetLayerType(), "Input");
    EXPECT_STREQ(net.GetLayer(2).GetLayerType(), "Simple");
    // Pairs start unlinked in this class and are dense once connected, unlike the pruneable ones
    // of the MLP. Cloning has to keep both the network type and the pair type.
    net.Connect(1, 2);
    EXPECT_STREQ(net.GetConnections(1, 2).GetConnectionsNType(), "FullyConnected");
    auto copy = net.Clone();
    EXPECT_STREQ(copy->GetNetworkType(), "Connected");
    EXPECT_STREQ(copy->GetConnections(1, 2).GetConnectionsNType(), "FullyConnected");
    EXPECT_THROW(TConnectedNetwork(3, {1, 2}), TException);
    EXPECT_THROW(TBasicNetwork(1), TException);
}
