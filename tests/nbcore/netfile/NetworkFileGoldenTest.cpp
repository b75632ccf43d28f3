// The writer byte for byte against hand-written files, and those files read
// back into the networks they describe.
#include <gtest/gtest.h>

#include "nbcore/nerix/NerixConnections.h"
#include "nbcore/nerix/NerixLayers.h"
#include "nbcore/neuralnets/MatrixConnections.h"
#include "nbcore/netfile/NetFileTestUtil.h"

using namespace nimbrel;
using namespace nimbrel::testing;

namespace {

// Links, weights and trainable marks of every pair, and every layer's kind,
// size, functions and parameters, equal in both networks.
void ExpectSameNetwork(TBasicNetwork& a, TBasicNetwork& b) {
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its own
    // checks. ASSERT guards whatever later steps index by, such as layer and neuron counts; plain
    // values use EXPECT so that one run lists every difference.
    ASSERT_STREQ(a.GetNetworkType(), b.GetNetworkType());
    ASSERT_EQ(a.GetNumLayers(), b.GetNumLayers());
    EXPECT_EQ(a.GetInputLayer(), b.GetInputLayer());
    EXPECT_EQ(a.GetOutputLayer(), b.GetOutputLayer());
    for (int k = 0; k < a.GetNumLayers(); ++k) {
        TBasicLayer& la = a.GetLayer(k);
        TBasicLayer& lb = b.GetLayer(k);
        ASSERT_STREQ(la.GetLayerType(), lb.GetLayerType()) << "layer " << k;
        ASSERT_EQ(la.Count(), lb.Count()) << "layer " << k;
        for (int j = 0; j < la.Count(); ++j) {
            TBasicNeuron& na = la.GetNeuron(j);
            TBasicNeuron& nb = lb.GetNeuron(j);
            EXPECT_EQ(na.GetActivation(), nb.GetActivation()) << "layer " << k << " neuron " << j;
            ASSERT_EQ(na.GetNumParameters(), nb.GetNumParameters());
            // Both buffers are sized before the call because GetParameters gets only a bare
            // pointer. Neurons without parameters skip the calls and compare as two empty vectors.
            std::vector<double> pa(na.GetNumParameters()), pb(nb.GetNumParameters());
            if (!pa.empty()) {
                na.GetParameters(pa.data());
                nb.GetParameters(pb.data());
            }
            EXPECT_EQ(pa, pb) << "layer " << k << " neuron " << j;
        }
    }
    // Every ordered pair is visited, backward and same-layer ones too, so a link read into the
    // wrong direction shows up as a difference.
    for (int f = 0; f < a.GetNumLayers(); ++f)
        for (int t = 0; t < a.GetNumLayers(); ++t) {
            TBasicConnections& ca = a.GetConnections(f, t);
            TBasicConnections& cb = b.GetConnections(f, t);
            ASSERT_STREQ(ca.GetConnectionsNType(), cb.GetConnectionsNType()) << f << "->" << t;
            if (!ca.IsConnected()) continue;
            for (int i = 0; i < a.GetLayer(f).Count(); ++i)
                for (int j = 0; j < a.GetLayer(t).Count(); ++j) {
                    // Links must agree before any weight is dereferenced: GetWeight is used only
                    // where both networks have the link.
                    ASSERT_EQ(ca.IsValid(i, j), cb.IsValid(i, j)) << f << "->" << t << " " << i << "," << j;
                    if (!ca.IsValid(i, j)) continue;
                    EXPECT_EQ(ca.IsTrainable(i, j), cb.IsTrainable(i, j)) << f << "->" << t << " " << i << "," << j;
                    // Exact comparison is intended. The golden weights, such as -0.333333333333333
                    // and 123456.789012345, must come back from the text as the same doubles,
                    // without a tolerance.
                    EXPECT_EQ(*ca.GetWeight(i, j), *cb.GetWeight(i, j)) << f << "->" << t << " " << i << "," << j;
                }
        }
}

// The maker is a plain function pointer, so the table's lambdas must stay without captures. Each
// call builds a fresh network that the caller owns.
struct GoldenCase {
    const char* file;
    std::unique_ptr<TBasicNetwork> (*make)();
};

const GoldenCase kGolden[] = {
    {"mlp.wgt", [] { return std::unique_ptr<TBasicNetwork>(GoldenMLP()); }},
    {"nerix.wgt", [] { return std::unique_ptr<TBasicNetwork>(GoldenNerix()); }},
    {"kohonen.wgt", [] { return std::unique_ptr<TBasicNetwork>(GoldenKohonen()); }},
};

} // namespace

