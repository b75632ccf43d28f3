// The recall over a transposed copy of the weights against the network's own
// recall: the same output bits and the same values left in every layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "nbcore/base/Random.h"
#include "nbcore/neuralnets/BasicNetwork.h"
#include "nbcore/neuralnets/LayeredRecall.h"
#include "nbcore/neuralnets/MLPNetwork.h"
#include "nbcore/neuralnets/NetTestUtil.h"

using namespace nimbrel;

namespace {

// Joins the values of the layers in order, so hidden layers are compared as well as the output.
std::vector<double> LayerValues(TBasicNetwork& net) {
    std::vector<double> v;
    for (int l = 0; l < net.GetNumLayers(); ++l) {
        const TBasicLayer& layer = net.GetLayer(l);
        v.insert(v.end(), layer.Values(), layer.Values() + layer.Count());
    }
    return v;
}

// Bits, so that -0.0 and NaN compare as they are.
std::vector<std::uint64_t> Bits(const std::vector<double>& v) {
    std::vector<std::uint64_t> b(v.size());
    // Copying the bytes reads the bit pattern without breaking the aliasing rules a pointer cast
    // would.
    for (size_t i = 0; i < v.size(); ++i) std::memcpy(&b[i], &v[i], sizeof(double));
    return b;
}

// Holds a way to make a network instead of a network, so each kernel copy starts from a fresh one.
struct Case {
    std::string name;
    std::function<std::unique_ptr<TBasicNetwork>()> make;
};

// The weights come from the shared generator, so the caller must seed it first to get a repeatable
// network.
std::unique_ptr<TBasicNetwork> Mlp(std::vector<int> sizes, bool bias, double scale) {
    auto net = std::make_unique<TMLPNetwork>(static_cast<int>(sizes.size()), sizes, bias);
    net->RandomizeWeights(-scale, scale);
    return net;
}

} // namespace

TEST(LayeredRecall, GivesTheBitsOfTheNetworksRecall) {
    const std::vector<Case> cases = {
        {"10-16-1 with bias", [] { return Mlp({10, 16, 1}, true, 1.0); }},
        {"wide layers with tails", [] { return Mlp({7, 23, 5, 3}, true, 2.0); }},
        {"no bias", [] { return Mlp({3, 9, 2}, false, 1.0); }},
        {"padded rows", [] { return Mlp({5, 64, 33, 32}, true, 1.0); }},
        {"saturating sums", [] { return Mlp({4, 6, 2}, true, 400.0); }},
        {"layers of one output after a tail, saturating", [] { return Mlp({4, 7, 1, 6, 1}, true, 400.0); }},
        {"dense, skip link, mixed functions",
         [] {
             auto net = std::make_unique<TConnectedNetwork>(4, std::vector<int>{1, 5, 6, 3});
             net->GetLayer(0).SetActivation(ActBias);
             net->GetLayer(2).SetActivation(ActTanh);
             net->GetLayer(3).SetActivation(ActSaturatedLinear);
             // Layer 3 receives links from the bias, from layer 2 and straight from layer 1, so
             // its sum has three sources whose order can affect the last bits.
             for (auto [f, t] : {std::pair{0, 2}, {1, 2}, {0, 3}, {2, 3}, {1, 3}}) net->Connect(f, t);
             net->RandomizeWeights(-1.0, 1.0);
             return net;
         }},
    };
    // Runs the whole comparison once per kernel width, since wider vectors split rows and leftover
    // elements differently.
    nimbrel::testing::ForEachWideCopy([&](const char* copyName) {
        for (const Case& c : cases) {
            // Seeding again for each case gives the same weights and inputs under each kernel
            // copy, whatever ran before.
            SRand(5);
            auto net = c.make();
            // The layered recall writes its values into the layers of the network it was made for.
            // A clone keeps them apart from the reference values.
            auto copy = net->Clone();
            auto layered = TLayeredRecall::For(*copy);
            // A null result means the network is not suited to layered recall, and nothing below
            // could run.
            ASSERT_TRUE(layered) << c.name << ", " << copyName;
            const int nIn = net->GetLayer(net->GetInputLayer()).Count();
            const int nOut = net->GetLayer(net->GetOutputLayer()).Count();
            std::vector<double> in(nIn), out1(nOut), out2(nOut);
            for (int row = 0; row < 20; ++row) {
                // Spreads the inputs over both signs: a draw of 0 gives about -4 and 32767 about
                // 4. The half keeps the result from being zero.
                for (double& x : in) x = (Rand() - 16383.5) / 4096.0;
                // The formula above cannot produce a negative zero, so one is placed by hand; the
                // next row does the same for NaN.
                if (row == 0) in[0] = -0.0;
                if (row == 1) in[0] = std::numeric_limits<double>::quiet_NaN();
                net->Recall(in.data(), out1.data());
                layered->Recall(in.data(), out2.data());
                EXPECT_EQ(Bits(out1), Bits(out2)) << c.name << ", " << copyName << " row " << row;
                // Equal outputs alone could hide a hidden layer left stale or computed
                // differently.
                EXPECT_EQ(Bits(LayerValues(*net)), Bits(LayerValues(*copy)))
                    << c.name << ", " << copyName << " row " << row;
            }
            // The weights go back as they came.
            std::vector<double> before(static_cast<size_t>(copy->GetNumWeights(1)));
            copy->GetWeights(before.data(), 1);
            // Writes the transposed weights back into the clone's connections. No weight was
            // changed, so a wrong index on the way would show as a difference.
            layered->StoreWeights();
            std::vector<double> after(before.size());
            copy->GetWeights(after.data(), 1);
            EXPECT_EQ(Bits(before), Bits(after)) << c.name << ", " << copyName;
        }
    });
}

TEST(LayeredRecall, LeavesOtherNetworksToTheirOwnRecall) {
    SRand(5);
    auto gain = Mlp({3, 4, 2}, true, 1.0);
    // A function that uses each neuron's gain is not covered by the layered recall, so an empty
    // pointer comes back.
    gain->GetLayer(2).SetActivation(ActSigmoidGain);
    EXPECT_FALSE(TLayeredRecall::For(*gain));

    auto pruned = Mlp({3, 4, 2}, true, 1.0);
    // One missing link is enough to refuse the network, even though the pair is otherwise
    // complete.
    pruned->GetConnections(1, 2).RemoveWeight(0, 1);
    EXPECT_FALSE(TLayeredRecall::For(*pruned));

    // A frozen link still exists: recall takes it.
    auto frozen = Mlp({3, 4, 2}, true, 1.0);
    frozen->GetConnections(1, 2).FreezeWeight(0, 1);
    EXPECT_TRUE(TLayeredRecall::For(*frozen));
}