TEST(NetFileGolden, WriterGivesTheHandWrittenFiles) {
    for (const GoldenCase& c : kGolden) {
        auto net = c.make();
        EXPECT_EQ(Written(*net), GoldenNet(c.file)) << c.file;
    }
}

// The two checks complement each other: the comparison finds a wrong value in memory, and writing
// the loaded network again finds anything that changes the bytes without being compared there.
TEST(NetFileGolden, ReadingGivesTheSameNetworkAndTheSameBytes) {
    for (const GoldenCase& c : kGolden) {
        auto loaded = NetworkFiler().LoadNetwork(GoldenPath(c.file));
        auto made = c.make();
        ExpectSameNetwork(*made, *loaded);
        EXPECT_EQ(Written(*loaded), GoldenNet(c.file)) << c.file;
    }
}

TEST(NetFileGolden, LoadedNetworksAreTheirKindsClasses) {
    auto mlp = NetworkFiler().LoadNetwork(GoldenPath("mlp.wgt"));
    EXPECT_NE(dynamic_cast<TMLPNetwork*>(mlp.get()), nullptr);
    auto nerix = NetworkFiler().LoadNetwork(GoldenPath("nerix.wgt"));
    auto* n = dynamic_cast<TNerix*>(nerix.get());
    ASSERT_NE(n, nullptr);
    // Condition neurons are numbered through all inputs: input 0 has 3 membership functions and
    // takes 0 to 2, so neuron 3 is the first of input 1, the one whose centre GoldenNerix moves to
    // 0.25.
    TNerixStructure s = n->GetStructure();
    EXPECT_EQ(s.mfPerInput, (std::vector<int>{3, 2}));
    EXPECT_EQ(s.mfPerOutput, (std::vector<int>{2}));
    EXPECT_EQ(s.rules, 2);
    // The centre read from the file is the condition neuron's own.
    EXPECT_EQ(n->GetConditionLayer().Centre(3), 0.25);
    EXPECT_EQ(n->GetOutputCentres().Centres(), (std::vector<double>{0.0, 1.0}));
    auto koh = NetworkFiler().LoadNetwork(GoldenPath("kohonen.wgt"));
    auto* k = dynamic_cast<TKohonenNetwork*>(koh.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Dimensions(), (std::vector<int>{3, 1}));
}

TEST(NetFileGolden, LoadedNetworksRecallAsTheirSources) {
    const std::vector<std::vector<double>> inputs = {{0.0, 0.0}, {0.3, 0.9}, {-1.0, 2.0}, {0.75, 0.25}};
    for (const GoldenCase& c : kGolden) {
        auto made = c.make();
        auto loaded = NetworkFiler().LoadNetwork(GoldenPath(c.file));
        // The count sizes the buffer Recall fills. It suits the MLP and Nerix networks, but for
        // the Kohonen map it would be 3 units where recall gives 2 values.
        const int outputs = made->GetLayer(made->GetOutputLayer()).Count();
        for (const auto& in : inputs) {
            // Kohonen recall gives the winner's weight vector, one value per input.
            const int n = dynamic_cast<TKohonenNetwork*>(made.get()) ? 2 : outputs;
            EXPECT_EQ(RecallOf(*made, in, n), RecallOf(*loaded, in, n)) << c.file;
        }
    }
}
